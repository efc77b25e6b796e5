// Platform character sets: the languages they stand for and their code pages.
#ifndef ZT_IMAGING_FONTS_CHARACTER_SETS_H
#define ZT_IMAGING_FONTS_CHARACTER_SETS_H

#include <cstdint>
#include <span>
#include <string>

namespace zt::fonts {

// ANSI first, then the others in a fixed order.
std::span<const unsigned> knownCharacterSets();
unsigned characterSetOfLanguage(const std::string &language, const std::string &region);
// A language whose fonts cover the character set ("en" for ANSI).
const char *languageOfCharacterSet(unsigned characterSet);
unsigned codePageOfCharacterSet(unsigned characterSet);
// A code-page character as Unicode; 0 when the code page has none. Cached.
uint32_t unicodeOfCodePageCharacter(unsigned codePage, uint32_t character);

}  // namespace zt::fonts

#endif
