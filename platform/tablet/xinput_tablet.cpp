// Tablet packets from XInput2: the X server's pointer devices that report an
// "Abs Pressure" valuator are pens (an "eraser" in the device name makes it
// the pen's eraser end). Raw motion and button events of every device are
// selected on the root window of a connection of our own, so they arrive
// whichever window has the pointer; pointer positions still come from the
// window system. A move of any other pointer device means the pen is not in
// use: such packets say the cursor is outside the context.
//
// libX11 and libXi are bound at run time, so the library runs (without a
// tablet) where they are missing.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <dlfcn.h>
#include <strings.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/tablet/tablet_provider.h"

namespace zt::platform::tablet::xinput {

namespace {

// Turns raw XInput2 events into pen packets, with everything kept in one State shared by all
// contexts. The first available or openContext call runs start, which binds the libraries, opens a
// connection, finds the pens and selects the events. Nothing is read in the background:
// takePackets drains the connection, raw updates the last known pen state and queues a copy, and
// the caller then takes packets from that queue. Api holds the bound functions, valid only while
// both libraries stay open.
struct Api {
    void *x11 = nullptr, *xi = nullptr;
    Display *(*openDisplay)(const char *) = nullptr;
    int (*closeDisplay)(Display *) = nullptr;
    Window (*rootWindow)(Display *) = nullptr;
    Atom (*internAtom)(Display *, const char *, Bool) = nullptr;
    Bool (*queryExtension)(Display *, const char *, int *, int *, int *) = nullptr;
    int (*pending)(Display *) = nullptr;
    int (*nextEvent)(Display *, XEvent *) = nullptr;
    Bool (*getEventData)(Display *, XGenericEventCookie *) = nullptr;
    void (*freeEventData)(Display *, XGenericEventCookie *) = nullptr;
    int (*flush)(Display *) = nullptr;
    Status (*queryVersion)(Display *, int *, int *) = nullptr;
    XIDeviceInfo *(*queryDevice)(Display *, int, int *) = nullptr;
    void (*freeDeviceInfo)(XIDeviceInfo *) = nullptr;
    int (*selectEvents)(Display *, Window, XIEventMask *, int) = nullptr;
};

// One device with a pressure axis; minimum and maximum are that axis's raw range, and cursor is
// the number its packets carry.
struct Pen {
    int device = 0;
    int pressureValuator = -1;
    double minimum = 0, maximum = 0;
    uint32_t cursor = 1;
};

// A default State means "not started"; tried without present records a failed start.
struct State {
    bool tried = false;
    bool present = false;
    Api api;
    Display *display = nullptr;
    int opcode = 0;
    std::vector<Pen> pens;
    std::deque<Packet> queue;
    Packet last;               // the pen's last position, buttons and pressure
    PressureAxis axis;
};

State &state() {
    static State s;
    return s;
}

// F is deduced from the field, so each symbol is cast to the exact pointer type it is stored in.
template <class F>
bool bind(void *library, const char *name, F *to) {
    *to = reinterpret_cast<F>(dlsym(library, name));
    return *to != nullptr;
}

bool loadApi(Api &a) {
    a.x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    a.xi = dlopen("libXi.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!a.x11 || !a.xi) return false;
    return bind(a.x11, "XOpenDisplay", &a.openDisplay) && bind(a.x11, "XCloseDisplay", &a.closeDisplay) &&
           bind(a.x11, "XDefaultRootWindow", &a.rootWindow) && bind(a.x11, "XInternAtom", &a.internAtom) &&
           bind(a.x11, "XQueryExtension", &a.queryExtension) && bind(a.x11, "XPending", &a.pending) &&
           bind(a.x11, "XNextEvent", &a.nextEvent) && bind(a.x11, "XGetEventData", &a.getEventData) &&
           bind(a.x11, "XFreeEventData", &a.freeEventData) && bind(a.x11, "XFlush", &a.flush) &&
           bind(a.xi, "XIQueryVersion", &a.queryVersion) && bind(a.xi, "XIQueryDevice", &a.queryDevice) &&
           bind(a.xi, "XIFreeDeviceInfo", &a.freeDeviceInfo) && bind(a.xi, "XISelectEvents", &a.selectEvents);
}

void findPens(State &s) {
    // True asks only for an existing atom: None means nothing on this server has used the label,
    // so no device can carry it.
    Atom pressure = s.api.internAtom(s.display, "Abs Pressure", True);
    if (pressure == None) return;
    int count = 0;
    XIDeviceInfo *devices = s.api.queryDevice(s.display, XIAllDevices, &count);
    if (!devices) return;
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo &d = devices[i];
        // Master pointers are skipped because they take on the axes of the slave in use and would
        // show up as further pens.
        if (d.use != XISlavePointer && d.use != XIFloatingSlave) continue;
        for (int c = 0; c < d.num_classes; ++c) {
            if (d.classes[c]->type != XIValuatorClass) continue;
            auto *v = reinterpret_cast<XIValuatorClassInfo *>(d.classes[c]);
            if (v->label != pressure) continue;
            Pen pen;
            pen.device = d.deviceid;
            pen.pressureValuator = v->number;
            pen.minimum = v->min;
            pen.maximum = v->max;
            pen.cursor = (d.name && strcasestr(d.name, "eraser")) ? 2 : 1;
            s.pens.push_back(pen);
        }
    }
    s.api.freeDeviceInfo(devices);
}

void closeAll(State &s) {
    // The connection goes first, since closing it runs code from the libraries released next.
    if (s.display) s.api.closeDisplay(s.display);
    if (s.api.xi) dlclose(s.api.xi);
    if (s.api.x11) dlclose(s.api.x11);
    // Also clears tried, which is what allows a later start to begin again.
    s = State{};
}

bool start() {
    State &s = state();
    // The first outcome stands, failure included, until unload. The early returns below leave
    // whatever was opened in the State, where closeAll finds it.
    if (s.tried) return s.present;
    s.tried = true;
    if (!loadApi(s.api)) return false;
    s.display = s.api.openDisplay(nullptr);
    if (!s.display) return false;
    int event = 0, error = 0;
    // Passes in the version this client wants; the server's answer overwrites it.
    int major = 2, minor = 2;
    if (!s.api.queryExtension(s.display, "XInputExtension", &s.opcode, &event, &error) ||
        s.api.queryVersion(s.display, &major, &minor) != Success)
        return false;
    findPens(s);
    if (s.pens.empty()) return false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllDevices, int(sizeof bits), bits};
    s.api.selectEvents(s.display, s.api.rootWindow(s.display), &mask, 1);
    s.api.flush(s.display);
    // The first pen's range serves until a pen event brings that of the pen in use.
    s.axis = {long(s.pens.front().minimum), long(s.pens.front().maximum)};
    s.present = true;
    return true;
}

const Pen *penOf(State &s, int device) {
    for (const Pen &p : s.pens)
        if (p.device == device) return &p;
    return nullptr;
}

void push(State &s, const Packet &p) {
    // When full, the oldest packet makes way, so a slow reader loses history but gets the newest
    // state.
    if (s.queue.size() >= size_t(MaxPackets)) s.queue.pop_front();
    s.queue.push_back(p);
}

void raw(State &s, int type, const XIRawEvent *e) {
    const Pen *pen = penOf(s, e->sourceid);
    if (!pen) {
        if (type == XI_RawMotion) {
            // A copy, so that last keeps the pen's own state; the packet repeats the old position
            // with only the status changed. Buttons of other devices make no packet.
            Packet away = s.last;
            away.status = StatusOutside;
            push(s, away);
        }
        return;
    }
    // A reference: an axis missing from this event keeps its value from earlier ones.
    Packet &p = s.last;
    p.status = 0;
    p.cursor = pen->cursor;
    const double *value = e->valuators.values;
    // The values are packed, one for each set mask bit. With bits 0 and 2 set, the first value
    // belongs to axis 0 and the second to axis 2, so the pointer may advance only on set bits.
    for (int i = 0; i < e->valuators.mask_len * 8; ++i) {
        if (!XIMaskIsSet(e->valuators.mask, i)) continue;
        double v = *value++;
        // Negative values become 0, because converting a negative double to an unsigned type is
        // undefined; fractions are dropped.
        if (i == 0) p.x = uint32_t(v < 0 ? 0 : v);
        else if (i == 1) p.y = uint32_t(v < 0 ? 0 : v);
        if (i == pen->pressureValuator) p.pressure = uint32_t(v < 0 ? 0 : v);
    }
    if ((type == XI_RawButtonPress || type == XI_RawButtonRelease) && e->detail >= 1 && e->detail <= 32) {
        // Button 1 is bit 0 and button 3 is 0x4; the range check above keeps the shift below 32.
        uint32_t bit = 1u << (e->detail - 1);
        p.buttons = type == XI_RawButtonPress ? (p.buttons | bit) : (p.buttons & ~bit);
    }
    s.axis = {long(pen->minimum), long(pen->maximum)};
    push(s, p);
}

void drain(State &s) {
    // Asking pending first matters because nextEvent blocks on an empty queue. The guard ends the
    // loop after 10000 events, so a steady stream cannot hold the caller's thread.
    for (int guard = 0; guard < 10000 && s.api.pending(s.display) > 0; ++guard) {
        XEvent event;
        s.api.nextEvent(s.display, &event);
        XGenericEventCookie *cookie = &event.xcookie;
        // Other events are skipped before their data is fetched, so they leave nothing to free.
        if (cookie->type != GenericEvent || cookie->extension != s.opcode) continue;
        if (!s.api.getEventData(s.display, cookie)) continue;
        if (cookie->evtype == XI_RawMotion || cookie->evtype == XI_RawButtonPress ||
            cookie->evtype == XI_RawButtonRelease)
            raw(s, cookie->evtype, static_cast<const XIRawEvent *>(cookie->data));
        // Each successful getEventData needs this call, whatever the event type was.
        s.api.freeEventData(s.display, cookie);
    }
}

// Contexts only stand for their window: every context reads the one queue.
struct ContextData {
    void *window;
};

}  // namespace

}  // namespace zt::platform::tablet::xinput

namespace zt::platform::tablet {
// Completes the type that the public header only declares, which has to happen in that header's
// namespace.
struct ContextRec {
    xinput::ContextData data;
};
}  // namespace zt::platform::tablet

namespace zt::platform::tablet::xinput {

bool available() { return start(); }

Context openContext(void *window, long, long) {
    if (!start()) return nullptr;
    return new ContextRec{{window}};
}

void closeContext(Context context) { delete context; }

void overlap(Context) {}

int takePackets(Context context, int max, Packet *to) {
    State &s = state();
    if (!context || !s.present) return 0;
    // Events wait on the connection until this call. If 250 packets' worth have gathered, the
    // queue limit leaves the newest 100.
    drain(s);
    int n = 0;
    while (n < max && !s.queue.empty()) {
        to[n++] = s.queue.front();
        s.queue.pop_front();
    }
    return n;
}

bool cursorInfo(uint32_t, CursorInfo *info) {
    if (!state().present) return false;
    *info = CursorInfo{};
    // Matches raw, where button 1 sets bit 0; the other fields keep their defaults, an empty
    // button map and no pressure marks.
    info->tipButton = 0;  // the first button, bit 0 of the packets' buttons
    return true;
}

bool pressureAxis(Context context, PressureAxis *axis) {
    // The range is that of the pen that reported last, not one tied to the context.
    if (!context || !state().present) return false;
    *axis = state().axis;
    return true;
}

// Contexts still open survive this, as they hold only a window pointer, but they give no packets
// until available or openContext starts the provider again.
void unload() { closeAll(state()); }

}  // namespace zt::platform::tablet::xinput
