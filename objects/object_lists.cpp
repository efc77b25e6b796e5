// ztcMinNode, ztcNode and ztcList: the list functions on objects of the same
// layout as their records.
#include <cstring>
#include <type_traits>

#include "zt_objects.h"

// Gives the C list functions an object face without a second data structure. Objects and records
// have the same size and standard layout, so the small cast helpers pass one as the other, and
// these assertions stop the build when a field or virtual method breaks that. Nodes unlink
// themselves and mark this with null links, a state that the removal methods of the list produce
// too. Sorting by range and swapping are done here, on top of the plain insert and lookup
// functions.
static_assert(sizeof(ztcMinNode) == sizeof(MinNode) && std::is_standard_layout_v<ztcMinNode>);
static_assert(sizeof(ztcNode) == sizeof(Node) && std::is_standard_layout_v<ztcNode>);
static_assert(sizeof(ztcList) == sizeof(List) && std::is_standard_layout_v<ztcList>);

namespace {
MinNode *mn(ztcMinNode *n) { return reinterpret_cast<MinNode *>(n); }
Node *nd(ztcNode *n) { return reinterpret_cast<Node *>(n); }
ztcMinNode *om(MinNode *n) { return reinterpret_cast<ztcMinNode *>(n); }
ztcNode *on(Node *n) { return reinterpret_cast<ztcNode *>(n); }
// Names compare as Sort_List orders them.
long byName(Node *a, Node *b) { return CompareNamesZT(a->name ? a->name : "", b->name ? b->name : ""); }
}  // namespace

// --- ztcMinNode

void ztcMinNode::Remove(void) {
    // The null tests let an unlinked node pass through unharmed, so a second Remove does nothing.
    if (succ) succ->pred = pred;
    if (pred) pred->succ = succ;
    succ = pred = nullptr;
}

ztcList *ztcMinNode::GetList(void) {
    // Null links mean that the node is in no list, so there is nothing to search from.
    if (!succ) return nullptr;
    return reinterpret_cast<ztcList *>(::GetList(minNode()));
}
ztcMinNode *ztcMinNode::NextNodeWrap(void) { return om(::NextNodeWrap(minNode())); }
ztcMinNode *ztcMinNode::PrevNodeWrap(void) { return om(::PrevNodeWrap(minNode())); }
ztcMinNode *ztcMinNode::NextNodeListWrap(long offset) { return om(::NextNodeListWrap(minNode(), offset)); }
ztcMinNode *ztcMinNode::PrevNodeListWrap(long offset) { return om(::PrevNodeListWrap(minNode(), offset)); }

// --- ztcNode

ztcNode::ztcNode(const char *text, unsigned long nodeId) : succ(nullptr), pred(nullptr), id(uint32_t(nodeId)), name(nullptr) {
    if (text) AddName(node(), text);
}

ztcNode::~ztcNode() {
    // Unlinking first means that deleting a node still in a list leaves its neighbours joined to
    // each other.
    Remove();
    if (name) FreeMemoryZT(name);
    name = nullptr;
}

void ztcNode::Remove(void) {
    if (succ) succ->pred = pred;
    if (pred) pred->succ = succ;
    succ = pred = nullptr;
}

char *ztcNode::SetName(const char *text) { return AddName(node(), text); }

// --- ztcList

void ztcList::NewList(void) { ::NewList(list()); }
int ztcList::IsEmpty(void) { return List_Empty(list()); }
void ztcList::AddHead(ztcMinNode *node) { ::AddHead(list(), mn(node)); }
void ztcList::AddHead(ztcNode *node) { ::AddHead(list(), nd(node)); }
void ztcList::AddTail(ztcMinNode *node) { ::AddTail(list(), mn(node)); }
void ztcList::AddTail(ztcNode *node) { ::AddTail(list(), nd(node)); }
void ztcList::Insert(ztcMinNode *node, ztcMinNode *after) { ::Insert(list(), mn(node), mn(after)); }
void ztcList::Insert(ztcNode *node, ztcNode *after) { ::Insert(list(), nd(node), nd(after)); }
void ztcList::InsertBefore(ztcMinNode *node, ztcMinNode *before) { ::InsertBefore(list(), mn(node), mn(before)); }
void ztcList::InsertBefore(ztcNode *node, ztcNode *before) { ::InsertBefore(list(), nd(node), nd(before)); }

ztcMinNode *ztcList::RemHead(void) {
    ztcMinNode *node = om(reinterpret_cast<MinNode *>(::RemHead(list())));
    // The cleared links make a later Remove or delete leave the old neighbours alone.
    if (node) node->succ = node->pred = nullptr;
    return node;
}

ztcMinNode *ztcList::RemTail(void) {
    ztcMinNode *node = om(reinterpret_cast<MinNode *>(::RemTail(list())));
    if (node) node->succ = node->pred = nullptr;
    return node;
}

ztcNode *ztcList::AddNode(const char *name) {
    ztcNode *node = nullptr;
    try {
        node = new ztcNode(name, 0);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    // The constructor can't report a failed copy of the name, so a missing name is what shows it.
    // No half-made node enters the list.
    if (name && !node->name) {
        delete node;
        return nullptr;
    }
    AddTail(node);
    return node;
}

ztcNode *ztcList::InsertNode(const char *name, long position) {
    ztcNode *node = nullptr;
    try {
        node = new ztcNode(name, 0);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    if (name && !node->name) {
        delete node;
        return nullptr;
    }
    // A negative position, or one where GetEntry finds nothing, appends the node at the tail.
    ztcMinNode *at = position >= 0 ? GetEntry(position) : nullptr;
    if (at)
        InsertBefore(node, reinterpret_cast<ztcNode *>(at));
    else
        AddTail(node);
    return node;
}

ztcNode *ztcList::FindName(const char *name) { return on(Find_Name(list(), name)); }
long ztcList::FindIndex(const char *name) { return Find_Index(list(), name); }
ztcNode *ztcList::FindNodeID(unsigned long id) { return on(::FindNodeID(list(), id)); }
long ztcList::FindIndexID(unsigned long id) { return Find_IndexID(list(), id); }

long ztcList::FindIndex(const ztcMinNode *node) {
    long index = 0;
    // The node whose succ is null is the end marker of the list and isn't counted. In a list A, B,
    // C the index of B is 1, and a node from elsewhere gives -1.
    for (ztcMinNode *n = head; n && n->succ; n = n->succ, ++index)
        if (n == node) return index;
    return -1;
}

int ztcList::FindNode(ztcMinNode *node) { return FindIndex(node) >= 0; }
long ztcList::EntryPos(ztcMinNode *node) { return Entry_Pos(list(), mn(node)); }
ztcMinNode *ztcList::GetEntry(long index) { return om(reinterpret_cast<MinNode *>(List_Entry(list(), index))); }
long ztcList::Entries(void) { return List_Entries(list()); }
void ztcList::NameSort(void) { Sort_List(list()); }
void ztcList::Sort(long (*compare)(Node *a, Node *b)) {
    if (compare) SortListZT(list(), compare);
}

void ztcList::EntrySwap(ztcMinNode *a, ztcMinNode *b) {
    if (!a || !b || a == b) return;
    // Swapping through a placeholder handles neighbours as well as distant nodes.
    ztcMinNode mark;
    ::Insert(list(), mn(&mark), mn(a));
    // The placeholder now holds the old place of a. For neighbours A, B the list goes A M B, then
    // M B A, then M A, then M B A, and B A remains.
    a->Remove();
    ::Insert(list(), mn(a), mn(b));
    b->Remove();
    ::Insert(list(), mn(b), mn(&mark));
    // The placeholder lives on the stack and must leave the list before this method returns.
    mark.Remove();
}

// Sorts the positions first to last, both included and clipped to the list, and leaves the entries
// outside them in place. Entries that compare equal may change their order.
void ztcList::SortByFunc(long first, long last, long (*compare)(Node *a, Node *b)) {
    if (!compare) return;
    long count = Entries();
    if (first < 0) first = 0;
    if (last >= count) last = count - 1;
    // Quicksort on positions, the last entry of each range as the pivot.
    while (first < last) {
        Node *pivot = reinterpret_cast<Node *>(GetEntry(last));
        // Entries from first up to store - 1 are those found smaller than the pivot. With 3, 1, 2
        // the pivot is 2: the 1 swaps with the 3, store becomes 1, and the pivot then swaps into
        // position 1, giving 1, 2, 3.
        long store = first;
        for (long i = first; i < last; ++i) {
            Node *n = reinterpret_cast<Node *>(GetEntry(i));
            if (compare(n, pivot) < 0) {
                if (i != store) EntrySwap(om(reinterpret_cast<MinNode *>(n)), GetEntry(store));
                ++store;
            }
        }
        if (store != last) EntrySwap(GetEntry(store), om(reinterpret_cast<MinNode *>(pivot)));
        // The smaller side recursively, the larger in the loop: bounded depth.
        if (store - first < last - store) {
            // The pivot at store is in its final place, so both parts leave it out. An empty part,
            // such as 0 to -1, ends at once.
            SortByFunc(first, store - 1, compare);
            first = store + 1;
        } else {
            SortByFunc(store + 1, last, compare);
            last = store - 1;
        }
    }
}

void ztcList::SortByName(long first, long last) { SortByFunc(first, last, byName); }
