// AskFileNameZT and AskDirectoryZT: the tags, the filters, where the dialog
// starts, and what the caller gets back.
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "Locale/ZTLibStr.h"
#include "foundation/tag_args.h"
#include "gui/dialogs/file_dialog.h"
#include "gui/dialogs/folder_view.h"
#include "zt_files.h"
#include "zt_gui.h"

namespace zt::dialogs {

namespace {

constexpr size_t NameBuffer = 1024;

// The folder each kind of dialog (and title) was left in, for the next time.
std::map<std::string, std::string> &lastFolders() {
    static std::map<std::string, std::string> folders;
    return folders;
}

std::string purposeOf(DialogKind kind, const char *title) {
    return std::to_string(int(kind)) + ":" + (title ? title : "");
}

// The caller's folder through the scratch text buffer, as it was given; the
// nearest folder that exists when it does not.
std::string startFolder(const char *given, const std::string &purpose) {
    std::string folder;
    if (given && *given) {
        char *scratch = ZTEnv->scratchText;
        std::strncpy(scratch, given, sizeof ZTEnv->scratchText - 1);
        scratch[sizeof ZTEnv->scratchText - 1] = 0;
        folder = std::strlen(given) < sizeof ZTEnv->scratchText ? std::string(scratch) : std::string(given);
    } else if (auto found = lastFolders().find(purpose); found != lastFolders().end()) {
        folder = found->second;
    } else {
        std::error_code ignored;
        folder = std::filesystem::current_path(ignored).string();
    }
    folder = absolutePath("/", folder.empty() ? std::string("/") : folder);
    if (folder.back() != '/') folder += '/';
    for (int guard = 0; guard < 4096 && folder != "/" && !isFolder(folder); ++guard) folder = parentFolder(folder);
    return folder;
}

struct Options {
    char *folderBuffer = nullptr;
    const char *name = nullptr;
    bool save = false;
    const char *title = nullptr;
    const ZTFileTypeDescriptor *types = nullptr;
    bool modules = false;
    ZTFormatDesc **format = nullptr;
    ZTFileTypeDescriptor **fileType = nullptr;
    bool formatGiven = false, fileTypeGiven = false;
};

Options readTags(TagItem *tags, bool forFiles) {
    Options o;
    TagItem *state = tags;
    while (TagItem *t = NextTagItem(&state)) {
        switch (t->tag) {
        case ZTFD_Folder: o.folderBuffer = reinterpret_cast<char *>(t->data); break;
        case ZTFD_Title: o.title = reinterpret_cast<const char *>(t->data); break;
        default: break;
        }
        if (!forFiles) continue;
        switch (t->tag) {
        case ZTFD_FileName: o.name = reinterpret_cast<const char *>(t->data); break;
        case ZTFD_Save: o.save = true; break;
        case ZTFD_FileTypes: o.types = reinterpret_cast<const ZTFileTypeDescriptor *>(t->data); break;
        case ZTFD_FormatModules: o.modules = true; break;
        case ZTFD_Format:
            o.format = reinterpret_cast<ZTFormatDesc **>(t->data);
            o.formatGiven = true;
            break;
        case ZTFD_FileType:
            o.fileType = reinterpret_cast<ZTFileTypeDescriptor **>(t->data);
            o.fileTypeGiven = true;
            break;
        default: break;
        }
    }
    return o;
}

// The filter first selected: the one of the module or row the caller points to.
size_t firstFilter(const std::vector<Filter> &filters, const Options &o) {
    const void *wanted = nullptr;
    if (o.formatGiven && o.format) wanted = *o.format;
    else if (o.fileTypeGiven && o.fileType) wanted = *o.fileType;
    else return 0;
    if (!wanted) return 0;  // the combined filter when there is one, else the first
    for (size_t i = 0; i < filters.size(); ++i)
        if (filters[i].source == wanted) return i;
    return 0;
}

// The caller's buffer holds a full path: as long as the dialog's 1024-byte
// name buffer, the most a chosen path may take.
void writeFolderBack(char *buffer, const std::string &path) {
    if (!buffer) return;
    std::string folder = folderOf(path);
    if (folder.size() >= 1024) return;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
}

}  // namespace

}  // namespace zt::dialogs

using namespace zt::dialogs;

// With an error mode set nothing is shown: the dialogs answer as a user who cancels.
static bool answeredUnseen() { return ZTEnv->answerMode & 3; }

char *AskFileNameZT(TagItem *tags) {
    if (!ZTEnv || answeredUnseen()) return nullptr;
    Options o = readTags(tags, true);
    DialogRequest request;
    request.kind = o.save ? DialogKind::Save : DialogKind::Open;
    std::string purpose = purposeOf(request.kind, o.title);
    request.title = o.title ? o.title : "";
    request.folder = startFolder(o.folderBuffer, purpose);
    if (o.name) {
        std::string name(o.name, strnlen(o.name, NameBuffer - 1));
        // A name with a folder part starts the dialog in that folder.
        if (name.find('/') != std::string::npos) {
            std::string full = absolutePath(request.folder, name);
            if (isFolder(folderOf(full))) {
                request.folder = folderOf(full);
                name = full.substr(request.folder.size());
            }
        }
        request.name = name;
    }
    request.filters = buildFilters(o.types, o.modules, o.save);
    request.filterIndex = firstFilter(request.filters, o);

    DialogAnswer answer = runFileDialog(request);
    if (!answer.accepted || !ZTEnv) return nullptr;
    char *spec = MakeFileSpecZT(answer.path.c_str());
    if (!spec) return nullptr;
    lastFolders()[purpose] = folderOf(answer.path);
    writeFolderBack(o.folderBuffer, answer.path);
    const Filter &chosen = request.filters[answer.filterIndex];
    if (o.formatGiven && o.format)
        *o.format = chosen.kind == FilterKind::Module ? static_cast<ZTFormatDesc *>(const_cast<void *>(chosen.source))
                                                      : nullptr;
    else if (o.fileTypeGiven && o.fileType)
        *o.fileType = chosen.kind == FilterKind::FileType
                          ? static_cast<ZTFileTypeDescriptor *>(const_cast<void *>(chosen.source))
                          : nullptr;
    return spec;
}

char *AskFileNameZT(ZTTagArg tag1, ...) { ZT_FORWARD_TAGS(tag1, AskFileNameZT(zt_tags)); }

char *AskDirectoryZT(TagItem *tags) {
    if (!ZTEnv || answeredUnseen()) return nullptr;
    Options o = readTags(tags, false);
    DialogRequest request;
    request.kind = DialogKind::Folder;
    std::string purpose = purposeOf(request.kind, o.title);
    request.title = o.title ? o.title : "";
    request.folder = startFolder(o.folderBuffer, purpose);
    const char *placeholder = GetStringZT(ZTS_ThisFolder);
    request.name = placeholder && *placeholder ? placeholder : "This Folder";
    request.filters = allFilesOnly();
    DialogAnswer answer = runFileDialog(request);
    if (!answer.accepted || !ZTEnv) return nullptr;
    std::string folder = answer.path.back() == '/' ? answer.path : answer.path + "/";
    char *spec = MakeFileSpecZT(folder.c_str());
    if (!spec) return nullptr;
    lastFolders()[purpose] = folder;
    writeFolderBack(o.folderBuffer, folder);
    return spec;
}

char *AskDirectoryZT(ZTTagArg tag1, ...) { ZT_FORWARD_TAGS(tag1, AskDirectoryZT(zt_tags)); }
