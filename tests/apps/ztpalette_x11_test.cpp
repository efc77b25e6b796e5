// The sample palette program in a real X11 window under a private Xvfb
// server: after a click on "Stripes" the stripes stay inside the swatch, the
// gadgets' edges line up with the swatch's, and the window matches the
// reference picture tests/data/ztpalette_window.png (made again only on
// purpose: ZT_UPDATE_REFERENCE_PICTURES=1 writes it and passes).
#include <gtest/gtest.h>

#if ZT_TEST_HAVE_X11 && __has_include(<png.h>)

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/png_picture.h"
#include "support/reference_picture.h"
#include "support/temp_folder.h"
#include "support/x_screen.h"
#include "support/xvfb_server.h"

extern char **environ;

namespace {

using namespace zt::test;
using Clock = std::chrono::steady_clock;

constexpr uint32_t SwatchRed = 0xC04040;  // the swatch's first colour

struct Rect {
    long x = 0, y = 0, width = 0, height = 0;
};

// The shown top-level window titled `title`, in root coordinates.
bool findWindow(const std::string &display, const char *title, Rect *out) {
    Display *d = XOpenDisplay(display.c_str());
    if (!d) return false;
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (XQueryTree(d, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            char *name = nullptr;
            XWindowAttributes a;
            if (XFetchName(d, children[i], &name) && name && std::string(name) == title &&
                XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
                *out = {a.x, a.y, a.width, a.height};
                found = true;
            }
            if (name) XFree(name);
        }
        if (children) XFree(children);
    }
    XCloseDisplay(d);
    return found;
}

class ZtpaletteOnX : public ::testing::Test {
protected:
    void SetUp() override {
        tool = std::string(ZT_BUILD_DIR) + "ztpalette";
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << "ztpalette is not built here";
        if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
        if (XvfbServer::findInPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(server.start(800, 600));
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        server.stop();
    }
    bool start() {
        std::vector<std::string> env;
        for (char **e = environ; *e; ++e) {
            std::string entry = *e;
            if (entry.rfind("DISPLAY=", 0) && entry.rfind("WAYLAND_DISPLAY=", 0) && entry.rfind("SDL_VIDEODRIVER=", 0) &&
                entry.rfind("XDG_CONFIG_HOME=", 0) && entry.rfind("LSAN_OPTIONS=", 0))
                env.push_back(entry);
        }
        for (auto &[name, value] : server.environment())
            if (!value.empty()) env.push_back(name + "=" + value);
        env.push_back("XDG_CONFIG_HOME=" + folder / "config");
        // SDL's X11 start leaves libdbus's read buffer behind in a sanitizer build.
        const char *lsan = std::getenv("LSAN_OPTIONS");
        env.push_back("LSAN_OPTIONS=" + std::string(lsan && *lsan ? std::string(lsan) + ":" : "") +
                      "suppressions=" + folder.write("lsan.supp", "leak:libdbus-1.so\n"));
        std::vector<char *> argv{tool.data(), nullptr}, envp;
        for (std::string &e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, (folder / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool ok = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        return ok;
    }
    bool grab(Picture *p) {
        ScreenShot shot;
        if (!grabScreen(server.display(), window.x, window.y, window.width, window.height, &shot)) return false;
        *p = Picture{shot.width, shot.height, std::move(shot.pixels)};
        return true;
    }
    // The window once two grabs 100 ms apart agree, and `ready` holds for it.
    template <class Ready>
    bool settled(Picture *p, Ready ready) {
        auto end = Clock::now() + std::chrono::seconds(20);
        Picture last;
        while (Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!grab(p)) continue;
            if (p->pixels == last.pixels && ready(*p)) return true;
            last = *p;
        }
        return false;
    }

    XvfbServer server;
    TempFolder folder;
    std::string tool;
    pid_t pid = -1;
    Rect window;
};

uint32_t at(const Picture &p, long x, long y) { return p.pixels[size_t(y * p.width + x)]; }

// The bounding box of the pixels of one colour.
Rect boxOf(const Picture &p, uint32_t colour) {
    long left = p.width, top = p.height, right = -1, bottom = -1;
    for (long y = 0; y < p.height; ++y)
        for (long x = 0; x < p.width; ++x)
            if (at(p, x, y) == colour) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return right < 0 ? Rect{} : Rect{left, top, right - left + 1, bottom - top + 1};
}

TEST_F(ZtpaletteOnX, StripesStayInsideTheSwatchAndTheGadgetsLineUp) {
    ASSERT_TRUE(start());
    auto end = Clock::now() + std::chrono::seconds(30);
    while (!findWindow(server.display(), "ZTLib palette", &window) && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GT(window.width, 0) << "the palette's window never appeared";
    Picture before;
    ASSERT_TRUE(settled(&before, [](const Picture &p) { return boxOf(p, SwatchRed).width > 0; }));
    // The swatch's fill, inside its two-pixel border.
    const Rect fill = boxOf(before, SwatchRed);
    const long left = fill.x - 2, right = fill.x + fill.width + 1, top = fill.y - 2, bottom = fill.y + fill.height + 1;
    const uint32_t background = at(before, 2, 2);

    // "Stripes" is the second of the four buttons that share the swatch's width, right below it.
    const long stripesX = window.x + left + (right - left + 1) * 3 / 8, stripesY = window.y + bottom + 12;
    ASSERT_EQ(server.run({"xdotool", "mousemove", std::to_string(stripesX), std::to_string(stripesY), "click", "1"}), 0);
    Picture after;
    ASSERT_TRUE(settled(&after, [&](const Picture &p) { return p.pixels != before.pixels; }))
        << "the click on Stripes changed nothing";

    // The swatch is striped, and nothing of it is drawn beside it (inside the
    // window's one-pixel frame).
    long striped = 0;
    for (long x = fill.x; x < fill.x + fill.width; ++x) striped += at(after, x, fill.y + fill.height / 4) != SwatchRed;
    EXPECT_GT(striped, fill.width / 10) << "no stripes in the swatch";
    long outside = 0;
    for (long y = top; y <= bottom; ++y) {
        for (long x = 1; x < left; ++x) outside += at(after, x, y) != background;
        for (long x = right + 1; x < after.width - 1; ++x) outside += at(after, x, y) != background;
    }
    for (long y = 1; y < top; ++y)
        for (long x = 1; x < after.width - 1; ++x) outside += at(after, x, y) != background;
    EXPECT_EQ(outside, 0) << "pixels beside the swatch were drawn on";

    // No gadget reaches past the swatch's left or right edge, and the rows of
    // the four buttons and of the progress bar with "Run" end exactly there.
    long fullRows = 0;
    for (long y = bottom + 1; y < after.height - 1; ++y) {
        long first = -1, last = -1;
        for (long x = 1; x < after.width - 1; ++x)
            if (at(after, x, y) != background) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) continue;
        EXPECT_GE(first, left) << "row " << y;
        EXPECT_LE(last, right) << "row " << y;
        fullRows += first == left && last == right;
    }
    EXPECT_GT(fullRows, 4 * 10) << "the rows of gadgets do not span the swatch's width";

    expectReferencePicture(after, "ztpalette_window.png");
}

}  // namespace

#endif
