// Gadget dependency rules. Rules are added by the dependency calls; until
// those exist no gadget carries one, so there is nothing to evaluate, and
// clearing only empties the list.
#include "gui/dependencies/gadget_dependencies.h"

namespace zt::gui {

void evaluateDependencies(ZTItem *) {}

void clearDependencies(ZTItem *item) {
    if (item->dependencies.head) Free_List(&item->dependencies);
}

}  // namespace zt::gui
