/*
 * Starts the library with InitZT under different tag lists, reads the resulting ZTEnvironment back
 * field by field, and shuts it down with CleanUpZT. Tags arrive either as trailing arguments
 * closed by TagDone or as a TagItem array passed in their place. The environment is one
 * process-wide object behind ZTEnv, so each test ends with CleanUpZT to leave the next one a
 * stopped library. A failed ASSERT_NE on the result leaves the test at once, before anything reads
 * through a null environment.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ztlib.h"

namespace {

TEST(Environment, ErrorIsOneOutsideTheRunningState) {
    EXPECT_EQ(ZTEnv, nullptr);
    EXPECT_EQ(GetErrorZT(), 1u);
    ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, TagDone), nullptr);
    EXPECT_EQ(GetErrorZT(), 0u);
    CleanUpZT();
    EXPECT_EQ(GetErrorZT(), 1u);
    CleanUpZT();  // a second clean-up does nothing
    EXPECT_EQ(ZTEnv, nullptr);
}

TEST(Environment, StartsAgainAfterCleanUp) {
    for (int round = 0; round < 3; ++round) {
        // Three full cycles in one process show that nothing left by one round keeps the next from
        // starting. The block is freed before CleanUpZT, while the library still runs.
        ZTEnvironment *env = InitZT(nullptr, "app", nullptr, nullptr, TagDone);
        ASSERT_NE(env, nullptr);
        EXPECT_STREQ(env->appName, "app");
        void *p = AllocMemoryZT(100, ZTMEM_Clear);
        EXPECT_NE(p, nullptr);
        FreeMemoryZT(p);
        CleanUpZT();
    }
}

TEST(Environment, MonitorCountIsClamped) {
    struct Case {
        long count;
        int expected;
    };
    // Counts from 1 to 4 are kept. Anything else falls back to 1, not to the nearest bound: 5
    // gives 1, not 4, and -3 gives 1 even though it travels as a huge unsigned long.
    for (Case c : {Case{0, 1}, Case{5, 1}, Case{4, 4}, Case{2, 2}, Case{-3, 1}}) {
        ZTEnvironment *env = InitZT(nullptr, nullptr, nullptr, nullptr, ZTI_MonitorCount,
                                    static_cast<unsigned long>(c.count), TagDone);
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(env->monitorCount, c.expected) << c.count;
        CleanUpZT();
    }
}

TEST(Environment, LaterMonitorTagsOverrideEarlierOnes) {
    ZTRectT<long> first{10, 20, 30, 40}, second{1, 2, 3, 4};
    // Tags are applied in order, so the second rectangle replaces the first. ZTI_Monitor2 fills
    // monitors[1], as the array counts from zero. The rectangles travel as addresses and must
    // outlive the call.
    ZTEnvironment *env = InitZT(nullptr, nullptr, nullptr, nullptr, ZTI_Monitor2,
                                reinterpret_cast<unsigned long>(&first), ZTI_Monitor2,
                                reinterpret_cast<unsigned long>(&second), ZTI_MonitorCount, 2UL, TagDone);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->monitors[1].x, 1);
    EXPECT_EQ(env->monitors[1].height, 4);
    CleanUpZT();
}

TEST(Environment, ColourSchemes) {
    struct Case {
        bool noFrame, light;
        uint32_t pen1, pen2;
    };
    // ZTI_NoFrame changes the pens only together with ZTI_LightColours: pen 0 then drops from
    // 0xB3B3B3 to 0x848484 and equals pen 1. Without the light scheme both pens are 0x383838
    // either way.
    for (Case c : {Case{false, false, 0x383838, 0x383838}, Case{false, true, 0xB3B3B3, 0x848484},
                   Case{true, true, 0x848484, 0x848484}, Case{true, false, 0x383838, 0x383838}}) {
        // Room for both optional tags and one zeroed item that ends the list.
        TagItem tags[3] = {};
        int n = 0;
        if (c.noFrame) tags[n++] = {ZTI_NoFrame, 0};
        if (c.light) tags[n++] = {ZTI_LightColours, 0};
        ZTEnvironment *env = InitZT(nullptr, nullptr, nullptr, nullptr, tags);
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(env->style->pens[0], c.pen1) << c.noFrame << c.light;
        EXPECT_EQ(env->style->pens[1], c.pen2);
        EXPECT_EQ(env->multiDocument, c.noFrame ? 0 : 1);
        EXPECT_EQ(env->style->metrics[0], 4);
        EXPECT_EQ(env->style->metrics[7], 2);
        EXPECT_EQ(env->style->flag, 1);
        CleanUpZT();
    }
}

TEST(Environment, TablesAndDefaults) {
    ZTEnvironment *env = InitZT(nullptr, nullptr, nullptr, nullptr, TagDone);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->unitTable[0], 0.0);
    EXPECT_EQ(env->unitTable[255], 1.0);
    // Entry i of unitTable is i / 255, so 51 / 255 gives 0.2; floatTable holds the index itself as
    // a floating-point number.
    EXPECT_DOUBLE_EQ(env->unitTable[51], 0.2);
    EXPECT_EQ(env->floatTable[200], 200.0);
    EXPECT_EQ(env->windowWord, 0xFFFF);
    EXPECT_EQ(env->mouseQueue.start, env->mouseQueue.base);
    EXPECT_EQ(env->mouseQueue.end, env->mouseQueue.base);
    EXPECT_GE(env->processorCount, 1);
    EXPECT_NE(env->memoryLock, nullptr);
    // The home folder is the program's folder and ends with the separator.
    std::string home = env->homeFolder;
    EXPECT_EQ(home.back(), '/');
    EXPECT_EQ(home, std::string(ZT_BUILD_DIR) + "tests/");
    CleanUpZT();
}

TEST(Environment, HomeFolderTagGetsTheSeparator) {
    ZTEnvironment *env =
        InitZT(nullptr, nullptr, nullptr, nullptr, ZTI_HomeFolder, reinterpret_cast<unsigned long>("/opt/app"), TagDone);
    ASSERT_NE(env, nullptr);
    EXPECT_STREQ(env->homeFolder, "/opt/app/");
    CleanUpZT();
}

TEST(Environment, AnswerModeIsKeptAndReturned) {
    ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, TagDone), nullptr);
    // SetErrorModeZT returns the mode it replaces: a fresh start answers 0, then come the 2 and
    // the 1 set just before.
    EXPECT_EQ(SetErrorModeZT(2), 0u);
    EXPECT_EQ(SetErrorModeZT(1), 2u);
    EXPECT_EQ(SetErrorModeZT(0), 1u);
    CleanUpZT();
}

TEST(Environment, StartupTagsAreCopied) {
    // The copy drops TagIgnore items and closes the gap, so ZTI_WindowFlagA moves from index 2 to
    // index 1 and TagDone from 3 to 2.
    TagItem tags[] = {{ZTI_MainMonitor, 0}, {TagIgnore, 0}, {ZTI_WindowFlagA, 0}, {TagDone, 0}};
    ZTEnvironment *env = InitZT(nullptr, nullptr, nullptr, nullptr, tags);
    ASSERT_NE(env, nullptr);
    EXPECT_NE(env->startupTags, tags);
    EXPECT_EQ(env->startupTags[1].tag, ZTI_WindowFlagA);
    EXPECT_EQ(env->startupTags[2].tag, TagDone);
    CleanUpZT();
}

}  // namespace
