// ztcGadget and ztcView: custom gadgets whose events reach virtual handlers.
// The item's customData links it to its object from the "added" event on.
#include <cstdarg>
#include <vector>

#include "zt_objects.h"

// Binds custom gadgets to C++ objects, so that each event ends in a virtual method. Before an
// object adds its gadget it stores itself in self_, and the create event then links item and
// object to each other. Later events find the object through the item's customData, and
// EventHandler picks the method. Views work differently: their callback looks for the object in
// currentView_ and asks Handler first. Clean-up or the object's destructor, whichever comes first,
// cuts the links.
uint16_t ztcGadget::nextGadgetId_ = 1000;
// The create event carries an item but no object, so self_ has to name the right object by the
// time that event arrives.
ztcGadget *ztcGadget::self_ = nullptr;
ztcView *ztcView::currentView_ = nullptr;

// An id of 0 draws the next number, so the first two such gadgets get 1000 and 1001. An explicit
// id leaves the counter alone.
ztcGadget::ztcGadget(ztcPalette *palette, unsigned short id) : id_(id ? id : nextGadgetId_++), palette_(palette) {
    self_ = this;
}

ztcGadget::~ztcGadget() {
    if (self_ == this) self_ = nullptr;
    // The item is touched only while it still points back here, since it may have been cleaned up
    // or bound to another object.
    if (item_ && item_->customData == this) {
        ZTCustomEvent cleanUp{};
        cleanUp.kind = ZTCE_CleanUp;
        cleanUp.item = item_;
        cleanUp.followKind = ZTEV_None;
        // The virtual handlers of a subclass are gone by now: the clean-up
        // reaches this class's own, and the item forgets the object.
        ztcGadget::EventHandler(&cleanUp);
        // With customData empty, RoutineCallback answers 0 to later events of this item and
        // doesn't call the destroyed object.
        item_->customData = nullptr;
    }
    item_ = nullptr;
}

void ztcGadget::Initialize(unsigned short placement, short relativeTo) {
    self_ = this;
    AddGadgetZT(id_, placement, relativeTo, ZTGadgetCustom, ZTGadgetSize(7),
                static_cast<const char *>(nullptr), ZTGA_CustomFunc,
                reinterpret_cast<unsigned long>(&ztcGadget::RoutineCallback), ZTLA_Gap, (unsigned long)-1L, TagDone);
}

// The values after tag are read as pairs of unsigned long up to TagDone, so callers must pass that
// type and end the list. Without tags the virtual Initialize does the work.
void ztcGadget::AddGadget(unsigned short placement, short relativeTo, unsigned long tag, ...) {
    self_ = this;
    if (tag == TagDone) {
        Initialize(placement, relativeTo);
        return;
    }
    std::vector<TagItem> more;
    va_list args;
    va_start(args, tag);
    for (unsigned long t = tag; t != TagDone; t = va_arg(args, unsigned long)) {
        unsigned long data = va_arg(args, unsigned long);
        more.push_back({t, data});
    }
    va_end(args);
    more.push_back({TagDone, 0});
    // This array needs no TagDone of its own, because TagMore continues in the copied list, which
    // does end with one. The vector must stay alive and unchanged until AddGadgetZT returns.
    TagItem tags[] = {{ZTGA_CustomFunc, reinterpret_cast<unsigned long>(&ztcGadget::RoutineCallback)},
                      {TagMore, reinterpret_cast<unsigned long>(more.data())}};
    AddGadgetZT(id_, placement, relativeTo, ZTGadgetCustom, ZTGadgetSize(7), static_cast<const char *>(nullptr), tags);
}

void ztcGadget::Update(void) {
    if (item_) UpdateGadgetZT(item_);
}

int ztcGadget::RoutineCallback(ZTCustomEvent *event) {
    if (!event || !event->item) return 0;
    if (event->kind == ZTCE_Create && self_) {
        event->item->customData = self_;
        self_->item_ = event->item;
    }
    ztcGadget *object = static_cast<ztcGadget *>(event->item->customData);
    if (!object) return 0;
    int answer = object->EventHandler(event);
    // The links are cut after the handler, which can still use item_. A handler that deletes its
    // object leaves customData null through the destructor, so the test fails and the freed object
    // isn't touched.
    if (event->kind == ZTCE_CleanUp && event->item->customData == object) {
        // The item goes with its palette; the object must not keep it.
        event->item->customData = nullptr;
        object->item_ = nullptr;
    }
    return answer;
}

int ztcGadget::EventHandler(ZTCustomEvent *event) {
    switch (event->kind) {
    case 100: return OnSetup(event);
    case 101: return OnCreate(event);
    case 102: return OnDestroy();
    case 103: return OnCleanUp(event);
    case 104: return OnRedraw(1, 0);
    case 105: return OnRedraw(0, 0);
    // An answer of 0 means nothing was drawn. A subclass without its own OnDrawDisabled therefore
    // gets OnRedraw(1, 1).
    case 106: return OnDrawDisabled(event) ? 1 : OnRedraw(1, 1);
    case 107: return OnMouseUp(event);
    case 108: return OnMouseDown(event);
    case 109: return OnMouseMove(event);
    case 110: return OnMovedInside(event);
    case 111: return OnMovedOutside(event);
    case 112: return OnKey(event);
    case 113: return OnTick(event);
    case 114: return OnSetSize(event);
    case 115: return OnGetSize(event);
    case 116: return OnUser(event);
    case 117: return OnSetState(event);
    default: return 0;
    }
}

int ztcGadget::OnSetup(ZTCustomEvent *) { return 1; }
int ztcGadget::OnCleanUp(ZTCustomEvent *) { return 1; }
int ztcGadget::OnDrawDisabled(ZTCustomEvent *) { return 0; }
int ztcGadget::OnMouseDown(ZTCustomEvent *) { return 0; }
int ztcGadget::OnMouseUp(ZTCustomEvent *) { return 0; }
int ztcGadget::OnMouseMove(ZTCustomEvent *) { return 0; }
int ztcGadget::OnMovedInside(ZTCustomEvent *) { return 0; }
int ztcGadget::OnMovedOutside(ZTCustomEvent *) { return 0; }
int ztcGadget::OnKey(ZTCustomEvent *) { return 0; }
int ztcGadget::OnTick(ZTCustomEvent *) { return 0; }
int ztcGadget::OnSetSize(ZTCustomEvent *) { return 0; }
int ztcGadget::OnGetSize(ZTCustomEvent *) { return 0; }
int ztcGadget::OnUser(ZTCustomEvent *) { return 0; }
int ztcGadget::OnSetState(ZTCustomEvent *) { return 0; }

// --- ztcView

ztcView::ztcView(ztcPalette *palette) : ztcGadget(palette, 0) { InitClass(); }
ztcView::ztcView(ztcPalette *palette, int (*customFunction)(ZTCustomEvent *))
    : ztcGadget(palette, 0), customFunction_(customFunction) {
    if (!customFunction_) InitClass();
}
ztcView::~ztcView() {
    if (currentView_ == this) currentView_ = nullptr;
}

void ztcView::InitClass(void) { customFunction_ = &ztcView::ViewCallbackProc; }

void ztcView::Initialize(unsigned short placement, short relativeTo) {
    // The item is taken from the return value, as customFunction_ replaces the callback that would
    // have set item_ on the create event.
    item_ = AddGadgetZT(id_, placement, relativeTo, ZTGadgetCustom, ZTSizeHalf, "", ZTGA_CustomFunc,
                        reinterpret_cast<unsigned long>(customFunction_), ZTGA_Width, 640UL, ZTGA_Height, 480UL,
                        ZTGA_StretchWidth, 100UL, ZTGA_StretchHeight, 100UL, TagDone);
}

int ztcView::OnSetup(ZTCustomEvent *) { return 0; }
int ztcView::OnCleanUp(ZTCustomEvent *) { return 0; }
int ztcView::OnCreate(const ZTCustomEvent *) { return 1; }
int ztcView::OnDestroy(void) { return 1; }
int ztcView::OnRedraw(int, int) const { return 1; }
long ztcView::Handler(ZTCustomEvent *) { return 0; }
int ztcView::OnDrawEntire(ZTCustomEvent *) { return 0; }
int ztcView::OnDrawUpdate(ZTCustomEvent *) { return 0; }

int ztcView::ViewCallbackProc(ZTCustomEvent *event) {
    ztcView *view = currentView_;
    if (!view || !event) return 0;
    // A nonzero answer ends the event here, and none of the steps below run, the clearing of item_
    // on clean-up included.
    if (view->Handler(event)) return 1;
    switch (event->kind) {
    case 100: return view->OnSetup(event);
    case 101: return view->OnNativeCreated(event);
    case 102: return view->OnNativeKept(event);
    case 103: {
        int answer = view->OnCleanUp(event);
        if (view->item_ == event->item) view->item_ = nullptr;
        return answer;
    }
    case 104: return view->OnDrawEntire(event);
    case 105:
    case 106: return view->OnDrawUpdate(event);
    // The qualified call skips an EventHandler override, but the methods it dispatches to are
    // still virtual.
    default: return view->ztcGadget::EventHandler(event);
    }
}
