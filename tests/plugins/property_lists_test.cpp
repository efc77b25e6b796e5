// Property lists of image plug-ins: what each property does to the module's
// description, and the lists that refuse a plug-in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/formats/external/property_lists.h"

namespace zt::test {
namespace {

using zt::media::external::PluginDescription;

// Builds property lists in memory and hands them to parsePropertyList, checking which are refused
// and what the accepted ones put into the description. Four-letter codes are packed here with the
// first letter in the top byte, but ListBuilder stores each word little-endian, so the letters lie
// reversed in the list. Many cases extend the short list from basic, so that one added property or
// changed byte decides the outcome.
uint32_t code(const char *four) {
    return uint32_t(uint8_t(four[0])) << 24 | uint32_t(uint8_t(four[1])) << 16 | uint32_t(uint8_t(four[2])) << 8 |
           uint32_t(uint8_t(four[3]));
}

// Gathers the records and their count. The list's header is made only in bytes, so properties can
// be added until then.
class ListBuilder {
public:
    ListBuilder &add(const char *key, std::vector<uint8_t> data) {
        put(code("8BIM"));
        put(code(key));
        put(0);
        // The length leaves out the padding. For "name" with 5 data bytes it is 5, then 3 zeros
        // follow, and the record takes 16 + 8 = 24 bytes.
        put(uint32_t(data.size()));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        while (bytes_.size() % 4) bytes_.push_back(0);
        ++count_;
        return *this;
    }
    ListBuilder &word(const char *key, uint32_t value) { return add(key, le(value)); }
    // Puts the version in bytes 0 to 3 and the count in bytes 4 to 7, ahead of the records. The
    // case that alters b[4] relies on this layout.
    std::vector<uint8_t> bytes(int32_t version = 0) const {
        std::vector<uint8_t> out = le(uint32_t(version));
        std::vector<uint8_t> count = le(count_);
        out.insert(out.end(), count.begin(), count.end());
        out.insert(out.end(), bytes_.begin(), bytes_.end());
        return out;
    }
    static std::vector<uint8_t> le(uint32_t v) {
        return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    }

private:
    void put(uint32_t v) {
        auto b = le(v);
        bytes_.insert(bytes_.end(), b.begin(), b.end());
    }
    std::vector<uint8_t> bytes_;
    uint32_t count_ = 0;
};

// Holds the kind and a mode with bit 3 set, giving 8 + 20 + 20 = 48 bytes. The refused cases show
// that neither property can be left out or replaced by the other values tried.
ListBuilder basic() {
    ListBuilder list;
    list.word("kind", code("8BIF")).add("mode", {1 << 3, 0});
    return list;
}

bool parse(const std::vector<uint8_t> &bytes, PluginDescription *d) {
    return zt::media::external::parsePropertyList(bytes.data(), bytes.size(), d);
}

TEST(PropertyLists, RefusingLists) {
    // In "truncated", losing 3 bytes takes the mode's 2 padding bytes and one of its 2 data bytes,
    // so the cut reaches real data. In "count beyond the data" the count rises from 2 to 9 with no
    // records added.
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"another kind", ListBuilder().word("kind", code("8BFM")).add("mode", {8, 0}).bytes()},
        {"no kind", ListBuilder().add("mode", {8, 0}).bytes()},
        {"version 2", basic().word("vers", 2).bytes()},
        {"positive list version", basic().bytes(1)},
        {"another host", basic().word("host", code("PSPR")).bytes()},
        {"no basic mode", ListBuilder().word("kind", code("8BIF")).add("mode", {0x10, 0}).bytes()},
        {"truncated", [] { auto b = basic().bytes(); b.resize(b.size() - 3); return b; }()},
        {"count beyond the data", [] { auto b = basic().bytes(); b[4] = 9; return b; }()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new description for each case, so nothing carries over from the one before.
        PluginDescription d;
        EXPECT_FALSE(parse(c.bytes, &d));
    }
}

TEST(PropertyLists, PropertiesFillTheDescription) {
    PluginDescription d;
    auto list = basic()
                    .word("vers", 1)
                    .word("host", code("ORVN"))
                    .add("name", {4, 'T', 'a', 'r', 'g'})
                    .add("fmTC", [] { auto a = ListBuilder::le(code("TPIC")), b = ListBuilder::le(code("    "));
                                       // Two codes in one property, 8 bytes; the first is the one
                                       // expected in fileType.
                                       a.insert(a.end(), b.begin(), b.end()); return a; }())
                    .word("RdEx", code("TGA "))
                    .word("fftE", code("vda "))
                    .add("fmtf", {0x20, 0, 0, 0x80})          // reads, does not write, module bit
                    .add("mxch", {0, 0, 0, 0, 0, 0, 4, 0})    // four channels: alpha
                    .add("mxsz", {0x00, 0x10, 0x00, 0x08})
                    .add("wx86", {'M', 'a', 'i', 'n', 0})
                    .bytes();
    ASSERT_TRUE(parse(list, &d));
    EXPECT_TRUE(d.makers);
    // The first data byte, 4, is the name's length and does not become part of it.
    EXPECT_EQ(d.name, "Targ");
    EXPECT_EQ(d.fileType, code("TPIC"));
    ASSERT_EQ(d.extensions.size(), 1u);
    // "TGA " becomes 0x74676100, with zero where the blank was.
    EXPECT_EQ(d.extensions[0], code("tga") & 0xFFFFFF00u);  // lower-cased, the blank dropped
    ASSERT_EQ(d.filterExtensions.size(), 1u);
    // 4 stands for reading. The bit for writing, 8, is absent because the flags deny it; the list
    // below without flags gets 4 + 8 = 12.
    EXPECT_EQ(d.capabilities, 4u | 1u | 1024u);
    // The sizes are 16-bit little-endian, width first: 00 10 is 0x1000 = 4096 and 00 08 is 0x0800
    // = 2048.
    EXPECT_EQ(d.maxWidth, 4096);
    EXPECT_EQ(d.maxHeight, 2048);
    EXPECT_EQ(d.entryName, "Main");

    PluginDescription placeholder;
    // This entry name is accepted but comes out empty, unlike "Main" above, which is kept without
    // its closing zero.
    ASSERT_TRUE(parse(basic().add("wx86", {'E', 'N', 'T', 'R', 'Y', 'N', 'A', 'M', 'E', '1', 0}).bytes(), &placeholder));
    EXPECT_EQ(placeholder.entryName, "");
    EXPECT_EQ(placeholder.capabilities, 12u);  // without format flags: read and write
    EXPECT_FALSE(placeholder.makers);
}

}  // namespace
}  // namespace zt::test
