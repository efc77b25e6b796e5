// Frame transfers the movie modules share: decoded frames placed and scaled
// into a caller's bitmap, and bitmaps handed to the movie layer as the clip's
// alpha interpretation stores them.
#ifndef ZT_MEDIA_FORMATS_MOVIE_FRAMES_H
#define ZT_MEDIA_FORMATS_MOVIE_FRAMES_H

#include "platform/movie_files.h"
#include "zt_media.h"

namespace zt::media::formats {

// What both movie modules keep per open clip; each module's state record
// derives from it and adds its own settings.
struct MovieState {
    zt::platform::movie::MovieReader *reader = nullptr;
    zt::platform::movie::MovieWriter *writer = nullptr;
    bool pictures = false, sound = false;
    ZTBitmap *frame = nullptr;  // the decoded frame when it must be scaled
};

// Closes the movie (finishing one being written), frees the state and
// detaches it from the clip; a clip without state is left alone.
template <class State>
void freeMovieState(ZTClip *clip) {
    auto *state = static_cast<State *>(clip->moduleData);
    if (!state) return;
    zt::platform::movie::closeMovie(state->reader);
    if (state->writer) zt::platform::movie::finishMovie(state->writer);
    FreeBitmapZT(state->frame);
    delete state;
    clip->moduleData = nullptr;
}

// Reads frame `index` so that its top-left corner lands at (-offset.x,
// -offset.y) of the bitmap, drawn width x height large. Identity geometry
// decodes straight into the bitmap; any other goes through *scratch (a
// frame-sized bitmap kept by the caller's state). `opaque` sets alpha to full.
bool readMovieFrame(zt::platform::movie::MovieReader *reader, ZTClip *clip, ZTBitmap *bitmap, long index,
                    ZTFramePosition *offset, long width, long height, ZTBitmap **scratch, bool opaque = false);
// Writes one frame of the clip's size (a bitmap of another size is scaled to it).
bool writeMovieFrame(zt::platform::movie::MovieWriter *writer, ZTClip *clip, ZTBitmap *bitmap,
                     ZTRectT<long> *region);

}  // namespace zt::media::formats

#endif
