// Sequence discovery: from one opened frame file to the whole numbered sequence
// in its folder.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/path_parts.h"
#include "files/system_errors.h"
#include "foundation/tag_args.h"
#include "media/sequence_groups.h"
#include "platform/platform.h"
#include "zt_files.h"
#include "zt_media.h"

namespace {

// The eight extra zero bytes hold the two characters FileNameToSequenceNameZT adds in place and
// keep the text terminated.
std::vector<char> withRoom(const std::string &text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + 8, 0);
    return buffer;
}

// A template path whose group has `digits` "#".
std::string widened(const std::string &folder, const char *name, int digits) {
    // Keeps the text through "[" and from "]" on, and replaces what stands between: "f[#].tga"
    // widened to 3 gives "f[###].tga". A name without a group comes back unchanged behind its
    // folder.
    size_t open, close;
    std::string text(name);
    if (!zt::media::findTemplateGroup(name, &open, &close)) return folder + text;
    return folder + text.substr(0, open + 1) + std::string(size_t(digits), '#') + text.substr(close);
}

void dropNumbers(ZTClip *clip) {
    FreeMemoryZT(clip->seqNumbers);
    clip->seqNumbers = nullptr;
}

}  // namespace

// Turns the clip's file spec into a template and fills in the frame count and, where needed, the
// sorted frame numbers. A lone file keeps its own spec and also counts as success; 0 means a
// missing spec, failed memory or a declined dialog.
int SequenceCheckZT(ZTClip *clip, TagItem *tags) {
    if (!clip || !clip->fileSpec) return 0;
    if (FindTagItem(ZTOC_SingleFrame, tags)) {
        dropNumbers(clip);
        clip->sourceFrames = 1;
        return 1;
    }
    std::string path(clip->fileSpec);
    std::string folder = zt::files::folderPart(path);
    std::vector<char> pattern = withRoom(path.substr(folder.size()));
    if (!FileNameToSequenceNameZT(pattern.data())) return 1;  // no digits: a single file

    char *templateSpec = MakeFileSpecZT((folder + pattern.data()).c_str());
    if (!templateSpec) return 0;
    // From here this function owns the old spec: each later exit must either hand it back to the
    // clip or free it.
    char *opened = clip->fileSpec;  // kept for a single frame and for the dialog
    clip->fileSpec = templateSpec;
    clip->sourceFrames = 0;
    clip->seqStep = 1;
    dropNumbers(clip);

    // One listing serves both the count and the numbers, so they always agree.
    std::vector<zt::platform::FolderEntry> entries;
    zt::platform::listFolder(folder.empty() ? "./" : folder.c_str(), false, &entries);
    std::vector<int32_t> numbers;
    int largestDigits = 0;
    for (const auto &entry : entries) {
        if (entry.isFolder) continue;
        std::vector<char> entryName = withRoom(entry.name);
        size_t start, length;
        // The run is measured before the next call overwrites the digits with "#"; its length
        // later decides how wide the template must be.
        if (!zt::media::findNumberRun(entryName.data(), &start, &length)) continue;
        FileNameToSequenceNameZT(entryName.data());
        // The comparison ignores how many "#" a group has, so frame9.tga and frame10.tga fall into
        // the same sequence.
        if (SequenceCmpZT(entryName.data(), pattern.data()) != 0) continue;
        // Read from the untouched entry name, since entryName no longer has its digits.
        numbers.push_back(int32_t(NameToSequenceNumberZT(entry.name.c_str())));
        largestDigits = std::max(largestDigits, int(length));
    }

    if (numbers.size() <= 1) {
        // The opened file alone (or a folder that could not be listed).
        FreeFileSpecZT(clip->fileSpec);
        clip->fileSpec = opened;
        clip->seqFirst = 0;
        clip->sourceFrames = 1;
        return 1;
    }
    // Set ahead of the allocation so that the failure exit leaves an error behind; cleared once
    // the table exists.
    zt::files::setError(ZTERR_General);
    auto *table = static_cast<int32_t *>(AllocMemoryZT(numbers.size() * sizeof(int32_t), 0));
    if (!table) {
        FreeFileSpecZT(opened);
        return 0;
    }
    zt::files::setError(ZTERR_None);
    std::sort(numbers.begin(), numbers.end());
    std::memcpy(table, numbers.data(), numbers.size() * sizeof(int32_t));
    clip->seqNumbers = table;
    clip->sourceFrames = int32_t(numbers.size());
    bool plain = true;
    // Numbers that equal their own index need no table: 0, 1, 2 drops it, while 1, 2, 3 or 0, 2, 3
    // keeps it.
    for (size_t i = 0; i < numbers.size() && plain; ++i) plain = numbers[i] == int32_t(i);
    if (plain) dropNumbers(clip);

    // Opening frame9.tga gives a single "#", too narrow for number 10, so the group grows to the
    // longest run found. If that spec cannot be made, the narrower template stays.
    if (SequenceDigitsZT(pattern.data()) < largestDigits) {
        if (char *wider = MakeFileSpecZT(widened(folder, pattern.data(), largestDigits).c_str())) {
            FreeFileSpecZT(clip->fileSpec);
            clip->fileSpec = wider;
        }
    }
    clip->seqFirst = 0;
    // The dialog gets the address of the old spec, so the pointer freed afterwards is whichever
    // one it leaves there.
    if (!FindTagItem(ZTOC_NoSequenceDialog, tags) && !SequenceCheckDialogZT(clip, &opened)) {
        FreeFileSpecZT(opened);
        zt::files::setError(ZTERR_Cancelled);
        return 0;
    }
    FreeFileSpecZT(opened);
    return 1;
}

int SequenceCheckZT(ZTClip *clip, ZTTagArg tag1, ...) { ZT_FORWARD_TAGS(tag1, SequenceCheckZT(clip, zt_tags)); }
