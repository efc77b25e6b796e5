#include "foundation/memory_free_index.h"

#include <algorithm>

namespace zt::mem {

uint32_t FreeIndex::nextPriority() {
    // xorshift: cheap, deterministic, good enough to balance a treap
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return seed_;
}

void FreeIndex::refresh(Slot s) {
    Entry &e = entries_[s];
    e.maxSize = std::max({e.size, entries_[e.left].maxSize, entries_[e.right].maxSize});
}

void FreeIndex::split(Slot t, const Key &key, Slot &less, Slot &rest) {
    if (!t) {
        less = rest = 0;
        return;
    }
    if (keyOf(t) < key) {
        split(entries_[t].right, key, entries_[t].right, rest);
        less = t;
    } else {
        split(entries_[t].left, key, less, entries_[t].left);
        rest = t;
    }
    refresh(t);
}

FreeIndex::Slot FreeIndex::merge(Slot a, Slot b) {
    if (!a || !b) return a ? a : b;
    if (entries_[a].priority > entries_[b].priority) {
        entries_[a].right = merge(entries_[a].right, b);
        refresh(a);
        return a;
    }
    entries_[b].left = merge(a, entries_[b].left);
    refresh(b);
    return b;
}

FreeIndex::Slot FreeIndex::insert(BlockHeader *block) {
    Slot s;
    if (!spare_.empty()) {
        s = spare_.back();
        spare_.pop_back();
    } else {
        s = Slot(entries_.size());
        entries_.push_back({});
    }
    entries_[s] = Entry{block->pool->order, reinterpret_cast<uintptr_t>(block), block->size,
                        block->size, block, 0, 0, nextPriority()};
    Slot less, rest;
    split(root_, keyOf(s), less, rest);
    root_ = merge(merge(less, s), rest);
    block->indexSlot = s;
    return s;
}

void FreeIndex::erase(Slot slot) {
    Key key = keyOf(slot);
    Slot less, rest, mid, greater;
    split(root_, key, less, rest);
    Key after{key.order, key.address + 1};
    split(rest, after, mid, greater);  // mid is exactly the erased entry
    root_ = merge(less, greater);
    entries_[slot].block->indexSlot = 0;
    entries_[slot] = Entry{};
    spare_.push_back(slot);
}

void FreeIndex::refreshPath(Slot t, const Key &key) {
    if (!t) return;
    Key k = keyOf(t);
    if (key < k)
        refreshPath(entries_[t].left, key);
    else if (k < key)
        refreshPath(entries_[t].right, key);
    refresh(t);
}

void FreeIndex::update(Slot slot, BlockHeader *block) {
    Entry &e = entries_[slot];
    e.address = reinterpret_cast<uintptr_t>(block);
    e.size = block->size;
    e.block = block;
    block->indexSlot = slot;
    refreshPath(root_, keyOf(slot));
}

BlockHeader *FreeIndex::firstFit(uint64_t size) const {
    Slot t = root_;
    if (!t || entries_[t].maxSize < size) return nullptr;
    for (;;) {
        const Entry &e = entries_[t];
        if (e.left && entries_[e.left].maxSize >= size)
            t = e.left;
        else if (e.size >= size)
            return e.block;
        else
            t = e.right;  // the subtree maximum guarantees a fit on this side
    }
}

BlockHeader *FreeIndex::below(const PoolHeader *pool, const void *address) const {
    Key key{pool->order, reinterpret_cast<uintptr_t>(address)};
    Slot t = root_, best = 0;
    while (t) {
        if (keyOf(t) < key) {
            best = t;
            t = entries_[t].right;
        } else {
            t = entries_[t].left;
        }
    }
    if (!best || entries_[best].order != pool->order) return nullptr;
    return entries_[best].block;
}

void FreeIndex::clear() {
    entries_.assign(1, Entry{});
    spare_.clear();
    root_ = 0;
}

}  // namespace zt::mem
