// User-interface fonts over FreeType: faces at pixel sizes with their HarfBuzz
// fonts, cell metrics, and the rendered glyphs of each face.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>

#include <algorithm>
#include <cmath>

#include "platform/fonts/fonts_internal.h"
#include "platform/fonts/ui_faces.h"

namespace zt::fonts {

namespace {

FT_Library library = nullptr;
// Counts primary and fallback faces alike; the FreeType library lives exactly as long as this is
// above zero.
long openFaces = 0;
long openFonts = 0;

// FreeType measures in 1/64 pixel, so adding 32 rounds to the nearest pixel: 95 gives 127 >> 6 =
// 1, and 96 gives 128 >> 6 = 2.
long roundPixels(FT_Pos value) { return long((value + 32) >> 6); }

// Glyphs are hinted only vertically, so their ink sits where the unhinted
// advances HarfBuzz places them put it.
constexpr FT_Int32 RenderFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;

// Also called after a failed open, so a library started just for that attempt does not linger.
void releaseFreeTypeIfUnused() {
    if (openFaces == 0 && library) {
        FT_Done_FreeType(library);
        library = nullptr;
    }
}

}  // namespace

namespace detail {

const GlyphImage &TextFace::glyph(uint32_t glyphIndex) {
    auto found = glyphs.find(glyphIndex);
    if (found != glyphs.end()) return found->second;
    // The entry is made before loading, so a glyph that fails to load or render, or has no ink, is
    // remembered as an empty image and not tried again.
    GlyphImage &g = glyphs[glyphIndex];
    if (FT_Load_Glyph(face, glyphIndex, RenderFlags) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap &bitmap = slot->bitmap;
    bool grey = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    // Embedded bitmaps of some faces come in one bit per pixel.
    bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if ((!grey && !mono) || bitmap.width == 0 || bitmap.rows == 0) return g;
    g.width = long(bitmap.width);
    g.rows = long(bitmap.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.coverage.resize(size_t(g.width * g.rows));
    for (long row = 0; row < g.rows; ++row) {
        // Source rows are stepped by pitch because they may be padded; the stored copy is packed
        // at exactly width bytes per row.
        const uint8_t *from = bitmap.buffer + row * bitmap.pitch;
        uint8_t *to = g.coverage.data() + row * g.width;
        if (grey) {
            std::copy(from, from + g.width, to);
        } else {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 with mask 0x80 >> 2 =
            // 0x20. Set bits become full coverage, so both formats end up on the same 0 to 255
            // scale.
            for (long x = 0; x < g.width; ++x) to[x] = (from[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
    return g;
}

TextFacePtr openTextFace(const char *path, int index, long characterHeight) {
    if (!path || characterHeight <= 0 || characterHeight > 4096) return nullptr;
    if (!library && FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        return nullptr;
    }
    FT_Face ft = nullptr;
    if (FT_New_Face(library, path, index, &ft) != 0) {
        releaseFreeTypeIfUnused();
        return nullptr;
    }
    // A width of 0 tells FreeType to use the height for both. Bitmap-only faces are refused since
    // they cannot take an arbitrary size.
    if (!FT_IS_SCALABLE(ft) || FT_Set_Pixel_Sizes(ft, 0, FT_UInt(characterHeight)) != 0) {
        FT_Done_Face(ft);
        releaseFreeTypeIfUnused();
        return nullptr;
    }
    // HarfBuzz keeps its own reference to the face and reads unhinted
    // advances and the layout tables through it.
    TextFacePtr face(new TextFace);
    // The pixel size must already be set here, because HarfBuzz takes its scale from the face when
    // the font is created. The reference from FT_New_Face stays with the TextFace.
    face->shaper = hb_ft_font_create_referenced(ft);
    face->face = ft;
    face->path = path;
    face->index = index;
    ++openFaces;
    return face;
}

void closeTextFace(TextFace *face) {
    if (!face) return;
    // Two references to the face exist, HarfBuzz's and the TextFace's own, and both must go before
    // the count drops, as the last close also ends the library.
    hb_font_destroy(face->shaper);
    FT_Done_Face(face->face);
    delete face;
    --openFaces;
    releaseFreeTypeIfUnused();
}

}  // namespace detail

namespace {

void fillMetrics(UIFont &font, long characterHeight) {
    FT_Face face = font.primary->face;
    FontMetrics &m = font.metrics;
    const FT_Size_Metrics &sm = face->size->metrics;
    m.ascent = roundPixels(sm.ascender);
    // FreeType gives the descender as a negative number below the baseline; the metrics keep it
    // positive.
    m.descent = roundPixels(-sm.descender);
    // The windows metrics of the OS/2 table are what the platform's cell uses.
    auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Version 0xFFFF is FreeType's mark for a missing OS/2 table; the units_per_EM test keeps the
    // division below valid.
    if (os2 && os2->version != 0xFFFF && face->units_per_EM) {
        double scale = double(characterHeight) / face->units_per_EM;
        // With 2048 units per em at 16 pixels the scale is 1/128: a usWinAscent of 1901 gives
        // 14.85, so 15, and a usWinDescent of 483 gives 3.77, so 4. The height is then 19 and the
        // internal leading 3. If both are zero, the rounded FreeType values stay.
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            m.ascent = long(std::lround(os2->usWinAscent * scale));
            m.descent = long(std::lround(os2->usWinDescent * scale));
        }
        m.averageWidth = long(std::lround(os2->xAvgCharWidth * scale));
    }
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0L, m.height - characterHeight);
    m.maxWidth = roundPixels(sm.max_advance);
    // Taken when the table is missing or its average is not positive after rounding; the advance
    // of 'x' stands in.
    if (m.averageWidth <= 0) {
        hb_codepoint_t x = 0;
        if (hb_font_get_nominal_glyph(font.primary->shaper, 'x', &x))
            m.averageWidth = long((hb_font_get_glyph_h_advance(font.primary->shaper, x) + 32) >> 6);
        // At least 1, because tab stops are multiples of this width and would otherwise collapse
        // to zero.
        m.averageWidth = std::max(1L, m.averageWidth);
    }
}

UIFont *openFace(const char *path, int faceIndex, long characterHeight, bool bold, bool italic) {
    detail::TextFacePtr primary = detail::openTextFace(path, faceIndex, characterHeight);
    if (!primary) return nullptr;
    auto *font = new UIFont;
    font->primary = std::move(primary);
    FT_Face face = font->primary->face;
    // The family of the face really opened, not the one asked for; the fallback order is later
    // sorted by this name.
    if (face->family_name) font->family = face->family_name;
    font->characterHeight = characterHeight;
    // Either the request or the face's own flags set the style, so a font opened directly from a
    // file still gets fallbacks in its style.
    font->bold = bold || (face->style_flags & FT_STYLE_FLAG_BOLD);
    font->italic = italic || (face->style_flags & FT_STYLE_FLAG_ITALIC);
    fillMetrics(*font, characterHeight);
    ++openFonts;
    return font;
}

}  // namespace

UIFont *openUIFontFile(const char *path, int faceIndex, long characterHeight) {
    return openFace(path, faceIndex, characterHeight, false, false);
}

UIFont *openUIFont(const char *family, long characterHeight, bool bold, bool italic) {
    // Checked before the lookup so that an impossible height costs no fontconfig search;
    // openTextFace repeats the test for fonts opened by file.
    if (characterHeight <= 0 || characterHeight > 4096) return nullptr;
    std::string path;
    int index = 0;
    if (!findFontFile(family, bold, italic, &path, &index)) return nullptr;
    return openFace(path.c_str(), index, characterHeight, bold, italic);
}

void closeUIFont(UIFont *font) {
    if (!font) return;
    hb_buffer_destroy(font->buffer);
    detail::freeFallbacks(font->fallbackOrder);
    delete font;
    --openFonts;
}

// Does nothing while a UIFont is open. FreeType needs no step here, since closing the last face
// has already ended it.
void releaseFontLibrary() {
    if (openFonts == 0) detail::releaseFontconfig();
}

const FontMetrics &fontMetrics(const UIFont *font) { return font->metrics; }

const char *fontFamily(const UIFont *font) { return font->family.c_str(); }

const char *faceFamilyFor(UIFont *font, uint32_t character) {
    if (!font) return "";
    // With no previous face, a joiner or mark is looked up on its own, which can differ from the
    // face it gets inside a text.
    const detail::TextFace *face = font->faceFor(character, nullptr);
    return face->face->family_name ? face->face->family_name : "";
}

}  // namespace zt::fonts
