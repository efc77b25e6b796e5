// The faces behind a user-interface font: the chosen face and the fallback
// faces that supply characters it lacks, each a FreeType face with its
// HarfBuzz font and its rendered glyphs.
#ifndef ZT_PLATFORM_FONTS_UI_FACES_H
#define ZT_PLATFORM_FONTS_UI_FACES_H

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/fonts.h"

namespace zt::fonts {

namespace detail {

// A rendered glyph: grey coverage with its offset from the pen on the baseline.
struct GlyphImage {
    std::vector<uint8_t> coverage;
    long width = 0, rows = 0, left = 0, top = 0;
};

struct TextFace {
    FT_Face face = nullptr;
    hb_font_t *shaper = nullptr;  // made once per face and size
    std::string path;
    int index = 0;
    std::unordered_map<uint32_t, GlyphImage> glyphs;  // by glyph index

    bool covers(uint32_t code) const { return FT_Get_Char_Index(face, code) != 0; }
    const GlyphImage &glyph(uint32_t glyphIndex);
};

void closeTextFace(TextFace *face);
struct TextFaceDeleter {
    void operator()(TextFace *face) const { closeTextFace(face); }
};
using TextFacePtr = std::unique_ptr<TextFace, TextFaceDeleter>;

// Opens a scalable face at a pixel height; null on failure.
TextFacePtr openTextFace(const char *path, int index, long characterHeight);

// fontconfig's fallback order for a family and style.
struct FallbackOrder;
FallbackOrder *sortFallbacks(const char *family, bool bold, bool italic);
void freeFallbacks(FallbackOrder *order);
// The next face at or after position *at in the order whose character set
// holds the character; *at moves past it. False when none is left.
bool nextFallbackFor(FallbackOrder *order, uint32_t code, size_t *at, std::string *path, int *index);

}  // namespace detail

struct UIFont {
    detail::TextFacePtr primary;
    std::vector<detail::TextFacePtr> fallbacks;  // opened as characters need them
    FontMetrics metrics;
    std::string family;
    long characterHeight = 0;
    bool bold = false, italic = false;

    detail::FallbackOrder *fallbackOrder = nullptr;
    bool fallbacksSorted = false;
    // The face chosen for each character the chosen face lacks (null: none has it).
    std::unordered_map<uint32_t, detail::TextFace *> fallbackFor;

    hb_buffer_t *buffer = nullptr;  // reused by every shaping call
    std::vector<uint32_t> characters;
    // Shaped widths of measured texts, so layouts measuring the same labels
    // over and over shape each once.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, long, TextHash, std::equal_to<>> widths;

    // The face that draws the character; `previous` keeps combining marks and
    // joiners with the face of the character they attach to.
    detail::TextFace *faceFor(uint32_t code, detail::TextFace *previous);
};

}  // namespace zt::fonts

#endif
