// Gadget dependency rules: a condition on the gadget's state followed by
// actions on other gadgets and groups of its palette.
#include "gui/dependencies/gadget_dependencies.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/tag_args.h"
#include "foundation/utf8_cut.h"
#include "gui/gadgets/item_internal.h"
#include "gui/layout/deferred_layout.h"

namespace zt::gui {

namespace {

// Any of these bits marks a change made in an entry field. fires() then rejects the on, off,
// enabled and disabled conditions.
constexpr uint32_t EntryBits = ZTQ_FieldEntered | ZTQ_FieldChanged | ZTQ_FieldCommitted;
constexpr int MaxChain = 64;  // rules that switch each other on stop here
// Counts nested evaluateDependencies calls across gadgets, because SetOn and SetOff in apply()
// re-enter it.
int chainDepth = 0;

// Relies on the condition tags being numbered in one run from ZTDE_IfOn to ZTDE_Always; a new
// condition has to lie inside that run or its rule is skipped.
bool isCondition(unsigned long tag) { return tag >= ZTDE_IfOn && tag <= ZTDE_Always; }

double valueOf(const ZTItem *item) { return item->type == ZTGadgetReal ? item->realValue : double(item->state); }

// The tag data is a pointer to number text when the gadget is a real one and an integer otherwise.
// The cast through 32 bits keeps negatives: 0xFFFFFFFF becomes -1.0.
double conditionValue(const ZTItem *item, unsigned long data) {
    if (item->type == ZTGadgetReal) {
        const char *text = reinterpret_cast<const char *>(data);
        return text ? std::strtod(text, nullptr) : 0.0;
    }
    return double(int32_t(uint32_t(data)));
}

// With ZTQ_FieldChanged set, IfOn fails even at state 1, while the comparisons in the second
// switch ignore the qualifiers and still run.
bool fires(const ZTItem *item, const TagItem &c, uint32_t qualifiers) {
    bool plain = (qualifiers & EntryBits) == 0;
    switch (c.tag) {
    case ZTDE_IfOn: return plain && item->state != 0;
    case ZTDE_IfOff: return plain && item->state == 0;
    case ZTDE_IfEnabled: return plain && !(item->flags & ZTIF_Disabled);
    case ZTDE_IfDisabled: return plain && (item->flags & ZTIF_Disabled);
    case ZTDE_IfEntered: return qualifiers & ZTQ_FieldEntered;
    case ZTDE_IfCommitted: return qualifiers & ZTQ_FieldCommitted;
    case ZTDE_IfChanged: return qualifiers & ZTQ_FieldChanged;
    case ZTDE_Always: return true;
    default: break;
    }
    double v = valueOf(item), w = conditionValue(item, c.data);
    switch (c.tag) {
    case ZTDE_IfEqual: return v == w;
    case ZTDE_IfNotEqual: return v != w;
    case ZTDE_IfLess: return v < w;
    case ZTDE_IfGreater: return v > w;
    case ZTDE_IfNotGreater: return v <= w;
    case ZTDE_IfNotLess: return v >= w;
    default: return false;
    }
}

const char *choiceName(Node *n) { return n && n->name ? n->name : ""; }

// maximum is the limit in bytes without the terminator, so the buffer needs room for maximum + 1.
// A maximum of zero or less gives a limit of 0.
void copyText(ZTItem *t, const char *text) {
    if (!t->textBuffer) return;
    size_t max = size_t(t->maximum > 0 ? t->maximum : 0);
    size_t length = utf8CutLength(text, std::strlen(text), max);
    std::memcpy(t->textBuffer, text, length);
    t->textBuffer[length] = 0;
}

// A maximum below the minimum means no limits: with 0..10 a value of 15 becomes 10, with 0..-1 it
// stays 15.
int32_t clampState(const ZTItem *t, int32_t v) {
    if (t->maximum < t->minimum) return v;
    return v < t->minimum ? t->minimum : (v > t->maximum ? t->maximum : v);
}

// Converts by the target's type and writes its fields directly. Unlike SetOn and SetOff, no
// evaluateDependencies call follows here, which lets two gadgets copy to each other without a
// loop.
void copyValue(ZTItem *s, ZTItem *t) {
    bool real = s->type == ZTGadgetReal;
    switch (t->type) {
    case ZTGadgetCustom:
        t->state = real ? integerPart(s->realValue) : s->state;
        t->realValue = real ? s->realValue : double(s->state);
        break;
    case ZTGadgetReal:
        t->realValue = real ? s->realValue : double(s->state);
        // Writes at most 12 characters and the terminator; a longer number is cut in the text
        // while realValue keeps it whole.
        if (t->textBuffer) std::snprintf(t->textBuffer, 13, "%.2f", t->realValue);
        break;
    case ZTGadgetText: {
        char number[64];
        if (real) {
            std::snprintf(number, sizeof number, "%.2f", s->realValue);
            copyText(t, number);
        } else if (s->type == ZTGadgetCycle || (s->type == ZTGadgetCustom && !List_Empty(&s->choices))) {
            // Here the state is looked up as a node id, whereas for lists and popups below it is a
            // position in the list.
            copyText(t, choiceName(FindNodeID(&s->choices, uint32_t(s->state))));
        } else if (s->type == ZTGadgetList || s->type == ZTGadgetPopup) {
            // A negative state means no row is selected and gives an empty text.
            copyText(t, choiceName(s->state >= 0 ? List_Entry(&s->choices, s->state) : nullptr));
        } else if (s->type == ZTGadgetText) {
            copyText(t, s->textBuffer ? s->textBuffer : "");
        } else {
            std::snprintf(number, sizeof number, "%d", int(s->state));
            copyText(t, number);
        }
        break;
    }
    case ZTGadgetToggle:
    case ZTGadgetCheckBox:
    case ZTGadgetRadio:
        // Reduces the value to 0 or 1: both 0.25 and -3 switch the target on.
        t->state = (real ? s->realValue : double(s->state)) != 0.0;
        break;
    default: {
        // Adding a half rounds positive values to the nearest integer: 2.6 becomes 3.1 and then 3.
        // The custom case above takes the integer part without it.
        int32_t v = real ? integerPart(s->realValue + 0.5) : s->state;
        if (t->type == ZTGadgetInteger || t->type == ZTGadgetTextBox) v = clampState(t, v);
        t->state = v;
        if (t->type == ZTGadgetTextBox) {
            // The box shows its real value: it follows the copied state (or the
            // source's real value when that lies within the box's limits).
            double r = real ? s->realValue : double(v);
            // For a box limited to 0..10, a real source of 7.25 gives state 7 and real value 7.25,
            // while 12.4 gives 10 for both. Limits in reverse order are ignored, as in clampState.
            if (r < t->minimum && t->minimum <= t->maximum) r = t->minimum;
            if (r > t->maximum && t->minimum <= t->maximum) r = t->maximum;
            t->realValue = r;
        } else if (t->type == ZTGadgetInteger || t->type == ZTGadgetList) {
            t->realValue = v;
        }
        break;
    }
    }
    updateItem(t);
}

// A collapse flag on one of the labels counts like the gadget's own, since hiding either frees
// space.
bool collapses(ZTItem *item) {
    if (item->flags & ZTIF_Collapse) return true;
    for (ZTItem *l : {item->leftLabel, item->rightLabel, item->aboveLabel, item->belowLabel})
        if (l && (l->flags & ZTIF_Collapse)) return true;
    return false;
}

void showItem(ZTItem *t, bool visible) {
    bool hidden = t->flags & ZTIF_Hidden;
    // Equal here means the gadget is already as asked, so neither a redraw nor a layout is
    // requested.
    if (hidden == !visible) return;
    setVisible(t, visible);
    if (collapses(t)) requestLayout(paletteOf(t));
}

// Acts on the first group whose id matches in the low 16 bits. GroupVisibleZT receives no palette;
// evaluateDependencies has made p current before this runs.
void showGroup(ZTPalette *p, unsigned long id, bool visible) {
    for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g)) {
        if (uint16_t(g->node.id) != uint16_t(id)) continue;
        bool hidden = g->flags & ZTGF_Hidden;
        if (hidden == !visible) return;
        GroupVisibleZT(uint16_t(id), visible);
        if (g->flags & ZTGF_Collapse) requestLayout(p);
        return;
    }
}

// Group actions are handled before the gadget lookup because their data is a group id. An action
// on a gadget that does not exist does nothing.
void apply(ZTItem *source, ZTPalette *p, const TagItem &a) {
    if (a.tag == ZTDE_HideGroup || a.tag == ZTDE_ShowGroup) {
        showGroup(p, a.data, a.tag == ZTDE_ShowGroup);
        return;
    }
    ZTItem *t = FindItem2ZT(p, uint16_t(a.data));
    if (!t) return;
    switch (a.tag) {
    case ZTDE_SetOn:
        // Rules of the target run only after a real change of state, so a chain ends once its
        // gadgets are already on.
        if (t->state != 0) return;
        t->state = 1;
        updateItem(t);
        evaluateDependencies(t);
        return;
    case ZTDE_SetOff:
        // An exclusion list names its own gadget too. With 10, 11 and 12 in a set, switching 11 on
        // clears 10 and 12 and skips 11 here.
        if (t == source || t->state == 0) return;
        t->state = 0;
        updateItem(t);
        evaluateDependencies(t);
        return;
    case ZTDE_Disable: setEnabled(t, false); return;
    case ZTDE_Enable: setEnabled(t, true); return;
    case ZTDE_Hide: showItem(t, false); return;
    case ZTDE_Show: showItem(t, true); return;
    case ZTDE_CopyValue:
        if (isGadget(t) && t != source) copyValue(source, t);
        return;
    default: return;  // not an action
    }
}

// On success the rule takes over the tags; on failure they stay with the caller. The owner's user
// count is left for the caller to raise.
DependencyRule *newRule(TagItem *tags, SharedRuleTags *owner) {
    auto *rule = static_cast<DependencyRule *>(AllocMemoryZT(sizeof(DependencyRule), ZTMEM_Clear));
    if (!rule) return nullptr;
    rule->tags = tags;
    rule->owner = owner;
    rule->shared = owner != nullptr;
    return rule;
}

// The rule must already be unlinked. Shared tags and their record go with the last user, a private
// copy goes at once.
void freeRule(DependencyRule *rule) {
    if (rule->owner) {
        if (--rule->owner->users == 0) {
            FreeMemoryZT(rule->owner->tags);
            FreeMemoryZT(rule->owner);
        }
    } else {
        FreeMemoryZT(rule->tags);
    }
    FreeMemoryZT(rule);
}

// Order matters, and data is compared as a plain number, so text operands match by address and not
// by content.
bool sameTags(TagItem *a, TagItem *b) {
    TagItem *sa = a, *sb = b;
    for (;;) {
        TagItem *x = NextTagItem(&sa), *y = NextTagItem(&sb);
        if (!x || !y) return !x && !y;
        if (x->tag != y->tag || x->data != y->data) return false;
    }
}

ZTItem *currentGadget(unsigned long id) {
    ZTItem *item = FindItemZT(uint16_t(id));
    return isGadget(item) ? item : nullptr;
}

// Gives every listed gadget that exists the exclusion rule: on switches the others off.
void makeExclusion(const std::vector<unsigned long> &ids) {
    std::vector<ZTItem *> members;
    for (unsigned long id : ids)
        if (ZTItem *item = currentGadget(id)) members.push_back(item);
    if (members.empty()) return;
    // Two extra entries hold the condition and TagDone: three ids need five. Ids without a gadget
    // still get their SetOff entry, which apply() passes over if none exists by then.
    auto *tags = static_cast<TagItem *>(AllocMemoryZT(sizeof(TagItem) * (ids.size() + 2), 0));
    auto *owner = static_cast<SharedRuleTags *>(AllocMemoryZT(sizeof(SharedRuleTags), ZTMEM_Clear));
    if (!tags || !owner) {
        FreeMemoryZT(tags);
        FreeMemoryZT(owner);
        return;
    }
    size_t n = 0;
    tags[n++] = {ZTDE_IfOn, 0};
    for (unsigned long id : ids) tags[n++] = {ZTDE_SetOff, id};
    tags[n] = {TagDone, 0};
    owner->tags = tags;
    for (ZTItem *item : members) {
        DependencyRule *rule = newRule(tags, owner);
        if (!rule) continue;
        // Counted only for rules that are linked, so the count matches the later freeRule calls.
        ++owner->users;
        AddTail(&item->dependencies, &rule->node);
        item->flags |= ZTIF_Exclusive;
    }
    // The first member owns the list in the record's terms; the count frees it.
    if (DependencyRule *firstRule = reinterpret_cast<DependencyRule *>(members.front()->dependencies.tailPred))
        if (firstRule->owner == owner) firstRule->shared = 0;
    // With no rule created, freeRule would never release the record, so it is freed here.
    if (owner->users == 0) {
        FreeMemoryZT(tags);
        FreeMemoryZT(owner);
    }
}

}  // namespace

// Tests the rules in list order, running the actions of one before testing the next, so a later
// condition sees the state that earlier actions left.
void evaluateDependencies(ZTItem *item, uint32_t qualifiers) {
    if (!ZTEnv || !isGadget(item) || !item->dependencies.head || List_Empty(&item->dependencies)) return;
    ZTPalette *p = paletteOf(item);
    // At 64 nested calls a further one returns at once, which ends rings of gadgets that keep
    // switching each other.
    if (!p || chainDepth >= MaxChain) return;
    LayoutBatch batch;
    ++chainDepth;
    ZTPalette *saved = ZTEnv->currentPalette;
    ZTEnv->currentPalette = p;
    // A rule may remove rules (a callback is not called here, but the list is
    // walked by position so that a vanished node is never followed).
    for (long index = 0;; ++index) {
        auto *rule = reinterpret_cast<DependencyRule *>(List_Entry(&item->dependencies, index));
        if (!rule || !ZTEnv) break;
        TagItem *state = rule->tags;
        // Moves the local cursor past the condition, so the loop below begins at the first action;
        // rule->tags itself stays unchanged.
        TagItem *condition = NextTagItem(&state);
        if (!condition || !isCondition(condition->tag) || !fires(item, *condition, qualifiers)) continue;
        while (TagItem *action = NextTagItem(&state)) {
            apply(item, p, *action);
            // An action may leave the palette closed, and then neither the item nor its rules may
            // be touched again.
            if (!ZTEnv || !isAlive(p)) break;
        }
        if (!ZTEnv || !isAlive(p)) break;
    }
    --chainDepth;
    // The palette that was current before may have closed meanwhile; null is stored rather than a
    // dead pointer.
    if (ZTEnv) ZTEnv->currentPalette = saved && isAlive(saved) ? saved : nullptr;
}

// A null head is a list that was never set up, on which RemHead must not be called.
void clearDependencies(ZTItem *item) {
    if (!item->dependencies.head) return;
    while (Node *n = RemHead(&item->dependencies)) freeRule(reinterpret_cast<DependencyRule *>(n));
}

}  // namespace zt::gui

using namespace zt::gui;

void AddGadgetDependencyZT(unsigned short id, TagItem *tags) {
    if (!ZTEnv || !tags) return;
    ZTItem *item = currentGadget(id);
    if (!item) return;
    // The rule keeps its own tag array, so the caller's may go out of scope after the call.
    TagItem *copy = CloneTagItems(tags);
    if (!copy) return;
    DependencyRule *rule = newRule(copy, nullptr);
    if (!rule) {
        FreeMemoryZT(copy);
        return;
    }
    AddTail(&item->dependencies, &rule->node);
}

void AddGadgetDependencyZT(unsigned short id, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, AddGadgetDependencyZT(id, static_cast<TagItem *>(zt_tags)));
}

void RemoveGadgetDependencyZT(unsigned short id, TagItem *tags) {
    if (!ZTEnv || !tags) return;
    ZTItem *item = currentGadget(id);
    if (!item) return;
    auto *rule = reinterpret_cast<DependencyRule *>(item->dependencies.head);
    while (rule && rule->node.succ) {
        // Read before the removal, because freeRule releases the node. The loop ends at the list's
        // tail node, whose succ is null, and removes all matching rules, not just the first.
        auto *after = reinterpret_cast<DependencyRule *>(rule->node.succ);
        if (sameTags(rule->tags, tags)) {
            Remove(&rule->node);
            freeRule(rule);
        }
        rule = after;
    }
}

void RemoveGadgetDependencyZT(unsigned short id, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, RemoveGadgetDependencyZT(id, static_cast<TagItem *>(zt_tags)));
}

void ClearGadgetDependenciesZT(unsigned short id) {
    if (!ZTEnv) return;
    if (ZTItem *item = currentGadget(id)) clearDependencies(item);
}

void SetItemExclusionRangeZT(unsigned long firstId, unsigned long lastId) {
    // Allows at most 65536 ids; both ends are included, so 10 to 13 makes a set of four.
    if (!ZTEnv || firstId > lastId || lastId - firstId > 65535) return;
    std::vector<unsigned long> ids;
    for (unsigned long id = firstId; id <= lastId; ++id) ids.push_back(id);
    makeExclusion(ids);
}

// The list ends with 0, so 0 cannot be a member, and the arguments must be passed as unsigned long
// for va_arg to read them correctly.
void SetItemExclusionZT(unsigned long id, ...) {
    if (!ZTEnv) return;
    std::vector<unsigned long> ids;
    va_list args;
    va_start(args, id);
    for (unsigned long n = id; n != 0 && ids.size() < 65536; n = va_arg(args, unsigned long)) ids.push_back(n);
    va_end(args);
    makeExclusion(ids);
}

// Links both ways: a change of either gadget is copied to the other, during entry too, since
// ZTDE_Always ignores the qualifiers.
void SetSliderLinkZT(unsigned long a, unsigned long b) {
    if (!ZTEnv) return;
    AddGadgetDependencyZT(uint16_t(a), ZTDE_Always, 0UL, ZTDE_CopyValue, b, TagDone);
    AddGadgetDependencyZT(uint16_t(b), ZTDE_Always, 0UL, ZTDE_CopyValue, a, TagDone);
}
