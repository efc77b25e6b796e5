// The library texts key files and key labels use.
#ifndef ZT_FOUNDATION_KEY_TEXTS_H
#define ZT_FOUNDATION_KEY_TEXTS_H

namespace zt::keys {

// String id of the text a menu label gains from its item's flag 8.
constexpr unsigned long KeyMenuSuffixText = 501001;

// The text of a string id from the loaded string tables; "" when unknown.
const char *libraryText(unsigned long id);

// Shows a key file message: the text of messageId with its first "%s"
// replaced by `subject` (an English default while the library's strings are
// not loaded). Follows the message answer mode.
void reportKeyFileProblem(unsigned long messageId, const char *subject);

}  // namespace zt::keys

#endif
