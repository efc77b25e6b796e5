// User-interface fonts: fontconfig finds the files, FreeType rasterises the
// glyphs, HarfBuzz shapes the text, and text is measured and drawn onto
// raster targets.
//
// Implemented: lookup by family with weight and slant (falling back to the
// family fontconfig offers for the locale, DejaVu Sans when nothing else is
// found), pixel sizes given as the character (em) height, cell metrics in the
// manner of platform text metrics, measuring and drawing UTF-8 text with tab
// expansion, an opaque or transparent background, and grey-scale anti-aliasing.
// Text is shaped (kerning, combining marks, the faces' own substitutions) in
// runs of one face; characters the font's face lacks come from the first face
// in fontconfig's fallback order that has them, and only a character no
// installed face has is drawn as the face's missing-glyph box. Measuring and
// drawing place the glyphs the same way, so the measured width is the width
// drawn. Main thread only.
#ifndef ZT_PLATFORM_FONTS_H
#define ZT_PLATFORM_FONTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/raster.h"

namespace zt::fonts {

struct UIFont;

// Cell metrics in pixels.
struct FontMetrics {
    long ascent = 0;          // baseline below the top of the cell
    long descent = 0;         // cell bottom below the baseline
    long height = 0;          // ascent + descent
    long internalLeading = 0; // height - character (em) height
    long averageWidth = 0;    // average character width
    long maxWidth = 0;
};

// The font file fontconfig chooses for the family, weight and slant; false when
// none (not even the default family) is installed.
bool findFontFile(const char *family, bool bold, bool italic, std::string *path, int *faceIndex);

// Opens the family at a character height in pixels; null when no font file can
// be found or read. Free with closeUIFont.
UIFont *openUIFont(const char *family, long characterHeight, bool bold, bool italic);
// Opens a font file directly (tests, embedded fonts); null on failure.
UIFont *openUIFontFile(const char *path, int faceIndex, long characterHeight);
void closeUIFont(UIFont *font);

const FontMetrics &fontMetrics(const UIFont *font);
// The family name of the face actually opened.
const char *fontFamily(const UIFont *font);
// The family of the face that draws the character: the font's own, or the
// fallback face that supplies it (the font's own when no face has it).
const char *faceFamilyFor(UIFont *font, uint32_t character);

// Width and height of the text's cell box; tabs advance to the next multiple
// of eight average character widths. `length` < 0 means up to the terminator.
void measureText(UIFont *font, const char *text, long length, long *width, long *height);

// Draws the text with its cell's top-left corner at (x, y), in `colour`; with
// `background` set, the cell box is filled with *background first. Returns the
// advance width.
long drawText(raster::Target &target, UIFont *font, const char *text, long length, long x, long y,
              uint32_t colour, const uint32_t *background);

// ---------------------------------------------------------------------------
// Installed outline faces and their TrueType tables, for the outline fonts.

// An installed TrueType face as fontconfig lists it.
struct InstalledFace {
    std::string fullName;
    std::string family;
    std::string file;
    int index = 0;
    int weight = 400;  // 100..900
    bool italic = false;
};

// Every scalable TrueType face (with glyf outlines) covering the language
// ("en", "ja", ...); all faces when language is null.
std::vector<InstalledFace> listTrueTypeFaces(const char *language);

// Finds the installed face by full name, else the best match for the family,
// weight and slant; null when nothing fits. Free with freeFaceFile.
struct FaceFile;
FaceFile *findFaceFile(const char *fullName, const char *family, int weight, bool italic);
FaceFile *faceFileAt(const char *path, int index);
void freeFaceFile(FaceFile *file);

// An opened face whose tables can be read whole; null on failure.
struct SfntFace;
SfntFace *openSfntFace(const FaceFile *file);
void closeSfntFace(SfntFace *face);
// The size of the table (tag as four big-endian bytes), 0 when absent.
size_t sfntTableSize(SfntFace *face, uint32_t tag);
// Copies the whole table into `bytes` (size from sfntTableSize); false on failure.
bool readSfntTable(SfntFace *face, uint32_t tag, void *bytes, size_t size);

// The language of the keyboard's locale as a lower-case ISO 639 code ("en"
// when unknown) and its region ("TW", "" when none).
void keyboardLanguage(std::string *language, std::string *region);

// Converts one character of a code page (one byte, or lead and trail bytes)
// to Unicode; false when the code page has no such character.
bool codePageToUnicode(unsigned codePage, const unsigned char *bytes, size_t count, uint32_t *unicode);

// Releases fontconfig's and FreeType's global state once no font is open.
void releaseFontLibrary();

}  // namespace zt::fonts

#endif
