// The XInput2 tablet provider behind platform/tablet.h.
#ifndef ZT_PLATFORM_TABLET_PROVIDER_H
#define ZT_PLATFORM_TABLET_PROVIDER_H

#include "platform/tablet.h"

namespace zt::platform::tablet::xinput {

// Mirrors the calls of the public tablet interface in a nested namespace, so that both sets can be
// defined side by side and the public ones can forward here.
bool available();
Context openContext(void *window, long screenWidth, long screenHeight);
void closeContext(Context context);
void overlap(Context context);
int takePackets(Context context, int max, Packet *to);
bool cursorInfo(uint32_t cursor, CursorInfo *info);
bool pressureAxis(Context context, PressureAxis *axis);
void unload();

}  // namespace zt::platform::tablet::xinput

#endif
