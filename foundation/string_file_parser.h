// Reading string files and their headers from memory. A file is a sequence of
// "#include" and "#define" keywords; everything else is ignored.
#ifndef ZT_FOUNDATION_STRING_FILE_PARSER_H
#define ZT_FOUNDATION_STRING_FILE_PARSER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zt::strings {

// Why a parse stopped; each has its library message.
enum class ParseError {
    None,
    NoInclude,        // no "#include" keyword
    NoHeaderName,     // "#include" without a quoted name on its line
    MissingField,     // a "#define" without its name (or, in a header, its number)
};

// The header name of the string file's "#include".
ParseError includeName(std::string_view file, std::string *name);

struct Definition {
    std::string_view name;
    uint32_t id;
};

// The header's name/number definitions in file order.
ParseError headerDefinitions(std::string_view header, std::vector<Definition> *definitions);

struct TextEntry {
    std::string_view name;
    std::string_view quoted;  // the text as written, between its quotes
    uint32_t length;          // the stored length once "\n" became a line feed
    bool hasText;             // false: the line has no quoted text
};

// The "#define" lines of a string file in file order.
ParseError textEntries(std::string_view file, std::vector<TextEntry> *entries);

// Copies a quoted text into `to`, turning backslash-n into a line feed; returns
// the bytes written (the entry's length).
uint32_t storeText(std::string_view quoted, char *to);

}  // namespace zt::strings

#endif
