// What a window shows, read back through a drawing context on it.
#ifndef ZTVIEW_SCREENSHOT_H
#define ZTVIEW_SCREENSHOT_H

#include <ztlib.h>

#include <string>

namespace ztview {

// Writes the client area of the window as a PNG file; false with the reason in *error.
bool saveScreenshot(ZTWindow *window, const std::string &path, std::string *error);

}  // namespace ztview

#endif
