// The event loop: HandleGUIZT with its nested levels (modal palettes),
// AdvanceGUIZT, the job steps of the outermost level, modality, and the event
// state the palette code reads.
#include <vector>

#include "gui/loop/input_state.h"
#include "gui/gadgets/item_internal.h"
#include "gui/loop/loop_state.h"
#include "gui/menus/menu_internal.h"
#include "gui/windows/native_windows.h"
#include "gui/windows/window_layer.h"
#include "tasks/job_scheduler.h"
#include "zt_tasks.h"

namespace zt::gui {

namespace {

uint32_t modalTicks = 0;

// One level of the loop: runs until a quit message, or until the modal end flag
// is set while this level is the innermost one.
void runLevel() {
    LoopState &s = loop();
    int level = ++s.loopDepth;
    bool modal = s.modalDepth > 0;
    // A modal palette's loop steps no jobs, unless it was asked to run as an
    // outermost loop (the jobs are held then, so only those stepped while
    // held advance).
    bool stepsJobs = level == 1 && (!modal || s.modalStepsJobs);
    s.modalStepsJobs = false;
    platform::Message m;  // filled whole by every message taken
    for (;;) {
        deliverMouseQueue();
        if (!ZTEnv) break;
        if (s.modalEnd && s.loopDepth == level) {
            s.modalEnd = false;
            break;
        }
        bool got;
        if (stepsJobs && s.nestedPumps == 0 && jobs::anyJobToStep()) {
            got = platform::getMessage(&m, 0);
            if (!got) {
                jobs::runSchedulerPass();
                continue;
            }
        } else {
            got = platform::getMessage(&m, -1);
        }
        if (!got) {
            if (!platform::windowSystemRunning()) break;
            continue;
        }
        if (m.kind == platform::MessageKind::Quit) {
            s.exitCode = long(m.param1);
            // The loops around this one (and the caller of a modal palette) end as well.
            if (level > 1 || modal) platform::postQuit(s.exitCode);
            break;
        }
        if (modal && m.kind == platform::MessageKind::Tick && ++modalTicks >= input().maxModalTicks) {
            dispatch(m);
            s.modalEnd = true;  // a test's modal palette that nothing closes
            continue;
        }
        dispatch(m);
        if (!ZTEnv) break;
        if (s.modalEnd && s.loopDepth == level) {
            s.modalEnd = false;
            break;
        }
    }
    --s.loopDepth;
}

}  // namespace

void setModalWindow(ZTPalette *modal) {
    ZTEnvironment *env = ZTEnv;
    ZTWindow *keep = modal && isAlive(modal) ? modal->window : nullptr;
    auto apply = [&](ZTWindow *w) {
        long ox = 0, oy = 0;
        ZTWindow *host = nativeHost(w, &ox, &oy);
        if (!host) return;
        platform::Window *native = nativeOf(host);
        bool enable = !keep || host == keep || host == nativeHost(keep, &ox, &oy);
        platform::enableWindow(native, enable);
        if (platform::windowKind(native) == platform::WindowKind::Child) {
            // A document looks active only while it shows the active document.
            bool looksActive = enable && (keep ? host == keep : (w->shownPalette && w->shownPalette == env->activeDocPalette));
            platform::setChildLooksActive(native, looksActive);
        }
    };
    if (ZTWindow *main = mainWindowRecord()) apply(main);
    for (ZTWindow *w = first<ZTWindow>(env->paletteList); w; w = next(w)) apply(w);
    if (keep) input().qualifiers = 0;
}

}  // namespace zt::gui

using namespace zt::gui;

int HandleGUIZT(void) {
    if (!ZTEnv || !zt::platform::windowSystemRunning()) return 1;
    runLevel();
    return 1;
}

int AdvanceGUIZT(int run) {
    if (!run) return 1;
    if (!ZTEnv || !zt::platform::windowSystemRunning()) return 1;
    zt::gui::LoopState &s = loop();
    int savedPumps = s.nestedPumps++;
    int answer = 1;
    deliverMouseQueue();
    // What waits now is delivered; what it causes waits for the next call.
    for (int n = 0; n < 100000 && ZTEnv; ++n) {
        zt::platform::Message m;
        if (!zt::platform::peekMessage(&m)) break;
        if (m.kind == zt::platform::MessageKind::Quit) {
            answer = 0;  // left for HandleGUIZT
            break;
        }
        zt::platform::getMessage(&m, 0);
        dispatch(m);
    }
    s.nestedPumps = savedPumps;
    // What the delivered messages drew reaches the screen now.
    if (ZTEnv) zt::platform::presentWindows();
    return answer;
}

namespace zt::wl {

void fillEvent(ZTEvent *event) {
    InputState &s = input();
    event->qualifiers = s.qualifiers;
    event->x = int32_t(s.pointerX);
    event->y = int32_t(s.pointerY);
    event->dx = int32_t(s.dx);
    event->dy = int32_t(s.dy);
    event->tick = s.ticks;
    event->pressure = &s.pressure;
}

uint32_t qualifiers(bool refreshKeys) {
    InputState &s = input();
    if (refreshKeys)
        s.qualifiers = (s.qualifiers & ~uint32_t(ZTQ_CapsLock)) | (platform::keyboardModifiers() & ZTQ_CapsLock);
    return s.qualifiers;
}

void addQualifiers(uint32_t bits) { input().qualifiers |= bits; }

uint32_t tickCount() { return input().ticks; }

void flushPendingLeave() {
    InputState &s = input();
    ZTItem *item = s.pendingLeave;
    s.pendingLeave = nullptr;
    if (item && item->customFunc && isAlive(item->group ? item->group->palette : nullptr)) {
        item->flags &= ~(ZTIF_PointerInside | ZTIF_Hover);
        callCustom(item, ZTCE_Leave);
    }
}

namespace {

bool stillListed(ZTWindow *window) {
    if (window == mainWindow()) return true;
    for (ZTWindow *w = first<ZTWindow>(ZTEnv->paletteList); w; w = next(w))
        if (w == window) return true;
    return false;
}

}  // namespace

ZTWindow *focusedWindow() {
    for (platform::Window *w = platform::activeWindow(); w; w = platform::windowParent(w))
        if (ZTWindow *record = recordOf(w)) return record;
    return nullptr;
}

void runModalLoop(ZTPalette *palette, ZTWindow *focused) {
    LoopState &s = loop();
    bool savedEnd = s.modalEnd;
    uint32_t savedTicks = modalTicks;
    s.modalEnd = false;
    modalTicks = 0;
    ++s.modalDepth;
    setModalWindow(palette);
    // The hover gadget hears that the pointer left it before the loop starts.
    if (InputState &in = input(); in.hover) {
        in.pendingLeave = in.hover;
        in.hover = nullptr;
        flushPendingLeave();
    }
    if (ZTEnv) runLevel();
    --s.modalDepth;
    s.modalEnd = savedEnd;
    modalTicks = savedTicks;
    if (ZTEnv) setModalWindow(ZTEnv->modalPalette);
    // The window that had the focus takes it back, as an owner window does:
    // without a window manager it would be nowhere and keys reach no window.
    if (ZTEnv && focused && stillListed(focused) && focusedWindow() != focused) activateWindow(focused);
}

void endModalLoop() { loop().modalEnd = true; }

void forgetPalette(ZTPalette *palette) {
    menus::forgetPalette(palette);
    InputState &s = input();
    auto inPalette = [&](ZTItem *i) {
        if (!i || !i->group) return false;
        for (ZTPalette *p = i->group->palette; p; p = p->parent)
            if (p == palette) return true;
        return false;
    };
    if (inPalette(s.hover)) s.hover = nullptr;
    if (inPalette(s.pendingLeave)) s.pendingLeave = nullptr;
    if (inPalette(s.captured)) {
        s.captured = nullptr;
        platform::releaseMouse();
    }
    if (ZTEnv && ZTEnv->mousePalette == palette) ZTEnv->mousePalette = nullptr;
}

}  // namespace zt::wl
