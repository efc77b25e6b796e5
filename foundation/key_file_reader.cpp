// Key files read from disk into key section chains.
#include <cstring>

#include "foundation/key_file_reader.h"
#include "foundation/key_file_parser.h"
#include "foundation/key_texts.h"
#include "foundation/subsystem_hooks.h"
#include "zt_files.h"

namespace zt::keys {

// Loads a key file whole and hands its text to parseKeyText, which fills the section chain.
// SetKeyFileZT joins the home folder and the name into the path and calls readKeyFileAt. The old
// entries go before the file is opened, so a failed open or read leaves no former bindings behind.
void readKeyFileAt(const char *path, ZTKeySection *sections) {
    CleanupKeySectionZT(sections);
    ZTFileInfo *file = OpenFileZT(path, ZTFileRead);
    if (!file) {
        reportKeyFileProblem(MsgCannotOpen, path);
        return;
    }
    int64_t length = GetFileLengthZT(file);
    char *text = nullptr;
    if (length > 0 && uint64_t(length) < (uint64_t(1) << 40))
        text = static_cast<char *>(AllocMemoryZT((unsigned long)length, 0));
    // An empty file, a failed allocation or a failed read skips the parser without a message.
    bool read = text && ReadFileZT(file, text, (unsigned long)length);
    CloseFileZT(file);
    if (read) parseKeyText(text, size_t(length), sections, {libraryText, reportKeyFileProblem});
    FreeMemoryZT(text);
}

}  // namespace zt::keys

void SetKeyFileZT(const char *name, ZTKeySection *sections) {
    if (!name || !sections || !ZTEnv) return;
    size_t length = std::strlen(ZTEnv->homeFolder) + std::strlen(name) + 1;
    auto *path = static_cast<char *>(AllocMemoryZT(length, 0));
    if (!path) return;
    std::strcpy(path, ZTEnv->homeFolder);
    std::strcat(path, name);
    zt::keys::readKeyFileAt(path, sections);
    FreeMemoryZT(path);
    // The first chain passed in becomes the application's, even when its file could not be opened.
    if (!ZTEnv->keySection) ZTEnv->keySection = sections;
    zt::hooks::keysChanged();
}
