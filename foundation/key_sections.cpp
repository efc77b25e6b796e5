// Key section chains: releasing entries, look-ups, shortcut events, menu labels.
#include "foundation/key_sections.h"

#include "foundation/key_file_parser.h"
#include "foundation/key_names.h"
#include "foundation/key_texts.h"
#include "foundation/subsystem_hooks.h"

namespace zt::keys {

// Finds shortcuts in a chain of sections and acts on them. Sections are searched in chain order,
// each up to its entry with key 0, so an earlier section hides a later binding of the same key.
// dispatchKeyPress tries the palette's chain before the application's; ProcessKeyEventZT then
// delivers the action through the callback of the section that bound it.
ZTKeySection *findBinding(ZTKeySection *chain, long key, unsigned long modifiers, unsigned long &action) {
    action = 0;
    unsigned long wanted = (unsigned long)key | (modifiers & ZTQ_KeyModifiers);
    // Without the first test, a key of 0 with a modifier held would be searched for as the
    // modifier bits alone.
    if (key <= 0 || wanted > 0xFFFF) return nullptr;
    for (ZTKeySection *section = chain; section; section = section->next) {
        if (!section->keys) continue;
        for (const ZTKeyEntry *e = section->keys; e->key; ++e)
            if (e->key == wanted && e->action) {
                action = e->action;
                return section;
            }
    }
    return nullptr;
}

uint32_t keyForAction(ZTKeySection *chain, unsigned long action) {
    if (!action) return 0;
    for (ZTKeySection *section = chain; section; section = section->next) {
        if (!section->keys) continue;
        for (const ZTKeyEntry *e = section->keys; e->key; ++e)
            if (e->action == action) return e->key;
    }
    return 0;
}

size_t menuLabel(const char *text, bool withKeySuffix, uint32_t key, char *out, size_t size) {
    size_t length = 0;
    // Bytes that do not fit are still counted, so a result of `size` or more means the label was
    // cut.
    auto put = [&](char c) {
        if (length + 1 < size) out[length] = c;
        ++length;
    };
    if (text) {
        // At most 50 characters, never cutting one apart.
        const char *at = text;
        for (int count = 0; *at && count < 50; ++count) {
            const char *next = CharAdvance(at);
            for (; at < next; ++at) put(*at);
        }
    }
    if (withKeySuffix)
        for (const char *s = libraryText(KeyMenuSuffixText); *s; ++s) put(*s);
    if (key) {
        put('\t');
        // The prefixes take at most 15 bytes and the name 15 more, so 64 is enough.
        char label[64];
        keyLabel(key, label, sizeof label);
        for (const char *s = label; *s; ++s) put(*s);
    }
    if (size) out[length < size ? length : size - 1] = 0;
    return length;
}

int dispatchKeyPress(ZTKeySection *paletteChain, bool paletteModal, long key, unsigned long modifiers) {
    if (modifiers & ZTQ_Released) return 0;
    unsigned long action;
    // This look-up only decides which chain gets the key; ProcessKeyEventZT repeats it to find the
    // section and its action.
    if (paletteChain && findBinding(paletteChain, key, modifiers, action))
        return ProcessKeyEventZT(paletteChain, key, modifiers);
    if (paletteModal || !ZTEnv) return 0;
    return ProcessKeyEventZT(ZTEnv->keySection, key, modifiers);
}

}  // namespace zt::keys

void CleanupKeySectionZT(ZTKeySection *sections) {
    for (ZTKeySection *section = sections; section; section = section->next) {
        FreeMemoryZT(section->block);
        section->block = nullptr;
        // The entries of all sections lie in the first section's block, so every `keys` pointer
        // would dangle once that is freed.
        section->keys = nullptr;
    }
}

unsigned long GetKeyActionZT(ZTKeySection *sections, long key, unsigned long modifiers) {
    unsigned long action;
    zt::keys::findBinding(sections, key, modifiers, action);
    // findBinding sets the action to 0 before it searches, so a key without a binding gives 0.
    return action;
}

int ProcessKeyEventZT(ZTKeySection *sections, long key, unsigned long modifiers) {
    if (!sections || (modifiers & ZTQ_Released)) return 0;
    unsigned long action;
    ZTKeySection *section = zt::keys::findBinding(sections, key, modifiers, action);
    if (!section) return 0;
    // A disabled action is not delivered but still returns 1: the key counts as used.
    if (!zt::hooks::menuActionDisabled(action)) zt::hooks::deliverKeyAction(section->callback, action);
    return 1;
}
