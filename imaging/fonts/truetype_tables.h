// Decoding TrueType tables held in memory: character to glyph through 'cmap',
// glyph outlines from 'glyf'/'loca', metrics from 'hmtx'/'hhea'/'head', and
// kerning pairs from 'kern'. Every read is checked against the table's size, so
// hostile bytes give empty results, never overruns.
#ifndef ZT_IMAGING_FONTS_TRUETYPE_TABLES_H
#define ZT_IMAGING_FONTS_TRUETYPE_TABLES_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zt::truetype {

struct Table {
    const uint8_t *data = nullptr;
    size_t size = 0;
};

// A character of the font's code page (one byte, or lead << 8 | trail) as
// Unicode; 0 when it has none.
using CodePageConverter = uint32_t (*)(unsigned codePage, uint32_t character);

struct FontTables {
    Table cmap;
    size_t encodingRecord = 0;  // offset of the chosen encoding record in cmap
    Table glyf, loca, head, hhea, hmtx, kern;
    unsigned codePage = 1252;
    CodePageConverter toUnicode = nullptr;
};

constexpr uint32_t tag(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

// The offset of the first encoding record of platform 3; false when none.
bool findWindowsEncoding(const Table &cmap, size_t *recordOffset);
// Checks the tables the glyph functions rely on (sizes of 'head' and 'hhea',
// units per em); false when the font cannot be used.
bool tablesUsable(const FontTables &tables);

unsigned unitsPerEm(const FontTables &tables);
uint32_t glyphIndex(const FontTables &tables, uint32_t character);

// Advance width and left side bearing in font units.
void horizontalMetrics(const FontTables &tables, uint32_t glyph, int *advance, int *leftBearing);
int maxAdvanceWidth(const FontTables &tables);
// Ascender - descender + line gap in font units.
int lineAdvance(const FontTables &tables);
// The glyph's advance, from the component flagged "use my metrics" for a composite.
int cursorAdvance(const FontTables &tables, uint32_t glyph);
// The kerning value of the glyph pair in font units; 0 when the pair is absent.
int kerning(const FontTables &tables, uint32_t left, uint32_t right);

// A glyph's points in font units (y up), composites resolved.
struct GlyphPoints {
    struct Point {
        double x, y;
        bool onCurve;
    };
    std::vector<Point> points;
    std::vector<uint16_t> contourEnds;  // index of each contour's last point
    double originShift = 0;             // xMin - left side bearing: subtracted from x
    bool valid = false;                 // false for a glyph whose data is broken
};
GlyphPoints glyphPoints(const FontTables &tables, uint32_t glyph);

// The outline transform: font units to output units, y turned downward.
struct OutlineTransform {
    double xScale = 1, yScale = 1;
    double originX = 0, originY = 0;
    bool slanted = false;
};

// Appends outline records (type, zero, doubles) of the glyph points to `out`
// as bytes; the end record is not included.
void appendOutlineRecords(const FontTables &tables, const GlyphPoints &glyph, const OutlineTransform &transform,
                          std::vector<uint8_t> *out);

}  // namespace zt::truetype

#endif
