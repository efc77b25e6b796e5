// List primitives, counting and positions.
#include "foundation/list_links.h"

using namespace zt::lists;

// Keeps doubly linked lists whose header doubles as both end nodes: its start acts as the node
// before the first, the address of its tail field as the node after the last. The tail field stays
// null and is both the succ of the back end and the pred of the front end, which is what stops the
// walks. NewList must run before the other calls; adding and removing then need no special case
// for an empty list.
void NewList(List *list) {
    list->head = reinterpret_cast<Node *>(&list->tail);
    list->tail = nullptr;
    list->tailPred = reinterpret_cast<Node *>(list);
}

void AddHead(List *list, MinNode *node) {
    MinNode *oldFirst = first(list);
    node->succ = oldFirst;
    node->pred = headSentinel(list);
    oldFirst->pred = node;
    list->head = asNode(node);
}

void AddTail(List *list, MinNode *node) {
    MinNode *oldLast = last(list);
    node->succ = tailSentinel(list);
    node->pred = oldLast;
    oldLast->succ = node;
    list->tailPred = asNode(node);
}

void Insert(List *list, MinNode *node, MinNode *after) {
    if (!after) return AddHead(list, node);
    node->succ = after->succ;
    node->pred = after;
    after->succ->pred = node;
    after->succ = node;
}

void InsertBefore(List *list, MinNode *node, MinNode *before) {
    if (!before) return AddTail(list, node);
    node->pred = before->pred;
    node->succ = before;
    before->pred->succ = node;
    before->pred = node;
}

void Remove(MinNode *node) {
    // Null links mark a node as unlinked, which is why they are cleared below; a second Remove
    // then does nothing.
    if (!node->succ || !node->pred) return;  // not linked
    node->pred->succ = node->succ;
    node->succ->pred = node->pred;
    node->succ = nullptr;
    node->pred = nullptr;
}

Node *RemHead(List *list) {
    MinNode *node = first(list);
    // In an empty list the first node is the back end, whose succ is null. Unlike Remove, this
    // leaves the node's own links as they were.
    if (!node->succ) return nullptr;
    list->head = asNode(node->succ);
    node->succ->pred = headSentinel(list);
    return asNode(node);
}

Node *RemTail(List *list) {
    MinNode *node = last(list);
    if (!node->pred) return nullptr;
    list->tailPred = asNode(node->pred);
    node->pred->succ = tailSentinel(list);
    return asNode(node);
}

int List_Empty(List *list) { return list->tailPred == reinterpret_cast<Node *>(list); }

List *GetList(MinNode *node) {
    // A linked node has a pred, and the walk back ends at the header, the one place without one.
    if (!node || !node->pred) return nullptr;
    while (node->pred) node = node->pred;
    return reinterpret_cast<List *>(node);
}

void AddHead(List *list, Node *node) { AddHead(list, asMin(node)); }
void AddTail(List *list, Node *node) { AddTail(list, asMin(node)); }
void Insert(List *list, Node *node, Node *after) { Insert(list, asMin(node), asMin(after)); }
void InsertBefore(List *list, Node *node, Node *before) {
    InsertBefore(list, asMin(node), asMin(before));
}
void Remove(Node *node) { Remove(asMin(node)); }
List *GetList(Node *node) { return GetList(asMin(node)); }

long List_Entries(List *list) {
    long count = 0;
    for (MinNode *n = first(list); n->succ; n = n->succ) ++count;
    return count;
}

Node *List_Entry(List *list, long index) {
    if (index < 0) return nullptr;
    for (MinNode *n = first(list); n->succ; n = n->succ)
        if (index-- == 0) return asNode(n);
    return nullptr;
}

// Counts from 1, whereas List_Entry counts from 0; a node not found gives the count plus one, so 4
// in a list of three.
long Entry_Pos(List *list, MinNode *node) {
    long position = 1;
    for (MinNode *n = first(list); n->succ; n = n->succ, ++position)
        if (n == node) return position;
    return position;
}

long Entry_Pos(List *list, Node *node) { return Entry_Pos(list, asMin(node)); }
