// Character sets, languages and code pages.
#include "imaging/fonts/character_sets.h"

#include <array>
#include <map>
#include <mutex>

#include "platform/fonts.h"

namespace zt::fonts {

namespace {

// Fixed tables link a keyboard language to a character set, and the set to its code page and to a
// language whose fonts cover it. Unknown input falls back to set 0, code page 1252 or "en".
// Characters of a code page are turned into Unicode by the platform, with single bytes kept in
// tables shared by all callers.
struct CharacterSet {
    unsigned id;
    unsigned codePage;
    const char *language;  // the fonts that cover it
};

constexpr CharacterSet Sets[] = {
    {0, 1252, "en"},   {238, 1250, "cs"}, {204, 1251, "ru"}, {161, 1253, "el"}, {162, 1254, "tr"},
    {177, 1255, "he"}, {178, 1256, "ar"}, {186, 1257, "lt"}, {163, 1258, "vi"}, {222, 874, "th"},
    {128, 932, "ja"},  {134, 936, "zh-cn"}, {129, 949, "ko"}, {136, 950, "zh-tw"},
};

// Lists the same ids as Sets, and a new set belongs in both: an id found only here would get the
// fallback language and code page. The order counts, since the font list records a face under the
// first set that reports it.
constexpr unsigned SetIds[] = {0, 238, 204, 161, 162, 177, 178, 186, 163, 222, 128, 134, 129, 136};

struct LanguageSet {
    const char *language;
    unsigned set;
};

// Chinese is missing here because its set depends on the region as well.
constexpr LanguageSet Languages[] = {
    {"cs", 238}, {"pl", 238}, {"hu", 238}, {"sk", 238}, {"sl", 238}, {"hr", 238}, {"ro", 238}, {"sq", 238},
    {"ru", 204}, {"uk", 204}, {"be", 204}, {"bg", 204}, {"sr", 204}, {"mk", 204}, {"el", 161}, {"tr", 162},
    {"az", 162}, {"he", 177}, {"ar", 178}, {"fa", 178}, {"ur", 178}, {"lt", 186}, {"lv", 186}, {"et", 186},
    {"vi", 163}, {"th", 222}, {"ja", 128}, {"ko", 129},
};

}  // namespace

std::span<const unsigned> knownCharacterSets() { return SetIds; }

unsigned characterSetOfLanguage(const std::string &language, const std::string &region) {
    // Taiwan, Hong Kong and Macau select set 136; other regions, an empty one included, select
    // 134.
    if (language == "zh") return (region == "TW" || region == "HK" || region == "MO") ? 136 : 134;
    for (const auto &l : Languages)
        if (language == l.language) return l.set;
    return 0;
}

const char *languageOfCharacterSet(unsigned characterSet) {
    for (const auto &s : Sets)
        if (s.id == characterSet) return s.language;
    return "en";
}

unsigned codePageOfCharacterSet(unsigned characterSet) {
    for (const auto &s : Sets)
        if (s.id == characterSet) return s.codePage;
    return 1252;
}

uint32_t unicodeOfCodePageCharacter(unsigned codePage, uint32_t character) {
    // Values below 0x80 are taken as ASCII and returned unchanged; more than two bytes yield 0.
    if (character < 0x80 || character > 0xFFFF) return character < 0x80 ? character : 0;
    if (character >= 256) {
        // The high byte goes first: 0x88A0 is sent as 0x88, 0xA0.
        unsigned char bytes[2] = {uint8_t(character >> 8), uint8_t(character)};
        uint32_t unicode = 0;
        return codePageToUnicode(codePage, bytes, 2, &unicode) ? unicode : 0;
    }
    // Single bytes are looked up often (every glyph of a text): one table per code page.
    static std::mutex lock;
    static std::map<unsigned, std::array<uint32_t, 128>> tables;
    // Held while a table is built too, so two threads cannot fill or change the map at once.
    std::lock_guard guard(lock);
    auto found = tables.find(codePage);
    if (found == tables.end()) {
        std::array<uint32_t, 128> table{};
        for (unsigned c = 0x80; c < 0x100; ++c) {
            unsigned char byte = uint8_t(c);
            uint32_t unicode = 0;
            // Bytes without a character are stored as 0 and are not asked for again.
            table[c - 0x80] = codePageToUnicode(codePage, &byte, 1, &unicode) ? unicode : 0;
        }
        found = tables.emplace(codePage, table).first;
    }
    // The table starts at 0x80, so byte 0xE9 is found at index 105.
    return found->second[character - 0x80];
}

}  // namespace zt::fonts
