// Sentinel arithmetic shared by the list modules.
#ifndef ZT_FOUNDATION_LIST_LINKS_H
#define ZT_FOUNDATION_LIST_LINKS_H

#include <cstddef>

#include "zt_foundation.h"

namespace zt::lists {

inline MinNode *asMin(Node *n) { return reinterpret_cast<MinNode *>(n); }
inline Node *asNode(MinNode *n) { return reinterpret_cast<Node *>(n); }
// The list header seen as the head sentinel.
inline MinNode *headSentinel(List *list) { return reinterpret_cast<MinNode *>(list); }
// The pseudo-node at the address of `tail`.
inline MinNode *tailSentinel(List *list) { return reinterpret_cast<MinNode *>(&list->tail); }
inline List *listOfTailSentinel(MinNode *sentinel) {
    return reinterpret_cast<List *>(reinterpret_cast<char *>(sentinel) - offsetof(List, tail));
}
inline MinNode *first(List *list) { return asMin(list->head); }
inline MinNode *last(List *list) { return asMin(list->tailPred); }

}  // namespace zt::lists

#endif
