// Changing menu items: enabling, checking with exclusion sets, texts, style
// bits, sorting, labels; and the menu-side hooks of the key dispatch.
#include <cstdarg>
#include <cstring>
#include <vector>

#include "foundation/key_sections.h"
#include "foundation/subsystem_hooks.h"
#include "gui/menus/menu_internal.h"
#include "gui/palettes/palette_internal.h"
#include "gui/windows/window_layer.h"

namespace zt::menus {

using gui::first;
using gui::next;

namespace {

// Finds menu nodes by id or action, changes their flags, text, order or exclusion sets, and
// reports a chosen node as an event. The public calls look the node up below a given menu, or in
// the whole bar for null, and hand it to a helper that ignores a node not found. After a change
// the helpers or their callers call changed(), so that the bar and open menus follow.
ZTMenu *within(ZTMenu *menu, long id) { return findIn(itemsOf(menu), (unsigned long)id); }

// Changes only the nodes below m; the flag of m itself stays as it was.
void enableTree(ZTMenu *m, bool enable) {
    for (ZTMenu *c = first<ZTMenu>(m->items); c; c = next(c)) {
        if (enable) c->flags &= uint16_t(~ZTMF_Disabled);
        else c->flags |= ZTMF_Disabled;
        enableTree(c, enable);
    }
}

void setEnabled(ZTMenu *m, int enable) {
    if (!m) return;
    if (enable) m->flags &= uint16_t(~ZTMF_Disabled);
    else m->flags |= ZTMF_Disabled;
    changed(m);
}

void select(ZTMenu *m, int on) {
    if (!m || !(m->flags & ZTMF_Checkable)) return;
    if (!on) {
        if (m->exclusion) return;  // one of a set stays checked until another is chosen
        m->flags &= uint16_t(~ZTMF_Checked);
        changed(m);
        return;
    }
    m->flags |= ZTMF_Checked;
    if (m->exclusion) {
        // The rest of the set is looked for only under the same top-level menu. That menu is
        // compared separately, because findIn searches its items and not the node itself.
        ZTMenu *top = topOf(m);
        // The set ends with a zero and may name m too, which is skipped. With the set 5, 6, 7 and
        // 5 checked, selecting 6 clears 5 and 7.
        for (const uint16_t *id = m->exclusion; *id; ++id) {
            ZTMenu *other = top->node.id == *id ? top : findIn(&top->items, *id);
            if (other && other != m && (other->flags & ZTMF_Checkable)) {
                other->flags &= uint16_t(~ZTMF_Checked);
                changed(other);
            }
        }
    }
    changed(m);
}

void setText(ZTMenu *m, const char *text) {
    if (!m) return;
    // When the name cannot be stored, the text and flags stay untouched.
    if (!AddName(&m->node, text ? text : "")) return;
    // The text points into the node's name, so it must be set again after each AddName.
    m->text = m->node.name;
    m->flags &= uint16_t(~ZTMF_DotsRemoved);
    changed(m);
}

bool endsWithDots(const char *t) {
    size_t n = t ? std::strlen(t) : 0;
    return n >= 3 && std::strcmp(t + n - 3, "...") == 0;
}

void sortItems(ZTMenu *m) {
    // The dots are off while the list is sorted, and the flag remembers which items get them back.
    for (ZTMenu *c = first<ZTMenu>(m->items); c; c = next(c))
        if (endsWithDots(c->text)) {
            c->text[std::strlen(c->text) - 3] = 0;
            c->flags |= ZTMF_DotsRemoved;
        }
    Sort_List(&m->items);
    for (ZTMenu *c = first<ZTMenu>(m->items); c; c = next(c)) {
        if (c->flags & ZTMF_DotsRemoved) {
            // The name's block still holds the three dots' room.
            std::strcat(c->text, "...");
            c->flags &= uint16_t(~ZTMF_DotsRemoved);
        }
        // The items below are sorted in turn, each list on its own.
        sortItems(c);
    }
}

void exclusion(List *where, unsigned long firstId, va_list args) {
    std::vector<uint16_t> ids;
    // Callers end the list with a zero of type unsigned long, the type read here; at most 4096 ids
    // are taken.
    for (unsigned long id = firstId; id && ids.size() < 4096; id = va_arg(args, unsigned long)) ids.push_back(uint16_t(id));
    ids.push_back(0);
    for (size_t i = 0; ids[i]; ++i) {
        ZTMenu *m = findIn(where, ids[i]);
        if (!m) continue;
        // Each menu gets its own copy of the full set, since each frees its own when the set is
        // replaced.
        auto *copy = static_cast<uint16_t *>(AllocMemoryZT(ids.size() * sizeof(uint16_t), 0));
        if (!copy) return;
        std::memcpy(copy, ids.data(), ids.size() * sizeof(uint16_t));
        FreeMemoryZT(m->exclusion);
        m->exclusion = copy;
    }
}

// Depth first: a node comes before its items, and its items before its next sibling. The first
// match wins.
ZTMenu *withAction(List *where, unsigned long action) {
    for (ZTMenu *m = first<ZTMenu>(*where); m; m = next(m)) {
        if (m->action == action) return m;
        if (ZTMenu *below = withAction(&m->items, action)) return below;
    }
    return nullptr;
}

// Handlers are searched all the way up before any key section is considered. An item whose own key
// section has a callback still reports to its parent's handler if the parent has one.
ZTEventFunc callbackOf(ZTMenu *m) {
    for (ZTMenu *up = m; up; up = up->parent)
        if (up->handler) return up->handler;
    for (ZTMenu *up = m; up; up = up->parent)
        if (up->keySection && up->keySection->callback) return up->keySection->callback;
    return ZTEnv ? ZTEnv->eventCallback : nullptr;
}

}  // namespace

void choose(ZTMenu *menu) {
    if (!menu || !ZTEnv) return;
    if (menu->flags & (ZTMF_Disabled | ZTMF_Separator)) return;
    // Choosing the checked item of an exclusion set leaves it checked, but the event is sent all
    // the same.
    if (menu->flags & ZTMF_Checkable) select(menu, !(menu->flags & ZTMF_Checked));
    ZTEvent e{};
    wl::fillEvent(&e);
    e.kind = ZTEV_Menu;
    e.data = reinterpret_cast<unsigned long>(menu);
    e.code = menu->action;
    // The check mark is already updated when the callback runs, and the menu is not read after it
    // returns, so the callback may free it.
    if (ZTEventFunc f = callbackOf(menu)) f(&e);
}

}  // namespace zt::menus

namespace zt::hooks {

bool menuActionDisabled(unsigned long action) {
    // Action 0 and actions no item has count as enabled.
    if (!action || !zt::menus::barList()) return false;
    ZTMenu *m = zt::menus::withAction(zt::menus::barList(), action);
    // Only the item's own flag counts, not that of a menu above it.
    return m && (m->flags & ZTMF_Disabled);
}

void removeMenuBar() { ClearMenuBarZT(); }

void keysChanged() {
    if (!ZTEnv) return;
    zt::menus::refreshAllShortcuts();
    // Null stands for no particular node, as any shortcut may have changed.
    zt::menus::changed(nullptr);
}

}  // namespace zt::hooks

using namespace zt::menus;

void EnableMenuZT(long id, int enable) { setEnabled(within(nullptr, id), enable); }
void EnableMenuZT(ZTMenu *menu, long id, int enable) { setEnabled(within(menu, id), enable); }
void EnableMenusZT(long id, int enable) { EnableMenusZT(within(nullptr, id), enable); }
void EnableMenusZT(ZTMenu *menu, int enable) {
    if (!menu) return;
    enableTree(menu, enable != 0);
    changed(menu);
}

void SelectMenuZT(long id, int select) { zt::menus::select(within(nullptr, id), select); }
void SelectMenuZT(ZTMenu *menu, long id, int select) { zt::menus::select(within(menu, id), select); }
int IsMenuSelectedZT(long id) { return IsMenuSelectedZT(nullptr, id); }
int IsMenuSelectedZT(ZTMenu *menu, long id) {
    ZTMenu *m = within(menu, id);
    // A checked flag on an item that is not checkable does not count as selected.
    return m && (m->flags & ZTMF_Checkable) && (m->flags & ZTMF_Checked) ? 1 : 0;
}

void SetMenuTextZT(long id, const char *text) { setText(within(nullptr, id), text); }
void SetMenuTextZT(long id, ZTStringId textId) { setText(within(nullptr, id), GetStringZT(textId)); }
void SetMenuTextZT(ZTMenu *menu, long id, const char *text) { setText(within(menu, id), text); }
void SetMenuTextZT(ZTMenu *menu, long id, ZTStringId textId) { setText(within(menu, id), GetStringZT(textId)); }

void SetMenuStyleZT(long id, unsigned long style) { SetMenuStyleZT(nullptr, id, style); }
void SetMenuStyleZT(ZTMenu *menu, long id, unsigned long style) {
    if (ZTMenu *m = within(menu, id)) {
        // Style bits are only added: passing 0 clears none, and bits outside the style mask are
        // dropped.
        m->flags |= uint16_t(style & ZTMF_StyleBits);
        changed(m);
    }
}

void SortSubMenusZT(List *where, long id) {
    // The id names the menu whose items are sorted; that menu keeps its own place in its list.
    if (ZTMenu *m = findIn(where ? where : barList(), (unsigned long)id)) {
        sortItems(m);
        changed(m);
    }
}

void SetMenuExclusionZT(unsigned long id, ...) {
    va_list args;
    va_start(args, id);
    // The first id is a named parameter and so not part of args; it is passed on separately.
    exclusion(barList(), id, args);
    va_end(args);
}

void SetMenuExclusionZT(ZTMenu *menu, unsigned long id, ...) {
    va_list args;
    va_start(args, id);
    // Only nodes below the given menu receive the set; null means the whole bar.
    exclusion(itemsOf(menu), id, args);
    va_end(args);
}

size_t GetMenuLabelZT(const ZTMenu *menu, char *out, size_t size) {
    if (!menu) {
        if (out && size) *out = 0;
        return 0;
    }
    char none[1];
    // Without a usable buffer the label goes to a one-byte local, so the caller still gets
    // menuLabel's return value.
    if (!out || !size) {
        out = none;
        size = 1;
    }
    return zt::keys::menuLabel(menu->text, menu->flags & ZTMF_More, menu->shortcut, out, size);
}
