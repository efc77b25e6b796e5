// Where ztclip writes frames: one new clip through the module its name
// chooses, or one file per frame when the name is a template. Files are
// written under temporary names and take their own names only at close.
#ifndef ZTCLIP_FRAME_SINK_H
#define ZTCLIP_FRAME_SINK_H

#include <ztlib.h>

#include <string>

#include "output_files.h"

namespace ztclip {

struct SinkSettings {
    int width = 0, height = 0;
    double rate = 30.0;
    int32_t alphaMode = ZTAlphaStored;
};

class FrameSink {
public:
    ~FrameSink();
    // Checks that a module writes such files; false with `error` set.
    bool open(const std::string &path, const SinkSettings &settings, std::string *error);
    // Writes frame `number` (its file number for a template).
    bool write(long number, ZTBitmap *bitmap, std::string *error);
    // Finishes the clip and puts the files in place; false when closing failed.
    // Without it, nothing written is kept.
    bool close(std::string *error);
    // The file frame `number` goes to (for a template, its numbered name); empty when none fits.
    std::string fileFor(long number) const;

private:
    ZTClip *create(const std::string &file, std::string *error);
    bool finish(ZTClip *clip, std::string *error);

    std::string path_;
    SinkSettings settings_;
    bool perFrame_ = false;
    ZTClip *clip_ = nullptr;
    long written_ = 0;
    OutputFiles files_;
};

}  // namespace ztclip

#endif
