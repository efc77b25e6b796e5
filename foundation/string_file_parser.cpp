// The string file syntax: keywords count wherever they stand when a blank, a
// line end or the end of the file follows them; fields stay on the keyword's line.
#include "foundation/string_file_parser.h"

namespace zt::strings {

namespace {

constexpr std::string_view IncludeKeyword = "#include";
constexpr std::string_view DefineKeyword = "#define";

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// The next keyword at or after `from`, or npos; returns the offset just past it.
size_t findKeyword(std::string_view text, std::string_view keyword, size_t from) {
    for (size_t at = text.find(keyword, from); at != std::string_view::npos; at = text.find(keyword, at + 1)) {
        size_t after = at + keyword.size();
        if (after == text.size() || isBlank(text[after]) || isLineEnd(text[after])) return after;
    }
    return std::string_view::npos;
}

size_t lineEnd(std::string_view text, size_t from) {
    while (from < text.size() && !isLineEnd(text[from])) ++from;
    return from;
}

size_t skipBlanks(std::string_view text, size_t at, size_t end) {
    while (at < end && isBlank(text[at])) ++at;
    return at;
}

// A run of non-blank characters on the line.
std::string_view field(std::string_view text, size_t *at, size_t end) {
    size_t start = skipBlanks(text, *at, end);
    size_t stop = start;
    while (stop < end && !isBlank(text[stop])) ++stop;
    *at = stop;
    return text.substr(start, stop - start);
}

// An optional sign and decimal digits, taken as a signed 32-bit value.
bool number(std::string_view text, size_t at, size_t end, uint32_t *value) {
    at = skipBlanks(text, at, end);
    bool negative = false;
    if (at < end && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    if (at >= end || text[at] < '0' || text[at] > '9') return false;
    uint32_t v = 0;  // wraps to 32 bits as the stored id does
    while (at < end && text[at] >= '0' && text[at] <= '9') v = v * 10u + uint32_t(text[at++] - '0');
    *value = negative ? 0u - v : v;
    return true;
}

// The next double quote in [at, end) that no backslash precedes.
size_t unescapedQuote(std::string_view text, size_t at, size_t end) {
    for (; at < end; ++at)
        if (text[at] == '"' && (at == 0 || text[at - 1] != '\\')) return at;
    return std::string_view::npos;
}

uint32_t storedLength(std::string_view quoted) {
    uint32_t length = 0;
    for (size_t i = 0; i < quoted.size(); ++i, ++length)
        if (quoted[i] == '\\' && i + 1 < quoted.size() && quoted[i + 1] == 'n') ++i;
    return length;
}

}  // namespace

ParseError includeName(std::string_view file, std::string *name) {
    size_t after = findKeyword(file, IncludeKeyword, 0);
    if (after == std::string_view::npos) return ParseError::NoInclude;
    size_t end = lineEnd(file, after);
    size_t open = file.find('"', after);
    if (open == std::string_view::npos || open >= end) return ParseError::NoHeaderName;
    size_t close = file.find('"', open + 1);
    if (close == std::string_view::npos || close >= end) return ParseError::NoHeaderName;
    name->assign(file.substr(open + 1, close - open - 1));
    return ParseError::None;
}

ParseError headerDefinitions(std::string_view header, std::vector<Definition> *definitions) {
    for (size_t at = findKeyword(header, DefineKeyword, 0); at != std::string_view::npos;
         at = findKeyword(header, DefineKeyword, at)) {
        size_t end = lineEnd(header, at);
        size_t cursor = at;
        std::string_view name = field(header, &cursor, end);
        uint32_t id;
        if (name.empty() || !number(header, cursor, end, &id)) return ParseError::MissingField;
        definitions->push_back({name, id});
    }
    return ParseError::None;
}

ParseError textEntries(std::string_view file, std::vector<TextEntry> *entries) {
    for (size_t at = findKeyword(file, DefineKeyword, 0); at != std::string_view::npos;
         at = findKeyword(file, DefineKeyword, at)) {
        size_t end = lineEnd(file, at);
        size_t cursor = at;
        std::string_view name = field(file, &cursor, end);
        if (name.empty()) return ParseError::MissingField;
        // The quote search starts after the keyword, so a name written against
        // its text (#define NAME"text") still finds the text.
        size_t open = unescapedQuote(file, at, end);
        size_t close = open == std::string_view::npos ? open : unescapedQuote(file, open + 1, end);
        if (name.find('"') != std::string_view::npos) name = name.substr(0, name.find('"'));
        if (name.empty()) return ParseError::MissingField;
        if (close == std::string_view::npos) {
            entries->push_back({name, {}, 0, false});
            continue;
        }
        std::string_view quoted = file.substr(open + 1, close - open - 1);
        entries->push_back({name, quoted, storedLength(quoted), true});
    }
    return ParseError::None;
}

uint32_t storeText(std::string_view quoted, char *to) {
    uint32_t length = 0;
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 1 < quoted.size() && quoted[i + 1] == 'n') {
            to[length++] = '\n';
            ++i;
        } else {
            to[length++] = quoted[i];
        }
    }
    return length;
}

}  // namespace zt::strings
