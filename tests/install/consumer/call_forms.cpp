// Calls written as an application writes them: literal 0 or NULL for "no
// options" and for a null text, string literals for paths and texts, the
// G-buffer array indexed directly, the allocation failure caught by type.
// Built with warnings as errors, so a form that is ambiguous or needs a cast
// fails the build.
#include <ztlib.h>

#include <cstdio>
#include <new>

namespace {

int failures = 0;

void check(bool ok, const char *what) {
    if (!ok) {
        std::printf("call form failed: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main() {
    ZTEnvironment *env = InitZT(nullptr, "CallForms", nullptr, nullptr, 0);
    check(env != nullptr, "InitZT with 0 for its tags");
    if (!env) return 1;

    // Tag lists: 0 and NULL are "no options" for both forms of each function.
    check(OpenClipZT("/nonexistent/clip.flm", 0) == nullptr, "OpenClipZT(path, 0)");
    check(OpenClipZT("/nonexistent/clip.flm", NULL) == nullptr, "OpenClipZT(path, NULL)");
    check(OpenClipZT("/nonexistent/clip.flm", ZTOC_SingleFrame, 1UL, TagDone) == nullptr, "trailing tags");
    check(FileExistsZT("/nonexistent/file") == 0, "FileExistsZT(literal)");

    ZTPalette *palette = InitPaletteZT();
    check(palette != nullptr, "InitPaletteZT");
    InitGroupZT();
    AddTextZT(1, 0, 0, "Label", 0);
    AddTextZT(2, 0, 0, NULL, NULL);
    EndGroupZT(1, 0, 0, NULL, NULL);
    InitGroupZT();
    AddTextZT(3, 0, 0, 500000UL, TagDone);
    EndGroupZT(2, 0, 0, "Group", 0);
    check(EndPaletteZT(7, "Call forms", 0) != 0, "EndPaletteZT(id, text, 0)");
    check(DisplayPaletteZT(0) != 0, "DisplayPaletteZT(0)");
    if (palette->window) {
        SetWindowNameZT(palette->window, NULL);
        SetWindowNameZT(palette->window, "Renamed");
        SetWindowNameZT(palette->window, 500000UL);
    }
    ZTDrawInfo *context = DrawBeginZT(palette);
    check(GetTextWidthZT(context, "Text") > 0, "GetTextWidthZT(context, literal)");
    long x = 0, y = 0;
    CenterTextZT(context, "Text", 0, 0, 100, 20, &x, &y);
    CenterTextZT(context, 500000UL, 0, 0, 100, 20, NULL, NULL);
    ZTHandle brush = CreatePatternBrushNew(0x02000000);
    check(brush != nullptr, "CreatePatternBrushNew");
    DeleteBrushZT(brush);
    DrawEndZT(context);
    ClosePaletteZT(palette);

    // G-buffers: a plain number for the format, the array indexed directly.
    ZTGBufferArray array{};
    array[3] = AllocGBufferZT(640, 480, 3);
    check(array[3] != nullptr && array.channels[3] == array[3], "AllocGBufferZT(640, 480, 3) and array[n]");
    const ZTGBufferArray &view = array;
    check(view[3]->format == GBF_UInt32, "const array[n]");
    FreeGBufferArrayZT(&array);
    try {
        throw ZTBadAlloc();
    } catch (const std::bad_alloc &) {
    }

    // A file in memory has no system handle.
    unsigned char block[16] = {};
    ZTFileInfo *file = OpenFileinMemoryZT(block, sizeof block, ZTFileRead);
    check(file && file->handle == nullptr, "memory file without a handle");
    if (file) CloseFileZT(file);
    ZTFileInfo *disk = CreateFileZT("/tmp/ztlib-call-forms.bin", ZTFileWrite, 0, 0);
    check(disk && disk->handle != nullptr, "disk file with a handle");
    if (disk) CloseFileZT(disk);
    char *spec = MakeFileSpecValidateZT("/tmp/ztlib-call-forms.bin", NULL);
    check(spec != nullptr, "MakeFileSpecValidateZT(literal, NULL)");
    FreeFileSpecZT(spec);
    DeleteFileZT("/tmp/ztlib-call-forms.bin");

    CleanUpZT();
    std::printf("call forms: %s\n", failures ? "failed" : "all compiled and behaved");
    return failures ? 1 : 0;
}
