/*
 * Cuts a text into words in one left-to-right pass, carrying along the word being built and two
 * flags, one for being inside a word and one for being inside quotes. A null text gives no words.
 */
#include "integration/command_line.h"

namespace zt::integration {

std::vector<std::string> splitCommandLine(const char *text) {
    std::vector<std::string> words;
    if (!text) return words;
    std::string word;
    bool inWord = false, quoted = false;
    const char *p = text;
    while (*p) {
        char c = *p;
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            ++p;
            continue;
        }
        // Set before quotes are handled, so an empty pair of quotes still yields an empty word.
        inWord = true;
        if (c == '\\') {
            size_t slashes = 0;
            while (*p == '\\') ++slashes, ++p;
            if (*p == '"') {
                word.append(slashes / 2, '\\');
                // Three backslashes and a quote add one backslash and the quote; after two, the
                // quote is left for the next pass.
                if (slashes % 2) {
                    word += '"';
                    ++p;
                }
            } else {
                word.append(slashes, '\\');
            }
            continue;
        }
        if (c == '"') {
            if (quoted && p[1] == '"') {
                word += '"';
                p += 2;
                continue;
            }
            quoted = !quoted;
            ++p;
            continue;
        }
        word += c;
        ++p;
    }
    if (inWord) words.push_back(word);
    return words;
}

}  // namespace zt::integration
