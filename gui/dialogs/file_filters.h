// The type filters of the file dialogs: built from a caller's table of file
// types and from the registered format modules, each a description and a list
// of name patterns, with the row or module it stands for.
#ifndef ZT_GUI_FILE_FILTERS_H
#define ZT_GUI_FILE_FILTERS_H

#include <string>
#include <vector>

#include "zt_media.h"

namespace zt::dialogs {

enum class FilterKind { Combined = 0, Module = 1, FileType = 2, AllFiles = 3 };

struct Filter {
    std::string description;
    std::vector<std::string> patterns;  // "*.tga", "*.*"
    FilterKind kind = FilterKind::AllFiles;
    const void *source = nullptr;       // the ZTFormatDesc or ZTFileTypeDescriptor
};

constexpr size_t MaxFilters = 500;
constexpr size_t MaxFilterText = 8192;  // descriptions and patterns together

// The filters of an open (save false) or save dialog, in the order shown:
// combined, one per row, one per suitable module, all files. Filters that do
// not fit the limits are left out.
std::vector<Filter> buildFilters(const ZTFileTypeDescriptor *rows, bool withModules, bool save);
// The all-files filter alone (folder dialogs).
std::vector<Filter> allFilesOnly();
// The extension text of an extension word, most significant byte first (0x74676100: "tga").
std::string extensionOfWord(uint32_t word);
// Whether a module is listed: it reads (open) or writes (save) and is not a memory module.
bool suitableModule(ZTFormatDesc *module, bool save);
// Whether a file name matches one of the patterns, ignoring case ("*.*" and "*" match every name).
bool matchesFilter(const Filter &filter, const char *name);
// The extension a save dialog adds for the filter: ".tga" from "*.tga"; empty for "*.*".
std::string defaultExtension(const Filter &filter);

}  // namespace zt::dialogs

#endif
