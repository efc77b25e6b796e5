// Menu trees: the bracketed building protocol, inserting, deleting, finding
// by id and the free-id rule.
#include <cstring>
#include <vector>

#include "foundation/key_sections.h"
#include "foundation/tag_args.h"
#include "gui/menus/menu_internal.h"
#include "gui/palettes/palette_internal.h"

namespace zt::menus {

using gui::first;
using gui::next;

namespace {

// The innermost menu being built. Enclosing ones are reached through parent, so nested brackets
// need no separate stack.
ZTMenu *openMenu = nullptr;  // between InitMenuZT and EndMenuZT

void setError(uint32_t code) {
    if (ZTEnv) ZTEnv->errorCode = code;
}

// Tells whether the node sits in a list. This relies on nodes outside any list having null links,
// as new ones do.
bool linked(const ZTMenu *m) { return m->node.succ && m->node.pred; }

// Makes an unlinked node, or returns null with nothing left allocated. text shares the name's
// memory, so only the name is ever freed; without a text both stay null.
ZTMenu *newNode(const char *text) {
    auto *m = static_cast<ZTMenu *>(AllocMemoryZT(sizeof(ZTMenu), ZTMEM_Clear));
    if (!m) return nullptr;
    NewList(&m->items);
    if (text && *text && !AddName(&m->node, text)) {
        FreeMemoryZT(m);
        return nullptr;
    }
    m->text = m->node.name;
    return m;
}

void collectIds(List *where, std::vector<long> *ids) {
    for (ZTMenu *m = first<ZTMenu>(*where); m; m = next(m)) {
        ids->push_back(long(m->node.id));
        collectIds(&m->items, ids);
    }
}

// Places an unlinked or linked node where a placement tag says; false when
// the tag names no node (the node stays where it is).
bool place(ZTMenu *m, TagItem *tags, List *within) {
    // The first tag whose target is found within the list decides; one naming an unknown id or the
    // node itself is passed over for the next.
    TagItem *state = tags, *t;
    while ((t = NextTagItem(&state))) {
        if (t->tag != ZTMN_After && t->tag != ZTMN_Before && t->tag != ZTMN_Into) continue;
        ZTMenu *target = findIn(within, t->data);
        if (!target || target == m) continue;
        // A node never goes below itself.
        for (ZTMenu *up = target; up; up = up->parent)
            if (up == m) return false;
        // Unlinked only once the target is accepted, so a refused placement changes nothing.
        if (linked(m)) Remove(&m->node);
        if (t->tag == ZTMN_Into) {
            AddTail(&target->items, &m->node);
            m->parent = target;
        } else {
            List *list = itemsOf(target->parent);
            if (t->tag == ZTMN_After)
                Insert(list, &m->node, &target->node);
            else
                InsertBefore(list, &m->node, &target->node);
            m->parent = target->parent;
        }
        return true;
    }
    return false;
}

// Tags apply in order, so of two Enabled or Checked tags the later one counts. Style bits are only
// added to those already set.
void applyFlags(ZTMenu *m, TagItem *tags) {
    TagItem *state = tags, *t;
    while ((t = NextTagItem(&state))) {
        switch (t->tag) {
        case ZTMN_Enabled:
            if (t->data) m->flags &= uint16_t(~ZTMF_Disabled);
            else m->flags |= ZTMF_Disabled;
            break;
        case ZTMN_Checked:
            if (t->data) m->flags |= ZTMF_Checked;
            else m->flags &= uint16_t(~ZTMF_Checked);
            break;
        case ZTMN_Separator: m->flags |= ZTMF_Separator; break;
        case ZTMN_More: m->flags |= ZTMF_More; break;
        case ZTMN_Checkable: m->flags |= ZTMF_Checkable; break;
        case ZTMN_Style: m->flags |= uint16_t(t->data & ZTMF_StyleBits); break;
        case ZTMN_UserData: m->userData = uint32_t(t->data); break;
        case ZTMN_Detached: m->flags |= ZTMF_Detached; break;
        case ZTMN_Flag200: m->flags |= ZTMF_Flag200; break;
        case ZTMN_Flag400: m->flags |= ZTMF_Flag400; break;
        case ZTMN_Handler: m->handler = reinterpret_cast<ZTEventFunc>(t->data); break;
        case ZTMN_KeySection: m->keySection = reinterpret_cast<ZTKeySection *>(t->data); break;
        default: break;
        }
    }
    // A separator shows no check.
    if (m->flags & ZTMF_Separator) m->flags &= uint16_t(~ZTMF_Checked);
}

// The nearest menu upwards with a key section of its own decides; the environment's section is the
// fallback.
ZTKeySection *sectionFor(ZTMenu *m) {
    for (ZTMenu *up = m; up; up = up->parent)
        if (up->keySection) return up->keySection;
    return ZTEnv ? ZTEnv->keySection : nullptr;
}

// Adds one item to a finished tree, outside the brackets. Placement tags search only within;
// without a usable one the item goes to the end of defaultParent's items.
ZTMenu *insertItem(List *within, ZTMenu *defaultParent, long id, const char *text, unsigned long action,
                   TagItem *tags) {
    if (!ZTEnv) return nullptr;
    ZTEnv->errorCode = 0;
    // LowID and HighID replace the caller's id, and LowID wins if both are given. Otherwise the id
    // is taken as it is, even 0.
    if (FindTagItem(ZTMN_LowID, tags)) id = freeId(barList(), 1);
    else if (FindTagItem(ZTMN_HighID, tags)) id = freeId(barList(), 1000);
    ZTMenu *m = newNode(text);
    if (!m) {
        setError(ZTERR_General);
        return nullptr;
    }
    m->node.id = uint32_t(id);
    m->action = uint16_t(action);
    applyFlags(m, tags);
    if (!place(m, tags, within)) {
        AddTail(itemsOf(defaultParent), &m->node);
        m->parent = defaultParent;
    }
    // Follows placement because the key section is looked up through the parent.
    refreshShortcuts(m);
    changed(m->parent ? m->parent : m);
    return m;
}

}  // namespace

List *barList() { return ZTEnv ? &ZTEnv->menuList : nullptr; }

// Depth first, each node before its items: with a duplicate id, one nested in an earlier menu is
// found before a later sibling of that menu.
ZTMenu *findIn(List *where, unsigned long id) {
    if (!where) return nullptr;
    for (ZTMenu *m = first<ZTMenu>(*where); m; m = next(m)) {
        if (m->node.id == id) return m;
        if (ZTMenu *below = findIn(&m->items, id)) return below;
    }
    return nullptr;
}

// The lowest id from base upwards that no node in the tree uses: with 1, 2 and 4 taken, base 1
// gives 3. Items of an open menu that is in no list count as well.
long freeId(List *where, long base) {
    std::vector<long> ids;
    if (where) collectIds(where, &ids);
    if (openMenu && !linked(openMenu)) collectIds(&openMenu->items, &ids);
    for (long id = base;; ++id) {
        bool used = false;
        for (long u : ids) used = used || u == id;
        if (!used) return id;
    }
}

ZTMenu *topOf(ZTMenu *menu) {
    while (menu && menu->parent) menu = menu->parent;
    return menu;
}

// Frees a menu and everything below it. The caller must already have taken it out of its list;
// children are unlinked here. forgetting runs first, while the tree is still whole.
void freeTree(ZTMenu *menu) {
    if (!menu) return;
    forgetting(menu);
    while (ZTMenu *child = first<ZTMenu>(menu->items)) {
        Remove(&child->node);
        freeTree(child);
    }
    // Keeps the building state off freed memory by falling back to the enclosing menu.
    if (openMenu == menu) openMenu = menu->parent;
    FreeMemoryZT(menu->exclusion);
    FreeMemoryZT(menu->node.name);
    FreeMemoryZT(menu);
}

// Looks up the key again for a menu and everything below it; without an action the shortcut is 0.
void refreshShortcuts(ZTMenu *menu) {
    if (!menu) return;
    menu->shortcut = menu->action ? uint16_t(keys::keyForAction(sectionFor(menu), menu->action)) : 0;
    for (ZTMenu *c = first<ZTMenu>(menu->items); c; c = next(c)) refreshShortcuts(c);
}

// Reaches only the bar's tree. Detached menus are brought up to date when openLevel shows them.
void refreshAllShortcuts() {
    if (List *bar = barList())
        for (ZTMenu *m = first<ZTMenu>(*bar); m; m = next(m)) refreshShortcuts(m);
}

// Forgets the open menu without freeing any node.
void resetBuilding() { openMenu = nullptr; }

}  // namespace zt::menus

using namespace zt::menus;
using zt::gui::first;
using zt::gui::next;

void InitMenuZT(void) {
    if (!ZTEnv) return;
    ZTMenu *parent = openMenu;
    // Only the outermost bracket clears the error, so a failure in a nested menu is still seen
    // when the outer ones end.
    if (!parent) ZTEnv->errorCode = 0;
    ZTMenu *m = newNode(nullptr);
    if (!m) {
        setError(ZTERR_General);
        return;
    }
    m->parent = parent;
    AddTail(itemsOf(parent), &m->node);
    openMenu = m;
}

// Closes the innermost bracket, then names, flags and places the menu. On failure the menu and its
// items are freed and null is returned.
ZTMenu *EndMenuZT(long id, const char *title, TagItem *tags) {
    if (!ZTEnv || !openMenu) return nullptr;
    ZTMenu *m = openMenu;
    openMenu = m->parent;
    // The code is not reset here, so the enclosing menus are discarded in turn as they end.
    if (ZTEnv->errorCode) {
        if (barMade()) destroyBar();
        Remove(&m->node);
        freeTree(m);
        return nullptr;
    }
    // An id of 0 asks for a free one, counted from 1 for menus and from 1000 in AddMenuItemZT.
    m->node.id = uint32_t(id ? id : freeId(barList(), 1));
    if (title && *title && !AddName(&m->node, title)) {
        setError(ZTERR_General);
        if (barMade()) destroyBar();
        Remove(&m->node);
        freeTree(m);
        return nullptr;
    }
    m->text = m->node.name;
    applyFlags(m, tags);
    place(m, tags, barList());
    // A detached top menu leaves the list, so searches by id from the bar no longer find it and
    // the caller needs the returned pointer. The null links make linked() report it as outside any
    // list.
    if ((m->flags & ZTMF_Detached) && !m->parent) {
        Remove(&m->node);
        m->node.succ = m->node.pred = nullptr;
    }
    // The items got their shortcuts before this menu's tags were known; a key section given here
    // changes them, so the whole branch is looked up again.
    refreshShortcuts(m);
    changed(m);
    return m;
}

ZTMenu *EndMenuZT(long id, ZTStringId titleId, TagItem *tags) { return EndMenuZT(id, GetStringZT(titleId), tags); }
ZTMenu *EndMenuZT(long id, const char *title, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, EndMenuZT(id, title, zt_tags));
}
ZTMenu *EndMenuZT(long id, ZTStringId titleId, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, EndMenuZT(id, GetStringZT(titleId), zt_tags));
}

// Appends an item to the open menu. After an earlier error it does nothing, and the matching
// EndMenuZT discards the menu.
void AddMenuItemZT(long id, const char *text, unsigned long action, TagItem *tags) {
    if (!ZTEnv || ZTEnv->errorCode) return;
    if (!openMenu) {
        setError(ZTERR_NoMenu);
        return;
    }
    ZTMenu *m = newNode(text);
    if (!m) {
        setError(ZTERR_General);
        return;
    }
    m->node.id = uint32_t(id ? id : freeId(barList(), 1000));
    m->action = uint16_t(action);
    m->parent = openMenu;
    applyFlags(m, tags);
    AddTail(&openMenu->items, &m->node);
    refreshShortcuts(m);
}

void AddMenuItemZT(long id, ZTStringId textId, unsigned long action, TagItem *tags) {
    AddMenuItemZT(id, GetStringZT(textId), action, tags);
}
void AddMenuItemZT(long id, const char *text, unsigned long action, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, AddMenuItemZT(id, text, action, zt_tags));
}
void AddMenuItemZT(long id, ZTStringId textId, unsigned long action, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, AddMenuItemZT(id, GetStringZT(textId), action, zt_tags));
}

ZTMenu *InsertMenuItemZT(long id, const char *text, unsigned long action, TagItem *tags) {
    return insertItem(barList(), nullptr, id, text, action, tags);
}
ZTMenu *InsertMenuItemZT(long id, const char *text, unsigned long action, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, InsertMenuItemZT(id, text, action, zt_tags));
}
// With a menu given, placement tags find only nodes below it; a null menu means the whole bar.
ZTMenu *InsertMenuItemZT(ZTMenu *menu, long id, const char *text, unsigned long action, TagItem *tags) {
    if (!menu) return InsertMenuItemZT(id, text, action, tags);
    return insertItem(&menu->items, menu, id, text, action, tags);
}
ZTMenu *InsertMenuItemZT(ZTMenu *menu, long id, const char *text, unsigned long action, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, InsertMenuItemZT(menu, id, text, action, zt_tags));
}

void DelMenuZT(ZTMenu *menu) {
    if (!menu || !ZTEnv) return;
    // Read before freeTree releases the node. It is null for a top menu.
    ZTMenu *parent = menu->parent;
    if (linked(menu)) Remove(&menu->node);
    freeTree(menu);
    changed(parent);
}

void DelMenuZT(long id) { DelMenuZT(findIn(barList(), (unsigned long)id)); }
void DelMenuItemZT(long id) { DelMenuZT(id); }
// Searches every depth below the menu, not just its direct items.
void DelMenuItemZT(ZTMenu *menu, long id) {
    if (menu) DelMenuZT(findIn(&menu->items, (unsigned long)id));
}

ZTMenu *FindMenuZT(unsigned long id) { return findIn(barList(), id); }

// Finds the menu by id, then compares the text with its direct items only. A null text matches an
// item that has none.
ZTMenu *FindSubMenuZT(List *where, unsigned long id, const char *text) {
    ZTMenu *m = findIn(where ? where : barList(), id);
    if (!m) return nullptr;
    for (ZTMenu *c = first<ZTMenu>(m->items); c; c = next(c))
        if (std::strcmp(c->text ? c->text : "", text ? text : "") == 0) return c;
    return nullptr;
}
