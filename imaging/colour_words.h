// Colour word helpers shared by the fill, disable and blend code.
#ifndef ZT_IMAGING_COLOUR_WORDS_H
#define ZT_IMAGING_COLOUR_WORDS_H

#include "zt_imaging.h"

namespace zt::colours {

// The style slot that holds pen n (1 to 17). The defaults filled at start-up and
// the pen setter use the same assignment.
constexpr int penSlot(unsigned n) { return int(n) - 1; }

// Greys one channel towards base: base + (c - base) x 300 / 1000, truncated toward zero.
constexpr int greyChannel(int c, int base) { return base + (c - base) * 300 / 1000; }

// The base colour of the greyed-out look: style pen 1 at three quarters brightness.
unsigned long disabledBase();

}  // namespace zt::colours

#endif
