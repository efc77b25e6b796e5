// Directory walks and the search iterator.
#include <fcntl.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files/file_type_codes.h"
#include "files/name_patterns.h"
#include "support/temp_folder.h"
#include "zt_files.h"

namespace {

using zt::test::TempFolder;

// Gives each test a running library and an empty folder tree of its own to search.
class FileSearch : public zt::test::LibraryTest {
protected:
    TempFolder dir;
};

// Collects what the walk callback receives; specs[i] and types[i] belong to the same file. A
// stopAfter of 0 lets the walk run to its end.
struct Seen {
    std::vector<std::string> specs;
    std::vector<unsigned long> types;
    int stopAfter = 0;
};

// `userData` carries the address of a Seen, which relies on long being as wide as a pointer. Each
// spec is copied into a string, so nothing depends on how long the walk keeps its text.
int record(char *spec, unsigned long type, long userData, int *stop) {
    auto *seen = reinterpret_cast<Seen *>(userData);
    seen->specs.push_back(spec);
    seen->types.push_back(type);
    if (seen->stopAfter && int(seen->specs.size()) >= seen->stopAfter) *stop = 1;
    return 0;
}

// `folders` is taken by value, which gives writable texts that live until the walk is over. The
// list must end with a null pointer; without folders it consists of that alone.
Seen walk(std::vector<std::string> folders, bool subfolders, int stopAfter = 0) {
    std::vector<char *> list;
    for (auto &f : folders) list.push_back(f.data());
    list.push_back(nullptr);
    Seen seen;
    seen.stopAfter = stopAfter;
    EXPECT_EQ(EnumFilesZT(list.data(), nullptr, record, reinterpret_cast<long>(&seen), subfolders), 1);
    return seen;
}

unsigned long code(char a, char b, char c, char d) {
    // The first character goes into the lowest byte, so 'TIF ' is 0x20464954. The last one is
    // widened before the shift, since a byte of 0x80 or more would otherwise reach the sign bit of
    // an int.
    return uint8_t(a) | uint8_t(b) << 8 | uint8_t(c) << 16 | static_cast<unsigned long>(uint8_t(d)) << 24;
}

// The code takes up to three characters after the last dot, in upper case, and a space as the
// fourth. Short extensions are filled with zero bytes, so "a.b" differs from a name without a dot,
// which gives four spaces.
TEST(FileTypeCodes, FromTheExtension) {
    EXPECT_EQ(zt::files::typeCodeOfName("Photo.jpeg"), code('J', 'P', 'E', ' '));
    EXPECT_EQ(zt::files::typeCodeOfName("README"), code(' ', ' ', ' ', ' '));
    EXPECT_EQ(zt::files::typeCodeOfName("a.b"), code('B', 0, 0, ' '));
    EXPECT_EQ(zt::files::typeCodeOfName("a.tif"), code('T', 'I', 'F', ' '));
    EXPECT_EQ(zt::files::typeCodeOfName("x.y.Gz"), code('G', 'Z', 0, ' '));
    EXPECT_EQ(zt::files::typeCodeOfName("end."), code(0, 0, 0, ' '));
}

TEST(NamePatterns, WildcardsIgnoreCase) {
    struct {
        const char *name, *pattern;
        bool match;
    } rows[] = {
        {"x.tif", "*tif*", true},    {"TIFFANY.txt", "*tif*", true}, {"abc", "*", true},
        {".", "*", true},            {"abc", "a?c", true},           {"abc", "a?d", false},
        {"aXbXc", "*b*c", true},     {"ab", "*b*c", false},          {"", "*", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
    };
    // The row with the long run of a's cannot match because it has no c. A matcher that tried
    // every way of sharing the letters among the stars would take extremely long to find that out.
    for (const auto &row : rows) EXPECT_EQ(zt::files::matchesPattern(row.name, row.pattern), row.match) << row.name;
}

TEST_F(FileSearch, WalkReportsFilesWithTypeCodes) {
    dir.write("top/a.tif", "");
    dir.write("top/README", "");
    dir.write("top/sub/b.jpeg", "");
    dir.folder("top/{namespace}");
    dir.write("top/{namespace}/hidden.txt", "");
    Seen flat = walk({dir / "top"}, false);
    // The order is part of the expectation: README comes before a.tif, as upper case sorts first
    // by byte value. Subfolders are neither entered nor reported in a flat walk.
    std::vector<std::string> expected = {dir / "top/README", dir / "top/a.tif"};
    EXPECT_EQ(flat.specs, expected);
    EXPECT_EQ(flat.types[1], code('T', 'I', 'F', ' '));

    // The slash after the folder must not be doubled in the reported paths. The folder {namespace}
    // is passed over together with the file inside it.
    Seen deep = walk({dir / "top/"}, true);
    std::set<std::string> names(deep.specs.begin(), deep.specs.end());
    EXPECT_EQ(names, (std::set<std::string>{dir / "top/README", dir / "top/a.tif", dir / "top/sub/b.jpeg"}));
}

TEST_F(FileSearch, WalkStopsAtTwentyLevels) {
    std::string path;
    // Puts one file into each of 26 nested levels, f0 to f25, so the number of files found tells
    // how deep the walk went.
    for (int level = 0; level <= 25; ++level) {
        dir.write("root/" + path + "f" + std::to_string(level), "");
        path += "d/";
    }
    Seen seen = walk({dir / "root"}, true);
    EXPECT_EQ(seen.specs.size(), 21u);  // levels 0 to 20
    for (const std::string &s : seen.specs) EXPECT_EQ(s.find("f21"), std::string::npos) << s;
}

TEST_F(FileSearch, StopFlagEndsTheWholeWalk) {
    dir.write("a/1", "");
    dir.write("a/2", "");
    dir.write("b/3", "");
    // The stop after the first file must also keep the walk from going on to folder b, not just
    // end the listing of a.
    Seen seen = walk({dir / "a", dir / "b"}, true, 1);
    EXPECT_EQ(seen.specs.size(), 1u);
    // An empty list and a null list are both valid and report nothing.
    EXPECT_EQ(walk({}, true).specs.size(), 0u);
    EXPECT_EQ(EnumFilesZT(nullptr, nullptr, record, 0, 1), 1);
}

TEST_F(FileSearch, LinksAreFollowedAndCyclesCut) {
    dir.write("tree/file.txt", "");
    dir.write("elsewhere/target.txt", "");
    std::filesystem::create_directory_symlink(dir / "tree", dir / "tree/loop");       // to its own folder
    std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "tree/other"); // to another folder
    std::filesystem::create_symlink(dir / "elsewhere/target.txt", dir / "tree/shortcut.txt");
    std::filesystem::create_symlink(dir / "nothing", dir / "tree/dangling");
    std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "tree/{shell}");
    Seen seen = walk({dir / "tree"}, true);
    // A multiset, because the same target is expected twice and a set would hide that.
    std::multiset<std::string> names(seen.specs.begin(), seen.specs.end());
    // Files reached through links are reported under their real path, so the expected path is
    // resolved as well.
    std::string target = std::filesystem::canonical(dir / "elsewhere/target.txt").string();
    // file.txt once; target.txt through the file link and through the folder link.
    EXPECT_EQ(names.count(dir / "tree/file.txt"), 1u);
    EXPECT_EQ(names.count(target), 2u);
    // The exact total shows that the loop, the dangling link and the link named {shell}
    // contributed nothing.
    EXPECT_EQ(names.size(), 3u);
}

char *nextName(const ZTSearchCriteria &criteria, ZTSearchState *state, long *date = nullptr,
               int64_t *size = nullptr) {
    return FindNextFileZT(criteria, state, date, size);
}

// Runs one search from start to end and returns the bare names. Each spec is copied before it is
// freed, and every call gets the same criteria. Names found twice appear once in the set.
std::set<std::string> findAll(const ZTSearchCriteria &criteria) {
    ZTSearchState state{};
    EXPECT_EQ(InitFileFindZT(criteria, &state), 1);
    std::set<std::string> found;
    while (char *spec = nextName(criteria, &state)) {
        std::string s(spec);
        FreeFileSpecZT(spec);
        found.insert(s.substr(s.rfind('/') + 1));
    }
    EndFileFindZT(&state);
    return found;
}

ZTSearchCriteria criteriaFor(const std::string &folder, const char *part) {
    // Starting from zeros leaves every filter and the subfolder search off until a test sets them.
    // snprintf cuts texts that are too long and always terminates them.
    ZTSearchCriteria c{};
    std::snprintf(c.folder, sizeof c.folder, "%s", folder.c_str());
    std::snprintf(c.namePart, sizeof c.namePart, "%s", part);
    return c;
}

TEST_F(FileSearch, NameFragment) {
    dir.write("s/x.tif", "");
    dir.write("s/tiffany.txt", "");
    dir.write("s/other.png", "");
    dir.folder("s/tiffs");
    dir.write("s/sub/deep.tif", "");
    // A plain fragment matches anywhere in the name and finds folders too. The file deep.tif is
    // missing because subfolders are not searched.
    EXPECT_EQ(findAll(criteriaFor(dir / "s", "tif")), (std::set<std::string>{"x.tif", "tiffany.txt", "tiffs"}));
    // An empty fragment matches every entry, even "." and "..".
    EXPECT_EQ(findAll(criteriaFor(dir / "s", "")),
              (std::set<std::string>{".", "..", "x.tif", "tiffany.txt", "other.png", "tiffs", "sub"}));
    // With a wildcard the pattern must fit the whole name, so tiffany.txt and tiffs drop out. The
    // folder sub is searched although its own name does not match.
    ZTSearchCriteria c = criteriaFor(dir / "s/", "*.tif");
    c.subfolders = 1;
    EXPECT_EQ(findAll(c), (std::set<std::string>{"x.tif", "deep.tif"}));
}

TEST_F(FileSearch, DateFilter) {
    std::string recent = dir.write("d/recent.txt", "");
    std::string old = dir.write("d/old.txt", "");
    time_t now = std::time(nullptr);
    // The two files are 72 hours and one hour old. The limit set below falls between them, so each
    // direction of the filter finds exactly one.
    struct utimbuf oldTimes = {now - 72 * 3600, now - 72 * 3600};
    struct utimbuf recentTimes = {now - 3600, now - 3600};
    utime(old.c_str(), &oldTimes);
    utime(recent.c_str(), &recentTimes);
    utime((dir / "d").c_str(), &oldTimes);
    ZTSearchCriteria c = criteriaFor(dir / "d", ".txt");
    c.byDate = 1;
    c.dateAmount = 2;
    c.dateUnit = 2;
    EXPECT_EQ(findAll(c), (std::set<std::string>{"recent.txt"}));
    c.olderThan = 1;
    EXPECT_EQ(findAll(c), (std::set<std::string>{"old.txt"}));

    ZTSearchState state{};
    InitFileFindZT(c, &state);
    long date = 0;
    // Only old.txt passes the filter here, so the first result must carry its time, in seconds
    // since the epoch.
    char *spec = nextName(c, &state, &date);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(date, long(now - 72 * 3600));
    FreeFileSpecZT(spec);
    EndFileFindZT(&state);
}

TEST_F(FileSearch, SizeFilterAndLargeSizes) {
    dir.write("z/small.bin", std::string(1000, 'x'));
    dir.write("z/exact.bin", std::string(1024, 'x'));
    dir.write("z/large.bin", std::string(3000, 'x'));
    ZTSearchCriteria c = criteriaFor(dir / "z", ".bin");
    c.bySize = 1;
    c.sizeAmount = 1;
    c.sizeUnit = 2;
    // The file of exactly 1024 bytes passes in both directions, so the limit is 1024 bytes and
    // counts as inside either way.
    EXPECT_EQ(findAll(c), (std::set<std::string>{"exact.bin", "large.bin"}));
    c.atMost = 1;
    EXPECT_EQ(findAll(c), (std::set<std::string>{"small.bin", "exact.bin"}));

    // Created only now, as it would otherwise turn up in the size searches above.
    std::string big = dir / "z/huge.bin";
    int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    bool sparse = ::ftruncate(fd, 5368709120LL) == 0;
    ::close(fd);
    if (!sparse) GTEST_SKIP() << "no sparse files here";
    ZTSearchCriteria h = criteriaFor(dir / "z", "huge");
    ZTSearchState state{};
    InitFileFindZT(h, &state);
    int64_t size = 0;
    char *spec = nextName(h, &state, nullptr, &size);
    ASSERT_NE(spec, nullptr);
    // The size must arrive in full; five times 2^30 does not fit into 32 bits.
    EXPECT_EQ(size, 5368709120LL);
    FreeFileSpecZT(spec);
    EndFileFindZT(&state);
}

TEST_F(FileSearch, StateLifecycle) {
    EXPECT_EQ(InitFileFindZT(criteriaFor(dir.path(), ""), nullptr), 0);
    ZTSearchCriteria c = criteriaFor(dir / "missing", "");
    ZTSearchState state{};
    InitFileFindZT(c, &state);
    EXPECT_EQ(nextName(c, &state), nullptr);  // an unreadable folder yields nothing
    EndFileFindZT(&state);
    EndFileFindZT(&state);  // twice is harmless

    // Ending in the middle releases the queue and the listing.
    dir.write("m/a/1", "");
    dir.write("m/b/2", "");
    ZTSearchCriteria m = criteriaFor(dir / "m", "");
    m.subfolders = 1;
    // The state is used again after it was ended, so the start of a search has to set it up anew.
    InitFileFindZT(m, &state);
    char *first = nextName(m, &state);
    ASSERT_NE(first, nullptr);
    FreeFileSpecZT(first);
    EndFileFindZT(&state);
}

}  // namespace
