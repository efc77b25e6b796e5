// The dependency rules attached to gadgets: evaluated after a state change,
// cleared when the palette closes.
#ifndef ZT_GUI_GADGET_DEPENDENCIES_H
#define ZT_GUI_GADGET_DEPENDENCIES_H

#include "zt_gui.h"

namespace zt::gui {

// A rule list that several gadgets use (the members of an exclusion set);
// freed with the last rule that refers to it.
struct SharedRuleTags {
    long users;
    TagItem *tags;
};

// One rule of a gadget: the condition tag, then the actions.
struct DependencyRule {
    MinNode node;
    uint32_t shared;        // the tags belong to an exclusion set
    TagItem *tags;
    SharedRuleTags *owner;  // the shared record, or null for the gadget's own copy
};

// Runs the gadget's rules for a change carrying these qualifiers (the entry
// bits 0x8, 0x10, 0x20 of entry fields and lists; none for a plain change).
void evaluateDependencies(ZTItem *item, uint32_t qualifiers = 0);
void clearDependencies(ZTItem *item);

}  // namespace zt::gui

#endif
