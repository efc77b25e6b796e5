// The placement word: the low byte says how x is derived, the high byte how y
// is, from the element's size, a reference rectangle and a container.
#ifndef ZT_GUI_PLACEMENT_H
#define ZT_GUI_PLACEMENT_H

#include <cstdint>

namespace zt::gui {

inline unsigned xRule(uint16_t placement) { return placement & 0xFF; }
inline unsigned yRule(uint16_t placement) { return placement >> 8; }

// Rules that place against the container rather than a reference.
inline bool containerRule(unsigned rule) { return rule == 3 || rule == 9 || rule == 10; }

// One coordinate by a rule of the placement table: reference at refPos with
// refSize, container at boxPos with boxSize, element of size `size`, gap g.
// Rule 0 and rules outside the table give `start`.
inline long placeCoordinate(unsigned rule, long refPos, long refSize, long boxPos, long boxSize, long size,
                            long g, long start) {
    switch (rule) {
    case 1: return refPos - size - g;
    case 2: return refPos + refSize + g;
    case 3: return boxPos + (boxSize - size) / 2;
    case 4: return refPos;
    case 5: return refPos + (refSize - size) / 2;
    case 6: return refPos + refSize - size;
    case 7: return refPos - size / 2;
    case 8: return refPos + refSize - size / 2;
    case 9: return boxPos;
    case 10: return boxPos + boxSize - size;
    default: return start;
    }
}

// The first element of a group or palette keeps only container rules.
inline uint16_t containerPlacementOnly(uint16_t placement) {
    unsigned x = containerRule(xRule(placement)) ? xRule(placement) : 0;
    unsigned y = containerRule(yRule(placement)) ? yRule(placement) : 0;
    return uint16_t(x | (y << 8));
}

}  // namespace zt::gui

#endif
