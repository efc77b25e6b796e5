// Names of keys: as written in key files and as shown in menu labels.
#ifndef ZT_FOUNDATION_KEY_NAMES_H
#define ZT_FOUNDATION_KEY_NAMES_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zt::keys {

// The key code a key file names with `word`: one character (an upper-case
// letter gives its lower-case letter with ZTQ_Shift), "space", or a named key,
// compared without regard to case. 0 when the word names no key.
uint32_t keyFromWord(std::string_view word);

// The menu label of a key without its modifiers: "Space", the label of a
// named key ("" for a named key without one), else the character in upper
// case. Returns the text's length; at most size - 1 bytes are written.
size_t keyName(uint32_t code, char *out, size_t size);

// "Ctrl+", "Shift+", "Alt+" for the modifier bits of `key`, then its name.
size_t keyLabel(uint32_t key, char *out, size_t size);

}  // namespace zt::keys

#endif
