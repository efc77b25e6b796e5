// Loading string files from a chosen folder, and from memory.
#ifndef ZT_FOUNDATION_STRING_TABLES_H
#define ZT_FOUNDATION_STRING_TABLES_H

#include <string>
#include <string_view>

namespace zt::strings {

// Loads folder + name; its header is looked for at folder + the header's name.
bool appendStringFile(const std::string &folder, const char *name);
// Adds the texts of a string file and its header already in memory; fileName
// names the file in messages. The table is unchanged on failure.
bool appendTexts(std::string_view file, std::string_view header, const char *fileName);

}  // namespace zt::strings

#endif
