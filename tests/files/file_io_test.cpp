// File I/O: buffering, numbers, lines, seeking, lengths, dates and errors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "files/system_errors.h"
#include "support/temp_folder.h"
#include "zt_files.h"

namespace {

using zt::test::readAll;
using zt::test::TempFolder;

// Gives each test a running library and a temporary folder of its own, so file names can repeat
// between tests.
class FileIO : public zt::test::LibraryTest {
protected:
    TempFolder dir;

    char *path(const std::string &name) {
        names.push_back(dir / name);
        return names.back().data();
    }
    std::vector<std::string> names;  // keeps the texts path() hands out alive
};

// Checks the bytes on disk first and then reads them back through the signed and unsigned getters,
// which must widen the same bytes differently.
TEST_F(FileIO, NumbersAreBigEndian) {
    ZTFileInfo *f = CreateFileZT(path("n.bin"), ZTFileWrite, ZTFourCC("EIDI"), ZTFourCC("EIAD"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(GetErrorZT(), 0u);
    EXPECT_TRUE(PutLongZT(f, 258));
    EXPECT_TRUE(PutShortZT(f, -2));
    EXPECT_TRUE(PutLongZT(f, -2));
    CloseFileZT(f);
    // A long takes four bytes in the file whatever its size in memory: 258 is 00 00 01 02, and -2
    // is FF FE as a short and FF FF FF FE as a long. The length is given because the text starts
    // with zero bytes.
    EXPECT_EQ(readAll(dir / "n.bin"), std::string("\x00\x00\x01\x02\xFF\xFE\xFF\xFF\xFF\xFE", 10));

    f = OpenFileZT(path("n.bin"), ZTFileRead);
    ASSERT_NE(f, nullptr);
    long l = 0;
    short s = 0;
    unsigned short us = 0;
    unsigned long ul = 0;
    EXPECT_TRUE(GetLongZT(f, &l));
    EXPECT_EQ(l, 258);
    SeekFileZT(f, 4, 0);
    EXPECT_TRUE(GetShortZT(f, &s));
    EXPECT_EQ(s, -2);
    // Goes back to offset 4 to read the bytes of the short again, this time unsigned: FF FE is
    // 65534.
    SeekFileZT(f, 4, 0);
    EXPECT_TRUE(GetUShortZT(f, &us));
    EXPECT_EQ(us, 65534);
    EXPECT_TRUE(GetLongZT(f, &l));
    EXPECT_EQ(l, -2);  // sign-extended into the 64-bit long
    SeekFileZT(f, 6, 0);
    EXPECT_TRUE(GetULongZT(f, &ul));
    EXPECT_EQ(ul, 4294967294ul);  // zero-extended
    l = 77;
    EXPECT_FALSE(GetLongZT(f, &l));  // at the end: the target is left alone
    EXPECT_EQ(l, 77);
    CloseFileZT(f);
}

TEST_F(FileIO, LinesSkipEmptyOnesAndSplitLongOnes) {
    // The length of 7 leaves out the literal's terminator, so the last line, "c", ends at the end
    // of the file without any line end.
    dir.write("lines.txt", std::string("ab\r\n\r\nc", 7));
    ZTFileInfo *f = OpenFileZT(path("lines.txt"), ZTFileRead);
    ASSERT_NE(f, nullptr);
    char line[16];
    // The count excludes the terminator, so a limit of 15 needs the 16 bytes of `line`.
    ASSERT_NE(FGetStringZT(f, line, 15), nullptr);
    EXPECT_STREQ(line, "ab");
    ASSERT_NE(FGetStringZT(f, line, 15), nullptr);
    EXPECT_STREQ(line, "c");
    EXPECT_EQ(FGetStringZT(f, line, 15), nullptr);
    CloseFileZT(f);

    // The 14 written characters and the literal's own terminator make 15 bytes. That last zero
    // byte only ends another empty line, which is skipped, so null follows "z".
    dir.write("long.txt", std::string("abcdefgh\nxy\0z\n", 15));
    f = OpenFileZT(path("long.txt"), ZTFileRead);
    ASSERT_NE(f, nullptr);
    // With a limit of 5 the eight letters come out as "abcde" and "fgh". The rest of a long line
    // is kept for the next call, and the newline after it does not produce an empty line.
    ASSERT_NE(FGetStringZT(f, line, 5), nullptr);
    EXPECT_STREQ(line, "abcde");
    ASSERT_NE(FGetStringZT(f, line, 5), nullptr);
    EXPECT_STREQ(line, "fgh");
    ASSERT_NE(FGetStringZT(f, line, 5), nullptr);
    EXPECT_STREQ(line, "xy");  // a zero byte ends a line too
    ASSERT_NE(FGetStringZT(f, line, 5), nullptr);
    EXPECT_STREQ(line, "z");
    EXPECT_EQ(FGetStringZT(f, line, 5), nullptr);
    EXPECT_EQ(FGetStringZT(f, line, 0), nullptr);  // nothing fits: no endless loop
    CloseFileZT(f);
}

TEST_F(FileIO, LinesAcrossBufferRefillsAndInMemory) {
    std::string text;
    std::vector<std::string> expected;
    // More than three read buffers of text make lines run across refills. The padding of 0 to 36
    // characters varies the line lengths, so the refills fall at different places within a line.
    for (int i = 0; text.size() < 3 * ZTFileReadBufferSize; ++i) {
        expected.push_back("line number " + std::to_string(i) + std::string(size_t(i % 37), 'x'));
        // Every third line, starting with the first, ends in CR LF and the others in LF, so both
        // endings occur throughout.
        text += expected.back() + (i % 3 ? "\n" : "\r\n");
    }
    dir.write("many.txt", text);
    // Both kinds of file must yield the same lines. The memory file reads from `text`, which has
    // to stay unchanged until it is closed.
    for (bool memory : {false, true}) {
        ZTFileInfo *f = memory ? OpenFileinMemoryZT(reinterpret_cast<unsigned char *>(text.data()),
                                                    long(text.size()), ZTFileRead)
                               : OpenFileZT(path("many.txt"), ZTFileRead);
        ASSERT_NE(f, nullptr);
        char line[256];
        for (const std::string &e : expected) {
            ASSERT_NE(FGetStringZT(f, line, 255), nullptr);
            ASSERT_EQ(e, line);
        }
        EXPECT_EQ(FGetStringZT(f, line, 255), nullptr);
        CloseFileZT(f);
    }
}

TEST_F(FileIO, PutStringWritesCrLf) {
    ZTFileInfo *f = CreateFileZT(path("p.txt"), ZTFileWrite, 0, 0);
    ASSERT_NE(f, nullptr);
    // An empty string still writes its line end. This differs from reading, where empty lines are
    // skipped.
    EXPECT_TRUE(FPutStringZT(f, ""));
    EXPECT_TRUE(FPutStringZT(f, "hi"));
    std::string big(2000, 'q');
    EXPECT_TRUE(FPutStringZT(f, big.data()));
    // A null text or a null file is refused, and the final comparison shows that neither left a
    // byte in the file.
    EXPECT_FALSE(FPutStringZT(f, nullptr));
    EXPECT_FALSE(FPutStringZT(nullptr, "x"));
    CloseFileZT(f);
    EXPECT_EQ(readAll(dir / "p.txt"), "\r\nhi\r\n" + big + "\r\n");
}

// A read that cannot deliver every byte fails and moves nothing, whether the
// shortfall shows inside the read buffer or beyond it, buffered or not.
TEST_F(FileIO, TruncatedReadsFailAndKeepThePosition) {
    std::string bytes(6000, 0);
    // Neighbouring bytes differ, so a read that resumed at a slightly wrong place would show up in
    // the comparison.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
    dir.write("t.bin", bytes);
    struct Case {
        ZTFilePermission permission;
        unsigned long skip, ask;
    } cases[] = {
        {ZTFileRead, 5990, 20},      // inside the buffer: the last refill ends the file
        {ZTFileRead, 0, 10000},      // beyond the buffer: a full buffer, then a short system read
        {ZTFileRead, 100, 5950},     // the buffer partly used, then short
        {ZTFileReadWrite, 5990, 20}, // unbuffered
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.permission << " " << c.skip << " " << c.ask);
        ZTFileInfo *f = OpenFileZT(path("t.bin"), c.permission);
        ASSERT_NE(f, nullptr);
        // At least 6000 bytes, because the buffer also takes the skipped part and the rest of the
        // file, both of which can be larger than the request: in the first case 5990 against 20.
        std::vector<char> to(std::max<size_t>(c.ask, 6000));
        if (c.skip) {
            ASSERT_TRUE(ReadFileZT(f, to.data(), c.skip));
        }
        // In the third case 100 + 5950 = 6050 bytes are wanted of 6000. The call must fail as a
        // whole and not deliver the 5900 that are left.
        EXPECT_EQ(ReadFileZT(f, to.data(), c.ask), 0);
        EXPECT_EQ(GetErrorZT(), unsigned(ZTERR_ReadFault));
        // SeekFileZT returns the position from before the move, so moving by 0 from the current
        // place (origin 1) just asks for it.
        EXPECT_EQ(SeekFileZT(f, 0, 1), c.skip);
        unsigned long rest = 6000 - c.skip;
        // Reading exactly what is left proves that the failed read consumed nothing. After it even
        // a single byte is too much.
        ASSERT_TRUE(ReadFileZT(f, to.data(), rest));
        EXPECT_EQ(std::string(to.data(), rest), bytes.substr(c.skip));
        EXPECT_EQ(ReadFileZT(f, to.data(), 1), 0);
        CloseFileZT(f);
    }
}

TEST_F(FileIO, RandomTransfersRoundTrip) {
    // The fixed seed gives the same bytes and piece sizes on every run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::string data(100000, 0);
    for (char &c : data) c = char(random());
    ZTFileInfo *w = CreateFileZT(path("r.bin"), ZTFileWrite, 0, 0);
    ASSERT_NE(w, nullptr);
    for (size_t at = 0; at < data.size();) {
        // A piece may be 0 bytes long. Such a write must succeed as well, and the loop then simply
        // draws again.
        size_t piece = std::min<size_t>(random() % 30000, data.size() - at);
        ASSERT_TRUE(WriteFileZT(w, data.data() + at, piece));
        at += piece;
        EXPECT_EQ(GetFileLengthZT(w), int64_t(at));  // includes what waits in the buffer
    }
    CloseFileZT(w);
    ASSERT_EQ(readAll(dir / "r.bin"), data);

    ZTFileInfo *r = OpenFileZT(path("r.bin"), ZTFileRead);
    ASSERT_NE(r, nullptr);
    std::string back;
    while (back.size() < data.size()) {
        // Here 1 is added, so pieces run from 1 to 9000 bytes and every round makes progress.
        size_t piece = std::min<size_t>(1 + random() % 9000, data.size() - back.size());
        std::string chunk(piece, 0);
        ASSERT_TRUE(ReadFileZT(r, chunk.data(), piece));
        back += chunk;
        ASSERT_EQ(SeekFileZT(r, 0, 1), back.size());
    }
    EXPECT_EQ(back, data);
    EXPECT_EQ(GetFileLengthZT(r), int64_t(data.size()));
    CloseFileZT(r);
}

TEST_F(FileIO, SeekingPastTheEndOfAWrittenFileExtendsItWithZeros) {
    ZTFileInfo *f = CreateFileZT(path("z.bin"), ZTFileWrite, 0, 0);
    ASSERT_NE(f, nullptr);
    // The result is the old position, 0. The move to 100 shows in the next query, which gives 101
    // after one byte has been written.
    EXPECT_EQ(SeekFileZT(f, 100, 0), 0u);
    char one = 'x';
    EXPECT_TRUE(WriteFileZT(f, &one, 1));
    EXPECT_EQ(SeekFileZT(f, 0, 1), 101u);
    CloseFileZT(f);
    EXPECT_EQ(readAll(dir / "z.bin"), std::string(100, '\0') + "x");

    // From the end: the file grows by exactly the offset.
    f = OpenFileZT(path("z.bin"), ZTFileReadWrite);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(SeekFileZT(f, 0, 1), 0u);
    // The file is 101 bytes long, so 9 past its end makes it 110 at once, before anything is
    // written there.
    SeekFileZT(f, 9, 2);
    EXPECT_EQ(GetFileLengthZT(f), 110);
    EXPECT_TRUE(WriteFileZT(f, &one, 1));
    // A target before the start is refused, not clamped to 0 as it is for files in memory. The
    // position stays at 111, which the next line confirms.
    EXPECT_EQ(SeekFileZT(f, -1000, 0), 111u);  // before the start: stays
    EXPECT_EQ(SeekFileZT(f, 0, 1), 111u);
    CloseFileZT(f);
    EXPECT_EQ(readAll(dir / "z.bin"), std::string(100, '\0') + "x" + std::string(9, '\0') + "x");

    // A read file is never extended.
    f = OpenFileZT(path("z.bin"), ZTFileRead);
    SeekFileZT(f, 500, 0);
    EXPECT_EQ(GetFileLengthZT(f), 111);
    CloseFileZT(f);
}

// The first read may already have fetched the whole ten-byte file, yet the positions reported must
// count only what the caller has received.
TEST_F(FileIO, SeekInsideTheReadBufferReportsTheLogicalPosition) {
    dir.write("s.bin", "0123456789");
    ZTFileInfo *f = OpenFileZT(path("s.bin"), ZTFileRead);
    char c;
    ASSERT_TRUE(ReadFileZT(f, &c, 1));
    ASSERT_TRUE(ReadFileZT(f, &c, 1));
    EXPECT_EQ(SeekFileZT(f, 0, 1), 2u);
    EXPECT_EQ(SeekFileZT(f, 0, 1), 2u);
    ASSERT_TRUE(ReadFileZT(f, &c, 1));
    EXPECT_EQ(c, '2');
    // Returns the old position, 3, and moves to 10 - 2 = 8, so the next byte is '8'. The following
    // seek returns 9 in the same way and moves to offset 1.
    EXPECT_EQ(SeekFileZT(f, -2, 2), 3u);
    ASSERT_TRUE(ReadFileZT(f, &c, 1));
    EXPECT_EQ(c, '8');
    EXPECT_EQ(SeekFileZT(f, 1, 0), 9u);
    ASSERT_TRUE(ReadFileZT(f, &c, 1));
    EXPECT_EQ(c, '1');
    CloseFileZT(f);
}

// A memory file works directly on the caller's block, cannot grow, and clamps seeks to the range
// from 0 to its length.
TEST_F(FileIO, FilesInMemory) {
    unsigned char block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ZTFileInfo *f = OpenFileinMemoryZT(block, 8, ZTFileReadWrite);
    ASSERT_NE(f, nullptr);
    unsigned char to[10] = {};
    EXPECT_FALSE(ReadFileZT(f, to, 10));
    EXPECT_EQ(SeekFileZT(f, 0, 1), 0u);  // unchanged
    EXPECT_TRUE(ReadFileZT(f, to, 3));
    EXPECT_EQ(to[2], 3);
    // Returns the old position, 3. Origin 2 counts from the last byte here, while in a file on
    // disk it counts from the end.
    EXPECT_EQ(SeekFileZT(f, 0, 2), 3u);
    EXPECT_TRUE(ReadFileZT(f, to, 1));
    EXPECT_EQ(to[0], 8);  // origin 2 lands on the last byte
    EXPECT_EQ(SeekFileZT(f, 100, 0), 8u);
    EXPECT_EQ(SeekFileZT(f, -100, 1), 8u);  // clamped to the end, then to the start
    EXPECT_EQ(SeekFileZT(f, 0, 1), 0u);
    EXPECT_TRUE(PutShortZT(f, 0x0A0B));
    // The write goes straight into the caller's block, high byte first, and is visible before the
    // file is closed.
    EXPECT_EQ(block[0], 0x0A);
    EXPECT_EQ(block[1], 0x0B);
    // One byte is left at offset 7 and a short needs two. The write fails as a whole, so the 8
    // stays in place.
    SeekFileZT(f, 7, 0);
    EXPECT_FALSE(PutShortZT(f, 1));  // would pass the end
    EXPECT_EQ(block[7], 8);
    EXPECT_EQ(GetFileLengthZT(f), 8);
    EXPECT_EQ(GetFileModificationDateZT(f), 0);
    CloseFileZT(f);
    EXPECT_EQ(OpenFileinMemoryZT(nullptr, 8, ZTFileRead), nullptr);
}

TEST_F(FileIO, ModificationDate) {
    dir.write("d.txt", "x");
    // 86400 seconds is one day after the Unix epoch, a date that a newly written file cannot have
    // by chance.
    struct utimbuf times = {86400, 86400};
    ASSERT_EQ(utime((dir / "d.txt").c_str(), &times), 0);
    ZTFileInfo *f = OpenFileZT(path("d.txt"), ZTFileQuery);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(GetFileModificationDateZT(f), 86400);
    CloseFileZT(f);
    // The folder's time is set after the file was created in it, because adding an entry updates
    // it.
    ASSERT_EQ(utime(dir.path().c_str(), &times), 0);
    ZTFileInfo *folder = OpenFolderZT(dir.path().c_str());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(GetFileModificationDateZT(folder), 86400);
    CloseFileZT(folder);
    EXPECT_EQ(GetFileModificationDateZT(nullptr), 0);
}

// 5368709120 is five times 2^30. Cut to 32 bits it would read as 1073741824, so the test notices a
// length that passes through a 32-bit value.
TEST_F(FileIO, LengthBeyondFourGigabytes) {
    std::string big = dir / "big.bin";
    int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate sets the length without writing data, so the file takes hardly any space where
    // sparse files are supported. Where the call fails, the test is skipped.
    if (::ftruncate(fd, 5368709120LL) != 0) {
        ::close(fd);
        GTEST_SKIP() << "no sparse files here";
    }
    ::close(fd);
    ZTFileInfo *f = OpenFileZT(big.data(), ZTFileQuery);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(GetFileLengthZT(f), 5368709120LL);
    CloseFileZT(f);
}

TEST_F(FileIO, ExistenceDeletionAndRenaming) {
    dir.write("a/inside.txt", "x");
    dir.write("f.txt", "y");
    EXPECT_TRUE(FileExistsZT(path("f.txt")));
    // Folders count as existing too, and a slash at the end of the name is accepted.
    EXPECT_TRUE(FileExistsZT(path("a/")));
    EXPECT_FALSE(FileExistsZT(path("missing")));
    EXPECT_FALSE(FileExistsZT(nullptr));

    // A folder can be renamed with slashes at the end of both names, and its contents move along
    // with it.
    EXPECT_TRUE(RenameFileZT(path("a/"), path("b/")));
    EXPECT_FALSE(FileExistsZT(path("a")));
    EXPECT_EQ(readAll(dir / "b/inside.txt"), "x");
    EXPECT_FALSE(RenameFileZT(path("a"), path("c")));
    EXPECT_EQ(GetErrorZT(), unsigned(ZTERR_NotFound));
    // 300 characters exceed the 255 bytes that common file systems allow for one name. The call
    // must fail cleanly for such a name too.
    std::string tooLong(300, 'n');
    EXPECT_FALSE(RenameFileZT(tooLong.data(), path("c")));

    EXPECT_FALSE(DeleteFileZT(path("b")));  // a folder is not deleted as a file
    EXPECT_TRUE(DeleteFileZT(path("f.txt")));
    EXPECT_FALSE(FileExistsZT(path("f.txt")));
    EXPECT_FALSE(DeleteFileZT(path("f.txt")));
    EXPECT_FALSE(DeleteFileZT(nullptr));
}

TEST_F(FileIO, OpenFailuresReportTheSystemReason) {
    EXPECT_EQ(OpenFileZT(path("none"), ZTFileRead), nullptr);
    EXPECT_EQ(GetErrorZT(), unsigned(ZTERR_NotFound));
    // Creating a file does not create the folders leading to it, so a missing parent is reported
    // as not found.
    EXPECT_EQ(CreateFileZT(path("no/such/file"), ZTFileWrite, 0, 0), nullptr);
    EXPECT_EQ(GetErrorZT(), unsigned(ZTERR_NotFound));
    dir.folder("sub");
    EXPECT_EQ(OpenFileZT(path("sub"), ZTFileRead), nullptr);  // a folder is not a file
    EXPECT_EQ(GetErrorZT(), unsigned(ZTERR_AccessDenied));
    // There is no system error behind a null name; creation then reports its own code,
    // ZTERR_CreateFailed.
    EXPECT_EQ(OpenFileZT(nullptr, ZTFileRead), nullptr);
    EXPECT_EQ(CreateFileZT(nullptr, ZTFileWrite, 0, 0), nullptr);
    EXPECT_EQ(GetErrorZT(), unsigned(ZTERR_CreateFailed));

    // Writing to a file opened for reading fails with access denied.
    dir.write("ro.txt", "abc");
    // The same call succeeds while the file is writable, so the failure below can only come from
    // the changed mode.
    ZTFileInfo *f = OpenFileZT(path("ro.txt"), ZTFileReadWrite);
    ASSERT_NE(f, nullptr);
    CloseFileZT(f);
    // Permission bits do not hold root back, so the check would fail when the tests run as root.
    if (geteuid() != 0) {
        chmod((dir / "ro.txt").c_str(), 0444);
        EXPECT_EQ(OpenFileZT(path("ro.txt"), ZTFileReadWrite), nullptr);
        EXPECT_EQ(GetErrorZT(), unsigned(ZTERR_AccessDenied));
    }
}

TEST_F(FileIO, CreateEmptiesAnExistingFile) {
    dir.write("e.txt", "old contents");
    ZTFileInfo *f = CreateFileZT(path("e.txt"), ZTFileWrite, 0x20202020, 0x20202020);
    ASSERT_NE(f, nullptr);
    // The old contents are gone as soon as the file is created, before any write or close.
    EXPECT_EQ(GetFileLengthZT(f), 0);
    CloseFileZT(f);
    EXPECT_EQ(readAll(dir / "e.txt"), "");
}

TEST(FileErrors, SystemErrorsTranslateByTheTable) {
    // A code of 0 means that the table has no translation for the error, as for EIO and EINTR.
    struct Row {
        int error;
        uint32_t code;
    } rows[] = {
        {ENOENT, ZTERR_NotFound},     {ENOTDIR, ZTERR_NotFound},        {EACCES, ZTERR_AccessDenied},
        {EPERM, ZTERR_AccessDenied},  {EBUSY, ZTERR_AccessDenied},      {ENOLCK, ZTERR_AccessDenied},
        {ENOMEM, ZTERR_General},      {ENOEXEC, ZTERR_BadFormat},       {EROFS, ZTERR_WriteProtected},
        {ENOSPC, ZTERR_DiskFull},     {EDQUOT, ZTERR_DiskFull},         {EIO, 0},
        {EINTR, 0},
    };
    for (const Row &row : rows) EXPECT_EQ(zt::files::translateSystemError(row.error), row.code) << row.error;
}

// Records come from the memory manager: without a running library nothing opens.
TEST(FileErrors, NothingOpensWithoutTheLibrary) {
    // This is a plain TEST without the fixture, so nothing starts the library. The folder is a
    // local object, and the call fails with the general code although the path itself could be
    // created.
    TempFolder dir;
    std::string name = dir / "x.bin";
    EXPECT_EQ(CreateFileZT(name.data(), ZTFileWrite, 0, 0), nullptr);
    EXPECT_EQ(GetErrorZT(), unsigned(ZTERR_General));
}

}  // namespace
