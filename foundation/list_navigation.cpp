// Wrap-around navigation within a list and across a list of lists.
#include "foundation/list_links.h"

using namespace zt::lists;

// Steps to a neighbouring node and wraps at the ends, within one list or across child lists
// embedded in the nodes of a parent list. No list is passed in: a neighbour whose own onward link
// is null is a sentinel, and its address leads back to the list header. The node must therefore be
// linked in a list.
MinNode *NextNodeWrap(MinNode *node) {
    if (node->succ->succ) return node->succ;
    return first(listOfTailSentinel(node->succ));
}

MinNode *PrevNodeWrap(MinNode *node) {
    if (node->pred->pred) return node->pred;
    return last(reinterpret_cast<List *>(node->pred));
}

namespace {

// `offset` is the distance in bytes from the parent node to its embedded list header; parentOf
// takes it off again.
List *childList(MinNode *parent, long offset) {
    return reinterpret_cast<List *>(reinterpret_cast<char *>(parent) + offset);
}

MinNode *parentOf(List *child, long offset) {
    return reinterpret_cast<MinNode *>(reinterpret_cast<char *>(child) - offset);
}

}  // namespace

MinNode *NextNodeListWrap(MinNode *node, long offset) {
    if (node->succ->succ) return node->succ;
    MinNode *parent = parentOf(listOfTailSentinel(node->succ), offset);
    // Parents with empty lists are skipped. A sole parent wraps to itself, so the result is the
    // first node of the same list.
    for (MinNode *p = NextNodeWrap(parent);; p = NextNodeWrap(p)) {
        List *children = childList(p, offset);
        if (!List_Empty(children)) return first(children);
        if (p == parent) return node;  // unreachable: the node's own list holds it
    }
}

MinNode *PrevNodeListWrap(MinNode *node, long offset) {
    if (node->pred->pred) return node->pred;
    MinNode *parent = parentOf(reinterpret_cast<List *>(node->pred), offset);
    for (MinNode *p = PrevNodeWrap(parent);; p = PrevNodeWrap(p)) {
        List *children = childList(p, offset);
        if (!List_Empty(children)) return last(children);
        if (p == parent) return node;
    }
}

Node *NextNodeWrap(Node *node) { return asNode(NextNodeWrap(asMin(node))); }
Node *PrevNodeWrap(Node *node) { return asNode(PrevNodeWrap(asMin(node))); }
Node *NextNodeListWrap(Node *node, long offset) {
    return asNode(NextNodeListWrap(asMin(node), offset));
}
Node *PrevNodeListWrap(Node *node, long offset) {
    return asNode(PrevNodeListWrap(asMin(node), offset));
}
