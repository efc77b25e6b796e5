// Protocol errors of the X11 connection. Xlib's own handler ends the program
// on any error, and an error can arrive about a window that is already gone
// (a menu or a requestor closed a moment before the server answered): such a
// race must not end a desktop application. The handler is bound at run time
// from the X library SDL already loaded, so nothing links against it.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>

#include "platform/sdl/sdl_state.h"

namespace zt::platform {

namespace {

// The parts of Xlib's error record that are read here, in its layout.
struct XErrorRecord {
    int type;
    void *display;
    unsigned long resourceId;
    unsigned long serial;
    unsigned char errorCode;
    unsigned char requestCode;
    unsigned char minorCode;
};

using ErrorHandler = int (*)(void *display, XErrorRecord *error);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler handler);

std::atomic<long> reported{0};

int reportError(void *, XErrorRecord *error) {
    // Said a few times, then counted silently: a storm must not flood the log.
    if (reported.fetch_add(1) < 3)
        std::fprintf(stderr, "ztlib: X protocol error %u (request %u) about resource 0x%lx ignored\n",
                     unsigned(error->errorCode), unsigned(error->requestCode), error->resourceId);
    return 0;
}

// The X library's handler setter, found once; null without X11.
SetErrorHandler errorHandlerSetter() {
    static SetErrorHandler set = [] {
        void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!x11) return SetErrorHandler(nullptr);
        // The reference is kept, so the X library stays loaded while the pointer
        // is held, also after SDL lets go of it.
        return reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler"));
    }();
    return set;
}

}  // namespace

// Said before SDL starts its X11 driver, so that SDL keeps this handler as the
// one to put back when it ends (a window's last errors arrive then), and again
// after calls into SDL that may have set another: a pointer swap.
void keepX11ErrorsNonFatal() {
    if (SetErrorHandler set = errorHandlerSetter()) set(reportError);
}

}  // namespace zt::platform
