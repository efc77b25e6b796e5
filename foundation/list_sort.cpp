// Sorting. The partitioning is the library's classic quicksort over node
// positions (middle pivot, exchanges in place); it runs over an array of node
// pointers and relinks the list once, so the result is the same order the
// in-place exchanges give, without reaching nodes by position.
#include <utility>
#include <vector>

#include "foundation/list_links.h"

using namespace zt::lists;

namespace {

template <class Below, class Above>
void quicksort(std::vector<Node *> &a, long lo, long hi, Below below, Above above) {
    // Partitions of disjoint ranges do not affect each other, so the smaller side
    // recurses and the larger one loops: the order is unchanged, the depth logarithmic.
    while (lo < hi) {
        Node *pivot = a[(lo + hi) / 2];
        long i = lo, j = hi;
        while (i <= j) {
            while (below(a[i], pivot) && i < hi) ++i;
            while (above(a[j], pivot) && j > lo) --j;
            if (i <= j) {
                std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        }
        bool leftRange = lo < j, rightRange = i < hi;
        if (leftRange && rightRange) {
            if (j - lo < hi - i) {
                quicksort(a, lo, j, below, above);
                lo = i;
            } else {
                quicksort(a, i, hi, below, above);
                hi = j;
            }
        } else if (leftRange) {
            hi = j;
        } else if (rightRange) {
            lo = i;
        } else {
            break;
        }
    }
}

std::vector<Node *> collect(List *list) {
    std::vector<Node *> nodes;
    for (Node *n = list->head; n->succ; n = n->succ) nodes.push_back(n);
    return nodes;
}

void relink(List *list, const std::vector<Node *> &nodes) {
    NewList(list);
    for (Node *n : nodes) AddTail(list, n);
}

}  // namespace

void Sort_List(List *list) {
    std::vector<Node *> nodes = collect(list);
    if (nodes.size() < 2) return;
    // The pivot's name is the pivot value (it stays put while its node moves).
    quicksort(
        nodes, 0, long(nodes.size()) - 1,
        [](Node *n, Node *pivot) { return CompareNamesZT(n->name, pivot->name) < 0; },
        [](Node *n, Node *pivot) { return CompareNamesZT(n->name, pivot->name) > 0; });
    relink(list, nodes);
}

void SortListZT(List *list, long (*compare)(Node *a, Node *b)) {
    if (!compare) return;
    std::vector<Node *> nodes = collect(list);
    if (nodes.size() < 2) return;
    quicksort(
        nodes, 0, long(nodes.size()) - 1,
        [compare](Node *n, Node *pivot) { return compare(n, pivot) < 0; },
        [compare](Node *n, Node *pivot) { return compare(n, pivot) > 0; });
    relink(list, nodes);
}
