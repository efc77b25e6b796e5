// Rasterising user-interface text with FreeType: faces at pixel sizes, cell
// metrics, a glyph cache per font, measuring and drawing.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "foundation/utf8.h"
#include "platform/fonts.h"
#include "platform/fonts/fonts_internal.h"

namespace zt::fonts {

namespace {

FT_Library library = nullptr;
long openFonts = 0;

struct Glyph {
    std::vector<uint8_t> coverage;
    long width = 0, rows = 0, left = 0, top = 0;
    long advance = 0;
};

long roundPixels(FT_Pos value) { return long((value + 32) >> 6); }

}  // namespace

struct UIFont {
    FT_Face face = nullptr;
    FontMetrics metrics;
    std::string family;
    std::unordered_map<uint32_t, Glyph> glyphs;

    const Glyph &glyph(uint32_t code) {
        auto found = glyphs.find(code);
        if (found != glyphs.end()) return found->second;
        Glyph &g = glyphs[code];
        FT_UInt index = FT_Get_Char_Index(face, code);
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return g;
        FT_GlyphSlot slot = face->glyph;
        g.advance = roundPixels(slot->advance.x);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
        const FT_Bitmap &bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return g;
        g.width = long(bitmap.width);
        g.rows = long(bitmap.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.coverage.resize(size_t(g.width * g.rows));
        for (long row = 0; row < g.rows; ++row) {
            const uint8_t *from = bitmap.buffer + row * bitmap.pitch;
            std::copy(from, from + g.width, g.coverage.begin() + row * g.width);
        }
        return g;
    }
};

namespace {

void fillMetrics(UIFont &font, long characterHeight) {
    FT_Face face = font.face;
    FontMetrics &m = font.metrics;
    const FT_Size_Metrics &sm = face->size->metrics;
    m.ascent = roundPixels(sm.ascender);
    m.descent = roundPixels(-sm.descender);
    // The windows metrics of the OS/2 table are what the platform's cell uses.
    auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && face->units_per_EM) {
        double scale = double(characterHeight) / face->units_per_EM;
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            m.ascent = long(std::lround(os2->usWinAscent * scale));
            m.descent = long(std::lround(os2->usWinDescent * scale));
        }
        m.averageWidth = long(std::lround(os2->xAvgCharWidth * scale));
    }
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0L, m.height - characterHeight);
    m.maxWidth = roundPixels(sm.max_advance);
    if (m.averageWidth <= 0) m.averageWidth = std::max(1L, font.glyph('x').advance);
}

UIFont *openFace(const char *path, int faceIndex, long characterHeight) {
    if (!path || characterHeight <= 0 || characterHeight > 4096) return nullptr;
    if (!library && FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        return nullptr;
    }
    auto *font = new UIFont;
    if (FT_New_Face(library, path, faceIndex, &font->face) != 0) {
        font->face = nullptr;
    } else if (!FT_IS_SCALABLE(font->face) || FT_Set_Pixel_Sizes(font->face, 0, FT_UInt(characterHeight)) != 0) {
        FT_Done_Face(font->face);
        font->face = nullptr;
    }
    if (!font->face) {
        delete font;
        if (openFonts == 0) {
            FT_Done_FreeType(library);
            library = nullptr;
        }
        return nullptr;
    }
    ++openFonts;
    if (font->face->family_name) font->family = font->face->family_name;
    fillMetrics(*font, characterHeight);
    return font;
}

}  // namespace

UIFont *openUIFontFile(const char *path, int faceIndex, long characterHeight) {
    return openFace(path, faceIndex, characterHeight);
}

UIFont *openUIFont(const char *family, long characterHeight, bool bold, bool italic) {
    std::string path;
    int index = 0;
    if (!findFontFile(family, bold, italic, &path, &index)) return nullptr;
    return openFace(path.c_str(), index, characterHeight);
}

void closeUIFont(UIFont *font) {
    if (!font) return;
    FT_Done_Face(font->face);
    delete font;
    if (--openFonts == 0 && library) {
        FT_Done_FreeType(library);
        library = nullptr;
    }
}

void releaseFontLibrary() {
    if (openFonts == 0) detail::releaseFontconfig();
}

const FontMetrics &fontMetrics(const UIFont *font) { return font->metrics; }

const char *fontFamily(const UIFont *font) { return font->family.c_str(); }

namespace {

// Walks the text calling visit(code, penX) for each drawable character and
// returns the final pen position; tabs move to the next tab stop.
template <class Visit>
long layoutText(UIFont *font, const char *text, long length, Visit visit) {
    if (!text) return 0;
    size_t size = length < 0 ? std::char_traits<char>::length(text) : size_t(length);
    auto *at = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *end = at + size;
    long pen = 0;
    long tabStop = std::max(1L, 8 * font->metrics.averageWidth);
    while (at < end) {
        uint32_t code = zt::utf8::next(at, end);
        if (code == 0) break;
        if (code == '\t') {
            pen = (pen / tabStop + 1) * tabStop;
            continue;
        }
        if (code < 32) continue;
        const Glyph &g = font->glyph(code);
        visit(g, pen);
        pen += g.advance;
    }
    return pen;
}

}  // namespace

void measureText(UIFont *font, const char *text, long length, long *width, long *height) {
    long w = 0, h = 0;
    if (font) {
        w = layoutText(font, text, length, [](const Glyph &, long) {});
        h = font->metrics.height;
    }
    if (width) *width = w;
    if (height) *height = h;
}

long drawText(raster::Target &target, UIFont *font, const char *text, long length, long x, long y,
              uint32_t colour, const uint32_t *background) {
    if (!font || !text) return 0;
    if (background) {
        long w = 0, h = 0;
        measureText(font, text, length, &w, &h);
        raster::fillRect(target, x, y, x + w, y + h, *background);
    }
    long baseline = y + font->metrics.ascent;
    return layoutText(font, text, length, [&](const Glyph &g, long pen) {
        if (!g.coverage.empty())
            raster::blendCoverage(target, x + pen + g.left, baseline - g.top, g.coverage.data(), g.width, g.rows,
                                  g.width, colour);
    });
}

}  // namespace zt::fonts
