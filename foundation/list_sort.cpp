// Sorting. The partitioning is the library's classic quicksort over node
// positions (middle pivot, exchanges in place); it runs over an array of node
// pointers and relinks the list once, so the result is the same order the
// in-place exchanges give, without reaching nodes by position.
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/list_links.h"

using namespace zt::lists;

namespace {

template <class T, class Below, class Above>
void quicksort(std::vector<T> &a, long lo, long hi, Below below, Above above) {
    // Partitions of disjoint ranges do not affect each other, so the smaller side
    // recurses and the larger one loops: the order is unchanged, the depth logarithmic.
    while (lo < hi) {
        T pivot = a[(lo + hi) / 2];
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

// A name with its first eight folded bytes as a big-endian number: comparing
// the numbers orders names as the byte-wise folded comparison does, so most
// comparisons never touch the names themselves.
struct SortName {
    uint64_t prefix;
    const char *name;
    Node *node;
};

SortName sortName(Node *node) {
    const char *name = node->name ? node->name : "";
    uint64_t prefix = 0;
    size_t i = 0;
    for (; i < 8 && name[i]; ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        prefix = (prefix << 8) | ((c >= 'A' && c <= 'Z') ? c + 32 : c);
    }
    prefix <<= 8 * (8 - i);
    return {prefix, name, node};
}

int compareSortNames(const SortName &a, const SortName &b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    if ((a.prefix & 0xFF) == 0) return 0;  // both shorter than eight bytes, and equal
    return CompareNamesZT(a.name + 8, b.name + 8);
}

}  // namespace

void Sort_List(List *list) {
    std::vector<SortName> names;
    for (Node *n = list->head; n->succ; n = n->succ) names.push_back(sortName(n));
    if (names.size() < 2) return;
    // The pivot's name is the pivot value (it stays put while its node moves).
    quicksort(
        names, 0, long(names.size()) - 1,
        [](const SortName &n, const SortName &pivot) { return compareSortNames(n, pivot) < 0; },
        [](const SortName &n, const SortName &pivot) { return compareSortNames(n, pivot) > 0; });
    std::vector<Node *> nodes;
    nodes.reserve(names.size());
    for (const SortName &n : names) nodes.push_back(n.node);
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
