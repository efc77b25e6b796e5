// The user-interface fonts, chosen by the width of the main monitor when the
// window layer starts: regular, italic, bold and bold italic of one face, and
// a small regular font. Drawing contexts select them by number.
#ifndef ZT_IMAGING_UI_FONT_SET_H
#define ZT_IMAGING_UI_FONT_SET_H

#include "platform/fonts.h"

namespace zt::uifonts {

enum Face : int { Standard, Small, Italic, Bold, BoldItalic, FaceCount };

// Character heights in pixels for a monitor width, and the tab strip height.
struct Tier {
    long font;
    long small;
    long tabStrip;
};
Tier tierFor(long monitorWidth);

// The face asked for first; fontconfig answers with the closest installed one.
constexpr const char *PreferredFace = "Arial";

// Chooses the five fonts for the monitor width; they are opened when first asked for.
bool open(long monitorWidth);
void close();
// True when the fonts are chosen and the standard one can be had.
bool opened();
fonts::UIFont *font(Face face);
// The font of a SetFontZT id: 0 and 5 standard, 1 small, 2 italic, 3 bold,
// 4 bold italic; null for other ids.
fonts::UIFont *fontForId(unsigned id);
// The tier in use (the 1000-1279 tier before open).
const Tier &currentTier();

}  // namespace zt::uifonts

#endif
