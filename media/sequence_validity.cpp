// Whether the frames of a sequence exist, found by listing its folder once.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/path_parts.h"
#include "platform/platform.h"
#include "zt_files.h"
#include "zt_gui.h"
#include "zt_media.h"

namespace {

constexpr unsigned long SomeFramesMissingText = 503015;

// `found` never exceeds `expected`, since each wanted number is counted at most once.
struct FrameCensus {
    size_t expected = 0;  // distinct numbers asked for
    size_t found = 0;     // of those, how many exist
    std::string sequenceName;
};

// A name with room for the two characters a template adds.
std::vector<char> withRoom(const std::string &text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + 8, 0);
    return buffer;
}

// Compares the wanted frame numbers with the folder's files. Null `numbers` stands for 0 to count
// - 1. A null name or a count of zero or less gives 0 of 0.
FrameCensus census(const char *name, const long *numbers, long count) {
    FrameCensus result;
    if (!name || count <= 0) return result;
    std::vector<long> wanted(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) wanted[size_t(i)] = numbers ? numbers[i] : i;
    std::sort(wanted.begin(), wanted.end());
    // Repeated numbers count once: 3, 3, 5 expects two frames. The sorted order is also what the
    // binary search below relies on.
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    result.expected = wanted.size();

    std::string path(name);
    std::string folder = zt::files::folderPart(path);
    std::vector<char> pattern = withRoom(path.substr(folder.size()));
    // A plain frame name is accepted as well as a template. With neither, `expected` is already
    // set and `found` stays 0, so the frames count as missing.
    if (!IsSequenceZT(pattern.data()) && !FileNameToSequenceNameZT(pattern.data())) return result;
    result.sequenceName = pattern.data();

    std::vector<zt::platform::FolderEntry> entries;
    zt::platform::listFolder(folder.empty() ? "./" : folder.c_str(), false, &entries);
    std::vector<bool> seen(wanted.size(), false);
    for (const auto &entry : entries) {
        if (entry.isFolder) continue;
        std::vector<char> entryName = withRoom(entry.name);
        if (!FileNameToSequenceNameZT(entryName.data())) continue;
        if (SequenceCmpZT(entryName.data(), pattern.data()) != 0) continue;
        long number = NameToSequenceNumberZT(entry.name.c_str());
        auto it = std::lower_bound(wanted.begin(), wanted.end(), number);
        if (it != wanted.end() && *it == number) {
            size_t index = size_t(it - wanted.begin());
            // f1 and f01 both carry number 1; without this check they would be counted as two
            // frames and hide a missing one.
            if (!seen[index]) {
                seen[index] = true;
                ++result.found;
            }
        }
    }
    return result;
}

}  // namespace

// One existing frame is enough for success; if others are missing, the user is told how many.
int IsSequenceValidZT(const char *name, long *numbers, long count) {
    FrameCensus frames = census(name, numbers, count);
    if (frames.found == 0) return 0;
    if (frames.found < frames.expected)
        UserMessageZT(SomeFramesMissingText, frames.sequenceName.c_str(),
                      long(frames.expected - frames.found));
    return 1;
}

// Requires every wanted frame and shows no message. An empty request gives 1 here, because 0 of 0
// match, whereas IsSequenceValidZT answers 0 to it.
int IsSequenceDataValidZT(const char *name, long *numbers, long count) {
    FrameCensus frames = census(name, numbers, count);
    return frames.found == frames.expected ? 1 : 0;
}
