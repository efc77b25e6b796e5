// Caret stepping over UTF-8 text: whole characters as CharSize steps them,
// words as desktop entries find them.
#ifndef ZT_PLATFORM_CONTROLS_TEXT_STEPS_H
#define ZT_PLATFORM_CONTROLS_TEXT_STEPS_H

#include <cstdint>
#include <string>

namespace zt::controls::steps {

// The boundary after (before) the character at (ending at) a boundary `pos`.
size_t next(const std::string &text, size_t pos);
size_t previous(const std::string &text, size_t pos);
// The last boundary at or before pos (pos beyond the end gives the end).
size_t floor(const std::string &text, size_t pos);
// The character that starts at a boundary (0 at the end).
uint32_t characterAt(const std::string &text, size_t pos);

// Ctrl+Left: back over blanks, then to the start of the word (or run of
// punctuation) before. Ctrl+Right: over the word or punctuation run, then the
// blanks after it.
size_t wordLeft(const std::string &text, size_t pos);
size_t wordRight(const std::string &text, size_t pos);
// The word, run of punctuation or run of blanks holding the character at pos
// (the one before it at the end of the text), as [start, end).
void wordAt(const std::string &text, size_t pos, size_t *start, size_t *end);

// Appends the UTF-8 form of a code point (nothing for values that are none).
void appendCharacter(std::string &text, uint32_t character);
// The text with every byte that is not part of a UTF-8 character dropped.
std::string validUtf8(const char *text);

}  // namespace zt::controls::steps

#endif
