// The icon cache's second source: the library's own images, made opaque and
// kept until clean-up.
#include "imaging_fixture.h"

namespace {

using IconCache = ImagingTest;

TEST_F(IconCache, LibraryImagesBecomeOpaqueIconsKeptUntilCleanUp) {
    ZTBitmap *icon = FindIconZT(ZTIMG_CheckMark);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->depth, 32);
    EXPECT_EQ(icon->width, 11);
    EXPECT_EQ(icon->height, 11);
    for (uint32_t i = 0; i < icon->byteSize; i += 4) ASSERT_EQ(icon->pixels[i], 255) << i / 4;
    EXPECT_EQ(FindIconZT(ZTIMG_CheckMark), icon);  // cached, not loaded again
    EXPECT_EQ(FindIconZT(0), nullptr);
    EXPECT_EQ(FindIconZT(999999), nullptr);
    CleanUpZT();
    TagItem tags[] = {{ZTI_LightColours, 1}, {TagDone, 0}};
    ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, tags), nullptr);
    ZTBitmap *again = FindIconZT(ZTIMG_CheckMark);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->width, 11);
}

}  // namespace
