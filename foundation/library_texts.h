// The library's own texts as shipped (English), built into the library: the
// originals that translated string files are checked against.
#ifndef ZT_FOUNDATION_LIBRARY_TEXTS_H
#define ZT_FOUNDATION_LIBRARY_TEXTS_H

namespace zt::strings {

// The shipped text of a library string id; null for ids that are not the library's.
const char *originalText(unsigned long id);

}  // namespace zt::strings

#endif
