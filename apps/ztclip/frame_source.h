// Where ztclip's frames come from: one clip, or a numbered sequence of clip
// files (frame[####].ei) read one after another.
#ifndef ZTCLIP_FRAME_SOURCE_H
#define ZTCLIP_FRAME_SOURCE_H

#include <ztlib.h>

#include <string>
#include <vector>

namespace ztclip {

class FrameSource {
public:
    ~FrameSource();
    // Opens the file or the files of a template; false with `error` set.
    bool open(const std::string &path, std::string *error);
    long frameCount() const { return total_; }
    // The first clip, for its properties.
    ZTClip *firstClip() const { return clips_.empty() ? nullptr : clips_.front(); }
    const std::vector<std::string> &files() const { return files_; }
    std::vector<long> numbers() const { return numbers_; }
    bool isFileSequence() const { return sequence_; }
    // Reads frame `index` (counted over all files) into a 32-bit bitmap of the first clip's size.
    bool read(long index, ZTBitmap *bitmap);

private:
    std::vector<ZTClip *> clips_;
    std::vector<std::string> files_;
    std::vector<long> numbers_;
    long total_ = 0;
    bool sequence_ = false;
};

// The files of a template in its folder, sorted by number.
std::vector<std::pair<long, std::string>> filesOfTemplate(const std::string &path);

}  // namespace ztclip

#endif
