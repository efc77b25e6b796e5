// Outline fonts: the installed font list, opening and closing, metrics, and
// glyph outlines checked against FreeType's own outlines of the same glyphs.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "imaging/fonts/truetype_tables.h"
#include "imaging/imaging_fixture.h"
#include "zt_imaging.h"

namespace {

// One step of an outline: 1 starts a contour at a point, 2 is a line to a point, 3 is a curve
// given by its end point and the tangents at both ends, 4 closes the contour and 0 ends the
// outline.
struct Record {
    uint32_t type;
    std::vector<double> values;
};

// Walks the packed buffer by working out each record's length from its type: 8 bytes of header,
// then the doubles, so a curve takes 8 + 6 * 8 = 56 bytes.
std::vector<Record> readRecords(const void *buffer) {
    std::vector<Record> records;
    auto *at = static_cast<const uint8_t *>(buffer);
    // The limit ends the walk if a damaged buffer never yields an end record.
    for (int guard = 0; guard < 100000; ++guard) {
        uint32_t type, zero;
        std::memcpy(&type, at, 4);
        std::memcpy(&zero, at + 4, 4);
        EXPECT_EQ(zero, 0u);
        size_t count = type == 1 || type == 2 ? 2 : type == 3 ? 6 : 0;
        Record r{type, std::vector<double>(count)};
        if (count) std::memcpy(r.values.data(), at + 8, count * 8);
        records.push_back(r);
        at += 8 + count * 8;
        // An unknown type has no known length, so the walk can't go past it. The record is already
        // stored, and sameRecords will report its type.
        if (type == 0 || type > 4) break;
    }
    return records;
}

// Outline records made from FreeType's points, contour ends and tags with the
// TrueType quadratic rules.
struct Pt {
    double x, y;
    // True for a point on the outline, false for the control point of a quadratic curve.
    bool on;
};

// Turns one closed TrueType contour into records. The contour has to begin at a point on the
// outline, so the points are first rotated, or a start is computed, and then walked once round
// back to that start.
void appendContour(std::vector<Pt> pts, std::vector<Record> *out) {
    if (pts.size() < 2) return;
    Pt start;
    std::vector<Pt> rest;
    if (pts[0].on) {
        start = pts[0];
        rest.assign(pts.begin() + 1, pts.end());
    } else if (pts[1].on) {
        start = pts[1];
        rest.assign(pts.begin() + 2, pts.end());
        // The skipped control point goes to the end, where it shapes the curve that closes the
        // contour.
        rest.push_back(pts[0]);
    } else {
        // Between two control points TrueType implies a point on the outline halfway: (0, 0) and
        // (4, 2) give the start (2, 1).
        start = {(pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2, true};
        rest.assign(pts.begin() + 1, pts.end());
        rest.push_back(pts[0]);
    }
    // Ending on the start closes the shape. As the start is on the outline, it also uses up a
    // control point still pending, so none is left after the loop.
    rest.push_back(start);
    out->push_back({1, {start.x, start.y}});
    Pt cur = start, ctl{};
    bool pending = false;
    auto curve = [&](Pt c, Pt to) {
        // A quadratic's end tangents are twice the distances to its control point: from (0, 0) by
        // (1, 2) to (2, 0) they are (2, 4) and (2, -4). This needs the old cur, so cur moves only
        // afterwards.
        out->push_back({3, {to.x, to.y, 2 * (c.x - cur.x), 2 * (c.y - cur.y), 2 * (to.x - c.x), 2 * (to.y - c.y)}});
        cur = to;
    };
    for (const Pt &q : rest) {
        if (q.on) {
            if (pending) {
                curve(ctl, q);
            } else {
                out->push_back({2, {q.x, q.y}});
                cur = q;
            }
            pending = false;
        } else {
            // Two control points in a row: the first curve ends at the implied midpoint, and q
            // then shapes the next one.
            if (pending) curve(ctl, {(ctl.x + q.x) / 2, (ctl.y + q.y) / 2, true});
            ctl = q;
            pending = true;
        }
    }
    out->push_back({4, {}});
}

// unitScale: FreeType's coordinates are font units (FT_LOAD_NO_SCALE) or 26.6 pixels.
std::vector<Record> recordsOfOutline(const FT_Outline &o, double top, double xs, double ys, double ox, double oy,
                                     bool fontUnits) {
    std::vector<Record> out;
    // FreeType keeps the points of all contours in one array and stores only the index of each
    // contour's last point, so the start is carried from one contour to the next.
    int first = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        std::vector<Pt> pts;
        for (int i = first; i <= o.contours[c]; ++i) {
            double x = o.points[i].x, y = o.points[i].y;
            bool on = FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON;
            if (fontUnits) {
                // Font y grows upwards and the records' y downwards, hence top - y. With top 1024,
                // y 512, a scale of 1/128 and oy 20.25 the result is 512 / 128 + 20.25 = 24.25.
                pts.push_back({x * xs + ox, (top - y) * ys + oy, on});
            } else {  // pixels: the baseline is `top` font units below the origin
                pts.push_back({x / 64.0 + ox, top * ys - y / 64.0 + oy, on});
            }
        }
        appendContour(pts, &out);
        first = o.contours[c] + 1;
    }
    out.push_back({0, {}});
    return out;
}

// Positions within `tol`, tangents (twice a difference of positions) within `tangentTol`.
::testing::AssertionResult sameRecords(const std::vector<Record> &got, const std::vector<Record> &want, double tol,
                                       double tangentTol) {
    // Equal counts are checked first, as the loop uses the same index in both lists.
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " records, FreeType gives " << want.size();
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i].type != want[i].type)
            return ::testing::AssertionFailure() << "record " << i << " type " << got[i].type << " not "
                                                 << want[i].type;
        // Equal types mean equal numbers of values for the types readRecords knows. The first two
        // values are the position, the rest tangents.
        for (size_t k = 0; k < got[i].values.size(); ++k)
            if (std::fabs(got[i].values[k] - want[i].values[k]) > (k < 2 ? tol : tangentTol))
                return ::testing::AssertionFailure() << "record " << i << " value " << k << ": " << got[i].values[k]
                                                     << " not " << want[i].values[k];
    }
    return ::testing::AssertionSuccess();
}

// The list ends in a node without a successor, which is not a font, so the loop stops before it.
// The cast relies on the node being at the start of ZTFont.
ZTFont *findFont(List *list, const char *name) {
    for (Node *n = list->head; n->succ; n = n->succ)
        if (n->name && std::strcmp(n->name, name) == 0) return reinterpret_cast<ZTFont *>(n);
    return nullptr;
}

// Gives each test a fresh list of installed fonts, built after the library has started and freed
// before it is cleaned up.
class OutlineFontsTest : public ImagingTest {
protected:
    void SetUp() override {
        ImagingTest::SetUp();
        NewList(&fonts);
        GetAvailableFontsZT(&fonts, 1);
    }
    void TearDown() override {
        FreeFontListZT(&fonts);
        ImagingTest::TearDown();
    }
    List fonts{};
};

// The name finds the face in the library's list and the file opens it in FreeType. Both must lead
// to the same font, or the comparisons mean nothing.
struct Face {
    const char *name;
    const char *file;
};
constexpr Face DejaVu[] = {
    {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"DejaVu Serif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"},
};

std::vector<unsigned long> charactersToCheck() {
    std::vector<unsigned long> chars;
    // The ranges leave out 0x7F to 0x9F, which are control characters.
    for (unsigned long c = 0x20; c <= 0x7E; ++c) chars.push_back(c);
    for (unsigned long c = 0xA0; c <= 0xFF; ++c) chars.push_back(c);
    // Latin Extended-A: accented letters made of components.
    for (unsigned long c = 0x100; c <= 0x17F; ++c) chars.push_back(c);
    chars.push_back(0x1E9E);  // capital sharp s
    chars.push_back(0x4E2D);  // not in these faces: the missing-character glyph
    return chars;
}

}  // namespace

TEST_F(OutlineFontsTest, ListIsSortedByNameWithOneRecordPerFace) {
    ASSERT_NE(fonts.head->succ, nullptr) << "no TrueType font installed";
    std::vector<std::string> names;
    for (Node *n = fonts.head; n->succ; n = n->succ) {
        auto *font = reinterpret_cast<ZTFont *>(n);
        ASSERT_NE(n->name, nullptr);
        names.push_back(n->name);
        // The id is the low 32 bits of the record's own address, so a record can't be moved or
        // copied without making it wrong.
        EXPECT_EQ(n->id, uint32_t(reinterpret_cast<uintptr_t>(font)));
        EXPECT_EQ(font->styles.head->succ, nullptr) << "styles list is empty";
        EXPECT_EQ(font->state, 0u);
        EXPECT_NE(font->description.faceName[0], '\0');
        EXPECT_EQ(font->description.faceName[sizeof font->description.faceName - 1], '\0');
        EXPECT_NE(font->codePage, 0u);
    }
    for (size_t i = 1; i < names.size(); ++i) {
        // The order ignores case, while the next check is exact: names that differ only in case
        // may stand side by side, but no name may repeat.
        EXPECT_LE(strcasecmp(names[i - 1].c_str(), names[i].c_str()), 0) << names[i - 1] << " / " << names[i];
        EXPECT_NE(names[i - 1], names[i]);
    }
    for (const Face &face : DejaVu) {
        // Only a face whose file is present is expected in the list, so the test also passes on a
        // machine without these fonts.
        if (access(face.file, R_OK) == 0) {
            EXPECT_NE(findFont(&fonts, face.name), nullptr) << face.name;
        }
    }
    // The keyboard's character set and the ANSI faces give a subset of all faces.
    List local;
    NewList(&local);
    GetAvailableFontsZT(&local, 0);
    size_t count = 0;
    for (Node *n = local.head; n->succ; n = n->succ, ++count) EXPECT_NE(findFont(&fonts, n->name), nullptr);
    EXPECT_GT(count, 0u);
    EXPECT_LE(count, names.size());
    FreeFontListZT(&local);
    EXPECT_EQ(local.head->succ, nullptr);
}

TEST_F(OutlineFontsTest, CurrentCharacterSetFollowsTheLocale) {
    const char *saved = getenv("LC_ALL");
    // Copied because the setenv calls below may invalidate the string getenv returned.
    std::string keep = saved ? saved : "";
    // The language alone doesn't decide: zh_TW and zh_CN give different sets, and pl_PL works
    // without an encoding suffix.
    struct Case {
        const char *locale;
        unsigned long set;
    } cases[] = {{"C", 0}, {"en_US.UTF-8", 0}, {"ja_JP.UTF-8", 128}, {"ru_RU.UTF-8", 204},
                 {"zh_TW.UTF-8", 136}, {"zh_CN.UTF-8", 134}, {"pl_PL", 238}};
    for (const Case &c : cases) {
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(GetCurrentCharSetZT(), c.set) << c.locale;
    }
    // The environment belongs to the whole process, so later tests need it back, and a variable
    // that was not set must be removed rather than left empty.
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST_F(OutlineFontsTest, ClosedFontGivesZeroResults) {
    // An all-zero record counts as a closed font: no flags and no tables.
    ZTFont font{};
    EXPECT_EQ(GetFontOutlineZT('A', &font, 0, 0), nullptr);
    // 7 is a value the calls must overwrite; starting from 0 wouldn't show whether they write at
    // all.
    double dx = 7, dy = 7;
    GetKernZT(&font, 'A', 'V', &dx, &dy);
    EXPECT_EQ(dx, 0.0);
    EXPECT_EQ(dy, 0.0);
    dx = dy = 7;
    GetCursorAdvanceZT('A', &font, &dx, &dy);
    EXPECT_EQ(dx, 0.0);
    EXPECT_EQ(dy, 0.0);
    EXPECT_EQ(GetLineAdvanceZT(&font), 0.0);
    EXPECT_EQ(GetMaxCharWidthZT(&font), 0.0);
    EXPECT_EQ(GetFontOutlineZT('A', nullptr, 0, 0), nullptr);
    // A face that is not installed does not open and holds nothing.
    ZTFont missing{};
    missing.node.name = const_cast<char *>("No Such Face Anywhere");
    std::strcpy(missing.description.faceName, "No Such Face Anywhere");
    // The font system may offer a substitute, so both outcomes are accepted: a failed open must
    // leave nothing behind, and a successful one must be closed again.
    if (!OpenFontZT(&missing, 0, 12, 72, 72)) {
        EXPECT_EQ(missing.state & ZTFONT_Open, 0u);
        EXPECT_EQ(missing.platformFont, nullptr);
        EXPECT_EQ(missing.workBuffer, nullptr);
    } else {
        CloseFontZT(&missing);  // fontconfig substituted a TrueType family
    }
}

TEST_F(OutlineFontsTest, OpenCloseScalesAndMetricsMatchFreeType) {
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const Face &f : DejaVu) {
        ZTFont *font = findFont(&fonts, f.name);
        if (!font || access(f.file, R_OK) != 0) continue;
        SCOPED_TRACE(f.name);
        FT_Face face;
        ASSERT_EQ(FT_New_Face(library, f.file, 0, &face), 0);
        // At 72 dpi a point is one pixel, so the scale is simply 12 / units per em, which is 12 /
        // 2048 = 0.005859375 for a font with 2048 units.
        ASSERT_EQ(OpenFontZT(font, 0, 12, 72, 72), 1);
        EXPECT_TRUE(font->state & ZTFONT_Open);
        EXPECT_DOUBLE_EQ(font->xScale, 12.0 / face->units_per_EM);
        EXPECT_DOUBLE_EQ(font->yScale, 12.0 / face->units_per_EM);
        if (face->units_per_EM == 2048) {
            EXPECT_DOUBLE_EQ(font->xScale, 0.005859375);
        }
        for (auto *table : {font->cmap, font->cmapEncoding, font->glyf, font->loca, font->head, font->hhea, font->hmtx})
            EXPECT_NE(table, nullptr);
        // The table belongs to the face, so the pointer is valid only until FT_Done_Face.
        auto *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        ASSERT_NE(hhea, nullptr);
        // The descender is normally negative, so subtracting it adds the depth below the baseline
        // to the height.
        EXPECT_DOUBLE_EQ(GetLineAdvanceZT(font), (hhea->Ascender - hhea->Descender + hhea->Line_Gap) * font->yScale);
        EXPECT_DOUBLE_EQ(GetMaxCharWidthZT(font), hhea->advance_Width_Max * font->xScale);
        for (unsigned long c : charactersToCheck()) {
            FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(c));
            // Without scaling FreeType reports the advance in font units, which leaves the
            // library's xScale as the only factor.
            ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE), 0);
            double dx = -1, dy = -1;
            GetCursorAdvanceZT(c, font, &dx, &dy);
            EXPECT_DOUBLE_EQ(dx, face->glyph->advance.x * font->xScale) << "U+" << std::hex << c;
            EXPECT_EQ(dy, 0.0);
        }
        // Pairs FreeType knows from the 'kern' table, and one it does not.
        EXPECT_EQ(FT_HAS_KERNING(face) != 0, font->kern != nullptr);
        if (FT_HAS_KERNING(face) && font->kern) {
            const char *pairs[] = {"AV", "To", "LT", "Ya", "AA", "VA", "P,"};
            // Counts the pairs with a real adjustment, so the test can't pass on zeros alone.
            int kerned = 0;
            for (const char *pair : pairs) {
                FT_Vector kern;
                FT_Get_Kerning(face, FT_Get_Char_Index(face, FT_ULong(pair[0])),
                               FT_Get_Char_Index(face, FT_ULong(pair[1])), FT_KERNING_UNSCALED, &kern);
                double dx = -1, dy = -1;
                GetKernZT(font, pair[0], pair[1], &dx, &dy);
                EXPECT_DOUBLE_EQ(dx, kern.x * font->xScale) << pair;
                EXPECT_EQ(dy, 0.0);
                kerned += kern.x != 0;
            }
            EXPECT_GT(kerned, 0);
        }
        CloseFontZT(font);
        // Closing clears the table pointers along with the resources, so the record is back in the
        // state where the metric calls return 0.
        EXPECT_EQ(font->state & ZTFONT_Open, 0u);
        EXPECT_EQ(font->workBuffer, nullptr);
        EXPECT_EQ(font->glyf, nullptr);
        EXPECT_EQ(font->platformFont, nullptr);
        EXPECT_EQ(font->deviceContext, nullptr);
        EXPECT_EQ(GetLineAdvanceZT(font), 0.0);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

// Every listed character of both faces: the decoded outline equals FreeType's
// unhinted outline of the same glyph, in font units exactly and at the size
// within FreeType's 1/64-pixel grid, upright and slanted, at an origin.
TEST_F(OutlineFontsTest, OutlinesEqualFreeTypeForEveryGlyph) {
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    int checked = 0, composites = 0;
    for (const Face &f : DejaVu) {
        ZTFont *font = findFont(&fonts, f.name);
        if (!font || access(f.file, R_OK) != 0) continue;
        SCOPED_TRACE(f.name);
        FT_Face face;
        ASSERT_EQ(FT_New_Face(library, f.file, 0, &face), 0);
        // 12 points at 96 dpi: 16 pixels per em, where FreeType's scale is exact.
        ASSERT_EQ(FT_Set_Char_Size(face, 0, 12 * 64, 96, 96), 0);
        auto *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        auto *head = static_cast<TT_Header *>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
        ASSERT_TRUE(hhea && head);
        // The font y that lands on the origin passed to GetFontOutlineZT; points below it get a
        // larger y in the records.
        double top = double(head->yMin) - double(hhea->Descender);
        // The slant is chosen when the font is opened, so each style opens and closes the font
        // anew.
        for (long flags : {0L, long(ZTFONT_Slanted)}) {
            ASSERT_EQ(OpenFontZT(font, flags, 12, 96, 96), 1);
            double s = font->xScale;
            for (unsigned long c : charactersToCheck()) {
                FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(c));
                // Without recursion FreeType leaves a compound glyph as a list of components,
                // which is the only way to count it here; the second load yields the merged
                // outline.
                ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_RECURSE | FT_LOAD_NO_SCALE), 0);
                bool composite = face->glyph->format == FT_GLYPH_FORMAT_COMPOSITE;
                composites += composite;
                ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE), 0);
                // This copies only the structure; its points stay in the face's glyph slot, so
                // units is valid only until the next FT_Load_Glyph.
                FT_Outline units = face->glyph->outline;
                void *buffer = GetFontOutlineZT(c, font, 10.5, 20.25);
                ASSERT_NE(buffer, nullptr);
                std::vector<Record> got = readRecords(buffer);
                // The buffer belongs to the caller, and readRecords has already copied everything
                // out of it.
                FreeMemoryZT(buffer);
                if (flags & ZTFONT_Slanted) {
                    // The slant moves each position by -0.175 x its downward
                    // distance from the origin and each tangent by -0.175 x its y.
                    std::vector<Record> upright = recordsOfOutline(units, top, s, s, 10.5, 20.25, true);
                    // Values come in x, y pairs, and only the first is a position measured from
                    // the origin's y. A point at y 30.25 lies 10 below the origin and moves by
                    // -1.75; y itself never changes.
                    for (Record &r : upright)
                        for (size_t k = 0; k < r.values.size(); k += 2)
                            r.values[k] -= 0.175 * (r.values[k + 1] - (k == 0 ? 20.25 : 0.0));
                    EXPECT_TRUE(sameRecords(got, upright, 1e-9, 1e-9)) << "U+" << std::hex << c << " slanted";
                } else {
                    EXPECT_TRUE(sameRecords(got, recordsOfOutline(units, top, s, s, 10.5, 20.25, true), 1e-9, 1e-9))
                        << "U+" << std::hex << c;
                    // Loads the glyph again at 16 pixels per em, unhinted, since hinting would
                    // shift points away from the plain scaled outline.
                    ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING), 0);
                    // Each position may be off by 1/64 pixel. A tangent is twice the difference of
                    // two positions, so it may be off by 2 * (1/64 + 1/64) = 4/64.
                    EXPECT_TRUE(sameRecords(got, recordsOfOutline(face->glyph->outline, top, s, s, 10.5, 20.25, false),
                                            1.0 / 64 + 1e-6, 4.0 / 64 + 1e-6))
                        << "U+" << std::hex << c << " at 16 pixels";
                    ++checked;
                }
            }
            CloseFontZT(font);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    // With neither font present the loops compare nothing, so the test is reported as skipped
    // instead of passed.
    if (checked == 0) GTEST_SKIP() << "DejaVu fonts are not installed";
    // Makes sure that glyphs built from components were really among those compared; each one
    // counts once per style.
    EXPECT_GT(composites, 50);
}
