// The base of the ztview tests on a private Xvfb server: the server, a
// scratch folder and the viewer started with the server's display and its own
// settings and cache folders.
#ifndef ZT_TESTS_APPS_VIEWER_ON_X_H
#define ZT_TESTS_APPS_VIEWER_ON_X_H

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "apps/viewer_support.h"
#include "support/x_screen.h"
#include "support/xvfb_server.h"

namespace zt::test {

class ViewerOnX : public LibraryTest {
protected:
    // Starts the server and the library; skips where the viewer, Xvfb or xdotool is missing.
    void startOnX(long width, long height) {
        tool = std::string(ZT_BUILD_DIR) + "ztview";
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << "ztview is not built here";
        if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
        if (XvfbServer::findInPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(server.start(int(width), int(height)));
        screenWidth = width;
        screenHeight = height;
        // This process reads clips without a display; only the viewer gets the server.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        LibraryTest::SetUp();
        InitFormatModulesZT(nullptr);
    }
    void TearDown() override {
        viewer.stop();
        LibraryTest::TearDown();
        server.stop();
    }

    // Starts the viewer with `args`, the server's display, private folders and
    // `extra` variables.
    bool startViewer(std::vector<std::string> args, std::vector<std::pair<std::string, std::string>> extra = {}) {
        args.insert(args.begin(), tool);
        // A sanitizer build of the viewer reports libdbus's buffer at exit, as SDL's X11 start leaves it.
        std::string suppressions = folder.write("lsan.supp", "leak:libdbus-1.so\n");
        const char *lsan = std::getenv("LSAN_OPTIONS");
        std::string lsanOptions = std::string(lsan && *lsan ? std::string(lsan) + ":" : "") + "suppressions=" + suppressions;
        auto changes = server.environment();
        changes.emplace_back("XDG_CACHE_HOME", folder / "cache");
        changes.emplace_back("XDG_CONFIG_HOME", folder / "config");
        changes.emplace_back("LSAN_OPTIONS", lsanOptions);
        for (auto &change : extra) changes.push_back(std::move(change));
        return viewer.start(args, childEnvironment(changes), folder / "out.txt", folder / "err.txt");
    }

    // The whole screen as the X server shows it.
    bool screen(Picture *picture) {
        ScreenShot shot;
        if (!grabScreen(server.display(), 0, 0, screenWidth, screenHeight, &shot)) return false;
        picture->width = shot.width;
        picture->height = shot.height;
        picture->pixels = std::move(shot.pixels);
        return true;
    }
    // The viewer's window (its title starts with "ztview:"): its X id and client rectangle.
    bool viewerWindow(unsigned long *id, ZTRectT<long> *rect) {
        Display *d = XOpenDisplay(server.display().c_str());
        if (!d) return false;
        bool found = false;
        Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(d, root, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char *name = nullptr;
                XWindowAttributes a;
                if (XFetchName(d, children[i], &name) && name && std::string(name).rfind("ztview:", 0) == 0 &&
                    XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
                    int x = 0, y = 0;
                    Window child;
                    XTranslateCoordinates(d, children[i], root, 0, 0, &x, &y, &child);
                    *id = children[i];
                    *rect = {x, y, a.width, a.height};
                    found = true;
                }
                if (name) XFree(name);
            }
            if (children) XFree(children);
        }
        XCloseDisplay(d);
        return found;
    }

    // The row of controls under the frame (whose top and height are given):
    // the play button, the slider (with its arrows) and the timecode field,
    // found from the palette's background around them. Points inside the field, the slider's right arrow and the
    // slider's track just left of it.
    struct Controls {
        long y = 0, fieldX = 0, arrowX = 0, trackLeft = 0, trackRight = 0, fieldLeft = 0, fieldRight = 0;
    };
    bool findControls(Controls *c, long top, long frameHeight) {
        unsigned long id = 0;
        ZTRectT<long> win{};
        Picture p;
        if (!viewerWindow(&id, &win) || !screen(&p)) return false;
        const long h = frameHeight;
        const long right = std::min(p.width, win.x + win.width);
        const uint32_t background = p.at(win.x + 3, top + h / 2);  // the palette's left margin
        long x = win.x + 30, y = top + h;
        while (y < p.height && p.at(x, y) != background) ++y;  // the rest of the frame area
        while (y < p.height && p.at(x, y) == background) ++y;  // the gap above the row
        if (y + 8 >= p.height) return false;
        y += 8;
        std::vector<std::pair<long, long>> runs;
        for (long i = win.x + 3; i < right - 1; ++i) {
            if (p.at(i, y) == background) continue;
            long j = i;
            while (j + 1 < right && p.at(j + 1, y) != background) ++j;
            runs.emplace_back(i, j);
            i = j;
        }
        if (runs.size() != 3) return false;  // button, slider, field
        c->y = y;
        c->fieldLeft = runs[2].first;
        c->fieldRight = runs[2].second;
        c->fieldX = (runs[2].first + runs[2].second) / 2;
        c->arrowX = runs[1].second - 6;
        c->trackLeft = runs[1].first + 20;   // past the left arrow
        c->trackRight = runs[1].second - 20;  // short of the right arrow
        return true;
    }
    // Types a time into the timecode field and commits it, as a user would.
    void typeTime(const Controls &c, const char *text) {
        ASSERT_EQ(server.run({"xdotool", "mousemove", std::to_string(c.fieldX), std::to_string(c.y), "click", "1"}), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_EQ(server.run({"xdotool", "key", "ctrl+a"}), 0);
        ASSERT_EQ(server.run({"xdotool", "type", text}), 0);
        ASSERT_EQ(server.run({"xdotool", "key", "Return"}), 0);
    }

    XvfbServer server;
    long screenWidth = 0, screenHeight = 0;
    TempFolder folder;
    Process viewer;
    std::string tool;
};

}  // namespace zt::test

#endif
