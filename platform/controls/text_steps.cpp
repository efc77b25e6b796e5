// Caret stepping over UTF-8 text.
#include "platform/controls/text_steps.h"

#include "foundation/utf8.h"

#include "zt_foundation.h"

namespace zt::controls::steps {

namespace {

// Positions are byte offsets into UTF-8 text, and the stepping functions move them by whole
// characters. Word movement and word selection build on those steps: they sort characters into
// blanks, words and punctuation, and extend over neighbours of the same kind. The remaining
// functions add a character to a string or filter raw input down to well-formed text.
enum class Kind { Blank, Word, Punctuation };

Kind kindOf(uint32_t c) {
    // The no-break space and the ideographic space count as blanks too.
    if (c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000) return Kind::Blank;
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') return Kind::Word;
    if (c < 0x80) return Kind::Punctuation;
    return Kind::Word;  // letters of other scripts (and stray bytes) join words
}

}  // namespace

size_t next(const std::string &text, size_t pos) {
    if (pos >= text.size()) return text.size();
    return pos + size_t(CharSize(text.c_str() + pos));
}

size_t previous(const std::string &text, size_t pos) {
    if (pos == 0) return 0;
    if (pos > text.size()) pos = text.size();
    // The longest sequence that ends exactly at pos: a well-formed sequence
    // starts with a lead byte, which is never inside another character.
    for (size_t k = 4; k > 1; --k)
        if (pos >= k && size_t(CharSize(text.c_str() + pos - k)) == k) return pos - k;
    // No longer sequence ends here, so this steps over a one-byte character or a stray byte.
    return pos - 1;
}

size_t floor(const std::string &text, size_t pos) {
    if (pos >= text.size()) return text.size();
    // Scans from the start, so the cost grows with pos. For a two-byte character followed by "a",
    // pos 1 gives 0 because the next boundary, 2, is past it.
    size_t at = 0;
    while (at < text.size()) {
        size_t n = next(text, at);
        if (n > pos) break;
        at = n;
    }
    return at;
}

uint32_t characterAt(const std::string &text, size_t pos) {
    if (pos >= text.size()) return 0;
    return uint32_t(GetChar(text.c_str() + pos));
}

size_t wordLeft(const std::string &text, size_t pos) {
    while (pos > 0 && kindOf(characterAt(text, previous(text, pos))) == Kind::Blank) pos = previous(text, pos);
    // Just blanks lay before the caret, so there is no character left to take a kind from.
    if (pos == 0) return 0;
    Kind k = kindOf(characterAt(text, previous(text, pos)));
    while (pos > 0 && kindOf(characterAt(text, previous(text, pos))) == k) pos = previous(text, pos);
    return pos;
}

size_t wordRight(const std::string &text, size_t pos) {
    if (pos < text.size()) {
        Kind k = kindOf(characterAt(text, pos));
        // Starting on a blank skips the blanks alone. In "ab, cd" the stops from 0 are 2, then 4:
        // the comma run ends at 3 and the blank after it is passed as well.
        if (k != Kind::Blank)
            while (pos < text.size() && kindOf(characterAt(text, pos)) == k) pos = next(text, pos);
    }
    while (pos < text.size() && kindOf(characterAt(text, pos)) == Kind::Blank) pos = next(text, pos);
    return pos;
}

void wordAt(const std::string &text, size_t pos, size_t *start, size_t *end) {
    if (text.empty()) {
        *start = *end = 0;
        return;
    }
    // At the end there is no character to classify, so the last one stands in.
    if (pos >= text.size()) pos = previous(text, text.size());
    Kind k = kindOf(characterAt(text, pos));
    size_t s = pos, e = next(text, pos);
    while (s > 0 && kindOf(characterAt(text, previous(text, s))) == k) s = previous(text, s);
    while (e < text.size() && kindOf(characterAt(text, e)) == k) e = next(text, e);
    *start = s;
    *end = e;
}

void appendCharacter(std::string &text, uint32_t c) {
    char bytes[4];
    if (c) text.append(bytes, zt::utf8::encode(c, bytes));
}

std::string validUtf8(const char *text) {
    std::string out;
    if (!text) return out;
    for (const char *p = text; *p;) {
        long n = CharSize(p);
        // A size of 1 on a byte of 0x80 or above marks a stray byte; it is skipped and scanning
        // goes on at the following byte.
        if (n > 1 || uint8_t(*p) < 0x80) out.append(p, size_t(n));
        p += n;
    }
    return out;
}

}  // namespace zt::controls::steps
