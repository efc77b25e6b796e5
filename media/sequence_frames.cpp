// Frame numbers of sequence clips: the file of a source frame, and the
// position of a film frame in the pulldown cadence.
#include <cstring>

#include "zt_media.h"

int FrameNumberToNameZT(char *out, long frame, ZTClip *clip) {
    if (!out || !clip || !clip->fileSpec) return 0;
    std::strcpy(out, clip->fileSpec);
    long number = long(clip->seqStep) * frame + long(clip->seqFirst);
    return SequenceNumberToNameZT(out, number, 0);
}

int FrameNumberToSequenceNumberZT(long *phase, long *number, long frame, int first, ZTClip *clip) {
    long c = frame, a = frame;
    switch (clip ? clip->pulldown : 0) {
    case 0:
        c = 3;
        a = 0;
        break;
    case 1:
        c = frame + 2;
        if (!first) a = frame - 1;
        break;
    case 2: c = frame + 3; break;
    case 3: a = frame + 1; break;
    case 4: a = frame - 3; break;
    case 5:
        c = frame + 1;
        a = frame - 2;
        break;
    default: break;
    }
    if (phase) *phase = c % 4;
    if (number) *number = a >= 0 ? frame + a / 4 : frame - 1;
    return 1;
}
