// A test fixture that runs the library for the length of one test.
#ifndef ZT_TESTS_LIBRARY_FIXTURE_H
#define ZT_TESTS_LIBRARY_FIXTURE_H

#include <gtest/gtest.h>

#include "ztlib.h"

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = InitZT(nullptr, nullptr, nullptr, nullptr, TagDone);
        ASSERT_NE(env, nullptr);
    }
    void TearDown() override { CleanUpZT(); }
    ZTEnvironment *env = nullptr;
};

#endif
