// The environment's string table: ids sorted ascending, each with the offset
// of its text in one block of zero-terminated, even-sized texts.
#ifndef ZT_FOUNDATION_STRING_TABLE_STORE_H
#define ZT_FOUNDATION_STRING_TABLE_STORE_H

#include <cstdint>

namespace zt::strings {

struct Table {
    uint32_t count;
    uint32_t textSize;  // bytes used in `text`
    uint32_t *ids;
    uint32_t *offsets;
    char *text;
};

// The environment's table, or null before the first successful load.
Table *currentTable();
// Frees the environment's table.
void freeTable();

}  // namespace zt::strings

#endif
