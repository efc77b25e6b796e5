// InitZT's trailing-tag form: its tags are copied before the memory manager runs.
#include <gtest/gtest.h>

#include "zt_foundation.h"

TEST(StartupTags, TrailingTagsReachInitZT) {
    ZTEnvironment *env = InitZT(nullptr, nullptr, nullptr, nullptr, ZTI_HomeFolder,
                                reinterpret_cast<unsigned long>("/some/home"), ZTI_MonitorCount, 3UL, TagDone);
    ASSERT_NE(env, nullptr);
    EXPECT_STREQ(env->homeFolder, "/some/home/");
    EXPECT_EQ(env->monitorCount, 3);
    CleanUpZT();
}
