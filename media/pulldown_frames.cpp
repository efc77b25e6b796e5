// Film frames of a pulldown clip: read from, written into and replaced in the
// stored video frames of the five-frame cadence.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "files/system_errors.h"
#include "media/frame_reader.h"
#include "media/frame_runs.h"
#include "media/frame_writer.h"
#include "media/pulldown.h"
#include "media/time_conversions.h"

namespace zt::media {

namespace {

struct BitmapHolder {
    ZTBitmap *bitmap = nullptr;
    BitmapHolder() = default;
    explicit BitmapHolder(ZTBitmap *b) : bitmap(b) {}
    ~BitmapHolder() { FreeBitmapZT(bitmap); }
    BitmapHolder(const BitmapHolder &) = delete;
    BitmapHolder &operator=(const BitmapHolder &) = delete;
};

// Rows of the second field of a stored frame: odd rows when the even rows come
// first (field order 1), even rows otherwise.
int secondFieldParity(const ZTClip *clip) { return clip->fieldOrder == 1 ? 1 : 0; }

// The field the cadence writer moves between frames: odd rows for field order
// 2, even rows otherwise.
int writerFieldParity(const ZTClip *clip) { return clip->fieldOrder == 2 ? 1 : 0; }

uint8_t *rowOf(ZTBitmap *b, int y) { return b->pixels + b->firstRowOffset + size_t(y) * size_t(b->bytesPerRow); }

// The field cache: the rows of one parity of a frame the size of `bitmap`.
bool ensureFieldCache(ZTClip *clip, const ZTBitmap *bitmap) {
    const int rows = (bitmap->height + 1) / 2;
    ZTBitmap *cache = clip->fieldCache;
    if (cache && cache->width == bitmap->width && cache->height == rows && cache->depth == bitmap->depth)
        return true;
    FreeBitmapZT(cache);
    clip->fieldCache = AllocBitmapZT(bitmap->width, rows, bitmap->depth);
    if (!clip->fieldCache) files::setError(ZTERR_General);
    return clip->fieldCache != nullptr;
}

enum class FieldMove { ToCache, FromCache, Exchange };

void moveField(ZTClip *clip, ZTBitmap *frame, FieldMove move) {
    ZTBitmap *cache = clip->fieldCache;
    const size_t bytes = size_t(frame->bytesPerRow);
    for (int y = writerFieldParity(clip), c = 0; y < frame->height && c < cache->height; y += 2, ++c) {
        uint8_t *row = rowOf(frame, y), *cached = rowOf(cache, c);
        switch (move) {
        case FieldMove::ToCache: std::memcpy(cached, row, bytes); break;
        case FieldMove::FromCache: std::memcpy(row, cached, bytes); break;
        case FieldMove::Exchange: std::swap_ranges(row, row + bytes, cached); break;
        }
    }
}

// Reads a stored neighbour whole for a replacement; the fill colour when it cannot be read.
ZTBitmap *readNeighbour(ZTClip *clip, int32_t stored) {
    ZTBitmap *frame = AllocBitmapZT(clip->width, clip->height, 32);
    if (!frame) return nullptr;
    FrameGeometry whole;
    whole.width = clip->width;
    whole.height = clip->height;
    uint32_t flags = clip->flags;
    clip->flags |= ZTCF_InIO;  // the reader's bracket check; nothing is transferred otherwise
    if (!readFrame(clip, stored, frame, ReadInterpretAlpha, whole)) FillBitmapZT(frame, clip->fillColour);
    clip->flags = flags;
    return frame;
}

// Replaces one field of the scratch frame stored frame `stored` already shows.
bool replaceScratchField(ZTClip *clip, int32_t stored, const ZTBitmap *picture, int parity) {
    if (stored < 0 || stored >= clip->sourceFrames || lookupFrame(clip, stored) >= 0) return true;
    BitmapHolder frame(readNeighbour(clip, stored));
    if (!frame.bitmap) return false;
    copyRowsOfParity(picture, frame.bitmap, parity);
    return storeScratchFrame(clip, stored, frame.bitmap);
}

}  // namespace

int readFilmFrame(ZTClip *clip, int32_t filmFrame, ZTBitmap *bitmap, int mode, int32_t x, int32_t y,
                  int32_t width, int32_t height) {
    FrameGeometry g;
    g.x = x;
    g.y = y;
    g.width = width;
    g.height = height;
    const FilmFramePlace place = filmFramePlace(clip, filmFrame);
    if (place.step < 3) return readFrame(clip, place.first, bitmap, mode, g);
    if (!bitmap || bitmap->depth != 32) return 0;
    BitmapHolder other(AllocBitmapZT(bitmap->width, bitmap->height, 32));
    if (!other.bitmap) return 0;
    int first = readFrame(clip, place.first, other.bitmap, mode, g);
    int second = readFrame(clip, place.first + 1, bitmap, mode, g);
    copyRowsOfParity(other.bitmap, bitmap, secondFieldParity(clip));
    return first && second;
}

int writeFilmFrame(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, TagItem *tags) {
    const ZTTimeValue zero{0.0, clip->frameRate};
    const double position = TimeToSeconds(time ? time : &zero) * clip->frameRate + 1e-7;
    const int32_t film = std::isfinite(position) ? int32_t(std::clamp(std::trunc(position), -2147483648.0, 2147483647.0)) : 0;
    const bool first = std::fabs(double(film) - double(long(GetTagDataZT(ZTFR_FirstFrame, 0, tags)))) < 0.01;
    // The last film frame: given by the caller, else the clip's last presented one.
    TagItem *lastTag = FindTagItem(ZTFR_LastFrame, tags);
    const long last = lastTag ? long(lastTag->data) : clip->frameCount > 0 ? clip->frameCount - 1 : LONG_MAX;
    if (!ensureFieldCache(clip, bitmap)) return 0;

    long step = long(GetTagDataZT(ZTFR_FrameStep, 1, tags));
    if (step == 0) step = 1;
    long cadence = 0, n = 0;
    FrameNumberToSequenceNumberZT(&cadence, &n, film / step, first, clip);
    int ok = 1;
    switch (cadence) {
    case 0:
        if (!first || clip->pulldown == 3) ok = writeVideoFrame(clip, bitmap, int32_t(n), tags);
        moveField(clip, bitmap, FieldMove::ToCache);
        break;
    case 1:
        moveField(clip, bitmap, FieldMove::Exchange);
        if (!first) ok = writeVideoFrame(clip, bitmap, int32_t(n), tags);
        moveField(clip, bitmap, FieldMove::FromCache);
        if (film >= last) {
            // The last film frame leaves a field waiting: close it with the fill colour.
            BitmapHolder tail(AllocBitmapZT(bitmap->width, bitmap->height, bitmap->depth));
            if (!tail.bitmap) return 0;
            FillBitmapZT(tail.bitmap, clip->fillColour);
            moveField(clip, tail.bitmap, FieldMove::FromCache);
            ok = writeVideoFrame(clip, tail.bitmap, int32_t(n + 1), tags) && ok;
        }
        break;
    case 2:
        moveField(clip, bitmap, FieldMove::Exchange);
        if (!first) {
            ok = writeVideoFrame(clip, bitmap, int32_t(n), tags);
            ++n;
        }
        moveField(clip, bitmap, FieldMove::FromCache);
        ok = writeVideoFrame(clip, bitmap, int32_t(n), tags) && ok;
        break;
    default:
        ok = writeVideoFrame(clip, bitmap, int32_t(n), tags);
        break;
    }
    return ok;
}

int modifyFilmFrame(ZTClip *clip, ZTBitmap *bitmap, int32_t filmFrame) {
    BitmapHolder picture(pictureAtClipSize(clip, bitmap));
    if (!picture.bitmap) return 0;
    const FilmFramePlace place = filmFramePlace(clip, filmFrame);
    const int second = secondFieldParity(clip), firstParity = 1 - second;
    const int32_t s = place.first;
    switch (place.step) {
    case 0:
        return storeScratchFrame(clip, s, picture.bitmap) && replaceScratchField(clip, s - 1, picture.bitmap, second);
    case 1:
        return storeScratchFrame(clip, s, picture.bitmap);
    case 2:
        return storeScratchFrame(clip, s, picture.bitmap) &&
               replaceScratchField(clip, s + 1, picture.bitmap, firstParity);
    default: {
        // The picture's second field lives in s, its first field in s + 1.
        BitmapHolder here(readNeighbour(clip, s)), next(readNeighbour(clip, s + 1));
        if (!here.bitmap || !next.bitmap) return 0;
        copyRowsOfParity(picture.bitmap, here.bitmap, second);
        copyRowsOfParity(picture.bitmap, next.bitmap, firstParity);
        return storeScratchFrame(clip, s, here.bitmap) && storeScratchFrame(clip, s + 1, next.bitmap);
    }
    }
}

}  // namespace zt::media
