// Look-ups in key section chains for the event loop and the menus.
#ifndef ZT_FOUNDATION_KEY_SECTIONS_H
#define ZT_FOUNDATION_KEY_SECTIONS_H

#include <cstddef>
#include <cstdint>

#include "zt_foundation.h"

namespace zt::keys {

// The first section of the chain that binds key | (modifiers & ZTQ_KeyModifiers)
// to a nonzero action, and that action; null when none does.
ZTKeySection *findBinding(ZTKeySection *chain, long key, unsigned long modifiers, unsigned long &action);

// The first key (code | modifier bits) bound to `action` in the chain, in
// entry order; 0 when none is. Menus show it in the item's label.
uint32_t keyForAction(ZTKeySection *chain, unsigned long action);

// A menu item's label: its text (at most 50 characters), the text of string
// 501001 when `withKeySuffix`, then, for a nonzero key, a tab and the key as
// "Ctrl+Shift+Alt+<name>". Returns the label's length; at most size - 1 bytes
// are written.
size_t menuLabel(const char *text, bool withKeySuffix, uint32_t key, char *out, size_t size);

// The key dispatch of the event loop for a key press: the active palette's
// chain when it binds the key, else (unless the palette is modal) the
// application's chain. Returns 1 when a shortcut was found. Released keys are
// never looked up.
int dispatchKeyPress(ZTKeySection *paletteChain, bool paletteModal, long key, unsigned long modifiers);

}  // namespace zt::keys

#endif
