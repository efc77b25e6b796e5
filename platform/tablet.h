// What the library needs of a graphics tablet: whether one is present, a pen
// context per window, the queued pen packets, and what the driver says of the
// pen's buttons and the pressure axis. The provider is XInput2 (pen
// valuators of the X server's tablet devices) or, in tests, a test source
// that the test fills.
//
// Main (GUI) thread only.
#ifndef ZT_PLATFORM_TABLET_H
#define ZT_PLATFORM_TABLET_H

#include <cstdint>
#include <deque>
#include <vector>

namespace zt::platform::tablet {

// One pen packet: the six words the library asks for, in this order.
struct Packet {
    uint32_t status = 0;     // bit 1: the cursor is outside the context
    uint32_t cursor = 1;     // 1 the pen tip, 2 the eraser end
    uint32_t buttons = 0;    // logical button bits (the tip is a button)
    uint32_t x = 0, y = 0;
    uint32_t pressure = 0;   // raw normal pressure
};

constexpr uint32_t StatusOutside = 0x1;
constexpr int MaxPackets = 100;

struct PressureAxis {
    long minimum = 0, maximum = 0;
};

struct CursorInfo {
    uint32_t tipButton = 255;           // logical button of the tip; 255 when the driver names none
    std::vector<uint8_t> buttonMap;     // physical to logical buttons
    bool hasMarks = false;
    long releaseMark = 0, pressMark = 0;
};

struct ContextRec;
using Context = ContextRec *;

// Whether a tablet interface and a device are present.
bool available();
// A context for a window (its native handle, or null), reporting over the screen size given.
Context openContext(void *window, long screenWidth, long screenHeight);
void closeContext(Context context);
// Brings the context to the top of the order in which contexts get packets.
void overlap(Context context);
// Takes up to `max` queued packets, oldest first; the number taken.
int takePackets(Context context, int max, Packet *to);
bool cursorInfo(uint32_t cursor, CursorInfo *info);
bool pressureAxis(Context context, PressureAxis *axis);
// Releases the interface; the next call loads it again.
void unload();

// The test source: while one is installed every call above is answered from it.
struct TestSource {
    bool present = true;
    PressureAxis axis{0, 1023};
    std::vector<CursorInfo> cursors;    // indexed by cursor number
    std::deque<Packet> queue;
    int contextsOpen = 0;
    int cursorQueries = 0;              // how often the library asked about a cursor
};
void installTestSource(TestSource *source);  // null returns to the real provider

}  // namespace zt::platform::tablet

#endif
