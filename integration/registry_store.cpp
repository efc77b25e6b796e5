// The file-backed registry store.
#include "integration/registry_store.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace zt::registry {
namespace {

namespace fs = std::filesystem;

// Maps registry keys to folders and their values to lines of text, and reads and rewrites those
// lines. A lookup goes from keyFolder through readKey, which parses the whole file, to one entry
// of the KeyValues maps; a change edits the maps and hands them to replaceValues. The escaping and
// its reverse must stay in step, and names must be lowered the same way when stored and when
// sought, or values written here would not be found again.
constexpr size_t LargestFile = 1 << 20;
constexpr const char *ValuesFile = "values";
constexpr const char *DefaultName = "@";

// Changes only A to Z and does not depend on the locale, so a key gets the same folder name in
// every process; bytes of UTF-8 letters beyond ASCII pass through unchanged.
std::string lowered(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const char *HexDigits = "0123456789abcdef";

// Makes text fit on one line. Names need more than data does: "=" would end the name early and a
// leading "#" would turn the line into a comment, so "a=b" becomes "a\x3db". In data both may
// stand, because parseLine splits at the first "=" only.
std::string escaped(const std::string &text, bool name) {
    std::string out;
    // The bytes are taken as unsigned so that those from 0x80 up do not count as control
    // characters and the shift below gives an index from 0 to 15.
    for (unsigned char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7f || (name && (c == '=' || (c == '#' && out.empty())))) {
            out += "\\x";
            out += HexDigits[c >> 4];
            out += HexDigits[c & 15];
        } else {
            out += char(c);
        }
    }
    // A value really named "@" is written in hex, as the bare sign stands for the default value.
    // parseLine compares the raw name before unescaping it, so the two stay apart.
    if (name && out == DefaultName) out = "\\x40";
    return out;
}

// Fails on an unknown escape, a backslash at the end or incomplete hex digits. By then *out may
// hold the part decoded so far, so callers must drop it on failure.
bool unescaped(const std::string &text, std::string *out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            *out += c;
            continue;
        }
        if (++i >= text.size()) return false;
        switch (text[i]) {
        case '\\': *out += '\\'; break;
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'x': {
            // Here i is at the "x" and both digits must lie inside the text: in "\x41" the size is
            // 4 and i is 1, so i + 2 = 3 just fits.
            if (i + 2 >= text.size()) return false;
            int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
            if (high < 0 || low < 0) return false;
            *out += char(high * 16 + low);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

bool parseLine(const std::string &line, KeyValues *out) {
    size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    std::string rawName = line.substr(0, equals);
    std::string rest = line.substr(equals + 1);
    std::string name;
    // An empty name is written only as "@"; a line starting with "=" is malformed.
    if (rawName == DefaultName) name.clear();
    else if (rawName.empty() || !unescaped(rawName, &name)) return false;
    // The search covers only what follows the "=", so a colon in the name does no harm, and later
    // colons belong to the data.
    size_t colon = rest.find(':');
    if (colon == std::string::npos) return false;
    std::string type = rest.substr(0, colon), data = rest.substr(colon + 1);
    Value value;
    if (type == "text") {
        value.type = ValueType::Text;
        if (!unescaped(data, &value.data)) return false;
    } else if (type == "number") {
        // Ten digits are enough for the largest 32-bit number and cannot overflow the 64-bit sum.
        // The range check after the loop then accepts 4294967295 and refuses 4294967296.
        if (data.empty() || data.size() > 10) return false;
        uint64_t n = 0;
        for (char c : data) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + uint64_t(c - '0');
        }
        if (n > 0xffffffffu) return false;
        value.type = ValueType::Number;
        value.number = uint32_t(n);
    } else if (type == "binary") {
        // Two hex digits make one byte, so an odd count is malformed; no digits at all give an
        // empty value.
        if (data.size() % 2) return false;
        value.type = ValueType::Binary;
        for (size_t i = 0; i < data.size(); i += 2) {
            int high = hexDigit(data[i]), low = hexDigit(data[i + 1]);
            if (high < 0 || low < 0) return false;
            value.data += char(high * 16 + low);
        }
    } else {
        return false;
    }
    // Names differing only in case share one entry, so the later of two such lines wins, with its
    // spelling.
    std::string key = lowered(name);
    out->values[key] = value;
    out->names[key] = name;
    return true;
}

std::string nameKey(const char *name) { return lowered(name ? name : ""); }

bool readFile(const std::string &path, std::string *text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    char block[4096];
    size_t total = 0;
    // The last block is usually short: read() then fails although gcount() is above zero, and its
    // bytes must still be kept.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        total += size_t(in.gcount());
        if (total > LargestFile) return false;
        buffer.write(block, in.gcount());
    }
    *text = buffer.str();
    return true;
}

}  // namespace

// Lines are collected in a local object and moved to *out at the end, so a malformed line leaves
// *out as it was. Comments and blank lines are not kept, so they are gone once the file is
// rewritten.
bool parseValues(const char *text, size_t length, KeyValues *out) {
    KeyValues parsed;
    size_t start = 0;
    while (start < length) {
        size_t end = start;
        while (end < length && text[end] != '\n') ++end;
        std::string line(text + start, end - start);
        // Accepts files with CRLF line ends. No data written by formatValues is lost here, as a
        // carriage return inside a value is escaped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#' && !parseLine(line, &parsed)) return false;
        // Steps over the newline; after a last line without one, start becomes length + 1, which
        // also ends the loop.
        start = end + 1;
    }
    *out = std::move(parsed);
    return true;
}

// Lines come out in the order of the lowered names, with the default value first because its key
// is empty. An entry without a recorded spelling is written under its lowered name.
std::string formatValues(const KeyValues &values) {
    std::string out;
    for (const auto &[key, value] : values.values) {
        auto shown = values.names.find(key);
        std::string name = shown != values.names.end() ? shown->second : key;
        out += name.empty() ? std::string(DefaultName) : escaped(name, true);
        switch (value.type) {
        case ValueType::Text: out += "=text:" + escaped(value.data, false); break;
        case ValueType::Number: out += "=number:" + std::to_string(value.number); break;
        case ValueType::Binary:
            out += "=binary:";
            for (unsigned char c : value.data) {
                out += HexDigits[c >> 4];
                out += HexDigits[c & 15];
            }
            break;
        }
        out += '\n';
    }
    return out;
}

std::string storeFolder(Scope scope) {
    const char *root = std::getenv("ZTLIB_REGISTRY_ROOT");
    if (root && *root) return std::string(root) + (scope == Scope::User ? "/user/" : "/machine/");
    if (scope == Scope::Machine) return "/etc/xdg/ztlib/registry/";
    const char *config = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty setting is passed over, so the store does not depend on the current
    // directory.
    if (config && *config == '/') return std::string(config) + "/ztlib/registry/";
    const char *home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.config/ztlib/registry/";
    return {};
}

std::string keyFolder(Scope scope, const char *keyPath) {
    if (!keyPath) return {};
    std::string folder = storeFolder(scope);
    if (folder.empty()) return {};
    std::string path(keyPath), part;
    bool any = false;
    for (size_t i = 0; i <= path.size(); ++i) {
        // A separator is supplied after the last character so that the final part goes through the
        // same branch as the others. Empty parts are skipped: "Software\\Orvane/" gives
        // "software/orvane/".
        char c = i < path.size() ? path[i] : '\\';
        if (c == '\\' || c == '/') {
            // Refusing these parts keeps a key path from climbing out of the store's folder.
            if (part == "." || part == "..") return {};
            if (!part.empty()) {
                folder += lowered(part) + "/";
                any = true;
            }
            part.clear();
        } else if (c == '\0') {
            return {};
        } else {
            part += c;
        }
    }
    return any ? folder : std::string();
}

bool keyExists(Scope scope, const char *keyPath) {
    std::string folder = keyFolder(scope, keyPath);
    std::error_code error;
    return !folder.empty() && fs::is_directory(folder, error);
}

bool readKey(Scope scope, const char *keyPath, KeyValues *out) {
    if (!keyExists(scope, keyPath)) return false;
    std::string path = keyFolder(scope, keyPath) + ValuesFile;
    std::error_code error;
    // A key without a values file exists but is empty. writeValue relies on this for the first
    // value of a key it has just created.
    if (!fs::exists(path, error)) {
        *out = KeyValues{};
        return true;
    }
    std::string text;
    return readFile(path, &text) && parseValues(text.data(), text.size(), out);
}

bool createKey(Scope scope, const char *keyPath) {
    std::string folder = keyFolder(scope, keyPath);
    if (folder.empty()) return false;
    std::error_code error;
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error);
}

bool readValue(Scope scope, const char *keyPath, const char *name, Value *out) {
    KeyValues values;
    if (!readKey(scope, keyPath, &values)) return false;
    auto found = values.values.find(nameKey(name));
    if (found == values.values.end()) return false;
    *out = found->second;
    return true;
}

namespace {

bool replaceValues(Scope scope, const char *keyPath, const KeyValues &values) {
    std::string folder = keyFolder(scope, keyPath);
    std::string path = folder + ValuesFile;
    // The new file lies in the same folder, so the rename stays within one file system and swaps
    // the file in one step. The process id keeps two processes from writing to the same temporary
    // file.
    std::string temporary = path + ".new" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        std::string text = formatValues(values);
        if (!out || !out.write(text.data(), std::streamsize(text.size())) || !out.flush()) {
            std::error_code error;
            fs::remove(temporary, error);
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) fs::remove(temporary, error);
    return !error;
}

}  // namespace

bool writeValue(Scope scope, const char *keyPath, const char *name, const Value &value) {
    if (!createKey(scope, keyPath)) return false;
    KeyValues values;
    // A values file that cannot be parsed stops the write here, so its contents are not replaced
    // by a file holding just the new value.
    if (!readKey(scope, keyPath, &values)) return false;
    std::string key = nameKey(name);
    values.values[key] = value;
    values.names[key] = name ? name : "";
    return replaceValues(scope, keyPath, values);
}

bool deleteValue(Scope scope, const char *keyPath, const char *name) {
    KeyValues values;
    if (!readKey(scope, keyPath, &values)) return false;
    std::string key = nameKey(name);
    // Deleting a name that is not there returns false and leaves the file untouched.
    if (!values.values.erase(key)) return false;
    values.names.erase(key);
    return replaceValues(scope, keyPath, values);
}

bool findValue(const char *keyPath, const char *name, Value *out) {
    // The machine's store is also asked when the user's key cannot be read. readValue sets *out
    // only on success, so a failed first try leaves nothing behind.
    return readValue(Scope::User, keyPath, name, out) || readValue(Scope::Machine, keyPath, name, out);
}

}  // namespace zt::registry
