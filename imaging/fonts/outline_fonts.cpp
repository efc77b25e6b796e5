// Opening installed TrueType faces as outline fonts: the tables are copied
// from the platform face, and advances, kerning, line spacing and glyph
// outlines are decoded from them.
#include <cstring>
#include <new>
#include <vector>

#include "imaging/fonts/character_sets.h"
#include "imaging/fonts/truetype_tables.h"
#include "platform/fonts.h"
#include "zt_imaging.h"

namespace {

using zt::truetype::FontTables;
using zt::truetype::Table;
using zt::truetype::tag;

// While the font is open its work buffer holds the decoder's view of the
// tables: the same copies the record points to, with their sizes.
FontTables *openTables(const ZTFont *font) {
    // The functions that read a font get their tables through here, so a record that is null,
    // closed or not fully opened gives them null instead of stale data.
    if (!font || !(font->state & ZTFONT_Open) || !font->workBuffer) return nullptr;
    return static_cast<FontTables *>(font->workBuffer);
}

// Frees the decoder's tables, which own the copied bytes; the pointers in the font record only
// refer to the same memory and are cleared with them. It also serves an open that failed halfway.
// The destructor is called by hand because the object was built with placement new in
// AllocMemoryZT memory.
void freeTables(ZTFont *font) {
    if (auto *tables = static_cast<FontTables *>(font->workBuffer)) {
        for (Table *t : {&tables->cmap, &tables->glyf, &tables->loca, &tables->head, &tables->hhea, &tables->hmtx,
                         &tables->kern})
            FreeMemoryZT(const_cast<uint8_t *>(t->data));
        tables->~FontTables();
        FreeMemoryZT(tables);
    }
    font->workBuffer = nullptr;
    font->cmap = font->cmapEncoding = font->glyf = font->loca = font->head = font->hhea = font->hmtx = font->kern =
        nullptr;
}

// Asks for the table's size, then its bytes.
bool loadTable(zt::fonts::SfntFace *face, uint32_t name, Table *table) {
    size_t size = zt::fonts::sfntTableSize(face, name);
    // A size of zero counts as a missing table.
    if (size == 0) return false;
    auto *bytes = static_cast<uint8_t *>(AllocMemoryZT(size, 0));
    if (!bytes) return false;
    if (!zt::fonts::readSfntTable(face, name, bytes, size)) {
        FreeMemoryZT(bytes);
        return false;
    }
    // The table takes over the bytes only after a complete read, so a failed load leaves it
    // unchanged and nothing extra to free.
    table->data = bytes;
    table->size = size;
    return true;
}

void releasePlatformFont(ZTFont *font) {
    // The face was opened from the file, so it is closed before the file is freed.
    zt::fonts::closeSfntFace(static_cast<zt::fonts::SfntFace *>(font->deviceContext));
    zt::fonts::freeFaceFile(static_cast<zt::fonts::FaceFile *>(font->platformFont));
    font->deviceContext = nullptr;
    font->platformFont = nullptr;
    font->previousFont = nullptr;
}

}  // namespace

// Finds the installed face, copies its tables, checks them and works out the scales; returns 1 on
// success and 0 otherwise. Each failure gives back what was acquired up to that point. The sizes
// and flags stay in the record even then.
int OpenFontZT(ZTFont *font, long flags, long pointSize, long horizontalDpi, long verticalDpi) {
    if (!font) return 0;
    // An open record is closed first, or its old tables and platform face would be lost when the
    // pointers are replaced.
    if (font->state & ZTFONT_Open || font->platformFont) CloseFontZT(font);
    font->openFlags = uint32_t(flags);
    font->pointSize = int32_t(pointSize);
    font->horizontalDpi = int32_t(horizontalDpi);
    font->verticalDpi = int32_t(verticalDpi);
    // The platform font is the installed face the description names; its
    // tables are read through an opened face standing for the device.
    char family[sizeof font->description.faceName + 1] = {};
    // The extra zero byte in `family` ends the name even when faceName fills its whole array.
    std::memcpy(family, font->description.faceName, sizeof font->description.faceName);
    auto *file = zt::fonts::findFaceFile(font->node.name, family, font->description.weight,
                                         font->description.italic != 0);
    if (!file) return 0;
    auto *face = zt::fonts::openSfntFace(file);
    if (!face) {
        zt::fonts::freeFaceFile(file);
        return 0;
    }
    font->platformFont = file;
    font->deviceContext = face;

    void *memory = AllocMemoryZT(sizeof(FontTables), ZTMEM_Clear);
    if (!memory) {
        releasePlatformFont(font);
        return 0;
    }
    auto *tables = new (memory) FontTables;
    // Stored before any table is loaded, because freeTables finds the copies through workBuffer
    // when a load fails.
    font->workBuffer = tables;
    // A code page set in the record wins; otherwise it follows from the character set. Together
    // with toUnicode it lets the decoder translate code-page characters.
    tables->codePage = font->codePage ? font->codePage : zt::fonts::codePageOfCharacterSet(font->characterSet);
    tables->toUnicode = zt::fonts::unicodeOfCodePageCharacter;
    // The chain stops at the first failure, and its order matters: the encoding is searched for in
    // a cmap already loaded, and tablesUsable runs only when all the required tables are present.
    bool loaded = loadTable(face, tag('c', 'm', 'a', 'p'), &tables->cmap) &&
                  zt::truetype::findWindowsEncoding(tables->cmap, &tables->encodingRecord) &&
                  loadTable(face, tag('g', 'l', 'y', 'f'), &tables->glyf) &&
                  loadTable(face, tag('l', 'o', 'c', 'a'), &tables->loca) &&
                  loadTable(face, tag('h', 'e', 'a', 'd'), &tables->head) &&
                  loadTable(face, tag('h', 'h', 'e', 'a'), &tables->hhea) &&
                  loadTable(face, tag('h', 'm', 't', 'x'), &tables->hmtx) && zt::truetype::tablesUsable(*tables);
    // Kerning is optional, so its result is ignored: without it the font still opens and GetKernZT
    // reports zero.
    if (loaded && zt::fonts::sfntTableSize(face, tag('k', 'e', 'r', 'n')) > 0)
        loadTable(face, tag('k', 'e', 'r', 'n'), &tables->kern);
    if (!loaded) {
        // A failed open keeps nothing: no tables, no platform face.
        freeTables(font);
        releasePlatformFont(font);
        return 0;
    }
    font->cmap = tables->cmap.data;
    // encodingRecord is an offset from the start of the cmap table.
    font->cmapEncoding = tables->cmap.data + tables->encodingRecord;
    font->glyf = tables->glyf.data;
    font->loca = tables->loca.data;
    font->head = tables->head.data;
    font->hhea = tables->hhea.data;
    font->hmtx = tables->hmtx.data;
    font->kern = tables->kern.data;
    double em = zt::truetype::unitsPerEm(*tables);
    // Converts font units to pixels, with 72 points to the inch. At 12 points and 96 dpi an em is
    // 16 pixels, so a face of 2048 units per em gets 16 / 2048 = 0.0078125. The two directions are
    // scaled apart because their resolutions may differ.
    font->xScale = horizontalDpi / (em * 72.0) * double(pointSize);
    font->yScale = verticalDpi / (em * 72.0) * double(pointSize);
    // Set last, since openTables takes this flag as the sign that tables and scales are ready.
    font->state |= ZTFONT_Open;
    return 1;
}

// Gives up the tables and the platform face but keeps the record, its name and its description, so
// the font can be opened again. Freeing the record itself is left to the caller, as FreeFontListZT
// does.
void CloseFontZT(ZTFont *font) {
    if (!font) return;
    freeTables(font);
    font->state &= ~uint32_t(ZTFONT_Open);
    releasePlatformFont(font);
}

// Maps the character to a glyph, decodes its points and writes them as scaled outline records
// starting from (x, y). The result is a new AllocMemoryZT buffer that the caller owns, or null
// when the font is not open or memory runs out.
void *GetFontOutlineZT(unsigned long character, ZTFont *font, double x, double y) {
    const FontTables *tables = openTables(font);
    if (!tables) return nullptr;
    uint32_t glyph = zt::truetype::glyphIndex(*tables, uint32_t(character));
    zt::truetype::GlyphPoints points = zt::truetype::glyphPoints(*tables, glyph);
    zt::truetype::OutlineTransform transform;
    transform.xScale = font->xScale;
    transform.yScale = font->yScale;
    transform.originX = x;
    transform.originY = y;
    // The slant comes from the flags given at opening, not from the face, so changing it means
    // opening the font again.
    transform.slanted = (font->openFlags & ZTFONT_Slanted) != 0;
    std::vector<uint8_t> records;
    zt::truetype::appendOutlineRecords(*tables, points, transform, &records);
    // Eight zero bytes follow the last outline record and mark the end for a reader, since no
    // length is returned.
    records.resize(records.size() + 8, 0);  // the end record
    // The buffer comes in steps of 1024 bytes.
    size_t size = (records.size() + 1023) / 1024 * 1024;
    auto *buffer = static_cast<uint8_t *>(AllocMemoryZT(static_cast<unsigned long>(size), ZTMEM_Clear));
    if (!buffer) return nullptr;
    std::memcpy(buffer, records.data(), records.size());
    return buffer;
}

void GetKernZT(ZTFont *font, unsigned long left, unsigned long right, double *dx, double *dy) {
    // Both results are cleared first, so a closed font, a missing kern table or an unknown
    // character means no adjustment. Kerning is horizontal only, and dy stays zero.
    if (dx) *dx = 0;
    if (dy) *dy = 0;
    const FontTables *tables = openTables(font);
    if (!tables || !tables->kern.data) return;
    uint32_t a = zt::truetype::glyphIndex(*tables, uint32_t(left));
    uint32_t b = zt::truetype::glyphIndex(*tables, uint32_t(right));
    // Glyph 0 is the TrueType glyph for missing characters, so a pair containing it is not kerned.
    if (!a || !b) return;
    if (dx) *dx = zt::truetype::kerning(*tables, a, b) * font->xScale;
}

void GetCursorAdvanceZT(unsigned long character, ZTFont *font, double *dx, double *dy) {
    if (dx) *dx = 0;
    if (dy) *dy = 0;
    const FontTables *tables = openTables(font);
    if (!tables) return;
    uint32_t glyph = zt::truetype::glyphIndex(*tables, uint32_t(character));
    // Unlike in GetKernZT, glyph 0 is not left out here, so a character the font lacks advances by
    // the width of the missing-character glyph.
    if (dx) *dx = zt::truetype::cursorAdvance(*tables, glyph) * font->xScale;
}

double GetLineAdvanceZT(ZTFont *font) {
    const FontTables *tables = openTables(font);
    // A distance between lines is vertical and takes yScale, while advances and widths take
    // xScale. A font that is not open gives 0.
    return tables ? zt::truetype::lineAdvance(*tables) * font->yScale : 0.0;
}

double GetMaxCharWidthZT(ZTFont *font) {
    const FontTables *tables = openTables(font);
    return tables ? zt::truetype::maxAdvanceWidth(*tables) * font->xScale : 0.0;
}
