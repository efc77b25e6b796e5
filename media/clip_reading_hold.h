// A clip held open, with its I/O begun, for a look at its frames: what the
// hold opened or began it ends again, and nothing the caller had before.
#ifndef ZT_MEDIA_CLIP_READING_HOLD_H
#define ZT_MEDIA_CLIP_READING_HOLD_H

#include "zt_media.h"

namespace zt::media {

class ClipReadingHold {
public:
    explicit ClipReadingHold(ZTClip *clip) : clip_(clip) {
        if (!(clip->flags & ZTCF_Open)) {
            if (!OpenClipZT(clip, static_cast<TagItem *>(nullptr))) return;
            opened_ = true;
        }
        if (!(clip->flags & ZTCF_InIO)) {
            if (!BeginClipIOZT(clip, static_cast<TagItem *>(nullptr))) {
                release();
                return;
            }
            bracketed_ = true;
        }
        ready_ = true;
    }
    ~ClipReadingHold() { release(); }
    ClipReadingHold(const ClipReadingHold &) = delete;
    ClipReadingHold &operator=(const ClipReadingHold &) = delete;

    // False when the clip could not be opened or its I/O begun.
    bool ready() const { return ready_; }
    // Ends what the hold began, at a moment the caller chooses.
    void release() {
        if (bracketed_) EndClipIOZT(clip_, static_cast<TagItem *>(nullptr));
        if (opened_) CloseClipZT(clip_);
        bracketed_ = opened_ = ready_ = false;
    }

private:
    ZTClip *clip_;
    bool opened_ = false, bracketed_ = false, ready_ = false;
};

}  // namespace zt::media

#endif
