// Whole TrueType tables of a face, read through FreeType.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "platform/fonts.h"
#include "platform/fonts/fonts_internal.h"

namespace zt::fonts {

namespace {

// The outline fonts' own library, apart from the user-interface text's.
FT_Library tableLibrary = nullptr;
// Counts faces handed out by openSfntFace and not yet closed; tableLibrary must outlive them all.
long openFaces = 0;

}  // namespace

struct SfntFace {
    FT_Face face = nullptr;
};

SfntFace *openSfntFace(const FaceFile *file) {
    if (!file) return nullptr;
    if (!tableLibrary && FT_Init_FreeType(&tableLibrary) != 0) {
        tableLibrary = nullptr;
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(tableLibrary, detail::faceFilePath(file).c_str(), detail::faceFileIndex(file), &face) != 0 ||
        !FT_IS_SFNT(face)) {
        // FT_New_Face also opens fonts that are not sfnt, such as Type 1, so a rejected face can
        // still need closing.
        if (face) FT_Done_Face(face);
        // A failed open is not counted. At zero the library goes too; otherwise it stays, because
        // FT_Done_FreeType would destroy the faces still in use.
        if (openFaces == 0) {
            FT_Done_FreeType(tableLibrary);
            tableLibrary = nullptr;
        }
        return nullptr;
    }
    ++openFaces;
    return new SfntFace{face};
}

void closeSfntFace(SfntFace *face) {
    if (!face) return;
    // Must precede FT_Done_FreeType, which frees any remaining faces itself.
    FT_Done_Face(face->face);
    delete face;
    if (--openFaces == 0 && tableLibrary) {
        FT_Done_FreeType(tableLibrary);
        tableLibrary = nullptr;
    }
}

size_t sfntTableSize(SfntFace *face, uint32_t tag) {
    if (!face) return 0;
    FT_ULong length = 0;
    // A null buffer with length 0 only asks for the table's size; a missing table gives 0.
    if (FT_Load_Sfnt_Table(face->face, FT_ULong(tag), 0, nullptr, &length) != 0) return 0;
    return size_t(length);
}

bool readSfntTable(SfntFace *face, uint32_t tag, void *bytes, size_t size) {
    // Size 0 is refused because FreeType would take it as a size query and leave the buffer
    // unfilled.
    if (!face || !bytes || size == 0) return false;
    FT_ULong length = FT_ULong(size);
    if (FT_Load_Sfnt_Table(face->face, FT_ULong(tag), 0, static_cast<FT_Byte *>(bytes), &length) != 0) return false;
    return length == size;
}

}  // namespace zt::fonts
