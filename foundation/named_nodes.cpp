// Nodes that own their names, and look-up by name or id.
#include "foundation/list_links.h"

using namespace zt::lists;

// Creates, finds and frees list nodes whose name is allocated for the node and released with it. A
// new node gets its name before it is linked, so a failed allocation leaves the list as it was.
// Name look-ups go through the comparison below, which folds only ASCII A-Z and treats a null name
// as an empty one.
int CompareNamesZT(const char *a, const char *b) {
    auto fold = [](unsigned char c) -> unsigned char { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    const auto *x = reinterpret_cast<const unsigned char *>(a ? a : "");
    const auto *y = reinterpret_cast<const unsigned char *>(b ? b : "");
    for (;; ++x, ++y) {
        unsigned char cx = fold(*x), cy = fold(*y);
        if (cx != cy) return cx < cy ? -1 : 1;
        if (!cx) return 0;
    }
}

// The old name is released before the new one is set; null comes back for a null name as well as
// when AllocString yields null.
char *AddName(Node *node, const char *name) {
    FreeMemoryZT(node->name);
    node->name = name ? AllocString(name) : nullptr;
    return node->name;
}

namespace {

Node *newNamedNode(const char *name) {
    auto *node = static_cast<Node *>(AllocMemoryZT(sizeof(Node), ZTMEM_Clear));
    if (!node) return nullptr;
    if (name && !(node->name = AllocString(name))) {
        FreeMemoryZT(node);
        return nullptr;
    }
    return node;
}

}  // namespace

Node *Add_Node(List *list, const char *name) {
    Node *node = newNamedNode(name);
    if (node) AddTail(list, node);
    return node;
}

// Positions count from 0: in a list of three, 2 inserts before the third node, while 3 finds no
// entry and appends.
Node *Insert_Node(List *list, const char *name, long position) {
    Node *node = newNamedNode(name);
    if (!node) return nullptr;
    if (position <= 0)
        AddHead(list, node);
    else
        InsertBefore(list, node, List_Entry(list, position));  // past the end: null, appends
    return node;
}

void FreeNode(Node *node) {
    if (!node) return;
    Remove(node);
    FreeMemoryZT(node->name);
    FreeMemoryZT(node);
}

// Releases no name, so a node that has one must go through the Node overload.
void FreeNode(MinNode *node) {
    if (!node) return;
    Remove(node);
    FreeMemoryZT(node);
}

void Free_List(List *list) {
    if (!list) return;
    // RemHead relinks the list each time, which leaves the header as a valid empty list; the
    // header itself is not freed.
    while (Node *node = RemHead(list)) {
        FreeMemoryZT(node->name);
        FreeMemoryZT(node);
    }
}

Node *Find_Name(List *list, const char *name) {
    for (Node *n = list->head; n->succ; n = n->succ)
        if (CompareNamesZT(n->name, name) == 0) return n;
    return nullptr;
}

long Find_Index(List *list, const char *name) {
    long index = 0;
    for (Node *n = list->head; n->succ; n = n->succ, ++index)
        if (CompareNamesZT(n->name, name) == 0) return index;
    return -1;
}

Node *FindNodeID(List *list, unsigned long id) {
    for (Node *n = list->head; n->succ; n = n->succ)
        if (n->id == id) return n;
    return nullptr;
}

long Find_IndexID(List *list, unsigned long id) {
    long index = 0;
    for (Node *n = list->head; n->succ; n = n->succ, ++index)
        if (n->id == id) return index;
    return -1;
}
