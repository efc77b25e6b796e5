// Measuring and drawing user-interface text shaped with HarfBuzz: the text is
// cut into runs of one face (the chosen face, or a fallback face for the
// characters it lacks), each run shaped with its face's kerning and mark
// placement. Measuring and drawing walk the same placement, so the width
// measured is the width drawn.
#include <hb.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "foundation/utf8.h"
#include "platform/fonts/ui_faces.h"

namespace zt::fonts {

namespace {

// Widths a font remembers, of texts up to a label's length; the memory starts
// over beyond it.
constexpr size_t MaxRememberedWidths = 16384;
constexpr size_t MaxRememberedLength = 256;

// Glyphs sit on whole pixels: each advance and offset is rounded on its own,
// so the width of texts without kerning between them adds up.
long pixels(hb_position_t value) { return long((value + 32) >> 6); }

// The text up to its terminator, or its first `length` bytes up to any zero byte.
std::string_view textOf(const char *text, long length) {
    if (!text) return {};
    if (length < 0) return std::string_view(text);
    const void *zero = std::memchr(text, 0, size_t(length));
    return std::string_view(text, zero ? size_t(static_cast<const char *>(zero) - text) : size_t(length));
}

// Shapes characters [from, to) of the segment [begin, end) in one face, the
// rest of the segment serving as context; visit(face, glyph, x, dy) for each
// glyph in visual order. Returns the pen after the run.
template <class Visit>
long shapeRun(UIFont &font, detail::TextFace &face, size_t begin, size_t end, size_t from, size_t to, long pen,
              Visit &visit) {
    hb_buffer_t *buffer = font.buffer;
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_codepoints(buffer, font.characters.data() + begin, int(end - begin), unsigned(from - begin),
                             int(to - from));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face.shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t *glyphs = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t *places = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
        visit(face, glyphs[i].codepoint, pen + pixels(places[i].x_offset), -pixels(places[i].y_offset));
        pen += pixels(places[i].x_advance);
    }
    return pen;
}

// Places the text's glyphs and returns the final pen position. Tabs move to
// the next tab stop; other control characters take no room.
template <class Visit>
long layoutText(UIFont &font, std::string_view text, Visit visit) {
    if (!font.buffer) font.buffer = hb_buffer_create();
    if (!hb_buffer_allocation_successful(font.buffer)) return 0;
    std::vector<uint32_t> &characters = font.characters;
    characters.clear();
    auto *at = reinterpret_cast<const unsigned char *>(text.data());
    const unsigned char *end = at + text.size();
    while (at < end) characters.push_back(utf8::next(at, end));

    long pen = 0;
    long tabStop = std::max(1L, 8 * font.metrics.averageWidth);
    size_t n = characters.size();
    for (size_t i = 0; i < n;) {
        uint32_t code = characters[i];
        if (code < 32) {
            if (code == '\t') pen = (pen / tabStop + 1) * tabStop;
            ++i;
            continue;
        }
        // A segment between control characters, cut where the face changes.
        size_t segmentEnd = i;
        while (segmentEnd < n && characters[segmentEnd] >= 32) ++segmentEnd;
        size_t runStart = i;
        detail::TextFace *runFace = font.faceFor(code, nullptr);
        for (size_t j = i + 1; j <= segmentEnd; ++j) {
            detail::TextFace *face = j < segmentEnd ? font.faceFor(characters[j], runFace) : nullptr;
            if (face == runFace) continue;
            pen = shapeRun(font, *runFace, i, segmentEnd, runStart, j, pen, visit);
            runStart = j;
            runFace = face;
        }
        i = segmentEnd;
    }
    return pen;
}

}  // namespace

void measureText(UIFont *font, const char *text, long length, long *width, long *height) {
    long w = 0, h = 0;
    if (font) {
        std::string_view shown = textOf(text, length);
        if (!shown.empty()) {
            bool remembered = shown.size() <= MaxRememberedLength;
            auto known = remembered ? font->widths.find(shown) : font->widths.end();
            if (known != font->widths.end()) {
                w = known->second;
            } else {
                w = layoutText(*font, shown, [](detail::TextFace &, uint32_t, long, long) {});
                if (remembered) {
                    if (font->widths.size() >= MaxRememberedWidths) font->widths.clear();
                    font->widths.emplace(shown, w);
                }
            }
        }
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
    return layoutText(*font, textOf(text, length), [&](detail::TextFace &face, uint32_t glyph, long gx, long dy) {
        const detail::GlyphImage &g = face.glyph(glyph);
        if (!g.coverage.empty())
            raster::blendCoverage(target, x + gx + g.left, baseline + dy - g.top, g.coverage.data(), g.width,
                                  g.rows, g.width, colour);
    });
}

}  // namespace zt::fonts
