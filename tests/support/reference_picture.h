// Comparing what a screen shows with a stored reference picture, pixel for
// pixel. The reference (tests/data/<name>) is made again only on purpose: run
// the test with ZT_UPDATE_REFERENCE_PICTURES=1, which writes it and passes. A
// screen that differs is written beside the build as <stem>.actual.png.
#ifndef ZT_TESTS_SUPPORT_REFERENCE_PICTURE_H
#define ZT_TESTS_SUPPORT_REFERENCE_PICTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/png_picture.h"
#include "support/x_screen.h"
#include "zt_gui.h"

namespace zt::test {

inline void expectReferencePicture(const Picture &actual, const std::string &name) {
    const std::string reference = std::string(ZT_TEST_DATA_DIR) + name;
    const char *update = std::getenv("ZT_UPDATE_REFERENCE_PICTURES");
    if (update && *update && std::string(update) != "0") {
        ASSERT_TRUE(writePng(reference, actual)) << reference;
        std::printf("wrote %s (%ldx%ld)\n", reference.c_str(), actual.width, actual.height);
        return;
    }
    Picture expected;
    ASSERT_TRUE(readPng(reference, &expected))
        << reference << " is missing: run with ZT_UPDATE_REFERENCE_PICTURES=1 to make it";
    const bool sameSize = expected.width == actual.width && expected.height == actual.height;
    long different = 0;
    if (sameSize)
        for (size_t i = 0; i < actual.pixels.size(); ++i) different += actual.pixels[i] != expected.pixels[i];
    if (!sameSize || different) {
        const std::string out = std::string(ZT_BUILD_DIR) + name.substr(0, name.rfind('.')) + ".actual.png";
        writePng(out, actual);
        ADD_FAILURE() << "the screen differs from " << reference << ": " << actual.width << "x" << actual.height
                      << " against " << expected.width << "x" << expected.height << ", " << different
                      << " pixels differ; the screen is in " << out;
    }
}

// The client area of a window on the X server `display`, compared as above.
inline void expectWindowReferencePicture(const std::string &display, ZTWindow *window, const std::string &name) {
    ZTRectT<long> client;
    GetClientRectZT(window, &client);
    ASSERT_GT(client.width, 0);
    ScreenShot shot;
    ASSERT_TRUE(grabScreen(display, client.x, client.y, client.width, client.height, &shot));
    expectReferencePicture(Picture{client.width, client.height, shot.pixels}, name);
}

}  // namespace zt::test

#endif
