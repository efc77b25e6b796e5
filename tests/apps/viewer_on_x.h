// The base of the ztview tests on a private Xvfb server: the server, a
// scratch folder and the viewer started with the server's display and its own
// settings and cache folders.
#ifndef ZT_TESTS_APPS_VIEWER_ON_X_H
#define ZT_TESTS_APPS_VIEWER_ON_X_H

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "apps/viewer_support.h"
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

    XvfbServer server;
    TempFolder folder;
    Process viewer;
    std::string tool;
};

}  // namespace zt::test

#endif
