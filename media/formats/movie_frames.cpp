/*
 * Moves single frames between 32-bit bitmaps and a movie reader or writer, fitting their sizes on
 * the way. Reading decodes straight into the caller's bitmap when the sizes agree and no offset is
 * asked for, and otherwise goes through a scratch bitmap; writing always goes through a temporary
 * picture of the clip's size.
 */
#include "media/formats/movie_frames.h"

namespace zt::media::formats {

namespace movie = zt::platform::movie;

namespace {

void makeOpaque(ZTBitmap *bitmap) { FillAlphaZT(bitmap, 255); }

}  // namespace

bool readMovieFrame(movie::MovieReader *reader, ZTClip *, ZTBitmap *bitmap, long index, ZTFramePosition *offset,
                    long width, long height, ZTBitmap **scratch, bool opaque) {
    movie::VideoInfo info;
    if (!bitmap || bitmap->depth != 32 || !bitmap->pixels || !movie::videoInfo(reader, &info)) return false;
    const long x = offset ? offset->x : 0, y = offset ? offset->y : 0;
    // Decoding in place needs the request, the bitmap and the movie to agree in size; any
    // difference takes the longer way below.
    if (x == 0 && y == 0 && width == info.width && height == info.height && bitmap->width == info.width &&
        bitmap->height == info.height) {
        if (!movie::readVideoFrame(reader, index, bitmap->pixels + bitmap->firstRowOffset, bitmap->bytesPerRow,
                                   info.width, info.height))
            return false;
        if (opaque) makeOpaque(bitmap);
        return true;
    }
    // The scratch bitmap belongs to the caller and is kept between calls, so a run of frames
    // allocates it once. It is replaced only when the movie's size differs.
    ZTBitmap *&frame = *scratch;
    if (frame && (frame->width != info.width || frame->height != info.height)) {
        FreeBitmapZT(frame);
        frame = nullptr;
    }
    if (!frame && !(frame = AllocBitmapZT(info.width, info.height, 32))) return false;
    if (!movie::readVideoFrame(reader, index, frame->pixels, frame->bytesPerRow, info.width, info.height))
        return false;
    // Set before scaling, so that the scaled result is made from opaque pixels.
    if (opaque) makeOpaque(frame);
    // An offset of (16, 8) starts the target at (-16, -8), which brings that point of the scaled
    // frame to the bitmap's corner.
    const ZTRectT<long> target{-x, -y, width, height};
    ScaleBitmapZT(frame, bitmap, nullptr, &target);
    return true;
}

bool writeMovieFrame(movie::MovieWriter *writer, ZTClip *clip, ZTBitmap *bitmap, ZTRectT<long> *region) {
    if (!bitmap || bitmap->depth != 32 || clip->width <= 0 || clip->height <= 0) return false;
    ZTBitmap *picture = AllocBitmapZT(clip->width, clip->height, 32);
    if (!picture) return false;
    if (bitmap->width == clip->width && bitmap->height == clip->height) {
        InterpretAlphaZT(clip, bitmap, picture, region);
    } else {
        ScaleBitmapZT(bitmap, picture, nullptr, nullptr);
        // The scaled copy serves as both source and destination here.
        InterpretAlphaZT(clip, picture, picture, region);
    }
    // The result is kept so that the picture is freed whether or not the write succeeds.
    const bool ok = movie::writeVideoFrame(writer, picture->pixels, picture->bytesPerRow);
    FreeBitmapZT(picture);
    return ok;
}

}  // namespace zt::media::formats
