// Locating the parts of sequence names: the template group and the number run.
#ifndef ZT_MEDIA_SEQUENCE_GROUPS_H
#define ZT_MEDIA_SEQUENCE_GROUPS_H

#include <cstddef>

namespace zt::media {

// The first complete template group: "[" at `open`, "]" at `close`, the "#"
// between them. False when the name has none.
bool findTemplateGroup(const char *name, size_t *open, size_t *close);
// The number run of a plain name: its first longest run of decimal digits.
// False when the name has no digit.
bool findNumberRun(const char *name, size_t *start, size_t *length);

}  // namespace zt::media

#endif
