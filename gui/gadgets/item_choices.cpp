// The choice lists of cycle, list and popup gadgets.
#include <cstring>

#include "gui/gadgets/item_internal.h"

namespace zt::gui {

// Owns an item's choice list: fills it from text or another list, edits it and empties it. Both
// setChoices functions empty the list first and go through append, which copies each name. On
// failure, choices added so far stay. Adding or removing one choice renumbers the whole list from
// 1.
void freeChoices(ZTItem *item) {
    if (item->choices.head) Free_List(&item->choices);
}

namespace {

void renumber(ZTItem *item) {
    uint32_t id = 1;
    for (Node *n = item->choices.head; n->succ; n = n->succ) n->id = id++;
}

bool append(List *list, const char *text, size_t length, uint32_t id) {
    auto *node = static_cast<Node *>(AllocMemoryZT(sizeof(Node), ZTMEM_Clear));
    auto *name = static_cast<char *>(AllocMemoryZT(length + 1, 0));
    if (!node || !name) {
        FreeMemoryZT(node);
        FreeMemoryZT(name);
        ZTEnv->errorCode = ZTERR_General;
        return false;
    }
    std::memcpy(name, text, length);
    name[length] = 0;
    node->name = name;
    node->id = id;
    AddTail(list, node);
    return true;
}

}  // namespace

// A comma, a bar or the end closes a choice, and the two characters "(-" become "_". So
// "One|(-,Two" gives 1 "One", 2 "_", 3 "Two". Empty pieces count too: "a," makes two choices, the
// second empty.
bool setChoicesFromText(ZTItem *item, const char *text) {
    freeChoices(item);
    if (!text || !*text) return true;
    uint32_t id = 1;
    const char *start = text;
    for (const char *p = text;; ++p) {
        if (*p == ',' || *p == '|' || *p == 0) {
            size_t length = size_t(p - start);
            bool separator = length == 2 && start[0] == '(' && start[1] == '-';
            if (!append(&item->choices, separator ? "_" : start, separator ? 1 : length, id++)) return false;
            if (*p == 0) break;
            start = p + 1;
        }
    }
    return true;
}

bool setChoicesFromList(ZTItem *item, List *list) {
    freeChoices(item);
    if (!list) return true;
    // Ids are copied from the source, not renumbered.
    for (Node *n = list->head; n->succ; n = n->succ) {
        const char *name = n->name ? n->name : "";
        if (!append(&item->choices, name, std::strlen(name), n->id)) return false;
    }
    return true;
}

bool addChoice(ZTItem *item, const char *text) {
    if (!text) text = "";
    if (!append(&item->choices, text, std::strlen(text), 0)) return false;
    renumber(item);
    return true;
}

bool removeChoice(ZTItem *item, unsigned long id) {
    for (Node *n = item->choices.head; n->succ; n = n->succ)
        if (n->id == id) {
            // The loop must not go on after this, since n is gone.
            FreeNode(n);
            renumber(item);
            return true;
        }
    return false;
}

}  // namespace zt::gui
