// Rates and frame count of a clip read through a pulldown cadence.
#include <cmath>

#include "media/pulldown.h"

namespace zt::media {

void applyPulldownRates(ZTClip *clip, bool rateGiven) {
    if (clip->pulldown == 0) {
        if (std::fabs(clip->fileRate - clip->frameRate) > 0.0001) {
            if (rateGiven) {
                clip->fileRate = clip->frameRate;
            } else {
                clip->fileRate = clip->openRate;
                clip->frameRate = clip->openRate;
            }
        }
        clip->frameCount = clip->sourceFrames;
        return;
    }
    double ratio = clip->fileRate != 0.0 ? clip->frameRate / clip->fileRate : 0.0;
    // A pair already at 4:5, such as 24 and 30, is kept. Otherwise a given 24 makes the file rate
    // 30; a zero file rate also lands here.
    if (std::fabs(ratio - 0.8) > 0.0001) {
        if (rateGiven) {
            clip->fileRate = clip->frameRate * 1.25;
        } else {
            clip->fileRate = clip->openRate;
            clip->frameRate = clip->openRate * 0.8;
        }
    }
    int32_t r = clip->sourceFrames % 5;
    int32_t count = 4 * (clip->sourceFrames / 5) + r;
    // Drops a last film frame whose second stored frame is absent: 18 stored frames at phase 2
    // give 15, less 1, since film frame 14 needs stored 17 and 18.
    if ((clip->pulldown == 1 && r > 3) || (clip->pulldown == 2 && r > 2) || (clip->pulldown == 3 && r > 1))
        --count;
    clip->frameCount = count;
}

FilmFramePlace filmFramePlace(const ZTClip *clip, int32_t filmFrame) {
    // Phase 2, film frame 2: p is 3, k is 3 and the first stored frame is 2, so its fields lie in
    // 2 and 3.
    int32_t p = filmFrame + clip->pulldown - 1;
    int32_t k = p % 4;
    return {k, (p / 4) * 5 - clip->pulldown + 1 + k};
}

}  // namespace zt::media
