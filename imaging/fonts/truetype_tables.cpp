// TrueType table decoding over checked byte ranges.
#include "imaging/fonts/truetype_tables.h"

#include <algorithm>
#include <cstring>

namespace zt::truetype {

namespace {

// Big-endian reads that yield 0 outside the table.
struct Reader {
    const uint8_t *data;
    size_t size;
    // A null data pointer is given size 0, so has() refuses every read of one byte or more and the
    // pointer is not dereferenced.
    explicit Reader(const Table &t) : data(t.data), size(t.data ? t.size : 0) {}
    // Comparing count with size - at, after at <= size is known, avoids a sum that could wrap for
    // a huge offset. A count of 0 is accepted at the very end of the table, which lookupFormat12
    // uses.
    bool has(size_t at, size_t count) const { return at <= size && count <= size - at; }
    uint8_t u8(size_t at) const { return has(at, 1) ? data[at] : 0; }
    uint16_t u16(size_t at) const { return has(at, 2) ? uint16_t(data[at] << 8 | data[at + 1]) : 0; }
    int16_t s16(size_t at) const { return int16_t(u16(at)); }
    uint32_t u32(size_t at) const {
        return has(at, 4) ? uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
                                data[at + 3]
                          : 0;
    }
};

constexpr size_t MaxPoints = 1 << 20;   // across all components of one glyph
constexpr int MaxComponentDepth = 8;
constexpr int MaxComponents = 4096;

// One byte per character follows a 6-byte header, so character 65 is read at offset 71 of the
// subtable.
uint32_t lookupFormat0(const Reader &r, size_t at, uint32_t c) {
    return c < 256 ? r.u8(at + 6 + c) : 0;
}

// Mixed one- and two-byte codes: the high byte picks a sub-header through a table of 256 keys, and
// the low byte is then looked up in that sub-header's range. Keys are stored as byte offsets,
// hence the division by 8, the size of a sub-header.
uint32_t lookupFormat2(const Reader &r, size_t at, uint32_t c) {
    if (c > 0xFFFF) return 0;
    uint32_t high = c >> 8, low = c & 0xFF;
    // Bytes that are not lead bytes use sub-header 0 with the byte itself.
    uint32_t key = r.u16(at + 6 + 2 * (c < 256 ? c : high)) / 8;
    // Key 0 marks a byte that stands alone, so a two-byte character with such a high byte has no
    // glyph.
    if (c >= 256 && key == 0) return 0;
    uint32_t index = c < 256 ? c : low;
    size_t header = at + 6 + 512 + size_t(key) * 8;
    uint32_t first = r.u16(header), count = r.u16(header + 2);
    int delta = r.s16(header + 4);
    uint32_t rangeOffset = r.u16(header + 6);
    if (index < first || index >= first + count) return 0;
    // The range offset counts from its own field at header + 6, not from the subtable. With first
    // 0x40 and low byte 0x42 the slot lies 2 entries, or 4 bytes, past that target.
    size_t glyphAt = header + 6 + rangeOffset + 2 * (index - first);
    uint32_t glyph = r.u16(glyphAt);
    // Zero means a missing glyph and must stay zero, so delta is added only to real entries; the
    // mask keeps the sum modulo 65536.
    return glyph ? uint32_t(int(glyph) + delta) & 0xFFFF : 0;
}

// Four parallel arrays hold the end, start, delta and range offset of each segment. A binary
// search over the ends finds the one candidate segment, and its start then tells whether c is
// really inside it.
uint32_t lookupFormat4(const Reader &r, size_t at, uint32_t c) {
    if (c > 0xFFFF) return 0;
    uint32_t segments = r.u16(at + 6) / 2;
    // The end codes are followed by one padding word, hence the extra 2 before the start codes.
    size_t ends = at + 14, starts = ends + 2 * segments + 2;
    size_t deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
    // Segments are sorted by end code: the first end at or above c.
    uint32_t lo = 0, hi = segments;
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (r.u16(ends + 2 * mid) < c)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo >= segments) return 0;
    uint32_t start = r.u16(starts + 2 * lo);
    // c falls in the gap between two segments.
    if (c < start) return 0;
    uint32_t delta = r.u16(deltas + 2 * lo);
    uint32_t rangeOffset = r.u16(offsets + 2 * lo);
    // Without a range offset the glyph is the character plus delta modulo 65536: character 65 with
    // delta 0xFFE3 gives 65572, which wraps to glyph 36.
    if (rangeOffset == 0) return (c + delta) & 0xFFFF;
    // The offset is relative to the segment's own slot in the offsets array, so the position of
    // that slot is part of the sum.
    size_t glyphAt = offsets + 2 * lo + rangeOffset + 2 * (c - start);
    uint32_t glyph = r.u16(glyphAt);
    return glyph ? (glyph + delta) & 0xFFFF : 0;
}

// A single dense range: glyph ids for count consecutive characters starting at first. Testing c <
// first beforehand keeps the unsigned difference from wrapping.
uint32_t lookupFormat6(const Reader &r, size_t at, uint32_t c) {
    uint32_t first = r.u16(at + 6), count = r.u16(at + 8);
    if (c < first || c - first >= count) return 0;
    return r.u16(at + 10 + 2 * (c - first));
}

uint32_t lookupFormat12(const Reader &r, size_t at, uint32_t c) {
    uint32_t groups = r.u32(at + 12);
    // The zero-length check proves at + 16 <= size, so the subtraction cannot wrap. A group count
    // larger than the 12-byte groups that fit is refused outright, not shortened.
    if (!r.has(at + 16, 0) || groups > (r.size - at - 16) / 12) return 0;
    uint32_t lo = 0, hi = groups;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        size_t g = at + 16 + size_t(mid) * 12;
        // Groups must be sorted and must not overlap for this search. A group 0x4E00 to 0x4E10
        // with first glyph 500 maps 0x4E03 to 503.
        uint32_t start = r.u32(g), end = r.u32(g + 4);
        if (c < start)
            hi = mid;
        else if (c > end)
            lo = mid + 1;
        else
            return (r.u32(g + 8) + (c - start)) & 0xFFFF;
    }
    return 0;
}

}  // namespace

bool findWindowsEncoding(const Table &cmap, size_t *recordOffset) {
    Reader r(cmap);
    uint32_t count = r.u16(2);
    for (uint32_t i = 0; i < count; ++i) {
        // Encoding records are 8 bytes each and begin after the 4-byte cmap header.
        size_t record = 4 + size_t(i) * 8;
        if (!r.has(record, 8)) break;
        if (r.u16(record) == 3) {
            *recordOffset = record;
            return true;
        }
    }
    return false;
}

bool tablesUsable(const FontTables &t) {
    // These sizes cover the fixed fields read later, such as the loca format at offset 50 of head
    // and the metric count at offset 34 of hhea. The kern table is not required, since kerning()
    // returns 0 without it.
    if (!t.head.data || t.head.size < 54 || !t.hhea.data || t.hhea.size < 36) return false;
    if (!t.cmap.data || !t.glyf.data || !t.loca.data || !t.hmtx.data) return false;
    unsigned em = unitsPerEm(t);
    return em >= 1 && em <= 16384;
}

unsigned unitsPerEm(const FontTables &t) { return Reader(t.head).u16(18); }

// Tries the encoding records in table order from the chosen one on, and returns the first nonzero
// glyph. The character is converted afresh for each record, because the records may expect
// different encodings.
uint32_t glyphIndex(const FontTables &t, uint32_t character) {
    Reader r(t.cmap);
    uint32_t count = r.u16(2);
    for (size_t record = t.encodingRecord; record < 4 + size_t(count) * 8 && r.has(record, 8); record += 8) {
        uint32_t platform = r.u16(record), encoding = r.u16(record + 2);
        size_t at = r.u32(record + 4);
        if (!r.has(at, 4)) continue;
        uint32_t format = r.u16(at);
        uint32_t c = character;
        bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        // Symbol fonts keep their characters in the private range from 0xF000, so 0x41 is looked
        // up as 0xF041.
        if (platform == 3 && encoding == 0 && format == 4) {
            c = character | 0xF000;
        } else if (unicode && (format == 4 || format == 12) && t.toUnicode && character > 0x7F && character <= 0xFFFF) {
            // A result of 0 means the code page has no such character; the lookup then goes on
            // with the unconverted value.
            if (uint32_t converted = t.toUnicode(t.codePage, character)) c = converted;
        }
        uint32_t glyph = 0;
        switch (format) {
        case 0: glyph = lookupFormat0(r, at, c); break;
        case 2: glyph = lookupFormat2(r, at, c); break;
        case 4: glyph = lookupFormat4(r, at, c); break;
        case 6: glyph = lookupFormat6(r, at, c); break;
        case 12: glyph = lookupFormat12(r, at, c); break;
        default: break;
        }
        // Glyph 0 is the missing glyph, so it leads on to the next record instead of ending the
        // search.
        if (glyph) return glyph;
    }
    return 0;
}

namespace {

unsigned horizontalMetricCount(const FontTables &t) { return Reader(t.hhea).u16(34); }

// The glyph's byte range inside 'glyf'; false when it is out of the table.
bool glyphRange(const FontTables &t, uint32_t glyph, size_t *begin, size_t *end) {
    Reader loca(t.loca);
    // Selects between 32-bit offsets and 16-bit offsets stored halved: a short entry of 100 means
    // byte 200.
    bool longOffsets = Reader(t.head).s16(50) != 0;
    size_t from, to;
    if (longOffsets) {
        // A glyph ends where the next one begins, so two neighbouring entries are needed and the
        // check covers both.
        if (!loca.has(size_t(glyph) * 4, 8)) return false;
        from = loca.u32(size_t(glyph) * 4);
        to = loca.u32(size_t(glyph) * 4 + 4);
    } else {
        if (!loca.has(size_t(glyph) * 2, 4)) return false;
        from = size_t(loca.u16(size_t(glyph) * 2)) * 2;
        to = size_t(loca.u16(size_t(glyph) * 2 + 2)) * 2;
    }
    // Equal offsets pass: they describe a glyph without an outline, which callers tell apart from
    // a broken one.
    if (from > to || to > t.glyf.size) return false;
    *begin = from;
    *end = to;
    return true;
}

struct Matrix {
    double a = 1, b = 0, c = 0, d = 1;  // x' = a x + c y, y' = b x + d y
};

// Walks one glyph and its nested components. The component count is shared by the whole recursion,
// so it limits total work where the depth limit alone would still allow wide trees.
struct Collector {
    const FontTables &t;
    int components = 0;

    // Appends the glyph's points (local font units) to `out`.
    bool collect(uint32_t glyph, int depth, GlyphPoints *out, double *originShift) {
        size_t begin = 0, end = 0;
        if (!glyphRange(t, glyph, &begin, &end)) return false;
        int advance = 0, bearing = 0;
        horizontalMetrics(t, glyph, &advance, &bearing);
        if (end == begin) {  // no outline (a space)
            *originShift = -bearing;
            return true;
        }
        // Every outline starts with 10 bytes: the contour count and four bounding box values, of
        // which xMin at offset 2 is used here.
        if (end - begin < 10) return false;
        Table bytes{t.glyf.data + begin, end - begin};
        Reader g(bytes);
        int contours = g.s16(0);
        *originShift = double(g.s16(2)) - bearing;
        if (contours >= 0) return simple(g, contours, out);
        return composite(g, depth, out, originShift);
    }

    // The data must be read in stored order, since each part's position depends on the length of
    // the one before: contour ends, instructions, flags, x values, y values.
    bool simple(const Reader &g, int contours, GlyphPoints *out) {
        size_t at = 10;
        // The extra 2 bytes are the instruction length, read after the contour ends.
        if (!g.has(at, size_t(contours) * 2 + 2)) return false;
        std::vector<uint16_t> ends(static_cast<size_t>(contours));
        for (int i = 0; i < contours; ++i) {
            ends[size_t(i)] = g.u16(at);
            // Strictly rising ends make the last one the highest point index, so ends 3 and 7 mean
            // 8 points.
            if (i > 0 && ends[size_t(i)] <= ends[size_t(i - 1)]) return false;
            at += 2;
        }
        size_t count = contours ? size_t(ends.back()) + 1 : 0;
        at += 2 + g.u16(at);  // instructions
        if (out->points.size() + count > MaxPoints) return false;
        std::vector<uint8_t> flags(count);
        for (size_t i = 0; i < count;) {
            if (!g.has(at, 1)) return false;
            uint8_t flag = g.u8(at++);
            flags[i++] = flag;
            // Bit 8 says a repeat count follows: a count of 3 makes the flag cover 4 points. The
            // loop stops at the point count even when the repeat would run past it.
            if (flag & 8) {
                if (!g.has(at, 1)) return false;
                for (unsigned repeat = g.u8(at++); repeat && i < count; --repeat) flags[i++] = flag;
            }
        }
        std::vector<int> xs(count), ys(count);
        for (int pass = 0; pass < 2; ++pass) {
            // The second bit has two meanings. For a one-byte delta it is the sign, set for
            // positive; otherwise, when set, it says the coordinate equals the previous one and no
            // bytes are stored.
            uint8_t shortBit = pass ? 4 : 2, sameBit = pass ? 32 : 16;
            std::vector<int> &values = pass ? ys : xs;
            int value = 0;
            for (size_t i = 0; i < count; ++i) {
                if (flags[i] & shortBit) {
                    if (!g.has(at, 1)) return false;
                    int delta = g.u8(at++);
                    value += (flags[i] & sameBit) ? delta : -delta;
                } else if (!(flags[i] & sameBit)) {
                    if (!g.has(at, 2)) return false;
                    value += g.s16(at);
                    at += 2;
                }
                values[i] = value;
            }
        }
        // Points are appended only after all reads succeeded. Both callers of collect() pass an
        // empty list, so base is 0 here and the 16-bit ends keep their values.
        size_t base = out->points.size();
        for (size_t i = 0; i < count; ++i) out->points.push_back({double(xs[i]), double(ys[i]), (flags[i] & 1) != 0});
        for (uint16_t e : ends) out->contourEnds.push_back(uint16_t(base + e));
        return true;
    }

    bool composite(const Reader &g, int depth, GlyphPoints *out, double *originShift) {
        if (depth >= MaxComponentDepth) return false;
        size_t at = 10;
        for (;;) {
            if (++components > MaxComponents || !g.has(at, 4)) return false;
            uint16_t flags = g.u16(at);
            uint32_t child = g.u16(at + 2);
            at += 4;
            int arg1, arg2;
            // Bit 1 selects words over bytes, and bit 2 tells signed x and y offsets from unsigned
            // point numbers.
            if (flags & 1) {
                if (!g.has(at, 4)) return false;
                arg1 = (flags & 2) ? g.s16(at) : g.u16(at);
                arg2 = (flags & 2) ? g.s16(at + 2) : g.u16(at + 2);
                at += 4;
            } else {
                if (!g.has(at, 2)) return false;
                arg1 = (flags & 2) ? int(int8_t(g.u8(at))) : g.u8(at);
                arg2 = (flags & 2) ? int(int8_t(g.u8(at + 1))) : g.u8(at + 1);
                at += 2;
            }
            Matrix m;
            // Scales are signed fixed-point numbers with 14 fraction bits: 0x6000 is 24576 / 16384
            // = 1.5.
            auto fixed = [&](size_t from) { return g.s16(from) / 16384.0; };
            if (flags & 8) {
                if (!g.has(at, 2)) return false;
                m.a = m.d = fixed(at);
                at += 2;
            } else if (flags & 64) {
                if (!g.has(at, 4)) return false;
                m.a = fixed(at);
                m.d = fixed(at + 2);
                at += 4;
            } else if (flags & 128) {
                if (!g.has(at, 8)) return false;
                m.a = fixed(at);
                m.b = fixed(at + 2);
                m.c = fixed(at + 4);
                m.d = fixed(at + 6);
                at += 8;
            }
            GlyphPoints part;
            double partShift = 0;
            // The child gets its own list so that the matrix touches only its points and its point
            // numbers start at 0. One broken child fails the whole glyph.
            if (!collect(child, depth + 1, &part, &partShift)) return false;
            for (auto &p : part.points) {
                double x = m.a * p.x + m.c * p.y, y = m.b * p.x + m.d * p.y;
                p.x = x;
                p.y = y;
            }
            double dx = 0, dy = 0;
            if (flags & 2) {
                dx = arg1;
                dy = arg2;
                // Offsets scaled with the component only when the font asks.
                if ((flags & 0x800) && !(flags & 0x1000)) {
                    // With a scale of 0.5 on both axes, the offset (100, 40) becomes (50, 20).
                    dx = m.a * arg1 + m.c * arg2;
                    dy = m.b * arg1 + m.d * arg2;
                }
            } else {
                // Point matching: the component's point arg2 lands on the point arg1 so far.
                size_t parentPoint = size_t(arg1), childPoint = size_t(arg2);
                // The child's points are already transformed here, so the difference is the final
                // move. Point numbers out of range leave the component unmoved.
                if (parentPoint < out->points.size() && childPoint < part.points.size()) {
                    dx = out->points[parentPoint].x - part.points[childPoint].x;
                    dy = out->points[parentPoint].y - part.points[childPoint].y;
                }
            }
            if (out->points.size() + part.points.size() > MaxPoints) return false;
            size_t base = out->points.size();
            for (const auto &p : part.points) out->points.push_back({p.x + dx, p.y + dy, p.onCurve});
            for (uint16_t e : part.contourEnds) {
                // Contour ends are 16-bit, so a larger index must fail rather than wrap to a wrong
                // point.
                if (base + e > 0xFFFF) return false;
                out->contourEnds.push_back(uint16_t(base + e));
            }
            // The component's metrics replace the composite's: its shift goes through the same
            // scale and move as its points. If several components carry the flag, the last one
            // counts.
            if (flags & 0x200) *originShift = m.a * partShift + dx;
            if (!(flags & 32)) return true;
        }
    }
};

void put32(std::vector<uint8_t> *out, uint32_t value) {
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    out->insert(out->end(), bytes, bytes + 4);
}

// A record is 8 bytes of header followed by 8 bytes per value, in the machine's own byte order.
void putRecord(std::vector<uint8_t> *out, uint32_t type, std::initializer_list<double> values) {
    put32(out, type);
    put32(out, 0);
    for (double v : values) {
        uint8_t bytes[8];
        std::memcpy(bytes, &v, 8);
        out->insert(out->end(), bytes, bytes + 8);
    }
}

}  // namespace

// Glyphs past the last full metric share its advance and take their bearing from a plain array
// behind the 4-byte pairs. With 3 metrics, glyph 5 has its advance at offset 8 and its bearing at
// 12 + 4 = 16.
void horizontalMetrics(const FontTables &t, uint32_t glyph, int *advance, int *leftBearing) {
    Reader h(t.hmtx);
    unsigned metrics = horizontalMetricCount(t);
    *advance = 0;
    *leftBearing = 0;
    // Without this exit, metrics - 1 below would wrap.
    if (metrics == 0) return;
    if (glyph < metrics) {
        *advance = h.u16(size_t(glyph) * 4);
        *leftBearing = h.s16(size_t(glyph) * 4 + 2);
    } else {
        *advance = h.u16(size_t(metrics - 1) * 4);
        *leftBearing = h.s16(size_t(metrics) * 4 + size_t(glyph - metrics) * 2);
    }
}

int maxAdvanceWidth(const FontTables &t) {
    Reader h(t.hmtx);
    unsigned metrics = std::min<size_t>(horizontalMetricCount(t), t.hmtx.size / 4);
    int widest = 0;
    for (unsigned i = 0; i < metrics; ++i) widest = std::max<int>(widest, h.u16(size_t(i) * 4));
    return widest;
}

int lineAdvance(const FontTables &t) {
    Reader h(t.hhea);
    // The descender is normally negative, so subtracting it adds height: 1900 - (-500) + 100 =
    // 2500.
    return h.s16(4) - h.s16(6) + h.s16(8);
}

int cursorAdvance(const FontTables &t, uint32_t glyph) {
    // A composite takes its metrics from the component that says so.
    for (int depth = 0; depth < MaxComponentDepth; ++depth) {
        size_t begin = 0, end = 0;
        // An empty or broken glyph ends the walk, and the metrics of the glyph reached so far are
        // used.
        if (!glyphRange(t, glyph, &begin, &end) || end - begin < 10) break;
        Reader g(Table{t.glyf.data + begin, end - begin});
        if (g.s16(0) >= 0) break;
        size_t at = 10;
        uint32_t chosen = glyph;
        for (int n = 0; n < MaxComponents && g.has(at, 4); ++n) {
            uint16_t flags = g.u16(at);
            if (flags & 0x200) {
                chosen = g.u16(at + 2);
                break;
            }
            // Steps over a component without decoding it: 4 bytes of flags and glyph id, the
            // arguments, then 2, 4 or 8 bytes of scale. The sizes must match those read in
            // composite().
            at += 4 + ((flags & 1) ? 4 : 2) + ((flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0);
            if (!(flags & 32)) break;
        }
        if (chosen == glyph) break;
        glyph = chosen;
    }
    int advance = 0, bearing = 0;
    horizontalMetrics(t, glyph, &advance, &bearing);
    return advance;
}

int kerning(const FontTables &t, uint32_t left, uint32_t right) {
    Reader k(t.kern);
    // Version 0 with at least one subtable whose format is 0.
    if (k.u16(0) != 0 || k.u16(2) == 0 || (k.u16(8) >> 8) != 0) return 0;
    uint32_t pairs = k.u16(10);
    if (t.kern.size < 18) return 0;
    // The stored pair count is cut to the 6-byte pairs that fit behind the 18 header bytes; the
    // size test above keeps the subtraction from wrapping.
    pairs = std::min<uint32_t>(pairs, uint32_t((t.kern.size - 18) / 6));
    // Pairs are sorted by left, then right glyph, so both ids compare as one number: left 5 and
    // right 9 give 0x00050009.
    uint32_t key = left << 16 | right;
    uint32_t lo = 0, hi = pairs;
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        uint32_t at = k.u32(18 + size_t(mid) * 6);
        if (at == key) return k.s16(18 + size_t(mid) * 6 + 4);
        if (at < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0;
}

GlyphPoints glyphPoints(const FontTables &t, uint32_t glyph) {
    GlyphPoints result;
    Collector collector{t};
    double shift = 0;
    result.valid = collector.collect(glyph, 0, &result, &shift);
    // A composite may fail after some components were added, so the partial outline is dropped.
    if (!result.valid) {
        result.points.clear();
        result.contourEnds.clear();
    }
    result.originShift = shift;
    return result;
}

void appendOutlineRecords(const FontTables &t, const GlyphPoints &glyph, const OutlineTransform &tr,
                          std::vector<uint8_t> *out) {
    Reader head(t.head), hhea(t.hhea);
    // The baseline sits at yMin - descender below the top of the cell.
    double top = double(head.s16(38)) - double(hhea.s16(6));
    struct P {
        double x, y;
        bool on;
    };
    auto convert = [&](const GlyphPoints::Point &p) {
        double X = p.x - glyph.originShift, Y = top - p.y;
        // The slant grows with the distance below the top of the cell: a point 1000 units down
        // moves 175 to the left, and the top stays in place.
        if (tr.slanted) X -= 0.175 * Y;
        return P{X * tr.xScale + tr.originX, Y * tr.yScale + tr.originY, p.onCurve};
    };
    size_t first = 0;
    for (uint16_t last : glyph.contourEnds) {
        // Ends must rise and stay within the points; otherwise the remaining contours are left
        // out.
        if (last >= glyph.points.size() || last < first) break;
        size_t n = size_t(last) - first + 1;
        size_t begin = first;
        first = size_t(last) + 1;
        if (n < 2) continue;
        std::vector<P> pts;
        pts.reserve(n);
        for (size_t i = 0; i < n; ++i) pts.push_back(convert(glyph.points[begin + i]));
        // Where the contour starts and the points that follow, back to the start.
        P start;
        std::vector<P> rest;
        if (pts[0].on) {
            start = pts[0];
            rest.assign(pts.begin() + 1, pts.end());
        } else if (pts[1].on) {
            start = pts[1];
            rest.assign(pts.begin() + 2, pts.end());
            rest.push_back(pts[0]);
        } else {
            // Two neighbouring off-curve points imply an on-curve point midway between them, which
            // serves as the start when neither of the first two points is on the curve.
            start = P{(pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2, true};
            rest.assign(pts.begin() + 1, pts.end());
            rest.push_back(pts[0]);
        }
        // The start is on the curve, so repeating it at the end closes the contour and also
        // flushes a control point still pending.
        rest.push_back(start);
        putRecord(out, 1, {start.x, start.y});
        P current = start, control{};
        bool pending = false;
        // Writes a quadratic curve as its end point and its tangents at both ends. From (0, 0)
        // through control (10, 0) to (10, 10) the values are 10, 10, 20, 0, 0, 20. The tangents
        // need the old current point, so it is updated last.
        auto curve = [&](const P &c, const P &to) {
            putRecord(out, 3,
                      {to.x, to.y, 2 * (c.x - current.x), 2 * (c.y - current.y), 2 * (to.x - c.x), 2 * (to.y - c.y)});
            current = to;
        };
        for (const P &q : rest) {
            if (q.on) {
                if (pending)
                    curve(control, q);
                else {
                    putRecord(out, 2, {q.x, q.y});
                    current = q;
                }
                pending = false;
            } else {
                // A second control point in a row ends the previous curve at the implied midpoint.
                if (pending) curve(control, P{(control.x + q.x) / 2, (control.y + q.y) / 2, true});
                control = q;
                pending = true;
            }
        }
        putRecord(out, 4, {});
    }
}

}  // namespace zt::truetype
