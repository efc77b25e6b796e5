// Conversion between zero-terminated and length-prefixed texts.
#include <cstring>

#include "zt_foundation.h"

// Converts texts between a closing zero and a leading length byte, in place or into another
// buffer; the in-place forms shift the text by one byte over itself, which needs memmove rather
// than memcpy.
void PtoCStr(char *text) {
    size_t length = static_cast<unsigned char>(text[0]);
    std::memmove(text, text + 1, length);
    text[length] = 0;
}

void CtoPStr(char *text) {
    size_t length = std::strlen(text);
    std::memmove(text + 1, text, length);
    text[0] = static_cast<char>(length & 0xFF);
}

void CtoPstrcpy(char *to, const char *from) {
    size_t length = std::strlen(from);
    std::memmove(to + 1, from, length);
    to[0] = static_cast<char>(length & 0xFF);
}

void PtoCstrcpy(char *to, const char *from) {
    size_t length = static_cast<unsigned char>(from[0]);
    std::memmove(to, from + 1, length);
    to[length] = 0;
}
