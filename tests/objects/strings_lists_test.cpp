// ztcString's buffer rules and the list classes over the list functions.
#include <gtest/gtest.h>

#include <cstring>

#include "support/temp_folder.h"
#include "zt_files.h"
#include "zt_objects.h"

namespace {

// The strings and lists take their memory from the library, so it is started before each test body
// and closed after it. Objects local to a body are destroyed before TearDown runs.
class ObjectStrings : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, static_cast<TagItem *>(nullptr)), nullptr); }
    void TearDown() override { CleanUpZT(); }
};

TEST_F(ObjectStrings, BufferGrowthAndEmptying) {
    ztcString s;
    EXPECT_EQ(s.Get()[0], 0) << "a never-set string reads as the empty text";
    EXPECT_NE(s.Get(), nullptr);
    s += 'x';
    EXPECT_EQ(s.length(), 1);
    // Appending reserves spare room, so adding single characters does not need a new buffer each
    // time. Construction from a text, below, takes just its 3 characters and the terminator.
    EXPECT_EQ(s.capacity(), 51);

    ztcString t("abc");
    EXPECT_EQ(t.capacity(), 4);
    char *buffer = t.Get();
    t.Set("");
    EXPECT_EQ(t.length(), 0);
    EXPECT_EQ(t.Get(), buffer) << "emptying keeps the buffer";

    // Appending a string to itself survives the buffer being replaced.
    ztcString u("ab");
    // The argument points into the very buffer that may be replaced, so the old one must stay
    // alive until its text is copied. The text doubles twice: "ab", "abab", "abababab".
    u += u.Get();
    u += u;
    EXPECT_STREQ(u.Get(), "abababab");
    EXPECT_TRUE(u == "abababab");
    EXPECT_FALSE(u == "ABABABAB");
    // The result points into the string's own buffer at the first match, so it is only good until
    // that buffer is replaced.
    EXPECT_STREQ(u.Contains("ba"), u.Get() + 1);
    EXPECT_EQ(ztcString().Contains("a"), nullptr);
}

TEST_F(ObjectStrings, FormatBufferAndUnicode) {
    ztcString s;
    s.Format("%d-%s", 42, "x");
    EXPECT_STREQ(s.Get(), "42-x");
    std::string longText(3000, 'a');
    s.Format("%s", longText.c_str());
    // Format stops at 1023 characters plus the terminator, where FileSpecToDos takes longer texts
    // whole.
    EXPECT_EQ(s.length(), 1023);

    ztcString b;
    // The 5 counts characters without the terminator; strcpy writes 6 bytes.
    char *room = b.GetStringBuffer(5);
    ASSERT_NE(room, nullptr);
    strcpy(room, "hello");
    // Writing straight into the buffer bypasses the stored length, so it has to be released before
    // length is asked for.
    b.ReleaseStringBuffer();
    EXPECT_EQ(b.length(), 5);

    ztcString w("a\xC3\xA9\xF0\x9F\x98\x80");  // a, e acute, an emoji
    unsigned long before = ZTEnv->allocCount - ZTEnv->freeCount;
    // The string owns the converted copy and frees it at the next call. After the second call the
    // first pointer must not be read.
    unsigned short *first = w.GetUnicode();
    unsigned short *second = w.GetUnicode();
    EXPECT_EQ(ZTEnv->allocCount - ZTEnv->freeCount, before + 1) << "the first copy was freed";
    (void)first;
    EXPECT_EQ(second[0], 'a');
    EXPECT_EQ(second[1], 0xE9);
    // The emoji is U+1F600, beyond 16 bits, so it becomes two units: 0xF600 remains after taking
    // off 0x10000, its upper ten bits 0x3D give 0xD83D and its lower ten 0x200 give 0xDE00.
    EXPECT_EQ(second[2], 0xD83D);
    EXPECT_EQ(second[3], 0xDE00);
    EXPECT_EQ(second[4], 0);
    // A number constructs the string from the text with that id, not from its digits.
    ztcString id(500000UL);
    EXPECT_STREQ(id.Get(), GetStringZT(500000));
}

TEST_F(ObjectStrings, ObjectsComeFromTheMemoryManager) {
    unsigned long outstanding = ZTEnv->allocCount - ZTEnv->freeCount;
    ztcString *s = new ztcString("abc");
    EXPECT_EQ(ZTEnv->allocCount - ZTEnv->freeCount, outstanding + 2) << "the object and its buffer";
    delete s;
    EXPECT_EQ(ZTEnv->allocCount - ZTEnv->freeCount, outstanding);
    ztcList *lists = new ztcList[3];
    // The three lists share one block, and an empty list allocates nothing of its own.
    EXPECT_EQ(ZTEnv->allocCount - ZTEnv->freeCount, outstanding + 1);
    delete[] lists;
    EXPECT_EQ(ZTEnv->allocCount - ZTEnv->freeCount, outstanding);
}

TEST_F(ObjectStrings, ListsSortAndSwap) {
    ztcList list;
    EXPECT_TRUE(list.IsEmpty());
    const char *names[] = {"delta", "alpha", "echo", "charlie", "bravo"};
    for (const char *n : names) ASSERT_NE(list.AddNode(n), nullptr);
    EXPECT_EQ(list.Entries(), 5);
    // The list functions see the same list.
    EXPECT_EQ(List_Entries(list.list()), 5);
    EXPECT_EQ(list.FindIndex("echo"), 2);
    ztcNode *echo = list.FindName("echo");
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(list.FindIndex(reinterpret_cast<ztcMinNode *>(echo)), 2);

    ztcMinNode *a = list.GetEntry(0), *b = list.GetEntry(1);
    // Neighbours are the delicate case, because each node's links point at the other one.
    list.EntrySwap(a, b);  // neighbours
    EXPECT_STREQ(reinterpret_cast<ztcNode *>(list.GetEntry(0))->name, "alpha");
    // The order is now bravo, delta, echo, charlie, alpha.
    list.EntrySwap(list.GetEntry(0), list.GetEntry(4));  // far apart
    EXPECT_STREQ(reinterpret_cast<ztcNode *>(list.GetEntry(4))->name, "alpha");

    // Both bounds are indexes and both are included, hence the minus one.
    list.SortByName(0, list.Entries() - 1);
    const char *sorted[] = {"alpha", "bravo", "charlie", "delta", "echo"};
    for (long i = 0; i < 5; ++i) EXPECT_STREQ(reinterpret_cast<ztcNode *>(list.GetEntry(i))->name, sorted[i]);

    // A removed node belongs to the caller, with its links cleared. It is cast back to ztcNode,
    // the type AddNode made, before it is deleted.
    ztcMinNode *head = list.RemHead();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->succ, nullptr);
    EXPECT_EQ(head->pred, nullptr);
    delete reinterpret_cast<ztcNode *>(head);
    while (ztcMinNode *n = list.RemTail()) delete reinterpret_cast<ztcNode *>(n);
    EXPECT_TRUE(list.IsEmpty());

    // A node deleted while in a list leaves it.
    ztcNode *x = list.AddNode("x");
    list.AddNode("y");
    // The destructor unlinks the node, so the list is not left pointing at freed memory.
    delete x;
    EXPECT_EQ(list.Entries(), 1);
    delete reinterpret_cast<ztcNode *>(list.RemHead());
}

}  // namespace

namespace {

TEST_F(ObjectStrings, FileSpecsAndInsertedNodes) {
    ztcString path("/tmp/clips/a.mov");
    char *spec = nullptr;
    // The spec is allocated for the caller, who frees it with FreeFileSpecZT.
    path.MakeFileSpec(&spec);
    ASSERT_NE(spec, nullptr);
    ztcString native;
    native.FileSpecToDos(spec);
    EXPECT_STREQ(native.Get(), "/tmp/clips/a.mov");
    FreeFileSpecZT(spec);
    std::string longPath = "/" + std::string(900, 'x');
    native.FileSpecToDos(longPath.c_str());
    // The slash and 900 letters.
    EXPECT_EQ(native.length(), 901) << "a long spec is not cut or overrun";

    ztcList list;
    list.AddNode("b");
    list.InsertNode("a", 0);
    // An index past the end appends, so 99 in a list of two puts "c" last.
    list.InsertNode("c", 99);
    EXPECT_STREQ(reinterpret_cast<ztcNode *>(list.GetEntry(0))->name, "a");
    EXPECT_STREQ(reinterpret_cast<ztcNode *>(list.GetEntry(2))->name, "c");
    while (ztcMinNode *n = list.RemHead()) delete reinterpret_cast<ztcNode *>(n);
}

}  // namespace
