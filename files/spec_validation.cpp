// Validation of stored or kept paths: the file is looked for where it was, in
// the caller's search folders (and their subfolders), and finally by asking the
// user. Image sequence names stand for their numbered frames.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/path_parts.h"
#include "files/spec_validation.h"
#include "foundation/tag_args.h"
#include "platform/platform.h"
#include "zt_files.h"
#include "zt_gui.h"
#include "zt_media.h"

namespace {

// Library texts of the question that asks the user to locate a missing file.
constexpr unsigned long MissingSequenceText = 500002;
constexpr unsigned long MissingFileText = 500003;
constexpr unsigned long LocateButtonText = 500006;
constexpr unsigned long SkipButtonText = 500007;

// The ZTFS_ tags in one place. Output pointers stay null when their tag is absent, so each write
// through them is guarded.
struct Options {
    bool askUser = false, noCheck = false, subfolders = false;
    int *isSequence = nullptr, *framesValid = nullptr, *located = nullptr;
    long *frames = nullptr;
    long frameCount = 0;
    // An array of folder paths ended by a null pointer; searchFolders walks it up to that end.
    char **folders = nullptr;
    char *storedPath = nullptr;

    // Frames are checked only when a count was given. The frames list itself may be null even
    // then.
    bool checkFrames() const { return frameCount > 0; }

    // A tag given twice takes its last value. Unknown tags are ignored.
    explicit Options(TagItem *tags) {
        TagItem *state = tags;
        while (TagItem *item = NextTagItem(&state)) {
            switch (item->tag) {
            case ZTFS_AskUser: askUser = true; break;
            case ZTFS_IsSequence: isSequence = reinterpret_cast<int *>(item->data); break;
            case ZTFS_Frames: frames = reinterpret_cast<long *>(item->data); break;
            case ZTFS_FramesValid: framesValid = reinterpret_cast<int *>(item->data); break;
            case ZTFS_FrameCount: frameCount = long(item->data); break;
            case ZTFS_SearchFolders: folders = reinterpret_cast<char **>(item->data); break;
            case ZTFS_Located: located = reinterpret_cast<int *>(item->data); break;
            case ZTFS_SearchSubfolders: subfolders = true; break;
            case ZTFS_NoCheck: noCheck = true; break;
            case ZTFS_StoredPath: storedPath = reinterpret_cast<char *>(item->data); break;
            default: break;
            }
        }
    }
};

// A path text with room for what the sequence functions add to it.
std::vector<char> workingCopy(const std::string &text) {
    // The added 32 bytes are zeros, so they end the text as well as leaving room to grow:
    // "img[###].png" with 12 characters gets 44 bytes.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + 32, 0);
    return buffer;
}

bool exists(const std::string &path) { return FileExistsZT(path.c_str()) != 0; }

// The strict test, used for folders that are searched. It works on a copy, as the sequence
// functions take a writable buffer.
bool sequenceHasAll(const std::string &templatePath, const Options &options) {
    std::vector<char> name = workingCopy(templatePath);
    return IsSequenceDataValidZT(name.data(), options.frames, options.frameCount) != 0;
}

// The looser test, used for the stored location and for the final result of a search.
bool sequenceHasSome(const std::string &templatePath, const Options &options) {
    std::vector<char> name = workingCopy(templatePath);
    return IsSequenceValidZT(name.data(), options.frames, options.frameCount) != 0;
}

// The name of the frame a search looks for to find a sequence: its last frame.
bool frameNameToSeek(const std::string &sequenceName, const Options &options, std::string *name) {
    // With the list {1, 5, 9} it seeks frame 9, with a count of 24 and no list frame 23, and
    // without a count frame 0.
    long number = 0;
    if (options.frames && options.frameCount > 0)
        number = options.frames[options.frameCount - 1];
    else if (options.frameCount > 0)
        number = options.frameCount - 1;
    std::vector<char> buffer = workingCopy(sequenceName);
    if (!SequenceNumberToNameZT(buffer.data(), number, 0)) return false;
    *name = buffer.data();
    return true;
}

// Carries the search through EnumFilesZT's user data. The pointers refer to variables of
// searchFolders, so it must not outlive that call.
struct SubfolderSearch {
    const std::string *sought;
    const std::string *sequenceName;  // null for a plain file
    const Options *options;
    std::string found;
};

// Always returns 0; a hit is reported through found, and the enumeration is ended through stop.
int searchCallback(char *spec, unsigned long, long userData, int *stop) {
    auto *search = reinterpret_cast<SubfolderSearch *>(userData);
    std::string path(spec);
    std::string name = path.substr(zt::files::namePartOffset(path));
    if (CompareNamesZT(name.c_str(), search->sought->c_str()) != 0) return 0;
    // The sought name is that of a single frame. For a sequence the result must be the template
    // again, placed in the folder where the frame was found.
    std::string candidate =
        search->sequenceName ? zt::files::folderPart(path) + *search->sequenceName : path;
    // One matching frame isn't enough: an incomplete sequence is passed over and the search goes
    // on in other folders.
    if (search->sequenceName && search->options->checkFrames() && !sequenceHasAll(candidate, *search->options))
        return 0;
    search->found = candidate;
    *stop = 1;
    return 0;
}

// Looks for the file or sequence in the search folders; empty when not found.
std::string searchFolders(const std::string &storedName, bool isSequence, const Options &options) {
    std::string sought = storedName;
    // A sequence has no file of its own name, so a frame name stands in for it. If none can be
    // formed, there is nothing to look for.
    if (isSequence && !frameNameToSeek(storedName, options, &sought)) return {};
    if (options.subfolders) {
        SubfolderSearch search{&sought, isSequence ? &storedName : nullptr, &options, {}};
        EnumFilesZT(options.folders, nullptr, searchCallback, reinterpret_cast<long>(&search), 1);
        return search.found;
    }
    for (char **folder = options.folders; *folder; ++folder) {
        std::string base = zt::files::asFolder(*folder);
        // A cheap test for one file comes before the check of the whole frame list.
        if (!exists(base + sought)) continue;
        // The first folder that has the file wins, so the order of the caller's folders is their
        // priority.
        if (!isSequence) return base + sought;
        std::string candidate = base + storedName;
        if (!options.checkFrames() || sequenceHasAll(candidate, options)) return candidate;
    }
    return {};
}

// The spec of the first existing frame of a sequence numbered at least `first`
// and below the largest number its digits hold; empty when there is none. The
// folder is listed once instead of trying every number.
std::string firstExistingFrame(const std::string &templatePath, long first) {
    std::string folder = zt::files::folderPart(templatePath);
    std::string listed = folder.empty() ? std::string("./") : folder;
    if (!exists(listed)) return {};
    std::string name = templatePath.substr(folder.size());
    // The digit count fixes the longest number accepted below; a name without a digit group can't
    // be a template.
    int digits = SequenceDigitsZT(name.data());
    if (digits <= 0) return {};
    long long largest = 1;
    // Ten to the 18th still fits a long long, hence the cap. Three digits give 1000, then 999
    // after the subtraction.
    for (int i = 0; i < std::min(digits, 18); ++i) largest *= 10;
    largest -= 1;

    // The template's text around its group: frames are prefix + digits + suffix.
    size_t open = std::string::npos, close = std::string::npos;
    // Finds the first "[" followed by nothing but "#" up to "]". In "a[x]b[##].png" the "[x]" is
    // passed over, leaving the prefix "a[x]b" and the suffix ".png".
    for (size_t at = name.find('['); at != std::string::npos; at = name.find('[', at + 1)) {
        size_t end = at + 1;
        while (end < name.size() && name[end] == '#') ++end;
        if (end < name.size() && name[end] == ']') {
            open = at;
            close = end;
            break;
        }
    }
    if (open == std::string::npos) return {};
    std::string prefix = name.substr(0, open), suffix = name.substr(close + 1);

    std::vector<zt::platform::FolderEntry> entries;
    zt::platform::listFolder(listed.c_str(), false, &entries);
    std::vector<long long> numbers;
    for (const auto &entry : entries) {
        const std::string &n = entry.name;
        // The name must be longer than prefix and suffix together. This leaves at least one
        // character for the number and keeps the two from overlapping in a short name.
        if (entry.isFolder || n.size() <= prefix.size() + suffix.size()) continue;
        if (n.compare(0, prefix.size(), prefix) != 0 ||
            n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // What lies between the two is the number: "img007.png" with prefix "img" and suffix
        // ".png" has 10 - 7 = 3 characters and gives 7.
        size_t length = n.size() - prefix.size() - suffix.size();
        // Shorter numbers pass, so "img7.png" also yields 7; whether the frame exists under the
        // template's own form is decided by the last loop.
        if (length > size_t(digits)) continue;
        long long value = 0;
        bool allDigits = true;
        for (size_t i = prefix.size(); i < prefix.size() + length; ++i) {
            if (n[i] < '0' || n[i] > '9') {
                allDigits = false;
                break;
            }
            value = value * 10 + (n[i] - '0');
        }
        if (allDigits && value >= first && value < largest) numbers.push_back(value);
    }
    // A folder listing has no numeric order, and the lowest frame is wanted.
    std::sort(numbers.begin(), numbers.end());
    // "img7.png" and "img007.png" both give 7, which needs trying only once.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (long long number : numbers) {
        std::vector<char> buffer = workingCopy(templatePath);
        // Builds the frame name in the buffer and accepts it only if the validation succeeds;
        // otherwise the next higher number is tried.
        if (SequenceNumberToNameValidateZT(buffer.data(), long(number))) return buffer.data();
    }
    return {};
}

// Asks the user to locate the file; the picked file's spec, or empty.
std::string askUser(const std::string &storedName, bool isSequence, const Options &options) {
    // The user may decline, which ends the search with an empty result before any file dialog
    // opens.
    if (!AskUser2ZT(LocateButtonText, SkipButtonText, isSequence ? MissingSequenceText : MissingFileText,
                    storedName.c_str()))
        return {};
    char folder[1024] = "";
    if (options.folders && options.folders[0]) {
        std::string start = zt::files::asFolder(options.folders[0]);
        // The dialog starts in the first search folder. A path that doesn't fit with its zero is
        // not cut but left out, and the dialog then gets no folder.
        if (start.size() < sizeof folder) std::memcpy(folder, start.c_str(), start.size() + 1);
    }
    // The strings travel as integer tag values, so folder and storedName must stay alive until the
    // call returns.
    char *picked = folder[0] ? AskFileNameZT(ZTFD_FormatModules, 0UL, ZTFD_Folder, reinterpret_cast<unsigned long>(folder),
                                             ZTFD_FileName, reinterpret_cast<unsigned long>(storedName.c_str()), TagDone)
                             : AskFileNameZT(ZTFD_FormatModules, 0UL, ZTFD_FileName,
                                             reinterpret_cast<unsigned long>(storedName.c_str()), TagDone);
    if (!picked) return {};
    // The picked file may belong to a sequence: let the sequence check decide.
    ZTClip clip{};
    // The rest of the clip is zero; the picked name and a step of 1 are all the sequence check is
    // given.
    clip.seqStep = 1;
    clip.fileSpec = picked;
    std::string result;
    // Taken from the clip and not from picked, since the check may have put a sequence name there.
    if (SequenceCheckZT(&clip, nullptr) && clip.fileSpec) result = clip.fileSpec;
    // The result is a copy of the text, so the clip's number list and spec can be released,
    // whether the check succeeded or not.
    FreeMemoryZT(clip.seqNumbers);
    FreeFileSpecZT(clip.fileSpec);
    return result;
}

// The target needs ZTMaxStoredPath + 1 bytes; a longer path is cut there and still ends with a
// zero.
void copyStoredPath(char *to, const char *path) {
    if (!to) return;
    size_t length = std::min<size_t>(std::strlen(path), ZTMaxStoredPath);
    std::memcpy(to, path, length);
    to[length] = 0;
}

}  // namespace

namespace zt::files {

// Tries the stored location, then the search folders, then the user, each only if the one before
// found nothing. Returns a new spec or null; a null path is treated as empty text.
char *validateSpec(const char *path, TagItem *tags) {
    Options options(tags);
    std::string text(path ? path : "");
    bool isSequence = IsSequenceZT(text.data()) != 0;
    // The outputs get their defaults first, because the noCheck return below skips the rest.
    if (options.located) *options.located = 0;
    if (options.isSequence) *options.isSequence = isSequence;
    if (options.storedPath) *options.storedPath = 0;
    // Only the name part is looked for elsewhere; the stored folder takes no part in the search.
    std::string storedName = text.substr(foreignNamePartOffset(text));

    std::string found = text;
    if (!options.noCheck) {
        bool present = isSequence ? (!options.checkFrames() || sequenceHasSome(text, options)) : exists(text);
        if (!present) found.clear();
    }
    // Reports the path as it was given, even if the file is then found somewhere else or not at
    // all.
    copyStoredPath(options.storedPath, text.c_str());
    if (options.noCheck) return MakeFileSpecZT(text.c_str());

    if (found.empty() && options.folders && !storedName.empty()) {
        found = searchFolders(storedName, isSequence, options);
        if (!found.empty() && isSequence && options.checkFrames() && !sequenceHasSome(found, options))
            found.clear();
    }
    if (found.empty() && options.askUser) {
        found = askUser(storedName, isSequence, options);
        if (!found.empty()) {
            // The user may have picked a single file for a sequence or the reverse, so the kind is
            // determined again from the pick.
            isSequence = IsSequenceZT(found.data()) != 0;
            if (options.located) *options.located = 1;
        }
    }
    if (!found.empty() && isSequence) {
        long first = (options.frames && options.frameCount > 0) ? options.frames[0] : 0;
        // A sequence is returned as the spec of its first existing frame, counted from the first
        // listed number or from 0. If no frame exists, the result is null.
        found = firstExistingFrame(found, first);
    }

    if (options.isSequence) *options.isSequence = isSequence;
    char *result = found.empty() ? nullptr : MakeFileSpecZT(found.c_str());
    if (options.framesValid)
        *options.framesValid = (result && isSequence && options.checkFrames())
                                   ? IsSequenceDataValidZT(result, options.frames, options.frameCount)
                                   : 0;
    return result;
}

}  // namespace zt::files

// Turns a null path away here, since validateSpec would go on with an empty text and could still
// ask the user.
char *MakeFileSpecValidateZT(const char *path, TagItem *tags) {
    if (!path) return nullptr;
    return zt::files::validateSpec(path, tags);
}

// Passes its tags to the overload above, so both forms treat a null path alike.
char *MakeFileSpecValidateZT(const char *path, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, MakeFileSpecValidateZT(path, zt_tags));
}
