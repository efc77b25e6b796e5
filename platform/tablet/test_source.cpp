// The tablet test source and the choice between it and the real provider.
#include "platform/tablet.h"
#include "platform/tablet/tablet_provider.h"

namespace zt::platform::tablet {

namespace {

// Sends each tablet call to the installed test source or to the XInput2 provider. Calls without a
// context go by whether a source is installed now; calls with one go by the handle, so a context
// stays with the side that opened it even when the source changes in between. The source is
// borrowed and must outlive its installation.
TestSource *source = nullptr;

// Contexts of the test source carry no data; any non-null handle will do.
ContextRec *const TestContext = reinterpret_cast<ContextRec *>(uintptr_t(0x7E57));

}  // namespace

void installTestSource(TestSource *s) { source = s; }

bool available() { return source ? source->present : xinput::available(); }

Context openContext(void *window, long screenWidth, long screenHeight) {
    if (!source) return xinput::openContext(window, screenWidth, screenHeight);
    if (!source->present) return nullptr;
    ++source->contextsOpen;
    return TestContext;
}

void closeContext(Context context) {
    if (!context) return;
    if (context == TestContext) {
        // The source may have been removed since the context was opened; then there is no count to
        // lower.
        if (source) --source->contextsOpen;
        return;
    }
    xinput::closeContext(context);
}

void overlap(Context context) {
    if (context && context != TestContext) xinput::overlap(context);
}

int takePackets(Context context, int max, Packet *to) {
    if (!context) return 0;
    if (context != TestContext) return xinput::takePackets(context, max, to);
    if (!source) return 0;
    int n = 0;
    while (n < max && !source->queue.empty()) {
        to[n++] = source->queue.front();
        source->queue.pop_front();
    }
    return n;
}

bool cursorInfo(uint32_t cursor, CursorInfo *info) {
    if (!source) return xinput::cursorInfo(cursor, info);
    // Counted before the range check, so queries for unknown cursors count too.
    ++source->cursorQueries;
    if (cursor >= source->cursors.size()) return false;
    *info = source->cursors[cursor];
    return true;
}

bool pressureAxis(Context context, PressureAxis *axis) {
    if (!context) return false;
    if (context != TestContext) return xinput::pressureAxis(context, axis);
    if (!source) return false;
    *axis = source->axis;
    return true;
}

// Goes to the real provider even while a source is installed, whose data stays untouched.
void unload() { xinput::unload(); }

}  // namespace zt::platform::tablet
