// The QuickTime module: QuickTime movies and their MP4 family (.mov, .mp4,
// .m4v) with one picture and one sound track, through the movie layer.
// Registered only when the movie layer started.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "files/system_errors.h"
#include "media/format_registry.h"
#include "media/formats/module_table.h"
#include "media/formats/movie_frames.h"
#include "media/formats/quicktime/quicktime_options.h"
#include "media/options_blocks.h"
#include "platform/movie_files.h"
#include "zt_files.h"

namespace zt::media::formats {

namespace {

using namespace zt::media::quicktime;
namespace movie = zt::platform::movie;

// Connects clips to movie files through the movie layer. qtOpen attaches a state holding a reader
// and qtCreate one holding a writer; the frame and sound functions fetch that state from
// clip->moduleData and refuse to work without the side they need. Both entry points first release
// an earlier state, and qtClose releases the last one, which is also what finishes a movie being
// written. The clip's option blocks supply the codec settings when a movie is created and mark a
// reopened clip when one is opened.
constexpr unsigned long CapabilityBits =
    ZTFP_Alpha | ZTFP_OneFile | ZTFP_Read | ZTFP_Write | ZTFP_PlacesFrames | ZTFP_ReadSound | ZTFP_WriteSound;

struct QuickTimeState : MovieState {
    // The length of one frame in track time units, at least 1 whether it was read from a movie or
    // chosen by timeScaleOf.
    int64_t frameDuration = 1;
};

// Null until an open or create has succeeded. The cast holds because those two functions store
// nothing but a QuickTimeState here.
QuickTimeState *stateOf(ZTClip *clip) { return static_cast<QuickTimeState *>(clip->moduleData); }

// The exact type must be named: MovieState has no virtual destructor, so the state has to be
// deleted as the type it was created with.
void freeState(ZTClip *clip) { freeMovieState<QuickTimeState>(clip); }

// The MP4 family is written with the MP4 muxer, everything else as QuickTime.
movie::Container containerOf(const char *path) {
    const unsigned long ext = ExtensionWordZT(path);
    return ext == 0x6D703400 || ext == 0x6D347600 ? movie::Container::Mp4 : movie::Container::QuickTime;
}

// Reads what the movie holds into the clip. The new state is attached to the clip at the very end,
// once at least one usable track was found.
int qtOpen(ZTClip *clip, TagItem *) {
    freeState(clip);
    auto *state = new (std::nothrow) QuickTimeState;
    if (!state) return 0;
    // Existing picture options mean the clip was set up before; its size, rate, frame count and
    // audio format are then left as they are, and just the reader, the content bits and the state
    // are renewed.
    const bool reopen = clip->options != nullptr;
    movie::MovieError error;
    state->reader = clip->fileSpec ? movie::openMovie(clip->fileSpec, movie::ReadOptions{}, &error) : nullptr;
    if (!state->reader) {
        delete state;
        files::setError(ZTERR_MovieOpen);
        return 0;
    }
    movie::SoundInfo sound;
    movie::VideoInfo video;
    const bool hasVideo = movie::videoInfo(state->reader, &video);
    if (movie::soundInfo(state->reader, &sound)) {
        if (!reopen) {
            clip->audioFormat.sampleRate = uint32_t(sound.layout.sampleRate);
            clip->audioFormat.channels = uint32_t(sound.layout.channels);
            clip->audioFormat.bytesPerSample = uint32_t(sound.layout.bytesPerSample);
            // One-byte samples get flag 1, wider big-endian samples flag 2, other samples 0.
            // layoutOf turns these flags back into a layout.
            clip->audioFormat.formatFlags = sound.layout.bytesPerSample == 1 ? 1 : sound.layout.bigEndian ? 2 : 0;
            // A movie with sound alone still needs a frame clock, so it is given 30 frames a
            // second and a 1 x 1 picture size. 441000 sample frames at 44100 Hz last 10 seconds
            // and make 300 frames.
            if (!hasVideo) {
                clip->fileRate = 30;
                clip->sourceFrames = int32_t(std::clamp<double>(
                    std::trunc(double(sound.sampleFrames) / sound.layout.sampleRate * 30), 0, INT32_MAX));
                clip->width = clip->height = 1;
            }
        }
        // Bit 2 of contents stands for sound and bit 1 for pictures. qtCreate reads the same bits
        // to decide which streams to add.
        clip->contents |= 2;
        state->sound = true;
    }
    if (hasVideo) {
        if (video.frameCount > INT32_MAX) {
            freeState(clip);
            return 0;
        }
        state->frameDuration = video.frameDuration > 0 ? video.frameDuration : 1;
        if (!reopen) {
            clip->width = video.width;
            clip->height = video.height;
            // The rate follows from the track's own timing where that is known: a scale of 30000
            // with frames lasting 1001 gives about 29.97. Otherwise the rate stated as a fraction
            // is used.
            if (video.timeScale > 0 && video.frameDuration > 0)
                clip->fileRate = double(video.timeScale) / double(video.frameDuration);
            else
                clip->fileRate = double(video.rateNumerator) / double(video.rateDenominator);
            clip->sourceFrames = int32_t(video.frameCount);
            clip->depth = video.depth;
            // Creating these options also makes the next open of this clip count as a reopen.
            clip->options = makePictureOptions(video.codecTag, uint16_t(video.depth), NormalQuality, clip->fileRate);
        }
        clip->contents |= 1;
        state->pictures = true;
    }
    // Neither track was usable. The clip does not know the state yet, so the reader and the state
    // are released directly.
    if (!state->pictures && !state->sound) {
        movie::closeMovie(state->reader);
        delete state;
        files::setError(ZTERR_MovieOpen);
        return 0;
    }
    clip->moduleData = state;
    return 1;
}

// Finishing a written movie happens here and not in qtEndIO, so a clip that was created must be
// closed for its movie to be completed.
void qtClose(ZTClip *clip) { freeState(clip); }

// The settings dialogs. There is no interactive dialog: the clip's settings
// (or the defaults: "rle " at 24 bits, uncompressed sound) are confirmed.
void qtOptionsDialog(ZTClip *clip) {
    if (!clip->options) {
        clip->options = makePictureOptions(ZTFourCC("rle "), 24, NormalQuality, clip->fileRate);
        return;
    }
    // The rate is stored in 16.16 and read back, so the clip ends up with the very rate the
    // options can express: 29.97 becomes 1964113 / 65536, about 29.969986. A stored 0 leaves the
    // clip's rate alone.
    const double fixed = std::clamp(clip->fileRate * 65536.0, 0.0, 4294967295.0);
    setWord(clip->options, FrameRateAt, uint32_t(fixed));
    const uint32_t rate = word(clip->options, FrameRateAt);
    if (rate) clip->fileRate = rate / 65536.0;
}

void qtAudioOptionsDialog(ZTClip *clip) {
    if (!clip->audioOptions) {
        const uint32_t none = ZTFourCC("NONE");
        clip->audioOptions = makeOptionsBlock(&none, SoundOptionsSize);
    }
    // The type "raw " is replaced by 0 in the block; other types stay.
    if (word(clip->audioOptions, 0) == ZTFourCC("raw ")) setWord(clip->audioOptions, 0, 0);
}

// The smallest power of ten m for which rate x m is whole: the track's time
// scale is rate x m and every frame lasts m (29.97 gives 2997 and 100).
void timeScaleOf(double rate, int32_t *scale, int32_t *duration) {
    // If no candidate fits, m ends at 100000 and the rate is cut off there: 30000/1001 gives
    // 2997002 and 100000.
    int32_t m = 1;
    for (int32_t candidate = 1; candidate <= 100000; candidate *= 10) {
        m = candidate;
        const double scaled = rate * candidate;
        // Adding 0.0001 before truncating absorbs binary rounding, so a product just below 2997
        // still counts as 2997. At candidate 10 the product 299.7 differs from 299 by 0.7, and the
        // search goes on.
        if (std::fabs(scaled - std::trunc(scaled + 0.0001)) < 0.00001) break;
    }
    *scale = int32_t(std::clamp(std::trunc(rate * m + 0.0001), 1.0, 2147483647.0));
    *duration = m;
}

// Prepares a movie for writing: settings first, then the file, then its streams, and beginMovie
// last. The state reaches the clip only when all of this succeeded.
int qtCreate(ZTClip *clip, unsigned long) {
    freeState(clip);
    if (!clip->fileSpec) return 0;
    if ((clip->contents & 1) && !clip->options) qtOptionsDialog(clip);
    if ((clip->contents & 2) && !clip->audioOptions) qtAudioOptionsDialog(clip);
    // Settings that are still absent after the dialogs end the call before any file is created.
    if (((clip->contents & 1) && !clip->options) || ((clip->contents & 2) && !clip->audioOptions)) {
        files::setError(ZTERR_Cancelled);
        return 0;
    }
    auto *state = new (std::nothrow) QuickTimeState;
    if (!state) return 0;
    movie::MovieError error;
    state->writer = movie::createMovie(clip->fileSpec, containerOf(clip->fileSpec), &error);
    // Shared exit for failures after the state exists. The clip has not been given the state, so
    // it keeps no pointer to it.
    const auto fail = [&] {
        movie::abandonMovie(state->writer, clip->fileSpec);
        delete state;
        files::setError(ZTERR_ModuleFailed);
        return 0;
    };
    if (!state->writer) return fail();
    if (clip->contents & 2) {
        const ZTAudioFormat &a = clip->audioFormat;
        movie::SoundLayout layout{int32_t(a.sampleRate), int32_t(a.channels), int32_t(a.bytesPerSample), true, true};
        if (!movie::addSoundStream(state->writer, layout, &error)) return fail();
        // The track was declared with both layout flags set. The clip's format is changed to
        // match, so that callers supply samples in that form.
        clip->audioFormat.formatFlags = 3;
        state->sound = true;
    }
    if (clip->contents & 1) {
        if (clip->width <= 0 || clip->height <= 0) return fail();
        movie::VideoSettings video;
        video.width = clip->width;
        video.height = clip->height;
        // The numerator receives the time scale and the denominator the length of a frame, for
        // example 2997 and 100.
        timeScaleOf(clip->fileRate, &video.rateNumerator, &video.rateDenominator);
        video.handler = word(clip->options, CodecTypeAt);
        // Alpha is requested only when the options ask for 32 bits.
        video.alpha = half(clip->options, DepthAt) == 32;
        // Limiting the quality to LosslessQuality first keeps the result within 0 to 10000 and the
        // product within 32 bits. NormalQuality gives 512 x 10000 / 1024 = 5000.
        const uint32_t quality = std::min(word(clip->options, SpatialQualityAt), LosslessQuality);
        video.quality = int32_t(quality * 10000 / LosslessQuality);
        video.keyFrameEvery = int32_t(std::min<uint32_t>(word(clip->options, KeyFrameRateAt), 100000));
        if (!movie::addVideoStream(state->writer, video, &error)) return fail();
        state->frameDuration = video.rateDenominator;
        state->pictures = true;
    }
    // All streams must have been added by now.
    if (!movie::beginMovie(state->writer)) return fail();
    clip->moduleData = state;
    return 1;
}

// Succeeds for a reader as well as a writer; the frame and sound functions check which of the two
// they have.
int qtBeginIO(ZTClip *clip, int) { return stateOf(clip) ? 1 : 0; }
int qtEndIO(ZTClip *, int) { return 1; }

int qtReadFrame(ZTClip *clip, ZTBitmap *bitmap, long index, ZTFramePosition *offset, long width, long height, long) {
    QuickTimeState *state = stateOf(clip);
    if (!state || !state->reader || !state->pictures || !clip->options) return 0;
    // Without stored alpha the graphics world has three components: opaque.
    const bool opaque = clip->alphaMode != ZTAlphaStored && clip->depth == 32;
    // state->frame is handed over by address so that a bitmap allocated for scaling can be kept
    // for later frames; freeMovieState releases it.
    return readMovieFrame(state->reader, clip, bitmap, index, offset, width, height, &state->frame, opaque) ? 1 : 0;
}

// The frame number is ignored: frames go to the writer in the order of the calls, so callers must
// deliver them in sequence.
int qtWriteFrame(ZTClip *clip, ZTBitmap *bitmap, long, ZTRectT<long> *region) {
    QuickTimeState *state = stateOf(clip);
    if (!state || !state->writer || !state->pictures || !clip->options) return 0;
    if (!writeMovieFrame(state->writer, clip, bitmap, region)) return 0;
    ++clip->sourceFrames;
    return 1;
}

// Describes the clip's current audio format to the movie layer. The last value depends on flag 1
// for one-byte samples alone; for wider ones it is true whatever the flags say.
movie::SoundLayout layoutOf(const ZTClip *clip) {
    const ZTAudioFormat &a = clip->audioFormat;
    return movie::SoundLayout{int32_t(a.sampleRate), int32_t(a.channels), int32_t(a.bytesPerSample),
                              (a.formatFlags & 2) != 0, a.bytesPerSample != 1 || (a.formatFlags & 1) != 0};
}

// The layout is built anew on each call, so a change to the clip's audioFormat is passed along
// with the next read.
int qtReadAudio(ZTClip *clip, void *samples, long first, long count) {
    QuickTimeState *state = stateOf(clip);
    if (!state || !state->reader || !state->sound) return 0;
    return movie::readSound(state->reader, first, count, layoutOf(clip), samples) ? 1 : 0;
}

// No layout is passed here, so the samples must already have the form that qtCreate declared for
// the track.
int qtWriteAudio(ZTClip *clip, void *samples, long count) {
    QuickTimeState *state = stateOf(clip);
    if (!state || !state->writer || !state->sound) return 0;
    // Sound is written uncompressed; a compression type in the options is kept
    // for the application but not applied.
    return movie::writeSound(state->writer, samples, count) ? 1 : 0;
}

// Blocks too short to hold all the settings are left unswapped.
void qtConvertOptions(ZTClip *clip) {
    if (clip->options && clip->options->size >= PictureOptionsSize) swapPictureOptions(clip->options);
    if (clip->audioOptions && clip->audioOptions->size >= SoundOptionsSize) swapSoundOptions(clip->audioOptions);
}

unsigned long qtImport(ZTFormatDesc *) { return CapabilityBits; }
unsigned long qtExport(ZTFormatDesc *, ZTClip *) { return CapabilityBits; }

// The generic rule, in the module's own copy.
int qtProbe(ZTFormatDesc *module, const char *path, unsigned long creator, unsigned long type, unsigned long extensionWord) {
    return genericProbe(module, path, creator, type, extensionWord);
}

}  // namespace

bool fillQuickTimeModule(ZTFormatDesc *module) {
    if (!setModuleIdentity(module, 504004, "QuickTime Movie", ZTFourCC("MooV"), ZTFourCC("TVOD"), ZTFourCC("MooV"),
                           ZTFourCC("    "), 0x6D6F7600))
        return false;
    // The MP4 family is read and written by the same module.
    auto *extensions = static_cast<uint32_t *>(AllocMemoryZT(3 * sizeof(uint32_t), 0));
    // The new list is secured before the old one is freed, so a failed allocation leaves the
    // module with the list it had.
    if (!extensions) return false;
    extensions[0] = 0x6D6F7600;  // mov
    extensions[1] = 0x6D703400;  // mp4
    extensions[2] = 0x6D347600;  // m4v
    FreeMemoryZT(module->extensions);
    module->extensions = extensions;
    module->extCount = 3;
    module->open = qtOpen;
    module->close = qtClose;
    module->create = qtCreate;
    module->beginIO = qtBeginIO;
    module->endIO = qtEndIO;
    module->readFrame = qtReadFrame;
    module->writeFrame = qtWriteFrame;
    module->optionsDialog = qtOptionsDialog;
    module->audioOptionsDialog = qtAudioOptionsDialog;
    module->probe = qtProbe;
    module->importProperties = qtImport;
    module->exportProperties = qtExport;
    module->readAudio = qtReadAudio;
    module->writeAudio = qtWriteAudio;
    module->convertOptions = qtConvertOptions;
    return true;
}

}  // namespace zt::media::formats
