// The environment's string table: ids sorted ascending, each with the offset
// of its text in one block of zero-terminated, even-sized texts, and a hash
// index over the ids for look-ups.
#ifndef ZT_FOUNDATION_STRING_TABLE_STORE_H
#define ZT_FOUNDATION_STRING_TABLE_STORE_H

#include <cstdint>

namespace zt::strings {

// One place of the hash index. Texts start at even offsets, so an odd offset
// marks a free place.
struct Slot {
    uint32_t id;
    uint32_t offset;
};
constexpr uint32_t FreeSlot = UINT32_MAX;

struct Table {
    uint32_t count;
    uint32_t textSize;  // bytes used in `text`
    uint32_t *ids;
    uint32_t *offsets;
    char *text;
    // Open addressing with linear probing, at most half full; of ids stored
    // more than once, the one first in the sorted order (the earliest loaded).
    Slot *slots;
    uint32_t slotMask;   // places - 1, a power of two minus one
    uint32_t slotShift;  // 32 - log2(places)
};

// The index's first place for an id: the high bits of a Fibonacci product.
inline uint32_t slotOf(uint32_t id, uint32_t shift) { return (id * 0x9E3779B1u) >> shift; }

// The text of an id, or null when it is not in the table.
inline const char *findText(const Table &table, uint32_t id) {
    for (uint32_t at = slotOf(id, table.slotShift);; at = (at + 1) & table.slotMask) {
        const Slot &slot = table.slots[at];
        if (slot.offset == FreeSlot) return nullptr;
        if (slot.id == id) return table.text + slot.offset;
    }
}

// The environment's table, or null before the first successful load.
Table *currentTable();
// Frees the environment's table.
void freeTable();

}  // namespace zt::strings

#endif
