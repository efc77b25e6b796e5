// Fuzz target: glyph outlines, advances and kerning decoded from TrueType
// table bytes. The input is a sequence of tables, each a 4-byte big-endian
// length and its bytes, in the order cmap, glyf, loca, head, hhea, hmtx, kern;
// missing tables are empty. A hostile font never crashes, overruns or loops.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/fonts/truetype_tables.h"

namespace {

uint32_t latin1(unsigned, uint32_t c) { return c < 256 ? c : 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zt::truetype::FontTables t;
    zt::truetype::Table *order[] = {&t.cmap, &t.glyf, &t.loca, &t.head, &t.hhea, &t.hmtx, &t.kern};
    // Each table is its own allocation, so reads past one show as overruns.
    std::vector<std::vector<uint8_t>> copies;
    size_t at = 0;
    for (zt::truetype::Table *table : order) {
        if (size - at < 4) break;
        size_t length = size_t(data[at]) << 24 | size_t(data[at + 1]) << 16 | size_t(data[at + 2]) << 8 | data[at + 3];
        at += 4;
        if (length > size - at) length = size - at;
        copies.emplace_back(data + at, data + at + length);
        table->data = copies.back().data();
        table->size = length;
        at += length;
    }
    t.toUnicode = latin1;
    if (!zt::truetype::findWindowsEncoding(t.cmap, &t.encodingRecord)) t.encodingRecord = 4;
    volatile double sink = 0;
    volatile int isink = 0;
    if (!zt::truetype::tablesUsable(t)) {
        // The decoders still hold on tables that would not open.
        isink = isink + int(zt::truetype::glyphIndex(t, 'A'));
    }
    isink = isink + zt::truetype::maxAdvanceWidth(t) + zt::truetype::lineAdvance(t);
    zt::truetype::OutlineTransform transform;
    transform.xScale = transform.yScale = 0.01;
    for (uint32_t c : {uint32_t('A'), uint32_t(0xE9), uint32_t(0x4E2D), uint32_t(0)}) {
        uint32_t glyph = zt::truetype::glyphIndex(t, c);
        for (uint32_t g : {glyph, uint32_t(1), uint32_t(2)}) {
            transform.slanted = !transform.slanted;
            std::vector<uint8_t> records;
            zt::truetype::appendOutlineRecords(t, zt::truetype::glyphPoints(t, g), transform, &records);
            sink = sink + double(records.size());
            isink = isink + zt::truetype::cursorAdvance(t, g) + zt::truetype::kerning(t, g, glyph);
        }
    }
    return 0;
}
