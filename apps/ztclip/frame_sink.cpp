/*
 * Writes bitmaps into clips through ZTLib, in one of two modes that open picks from the path. For
 * a plain path, open creates one clip that stays open until close; for a sequence template, each
 * write creates, fills and finishes a clip of its own. Both modes go through create, which
 * registers a temporary file with files_, and finish, which ends and frees the clip. close renames
 * the temporaries to their own names, so it comes last and only after writes that succeeded.
 */
#include "frame_sink.h"

#include <new>
#include <vector>

#include "messages.h"

namespace ztclip {

FrameSink::~FrameSink() {
    // The clip is finished before its temporary file is removed. A destructor has no one to hand
    // an error to, hence the null.
    if (clip_) finish(clip_, nullptr);
    files_.discard();
}

std::string FrameSink::fileFor(long number) const {
    if (!perFrame_) return path_;
    std::vector<char> name(path_.begin(), path_.end());
    // Sixteen extra zero bytes leave room for the longest number allowed below, the ten digits of
    // 2147483647, and for the terminator.
    name.resize(path_.size() + 16, 0);
    if (number < 0 || number > 0x7FFFFFFF || !SequenceNumberToNameZT(name.data(), number, 0)) return {};
    return name.data();
}

ZTClip *FrameSink::create(const std::string &file, std::string *error) {
    ZTClip *clip = NewClipZT();
    if (!clip) {
        *error = "out of memory";
        return nullptr;
    }
    std::string temporary;
    try {
        // The name is registered before the library creates the file, so whatever a later failure
        // leaves behind is still removed by discard.
        temporary = files_.add(file);
    } catch (const std::bad_alloc &) {
        *error = "out of memory";
        FreeClipZT(clip);
        return nullptr;
    }
    clip->fileSpec = MakeFileSpecZT(temporary.c_str());
    if (!clip->fileSpec) {
        *error = "out of memory";
        FreeClipZT(clip);
        return nullptr;
    }
    // The name's extension chooses the module; without one that lists it the
    // library would fall back to its default movie format under a wrong name.
    clip->format = nullptr;
    // Taken from the final name, not the temporary one. A zero word skips the search, and the
    // first module that lists the extension wins.
    const unsigned long extension = ExtensionWordZT(file.c_str());
    for (Node *n = ZTEnv->formatModuleList.head; n->succ && !clip->format && extension; n = n->succ) {
        auto *module = reinterpret_cast<ZTFormatDesc *>(n);
        for (int32_t i = 0; i < module->extCount && module->extensions; ++i)
            if (module->extensions[i] == extension) clip->format = module;
    }
    if (!clip->format) {
        *error = "cannot create " + file + ": no format module writes such files";
        FreeClipZT(clip);
        return nullptr;
    }
    clip->width = settings_.width;
    clip->height = settings_.height;
    clip->contents = 1;
    clip->frameRate = clip->fileRate = clip->openRate = settings_.rate;
    clip->alphaMode = settings_.alphaMode;
    clip->alphaInvert = 0;
    clip->alphaPremultiplied = 0;
    if (!CreateClipZT(clip, 0) || !BeginClipIOZT(clip, TagDone)) {
        unsigned long code = GetErrorZT();
        *error = "cannot create " + file + ": " +
                 (!clip->format ? "no format module writes such files"
                  : code == ZTERR_NotFound ? "its folder does not exist"
                  : code == ZTERR_ModuleFailed ? "the format module cannot write it"
                                               : reason(code));
        CloseClipZT(clip);
        FreeClipZT(clip);
        return nullptr;
    }
    return clip;
}

bool FrameSink::finish(ZTClip *clip, std::string *error) {
    bool ok = EndClipIOZT(clip, TagDone) != 0;
    CloseClipZT(clip);
    FreeClipZT(clip);
    if (!ok && error) *error = "cannot finish " + path_ + ": " + reason(GetErrorZT());
    return ok;
}

bool FrameSink::open(const std::string &path, const SinkSettings &settings, std::string *error) {
    path_ = path;
    settings_ = settings;
    perFrame_ = IsSequenceZT(path.c_str()) != 0;
    // No clip exists yet for a template, so an extension that no module lists is reported by the
    // first write.
    if (perFrame_) return true;
    clip_ = create(path, error);
    return clip_ != nullptr;
}

bool FrameSink::write(long number, ZTBitmap *bitmap, std::string *error) {
    if (!perFrame_) {
        // Time counts the frames written so far, not number: source frames 10 to 12 land at 0, 1
        // and 2 of the new clip.
        ZTTimeValue time{double(written_), clip_->frameRate};
        if (!AddFrameZT(clip_, bitmap, &time, nullptr, TagDone)) {
            *error = "cannot write frame " + std::to_string(written_) + " to " + path_ + ": " + reason(GetErrorZT());
            return false;
        }
        ++written_;
        return true;
    }
    std::string name = fileFor(number);
    if (name.empty()) {
        *error = "frame number " + std::to_string(number) + " does not fit the name " + path_;
        return false;
    }
    ZTClip *clip = create(name, error);
    if (!clip) return false;
    ZTTimeValue time{0.0, clip->frameRate};
    bool ok = AddFrameZT(clip, bitmap, &time, nullptr, TagDone) != 0;
    if (!ok) *error = "cannot write " + name + ": " + reason(GetErrorZT());
    // finish runs even after a failed AddFrameZT, because it frees the clip; the null then keeps
    // the earlier message.
    return finish(clip, ok ? error : nullptr) && ok;
}

bool FrameSink::close(std::string *error) {
    bool ok = true;
    if (clip_) {
        // clip_ is cleared first so that the destructor cannot finish the same clip again.
        ZTClip *clip = clip_;
        clip_ = nullptr;
        ok = finish(clip, error);
    }
    if (!ok) {
        files_.discard();
        return false;
    }
    return files_.commit(error);
}

}  // namespace ztclip
