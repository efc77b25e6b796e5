/*
 * Exercises shared-memory bitmaps together with the POSIX objects behind them. The tests allocate
 * through AllocSharedBitmapZT and then look for the object under /dev/shm by way of objectName, so
 * the naming scheme here must match the library's. An object lives as long as some bitmap holds
 * it, and the last FreeBitmapZT removes the name. Two tests fork, one to share pixels between
 * processes and one to act as another user.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "imaging_fixture.h"

using SharedBitmaps = ImagingTest;

namespace {

std::string uniqueName(const char *what) {
    // The process id keeps concurrent runs apart, as rand() alone could repeat between them. The
    // slash sends each of these names through the escaping.
    return std::string("zt-test-") + what + "-" + std::to_string(getpid()) + "/" + std::to_string(rand());
}

// The object name the library gives a bitmap name: per user, '/' escaped.
std::string objectName(const std::string &name) {
    std::string object = "/ztlib." + std::to_string(geteuid()) + ".";
    for (char c : name) object += c == '/' ? std::string("%2F") : std::string(1, c);
    return object;
}

bool shmObjectExists(const std::string &name) {
    return access(("/dev/shm" + objectName(name)).c_str(), F_OK) == 0;
}

// Plays an attacker who made the block first: with the given mode, 64 bytes long.
void preCreate(const std::string &name, mode_t mode) {
    int fd = shm_open(objectName(name).c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
    ASSERT_GE(fd, 0);
    // shm_open applies the umask, which at 022 would turn 0666 into 0644; fchmod sets exactly the
    // mode asked for.
    ASSERT_EQ(fchmod(fd, mode), 0);
    ASSERT_EQ(ftruncate(fd, 64), 0);
    close(fd);
}

}  // namespace

TEST_F(SharedBitmaps, TwoAllocationsOfOneNameShareThePixels) {
    std::string name = uniqueName("same");
    ZTBitmap *a = AllocSharedBitmapZT(8, 4, 32, name.data());
    ZTBitmap *b = AllocSharedBitmapZT(8, 4, 32, name.data());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->sharedHandle, nullptr);
    EXPECT_EQ(a->byteSize, 128u);
    ZTRGB c{0x1100, 0x2200, 0x3300, 0x4400};
    WritePixelZT(a, 3, 2, &c);
    ZTRGB out{};
    ReadPixelZT(b, 3, 2, &out);
    EXPECT_EQ(out.green, 0x2222);
    EXPECT_TRUE(shmObjectExists(name));
    FreeBitmapZT(a);
    EXPECT_TRUE(shmObjectExists(name));  // still held by b
    FreeBitmapZT(b);
    EXPECT_FALSE(shmObjectExists(name));  // the last holder removed the name
}

TEST_F(SharedBitmaps, AnotherProcessSeesAndChangesTheSamePixels) {
    std::string name = uniqueName("fork");
    ZTBitmap *a = AllocSharedBitmapZT(16, 16, 32, name.data());
    ASSERT_NE(a, nullptr);
    FillBitmapZT(a, 0x11223344);
    // ready carries a byte from child to parent once the child has written its pixels; done
    // carries one back once the parent has looked. The child keeps its bitmap in between.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A second process allocating the same name: checks the parent's fill, then writes.
        ZTBitmap *b = AllocSharedBitmapZT(16, 16, 32, name.data());
        int status = 1;
        // The fill lies in memory as 0x11, 0x22, 0x33, 0x44 for each pixel, and 16 x 16 x 4 = 1024
        // bytes puts the last blue at index 1023.
        if (b && b->pixels[1] == 0x22 && b->pixels[1023] == 0x44) {
            FillAlphaZT(b, 0x99);
            status = 0;
        }
        char byte = 0;
        if (write(ready[1], &byte, 1) != 1) status = 2;
        if (read(done[0], &byte, 1) != 1) status = 3;
        FreeBitmapZT(b);
        // _exit skips the exit handlers and the rest of the test run inherited from the parent;
        // the status reaches the parent through waitpid.
        _exit(status);
    }
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(a->pixels[0], 0x99);
    // FillAlphaZT changes one byte in four: 1020 is the last pixel's alpha, while 1021 is its red
    // and keeps the 0x22 of the fill.
    EXPECT_EQ(a->pixels[1020], 0x99);
    EXPECT_EQ(a->pixels[1021], 0x22);
    ASSERT_EQ(write(done[1], &byte, 1), 1);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(shmObjectExists(name));  // the child's close left our hold alone
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
    FreeBitmapZT(a);
    EXPECT_FALSE(shmObjectExists(name));
}

TEST_F(SharedBitmaps, UnnamedBlocksAndRefusedNames) {
    ZTBitmap *unnamed = AllocSharedBitmapZT(4, 4, 8, nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_NE(unnamed->sharedHandle, nullptr);
    FillBitmapZT(unnamed, 7);
    EXPECT_EQ(unnamed->pixels[15], 7);
    FreeBitmapZT(unnamed);

    char empty[] = "";
    ZTBitmap *e = AllocSharedBitmapZT(1, 1, 32, empty);
    ASSERT_NE(e, nullptr);
    FreeBitmapZT(e);

    std::string tooLong(300, 'x');
    // 300 characters exceed the 255 bytes Linux allows in a file name, even before the prefix is
    // added.
    EXPECT_EQ(AllocSharedBitmapZT(4, 4, 32, tooLong.data()), nullptr);
    std::string name = uniqueName("depth");
    EXPECT_EQ(AllocSharedBitmapZT(4, 4, 24, name.data()), nullptr);
    EXPECT_EQ(AllocSharedBitmapZT(0, 4, 32, name.data()), nullptr);  // no block of 0 bytes
    EXPECT_FALSE(shmObjectExists(name));
}

TEST_F(SharedBitmaps, NamesWithSlashesStayDistinct) {
    std::string base = uniqueName("slash");
    std::string a = base + "/a", b = base + "%2Fa";
    ZTBitmap *x = AllocSharedBitmapZT(1, 1, 8, a.data());
    ZTBitmap *y = AllocSharedBitmapZT(1, 1, 8, b.data());
    ASSERT_TRUE(x && y);
    x->pixels[0] = 1;
    y->pixels[0] = 2;
    EXPECT_EQ(x->pixels[0], 1);
    FreeBitmapZT(x);
    FreeBitmapZT(y);
}

TEST_F(SharedBitmaps, ABlockOthersMayOpenIsRefused) {
    std::string name = uniqueName("open");
    preCreate(name, 0666);
    EXPECT_EQ(AllocSharedBitmapZT(16, 16, 32, name.data()), nullptr);
    // Clears the name, because O_EXCL makes the next preCreate fail if the object still exists.
    shm_unlink(objectName(name).c_str());

    // A block of our own, owner-only, is joined and grown to the bitmap's size.
    preCreate(name, 0600);
    ZTBitmap *b = AllocSharedBitmapZT(16, 16, 32, name.data());
    ASSERT_NE(b, nullptr);
    FillBitmapZT(b, 0x01020304);
    EXPECT_EQ(b->pixels[1023], 0x04);
    FreeBitmapZT(b);
    EXPECT_FALSE(shmObjectExists(name));
}

TEST_F(SharedBitmaps, ABlockOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    std::string name = uniqueName("user");
    std::string object = objectName(name);  // ours, named before the child changes user
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // setgid comes before setuid, since a process that has given up root may no longer change its
    // group.
    if (child == 0) {
        // The other user makes our name first, owner-only so that only it can read.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        // The object outlives this process, so the parent still finds it after waitpid.
        _exit(fd >= 0 && ftruncate(fd, 16) == 0 ? 0 : 3);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(shmObjectExists(name));
    // Root is not stopped by mode 0600, so the mode alone would not keep this call out; the
    // block's owner has to count.
    EXPECT_EQ(AllocSharedBitmapZT(16, 16, 32, name.data()), nullptr);
    shm_unlink(objectName(name).c_str());
}
