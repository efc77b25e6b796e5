// Tag list walking, searching and flattening.
#include <cstdlib>

#include "foundation/tag_args.h"

// Walks, searches and copies tag lists, and turns trailing arguments into such lists. NextTagItem
// resolves the control tags, so lookups and clones see only real items, while FindTagDone follows
// skips and chained arrays itself because it wants the terminator. TagArgs holds its array for the
// length of one forwarded call and frees it afterwards.
TagItem *NextTagItem(TagItem **state) {
    if (!state || !*state) return nullptr;
    TagItem *item = *state;
    for (;;) {
        switch (item->tag) {
        case TagDone:
            return nullptr;
        case TagIgnore:
            ++item;
            break;
        case TagSkip:
            // The skip entry itself counts too: data 2 moves three entries on.
            item += 1 + item->data;
            break;
        case TagMore:
            item = reinterpret_cast<TagItem *>(item->data);
            if (!item) return nullptr;
            break;
        // The state moves only when an item is returned, so calling again at the end gives null
        // again.
        default:
            *state = item + 1;
            return item;
        }
    }
}

TagItem *FindTagItem(unsigned long tag, TagItem *list) {
    TagItem *state = list;
    while (TagItem *item = NextTagItem(&state))
        if (item->tag == tag) return item;
    return nullptr;
}

// Gives the terminator of the last chained array, or null when a TagMore with data 0 ends the
// chain.
TagItem *FindTagDone(TagItem *list) {
    TagItem *item = list;
    while (item) {
        switch (item->tag) {
        case TagDone:
            return item;
        case TagSkip:
            item += 1 + item->data;
            break;
        case TagMore:
            item = reinterpret_cast<TagItem *>(item->data);
            break;
        default:
            ++item;
            break;
        }
    }
    return nullptr;
}

TagItem *CloneTagItems(TagItem *list) {
    size_t count = 0;
    TagItem *state = list;
    while (NextTagItem(&state)) ++count;
    // One entry more than counted, left zeroed.
    auto *copy = static_cast<TagItem *>(AllocMemoryZT((count + 1) * sizeof(TagItem), ZTMEM_Clear));
    if (!copy) return nullptr;
    state = list;
    size_t i = 0;
    while (TagItem *item = NextTagItem(&state)) copy[i++] = *item;
    return copy;  // the zeroed memory supplies the terminator
}

unsigned long GetTagDataZT(unsigned long tag, unsigned long fallback, TagItem *list) {
    TagItem *item = FindTagItem(tag, list);
    return item ? item->data : fallback;
}

namespace zt {

namespace {
TagItem noOptions[1] = {{TagDone, 0}};
}  // namespace

// Counts on a copy of the argument list, because reading consumes it and the filling pass needs it
// from the start.
TagArgs::TagArgs(unsigned long firstTag, va_list args) {
    va_list counting;
    va_copy(counting, args);
    size_t pairs = 0;
    for (unsigned long tag = firstTag; tag != TagDone; tag = va_arg(counting, unsigned long)) {
        (void)va_arg(counting, unsigned long);
        ++pairs;
    }
    va_end(counting);

    size_t bytes = (pairs + 1) * sizeof(TagItem);
    // Remembered because ZTEnv may be set by the time the destructor picks the matching release.
    fromSystem_ = ZTEnv == nullptr;
    items_ = static_cast<TagItem *>(fromSystem_ ? std::malloc(bytes) : AllocMemoryZT(bytes, 0));
    if (!items_) {
        // Without options given, the empty list stands in; with some, the call must not run without them.
        complete_ = pairs == 0;
        items_ = complete_ ? noOptions : nullptr;
        return;
    }
    unsigned long tag = firstTag;
    for (size_t i = 0; i < pairs; ++i) {
        items_[i].tag = tag;
        items_[i].data = va_arg(args, unsigned long);
        tag = va_arg(args, unsigned long);
    }
    items_[pairs] = TagItem{TagDone, 0};
}

TagArgs::~TagArgs() {
    if (!items_ || items_ == noOptions) return;
    if (fromSystem_)
        std::free(items_);
    else
        FreeMemoryZT(items_);
}

}  // namespace zt
