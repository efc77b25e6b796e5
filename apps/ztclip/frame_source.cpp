#include "frame_source.h"

#include <algorithm>
#include <filesystem>

#include "messages.h"

namespace ztclip {

std::vector<std::pair<long, std::string>> filesOfTemplate(const std::string &path) {
    std::filesystem::path full(path);
    std::string folder = full.parent_path().string();
    std::string pattern = full.filename().string();
    std::vector<std::pair<long, std::string>> found;
    std::error_code failed;
    for (const auto &entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, failed)) {
        if (!entry.is_regular_file()) continue;
        std::string name = entry.path().filename().string();
        std::vector<char> templ(name.begin(), name.end());
        templ.resize(name.size() + 3, 0);  // the brackets make the name two longer
        if (!FileNameToSequenceNameZT(templ.data())) continue;
        if (SequenceCmpZT(templ.data(), pattern.c_str()) != 0) continue;
        found.push_back({NameToSequenceNumberZT(name.c_str()), entry.path().string()});
    }
    std::sort(found.begin(), found.end());
    return found;
}

FrameSource::~FrameSource() {
    for (ZTClip *clip : clips_) {
        EndClipIOZT(clip, TagDone);
        CloseClipZT(clip);
        FreeClipZT(clip);
    }
}

bool FrameSource::open(const std::string &given, std::string *error) {
    // A pattern typed as for other tools (take%04d.ei, frame.#.png) names its
    // sequence unless a file of that very name exists.
    std::string path = given;
    std::error_code failed;
    if (char pattern[4096]; !std::filesystem::exists(given, failed) &&
                            SequencePatternToTemplateZT(given.c_str(), pattern, sizeof pattern))
        path = pattern;
    sequence_ = IsSequenceZT(path.c_str()) != 0;
    if (sequence_) {
        for (auto &[number, file] : filesOfTemplate(path)) {
            numbers_.push_back(number);
            files_.push_back(file);
        }
        if (files_.empty()) {
            *error = "no files of the sequence " + path;
            return false;
        }
    } else {
        files_.push_back(path);
    }
    for (const std::string &file : files_) {
        // A file of a template is one frame of it, even when its module
        // would find the sequence around it.
        ZTClip *clip = sequence_ ? OpenClipZT(file.c_str(), ZTOC_NoSequenceDialog, 1ul,
                                              ZTOC_SingleFrame, 1ul, TagDone)
                                 : OpenClipZT(file.c_str(), ZTOC_NoSequenceDialog, 1ul, TagDone);
        if (!clip) {
            *error = "cannot open " + file + ": " + reason(GetErrorZT());
            return false;
        }
        clips_.push_back(clip);
        if (!BeginClipIOZT(clip, TagDone)) {
            *error = "cannot read " + file + ": " + reason(GetErrorZT());
            return false;
        }
        total_ += clip->frameCount;
    }
    return true;
}

bool FrameSource::read(long index, ZTBitmap *bitmap) {
    for (ZTClip *clip : clips_) {
        if (index < clip->frameCount) {
            ZTTimeValue time{double(index), clip->frameRate};
            // A frame of another size is scaled to the first clip's.
            return GetFrameZT(clip, bitmap, &time, nullptr, TagDone) != 0;
        }
        index -= clip->frameCount;
    }
    return false;
}

}  // namespace ztclip
