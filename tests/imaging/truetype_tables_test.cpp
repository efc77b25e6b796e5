// TrueType table decoding on small hand-made tables: contour rules, the slant,
// composites, character maps, kerning, and broken glyph data.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/fonts/truetype_tables.h"

namespace {

using zt::truetype::FontTables;

struct Bytes {
    std::vector<uint8_t> b;
    Bytes &u8(unsigned v) {
        b.push_back(uint8_t(v));
        return *this;
    }
    // Takes an int so that negative values go in as big-endian two's complement: -200 becomes 0xFF
    // 0x38.
    Bytes &u16(int v) { return u8(unsigned(v) >> 8 & 0xFF).u8(unsigned(v) & 0xFF); }
    Bytes &u32(uint32_t v) { return u16(int(v >> 16)).u16(int(v & 0xFFFF)); }
    // Fills with zeros up to an absolute offset, not by a count, and never shortens: after pad(38)
    // the next value lands at byte 38.
    Bytes &pad(size_t to) {
        b.resize(std::max(b.size(), to), 0);
        return *this;
    }
};

struct P {
    int x, y;
    bool on;
};

// A simple glyph; bounding box computed, coordinates as 16-bit deltas.
std::vector<uint8_t> simpleGlyph(const std::vector<std::vector<P>> &contours) {
    Bytes g;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0, n = 0;
    bool first = true;
    for (auto &c : contours)
        for (auto &p : c) {
            if (first || p.x < xMin) xMin = p.x;
            if (first || p.y < yMin) yMin = p.y;
            if (first || p.x > xMax) xMax = p.x;
            if (first || p.y > yMax) yMax = p.y;
            first = false;
        }
    g.u16(int(contours.size())).u16(xMin).u16(yMin).u16(xMax).u16(yMax);
    for (auto &c : contours) g.u16((n += int(c.size())) - 1);
    g.u16(0);  // no instructions
    // Only the on-curve bit is set. The short and repeat bits stay clear, so each point has its
    // own flag and a 16-bit delta on both axes.
    for (auto &c : contours)
        for (auto &p : c) g.u8(p.on ? 1 : 0);
    int last = 0;
    // The format keeps all x before all y, and deltas run on across contours, so last is reset
    // only between the two axes.
    for (auto &c : contours)
        for (auto &p : c) g.u16(p.x - last), last = p.x;
    last = 0;
    for (auto &c : contours)
        for (auto &p : c) g.u16(p.y - last), last = p.y;
    return g.b;
}

// A font of units per em 1000, descender -200, head yMin -200 (baseline 0 font
// units below the top), glyph i+1 mapped from character 'A' + i.
struct TestFont {
    std::vector<std::vector<uint8_t>> glyphs;  // glyph 0 is empty
    std::vector<int> lsb;
    Bytes cmap, glyf, loca, head, hhea, hmtx, kern;
    // Points into the Bytes members above. Changing those vectors calls for a new build(), and a
    // copied font would still read the original's bytes.
    FontTables tables;

    // Lays out the tables for the current glyphs and bearings, so glyphs, lsb and kern must be
    // filled first. The equal defaults of headYMin and descender cancel out and put the baseline
    // at y = 0.
    void build(int headYMin = -200, int descender = -200) {
        glyf.b.clear();
        loca.b.clear();
        for (auto &g : glyphs) {
            // A glyph's size is the difference between neighbouring offsets, so there is one more
            // offset than glyphs, and the empty glyph 0 has two equal ones.
            loca.u32(uint32_t(glyf.b.size()));
            glyf.b.insert(glyf.b.end(), g.begin(), g.end());
        }
        loca.u32(uint32_t(glyf.b.size()));
        head.b.clear();
        // Byte 50 selects 32-bit 'loca' offsets. The short form counts in units of two bytes and
        // could not express the odd lengths simpleGlyph can produce.
        head.pad(18).u16(1000).pad(38).u16(headYMin).pad(50).u16(1).pad(54);
        hhea.b.clear();
        // The maximum advance is left at 0, so maxAdvanceWidth has to find its answer in 'hmtx'.
        // The last value is the number of entries there, one per glyph.
        hhea.pad(4).u16(800).u16(descender).u16(100).u16(0).pad(34).u16(int(glyphs.size()));
        hmtx.b.clear();
        for (size_t i = 0; i < glyphs.size(); ++i) hmtx.u16(500 + int(i)).u16(i < lsb.size() ? lsb[i] : 0);
        cmap.b.clear();
        cmap.u16(0).u16(1).u16(3).u16(1).u32(12);
        cmap.u16(6).u16(10 + 2 * int(glyphs.size())).u16(0).u16('A').u16(int(glyphs.size()) - 1);
        for (size_t i = 1; i < glyphs.size(); ++i) cmap.u16(int(i));
        auto t = [](Bytes &b) { return zt::truetype::Table{b.b.data(), b.b.size()}; };
        tables = FontTables{};
        tables.cmap = t(cmap);
        ASSERT_TRUE(zt::truetype::findWindowsEncoding(tables.cmap, &tables.encodingRecord));
        tables.glyf = t(glyf);
        tables.loca = t(loca);
        tables.head = t(head);
        tables.hhea = t(hhea);
        tables.hmtx = t(hmtx);
        if (!kern.b.empty()) tables.kern = t(kern);
        ASSERT_TRUE(zt::truetype::tablesUsable(tables));
    }
};

struct Rec {
    uint32_t type;
    std::vector<double> v;
};

// Turns the bytes from appendOutlineRecords back into values. A record has an 8-byte head that
// starts with its type, then doubles: six for a curve (end point, start tangent, end tangent),
// none for a close, two for a move or a line.
std::vector<Rec> outline(const FontTables &t, uint32_t glyph, bool slanted = false, double scale = 1) {
    zt::truetype::OutlineTransform tr;
    tr.xScale = tr.yScale = scale;
    tr.slanted = slanted;
    std::vector<uint8_t> bytes;
    zt::truetype::appendOutlineRecords(t, zt::truetype::glyphPoints(t, glyph), tr, &bytes);
    std::vector<Rec> out;
    for (size_t at = 0; at < bytes.size();) {
        uint32_t type;
        std::memcpy(&type, &bytes[at], 4);
        size_t n = type == 3 ? 6 : type == 4 ? 0 : 2;
        Rec r{type, std::vector<double>(n)};
        // A close record at the very end has nothing after its head, so bytes[at + 8] would index
        // past the vector.
        if (n) std::memcpy(r.v.data(), &bytes[at + 8], n * 8);
        out.push_back(r);
        at += 8 + n * 8;
    }
    return out;
}

std::vector<uint32_t> types(const std::vector<Rec> &r) {
    std::vector<uint32_t> t;
    for (auto &x : r) t.push_back(x.type);
    return t;
}

}  // namespace

TEST(TrueTypeTables, ContourRules) {
    // Type 1 starts a contour, 2 is a line, 3 a curve and 4 closes. A contour ending on-curve gets
    // an explicit line back to its start. One that begins off-curve starts at its first on-curve
    // point and uses the leading point last, as control of the closing curve. Two off-curve points
    // in a row give a curve to their midpoint, (50, 60) here, and another to (100, 0).
    struct Case {
        const char *what;
        std::vector<P> contour;
        std::vector<uint32_t> types;
    } cases[] = {
        {"four on-curve points", {{0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}}, {1, 2, 2, 2, 2, 4}},
        {"on and off alternating", {{0, 0, true}, {50, 100, false}, {100, 0, true}, {50, -100, false}}, {1, 3, 3, 4}},
        {"starts off-curve", {{50, 100, false}, {100, 0, true}, {0, 0, true}}, {1, 2, 3, 4}},
        {"all off-curve", {{0, 0, false}, {100, 0, false}, {100, 100, false}, {0, 100, false}}, {1, 3, 3, 3, 3, 4}},
        {"one point", {{5, 5, true}}, {}},
        {"two off-curve in a row", {{0, 0, true}, {30, 60, false}, {70, 60, false}, {100, 0, true}}, {1, 3, 3, 2, 4}},
    };
    for (const Case &c : cases) {
        TestFont f;
        f.glyphs = {{}, simpleGlyph({c.contour})};
        f.build();
        EXPECT_EQ(types(outline(f.tables, 1)), c.types) << c.what;
    }
    // Tangents and y turned downward: on and off alternating.
    TestFont f;
    f.glyphs = {{}, simpleGlyph({{{0, 0, true}, {50, 100, false}, {100, 0, true}, {50, -100, false}}})};
    f.build();
    auto r = outline(f.tables, 1);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].v, (std::vector<double>{0, 0}));
    // To (100, 0) through (50, -100) downward: t0 = 2 (C - P0), t1 = 2 (P1 - C).
    EXPECT_EQ(r[1].v, (std::vector<double>{100, 0, 100, -200, 100, 200}));
    EXPECT_EQ(r[2].v, (std::vector<double>{0, 0, -100, 200, -100, -200}));
    // The midpoint of two off-curve points is an implied on-curve point.
    TestFont all;
    all.glyphs = {{}, simpleGlyph({{{0, 0, false}, {100, 0, false}, {100, 100, false}, {0, 100, false}}})};
    all.build();
    auto a = outline(all.tables, 1);
    // The start is the midpoint of the first two points, (0, 0) and (100, 0), and the fourth curve
    // has to return to it.
    EXPECT_EQ(a[0].v, (std::vector<double>{50, 0}));
    EXPECT_EQ(a[4].v[0], 50);
    EXPECT_EQ(a[4].v[1], 0);
    // Empty contours between real ones are skipped.
    TestFont two;
    two.glyphs = {{}, simpleGlyph({{{0, 0, true}, {10, 0, true}, {10, 10, true}}, {{5, 5, true}},
                                   {{20, 0, true}, {30, 0, true}, {30, 10, true}}})};
    two.build();
    EXPECT_EQ(types(outline(two.tables, 1)), (std::vector<uint32_t>{1, 2, 2, 2, 4, 1, 2, 2, 2, 4}));
}

TEST(TrueTypeTables, ConversionShiftsToTheBearingAndSlantsAboveTheBaseline) {
    TestFont f;
    f.glyphs = {{}, simpleGlyph({{{30, 0, true}, {130, 0, true}, {130, 1000, true}}})};
    f.lsb = {0, 10};  // xMin 30, bearing 10: x moves left by 20
    f.build(-200, -200);
    auto r = outline(f.tables, 1, false, 0.5);
    EXPECT_EQ(r[0].v, (std::vector<double>{5, 0}));
    EXPECT_EQ(r[2].v, (std::vector<double>{55, -500}));
    // A point 1000 units above the baseline moves right by 175 units before scaling.
    auto s = outline(f.tables, 1, true, 0.5);
    EXPECT_DOUBLE_EQ(s[2].v[0], (110 + 175) * 0.5);
    EXPECT_DOUBLE_EQ(s[2].v[1], -500);
    EXPECT_DOUBLE_EQ(s[0].v[0], 5);
    // head yMin - descender puts the baseline that many units below the origin.
    TestFont low;
    low.glyphs = f.glyphs;
    low.lsb = f.lsb;
    low.build(-300, -200);
    // The result is (head yMin - descender) - y: -300 + 200 - 0 = -100.
    EXPECT_EQ(outline(low.tables, 1)[0].v, (std::vector<double>{10, -100}));
}

TEST(TrueTypeTables, CompositesPlaceScaleAndNestComponents) {
    TestFont f;
    auto tri = simpleGlyph({{{0, 0, true}, {100, 0, true}, {0, 100, true}}});
    Bytes offsetAndScale;  // glyph 1 at (200, 50), then glyph 1 scaled by 0.5
    offsetAndScale.u16(-1).u16(0).u16(0).u16(0).u16(0);
    // A contour count of -1 marks a composite. In the flags, 0x0001 means 16-bit arguments, 0x0002
    // arguments that are offsets, 0x0008 a single scale and 0x0020 that another component follows.
    // The scale has 14 fraction bits, so 0x2000 is 0.5.
    offsetAndScale.u16(0x0001 | 0x0002 | 0x0020).u16(1).u16(200).u16(50);
    offsetAndScale.u16(0x0002 | 0x0008).u16(1).u8(0).u8(0).u16(0x2000);
    Bytes nested;  // glyph 2 moved by (-10, 0): components of components count
    nested.u16(-1).u16(0).u16(0).u16(0).u16(0).u16(0x0002).u16(2).u8(uint8_t(-10)).u8(0);
    Bytes matched;  // glyph 1, then glyph 1 with its point 0 on point 1 of the first
    // Without 0x0002 the arguments are point numbers. Point 1 of the outline so far is (100, 0)
    // and point 0 of the new component is (0, 0), so the component moves by (100, 0).
    matched.u16(-1).u16(0).u16(0).u16(0).u16(0).u16(0x0002 | 0x0020).u16(1).u8(0).u8(0).u16(0).u16(1).u8(1).u8(0);
    Bytes itself;  // refers to itself
    itself.u16(-1).u16(0).u16(0).u16(0).u16(0).u16(0x0002).u16(5).u8(0).u8(0);
    // The component records above name glyphs by their position in this list, so its order must
    // stay.
    f.glyphs = {{}, tri, offsetAndScale.b, nested.b, matched.b, itself.b};
    f.build(0, 0);
    auto r = outline(f.tables, 2);
    ASSERT_EQ(types(r), (std::vector<uint32_t>{1, 2, 2, 2, 4, 1, 2, 2, 2, 4}));
    EXPECT_EQ(r[0].v, (std::vector<double>{200, -50}));
    EXPECT_EQ(r[1].v, (std::vector<double>{300, -50}));
    EXPECT_EQ(r[7].v, (std::vector<double>{0, -50}));  // (0, 100) x 0.5
    auto n = outline(f.tables, 3);
    ASSERT_EQ(n.size(), r.size());
    EXPECT_EQ(n[0].v, (std::vector<double>{190, -50}));
    auto m = outline(f.tables, 4);
    ASSERT_EQ(m.size(), 10u);
    EXPECT_EQ(m[5].v, (std::vector<double>{100, 0}));
    // Decoding has to stop instead of recursing without end, and the whole glyph then counts as
    // invalid.
    EXPECT_TRUE(outline(f.tables, 5).empty());
    EXPECT_FALSE(zt::truetype::glyphPoints(f.tables, 5).valid);
}

TEST(TrueTypeTables, BrokenGlyphDataGivesNoOutline) {
    auto good = simpleGlyph({{{0, 0, true}, {100, 0, true}, {0, 100, true}}});
    std::vector<std::vector<uint8_t>> broken;
    // The good glyph has 10 + 2 + 2 + 3 + 6 + 6 = 29 bytes. The cuts fall inside the header,
    // before the instruction length, and inside the last y.
    for (size_t cut : {size_t(3), size_t(12), good.size() - 1}) broken.emplace_back(good.begin(), good.begin() + long(cut));
    auto backwards = good;
    backwards[10] = 0;
    backwards[11] = 2;  // two contours whose ends do not increase
    // With a count of 2, the instruction length 0 at bytes 12 and 13 is read as the second
    // contour's end, which lies before the first one's 2.
    backwards[1] = 2;
    broken.push_back(backwards);
    for (const auto &glyph : broken) {
        TestFont f;
        f.glyphs = {{}, glyph};
        f.build();
        EXPECT_TRUE(outline(f.tables, 1).empty());
    }
    TestFont f;
    f.glyphs = {{}, good};
    f.build();
    EXPECT_TRUE(outline(f.tables, 99).empty());  // beyond 'loca'
    f.tables.loca.size = 6;                      // 'loca' cut short
    EXPECT_TRUE(outline(f.tables, 1).empty());
}

TEST(TrueTypeTables, CharacterMapsMetricsAndKerning) {
    TestFont f;
    auto tri = simpleGlyph({{{0, 0, true}, {100, 0, true}, {0, 100, true}}});
    f.glyphs = {{}, tri, tri, tri};
    // Pairs sorted by (left << 16 | right): (1,2) = -40, (2,3) = 25.
    f.kern.u16(0).u16(1).u16(0).u16(6 + 8 + 12).u16(1).u16(2).u16(12).u16(1).u16(0);
    f.kern.u16(1).u16(2).u16(-40).u16(2).u16(3).u16(25);
    f.build();
    EXPECT_EQ(zt::truetype::glyphIndex(f.tables, 'A'), 1u);
    EXPECT_EQ(zt::truetype::glyphIndex(f.tables, 'C'), 3u);
    EXPECT_EQ(zt::truetype::glyphIndex(f.tables, 'D'), 0u);
    EXPECT_EQ(zt::truetype::glyphIndex(f.tables, '@'), 0u);
    EXPECT_EQ(zt::truetype::kerning(f.tables, 1, 2), -40);
    EXPECT_EQ(zt::truetype::kerning(f.tables, 2, 3), 25);
    EXPECT_EQ(zt::truetype::kerning(f.tables, 2, 1), 0);
    EXPECT_EQ(zt::truetype::cursorAdvance(f.tables, 2), 502);
    EXPECT_EQ(zt::truetype::maxAdvanceWidth(f.tables), 503);
    EXPECT_EQ(zt::truetype::lineAdvance(f.tables), 800 + 200 + 100);
    // A kern pair count beyond the table is cut to what is there.
    f.tables.kern.size = 18 + 6;
    // 24 bytes hold 18 of headers and one pair of 6, so the second pair (2, 3) is gone and the
    // first still works.
    EXPECT_EQ(zt::truetype::kerning(f.tables, 2, 3), 0);
    EXPECT_EQ(zt::truetype::kerning(f.tables, 1, 2), -40);

    // Format 4 with the symbol encoding looks characters up at 0xF000 | c.
    Bytes cmap;
    cmap.u16(0).u16(1).u16(3).u16(0).u32(12);
    cmap.u16(4).u16(32).u16(0).u16(4).u16(4).u16(1).u16(0);
    // One segment maps 0xF041 alone, the other is the closing 0xFFFF. The delta is added modulo
    // 65536: 0xF041 + 0x0FC0 = 0x10001, which leaves glyph 1.
    cmap.u16(0xF041).u16(0xFFFF).u16(0).u16(0xF041).u16(0xFFFF).u16(int(uint16_t(1 - 0xF041))).u16(1).u16(0).u16(0);
    f.tables.cmap = {cmap.b.data(), cmap.b.size()};
    // The one encoding record starts at byte 4, after the two header words. It is set by hand
    // because build() would put the format 6 map back.
    f.tables.encodingRecord = 4;
    EXPECT_EQ(zt::truetype::glyphIndex(f.tables, 'A'), 1u);
    EXPECT_EQ(zt::truetype::glyphIndex(f.tables, 'B'), 0u);
}
