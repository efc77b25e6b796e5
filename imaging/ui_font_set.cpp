// The user-interface font set.
#include "imaging/ui_font_set.h"

namespace zt::uifonts {

namespace {

fonts::UIFont *faces[FaceCount] = {};
Tier tier = {10, 9, 16};
// The fonts are opened on first use: a program that never shows or measures
// text does not start fontconfig at all.
bool wanted = false;
bool loaded = false;

void load() {
    if (!wanted || loaded) return;
    loaded = true;
    faces[Standard] = fonts::openUIFont(PreferredFace, tier.font, false, false);
    faces[Small] = fonts::openUIFont(PreferredFace, tier.small, false, false);
    faces[Italic] = fonts::openUIFont(PreferredFace, tier.font, false, true);
    faces[Bold] = fonts::openUIFont(PreferredFace, tier.font, true, false);
    faces[BoldItalic] = fonts::openUIFont(PreferredFace, tier.font, true, true);
    // A style that cannot be had falls back to the standard font.
    for (int i = Small; i < FaceCount; ++i)
        if (!faces[i] && faces[Standard]) faces[i] = fonts::openUIFont(PreferredFace, tier.font, false, false);
}

}  // namespace

Tier tierFor(long width) {
    if (width < 1000) return {9, 7, 15};
    if (width < 1280) return {10, 9, 16};
    if (width < 1600) return {13, 10, 18};
    return {15, 11, 22};
}

bool open(long monitorWidth) {
    close();
    tier = tierFor(monitorWidth);
    wanted = true;
    return true;
}

void close() {
    bool hadFonts = loaded;
    for (fonts::UIFont *&f : faces) {
        fonts::closeUIFont(f);
        f = nullptr;
    }
    wanted = loaded = false;
    if (hadFonts) fonts::releaseFontLibrary();
}

bool opened() {
    load();
    return faces[Standard] != nullptr;
}

fonts::UIFont *font(Face face) {
    load();
    return face >= 0 && face < FaceCount ? faces[face] : nullptr;
}

fonts::UIFont *fontForId(unsigned id) {
    load();
    switch (id) {
    case 0: case 5: return faces[Standard];
    case 1: return faces[Small];
    case 2: return faces[Italic];
    case 3: return faces[Bold];
    case 4: return faces[BoldItalic];
    default: return nullptr;
    }
}

const Tier &currentTier() { return tier; }

}  // namespace zt::uifonts
