// Names of keys: as written in key files and as shown in menu labels.
#include "foundation/key_names.h"

#include "foundation/utf8.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "zt_foundation.h"

namespace zt::keys {
namespace {

// Turns key file words into key codes and key codes back into label text. Both directions share
// one table in which the position gives the code: entry i stands for ZTKEY_Left + i. keyFromWord
// tries a single character first, then the blank, the F keys and the table. keyLabel writes the
// modifier prefixes and lets keyName supply the rest.
struct NamedKey {
    const char *fileName;
    const char *label;
};

// Key codes 303 to 318; F1 to F15 are built from their number.
constexpr NamedKey NamedKeys[] = {
    {"LEFTARROW", "Left Arrow"}, {"RIGHTARROW", "Right Arrow"}, {"UPARROW", "Up Arrow"},
    {"DOWNARROW", "Down Arrow"}, {"HELP", "Help"},              {"DELETE", "Del"},
    {"BACKSPACE", "BackSpace"},  {"ENTER", "Enter"},            {"HOME", "Home"},
    {"END", "End"},              {"TAB", "Tab"},                {"PAGEUP", "PageUp"},
    {"PAGEDOWN", "PageDown"},    {"ESC", "Esc"},                {"RETURN", "Enter"},
    {"CAPSLOCK", ""},
};
// Ties the table's length to the code range, but not its order: two swapped entries still compile
// and exchange their codes.
static_assert(ZTKEY_Left + std::size(NamedKeys) - 1 == ZTKEY_CapsLock);

// Only `word` is folded, and only its ASCII letters, so `name` has to be in upper case.
bool sameWord(std::string_view word, const char *name) {
    size_t length = std::strlen(name);
    if (word.size() != length) return false;
    for (size_t i = 0; i < length; ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != name[i]) return false;
    }
    return true;
}

// The code point of a word that is exactly one UTF-8 character, else 0.
uint32_t singleCharacter(std::string_view word) {
    uint32_t code = 0;
    size_t length = zt::utf8::decode(reinterpret_cast<const unsigned char *>(word.data()), word.size(), &code);
    // Only the first character is decoded, so a longer word such as "AB" uses 1 of its 2 bytes and
    // gives 0.
    return length && length == word.size() ? code : 0;
}

// `length` counts on past the end of the buffer: "Home" with size 4 stores "Hom" and a terminator,
// yet leaves length at 4.
void append(char *out, size_t size, size_t &length, const char *text) {
    for (; *text; ++text, ++length)
        if (length + 1 < size) out[length] = *text;
    if (size) out[length < size ? length : size - 1] = 0;
}

}  // namespace

uint32_t keyFromWord(std::string_view word) {
    if (uint32_t c = singleCharacter(word)) {
        if (c >= 'A' && c <= 'Z') return (c - 'A' + 'a') | ZTQ_Shift;
        // Control characters, the blank and codes that would reach the named
        // keys or the modifier bits cannot be bound by their character.
        if (c <= ' ' || (c >= 0x7F && c < 0xA0) || c >= ZTKEY_F1) return 0;
        return c;
    }
    if (sameWord(word, "SPACE")) return ZTKEY_Space;
    // A lone F was already taken as a character above. "F12" gives ZTKEY_F1 + 11, while "F0",
    // "F01" and "F16" give 0.
    if (word.size() >= 2 && word.size() <= 3 && (word[0] == 'F' || word[0] == 'f')) {
        uint32_t number = 0;
        for (char c : word.substr(1)) {
            if (c < '0' || c > '9') return 0;
            number = number * 10 + uint32_t(c - '0');
        }
        if (word[1] != '0' && number >= 1 && number <= 15) return ZTKEY_F1 + number - 1;
        return 0;
    }
    for (size_t i = 0; i < std::size(NamedKeys); ++i)
        if (sameWord(word, NamedKeys[i].fileName)) return uint32_t(ZTKEY_Left + i);
    return 0;
}

size_t keyName(uint32_t code, char *out, size_t size) {
    size_t length = 0;
    if (size) out[0] = 0;
    char text[16];
    if (code == ZTKEY_Space) {
        append(out, size, length, "Space");
    } else if (code >= ZTKEY_F1 && code <= ZTKEY_F15) {
        std::snprintf(text, sizeof text, "F%u", unsigned(code - ZTKEY_F1 + 1));
        append(out, size, length, text);
    } else if (code >= ZTKEY_Left && code <= ZTKEY_CapsLock) {
        append(out, size, length, NamedKeys[code - ZTKEY_Left].label);
    } else if (code) {
        // Only a to z are raised; other letters are shown in the case they have.
        if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
        text[zt::utf8::encode(code, text)] = 0;
        append(out, size, length, text);
    }
    return length;
}

size_t keyLabel(uint32_t key, char *out, size_t size) {
    size_t length = 0;
    if (size) out[0] = 0;
    if (key & ZTQ_Control) append(out, size, length, "Ctrl+");
    if (key & ZTQ_Shift) append(out, size, length, "Shift+");
    if (key & ZTQ_Alt) append(out, size, length, "Alt+");
    char name[16];
    // The mask keeps nine bits, up to 511, which leaves room for the highest named code, 318.
    keyName(key & 0x1FF, name, sizeof name);
    append(out, size, length, name);
    return length;
}

}  // namespace zt::keys
