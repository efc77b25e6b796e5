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

}  // namespace

void keepX11ErrorsNonFatal() {
    void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!x11) return;
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler"))) set(reportError);
    dlclose(x11);
}

}  // namespace zt::platform
