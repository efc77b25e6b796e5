// A test fixture that runs the whole library headless (the offscreen window
// driver) for the length of one test, whatever display the environment names.
#ifndef ZT_TESTS_HEADLESS_LIBRARY_H
#define ZT_TESTS_HEADLESS_LIBRARY_H

#include <gtest/gtest.h>

#include <cstdlib>

#include "ztlib.h"

class HeadlessLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        env = InitZT(nullptr, nullptr, nullptr, nullptr, TagDone);
        ASSERT_NE(env, nullptr);
    }
    void TearDown() override { CleanUpZT(); }
    ZTEnvironment *env = nullptr;
};

#endif
