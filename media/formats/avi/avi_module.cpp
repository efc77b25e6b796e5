// The AVI module: AVI movie files with pictures and sound through the movie
// layer; the default format of new clips. Every open or created file holds
// the shared hardware codec for as long as it is open.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Locale/ZTLibStr.h"
#include "files/system_errors.h"
#include "media/format_registry.h"
#include "media/formats/avi/avi_options.h"
#include "media/formats/module_table.h"
#include "media/formats/movie_frames.h"
#include "media/options_blocks.h"
#include "platform/movie_files.h"
#include "zt_files.h"
#include "zt_gui.h"
#include "zt_integration.h"

namespace zt::media::formats {

namespace {

using namespace zt::media::avi;
namespace movie = zt::platform::movie;

constexpr unsigned long CapabilityBits = ZTFP_OneFile | ZTFP_Read | ZTFP_Write | ZTFP_Default | ZTFP_ReadSound |
                                         ZTFP_WriteSound | ZTFP_ModuleDefined;
constexpr unsigned long CodecWait = 7000;
// Compared with "greater than", so a file of exactly 2147483647 bytes is still opened.
constexpr int64_t LargestFile = 0x7FFFFFFF;

// `settings` points into the clip's options block and is not owned here. Only aviCreate sets it,
// and only for a clip with pictures; aviWriteFrame refuses to work without it.
struct AviState : MovieState {
    CompressorSettings *settings = nullptr;
    int64_t framesWritten = 0;
    int64_t samplesWritten = 0;
};

AviState *stateOf(ZTClip *clip) { return static_cast<AviState *>(clip->moduleData); }

void freeState(ZTClip *clip) { freeMovieState<AviState>(clip); }

// The whole-number rate r as r / 1, anything else in hundredths.
void streamRate(double fileRate, int32_t *numerator, int32_t *denominator) {
    // 25 becomes 25 / 1 and 29.97 becomes 2997 / 100. Zero and negative rates are raised to 0.01,
    // giving 1 / 100, so the numerator is never 0.
    if (fileRate > 0 && fileRate < 1e6 && fileRate == std::trunc(fileRate)) {
        *numerator = int32_t(fileRate);
        *denominator = 1;
        return;
    }
    *numerator = int32_t(std::round(std::clamp(fileRate, 0.01, 1e6) * 100));
    *denominator = 100;
}

// Opens the file just to measure it and closes it again before the movie layer opens it for
// itself.
bool fileTooLarge(char *path) {
    ZTFileInfo *file = OpenFileZT(path, ZTFileRead);
    if (!file) return false;  // refused later, by the movie layer
    const int64_t length = GetFileLengthZT(file);
    CloseFileZT(file);
    return length > LargestFile;
}

// Checks the size, takes the codec, opens the reader and copies what the file's streams say into
// the clip. The new state belongs to this function until the last lines hand it to the clip; up to
// there each failure has to free it here.
int aviOpen(ZTClip *clip, TagItem *) {
    if (!clip->fileSpec) return 0;
    if (fileTooLarge(clip->fileSpec)) {
        files::setError(ZTERR_AviTooLarge);
        return 0;
    }
    freeState(clip);
    auto *state = new (std::nothrow) AviState;
    if (!state) return 0;
    // From here on the codec is held, so every failing exit goes through `fail`, which releases
    // it. The returns above and the one just below leave without holding it.
    if (!RequestOndraCodecZT(CodecWait)) {
        delete state;
        return 0;
    }
    movie::MovieError error;
    state->reader = movie::openMovie(clip->fileSpec, movie::ReadOptions{}, &error);
    // Gives back the reader, the state and the codec together. A code of 0 leaves the current
    // error as it is.
    const auto fail = [&](uint32_t code) {
        movie::closeMovie(state->reader);
        delete state;
        ReleaseOndraCodecZT();
        if (code) files::setError(code);
        return 0;
    };
    if (!state->reader) return fail(error == movie::MovieError::NoDecoder ? uint32_t(ZTERR_NoDecompressor) : 0u);
    uint32_t contents = 0;
    movie::VideoInfo video;
    if (movie::videoInfo(state->reader, &video)) {
        if (video.codecTag == ZTFourCC("FMJP") || video.codecTag == ZTFourCC("FLJP"))
            return fail(ZTERR_AviMotionJpeg);
        // sourceFrames is a signed 32-bit number, so a larger count could not be stored and the
        // file is refused.
        if (video.frameCount > INT32_MAX) return fail(0);
        clip->width = video.width;
        clip->height = video.height;
        clip->depth = video.depth;
        clip->sourceFrames = int32_t(video.frameCount);
        const double rate = double(video.rateNumerator) / double(video.rateDenominator);
        // Cuts the rate to hundredths: 30000 / 1001 is 29.97003, times 100 is 2997.003, which
        // gives 29.97. The small addend keeps a product that lands just below a whole number from
        // losing a full hundredth.
        clip->fileRate = std::trunc(rate * 100 + 0.0000001) * 0.01;
        contents |= 1;
        state->pictures = true;
    }
    movie::SoundInfo sound;
    if (movie::soundInfo(state->reader, &sound)) {
        // A file with sound alone gets a made-up time line of 30 frames per second and a 1 x 1
        // picture. 441000 sample frames at 44100 per second last 10 seconds and give 300 frames.
        if (!(contents & 1)) {
            clip->fileRate = 30;
            clip->sourceFrames = int32_t(std::clamp<double>(
                std::trunc(double(sound.sampleFrames) / sound.layout.sampleRate * 30), 0, INT32_MAX));
            clip->width = clip->height = 1;
        }
        clip->audioFormat.sampleRate = uint32_t(sound.layout.sampleRate);
        clip->audioFormat.bytesPerSample = uint32_t(sound.layout.bytesPerSample);
        clip->audioFormat.channels = uint32_t(sound.layout.channels);
        clip->audioFormat.formatFlags = sound.layout.bytesPerSample == 1 ? 1 : 0;
        contents |= 2;
        state->sound = true;
    }
    clip->contents = contents;
    // Stored only when nothing can fail any more, because aviClose takes a set moduleData as the
    // sign that the codec is held.
    clip->moduleData = state;
    return 1;
}

// Without moduleData there is no codec to give back, so the release must not be reached. The
// compressor mark is cleared first, while the options block may outlive the open file; a clip with
// sound alone may have no block at all.
void aviClose(ZTClip *clip) {
    if (!clip->moduleData) return;
    if (CompressorSettings *settings = clip->options ? settingsOf(clip) : nullptr) settings->compressor = 0;
    freeState(clip);
    ReleaseOndraCodecZT();
}

// The compressor choice. There is no interactive chooser: the clip's
// settings (or the defaults: uncompressed) are confirmed.
int chooseCompressor(ZTClip *clip) {
    // Remembers whether the block was made here: only such a block is dropped on failure, one the
    // clip already had stays with it.
    const bool fresh = !clip->options;
    if (!fresh && (!clip->options->data || clip->options->size == 0)) return 0;
    if (fresh && !(clip->options = makeAviOptionsBlock(nullptr))) return 0;
    CompressorSettings *settings = settingsOf(clip);
    if (!settings) {
        if (fresh) dropOptionsBlock(&clip->options);
        return 0;
    }
    // A handler the movie layer does not know falls back to uncompressed. "DIB " is tested by
    // itself, so it is accepted even when findCodec has no entry for it.
    if (!movie::findCodec(settings->handler) && settings->handler != ZTFourCC("DIB ")) settings->handler = ZTFourCC("DIB ");
    settings->compressor = 0;
    // The handler may just have changed in the record, which lies outside the block's counted
    // size. Writing the five words back keeps both in step, so that a copy of the block carries
    // the new choice.
    storeOptions(clip->options, AviOptions{settings->type, settings->handler, uint32_t(settings->keyFrameRate),
                                           uint32_t(settings->dataRate), uint32_t(settings->quality)});
    return 1;
}

void aviOptionsDialog(ZTClip *clip) { chooseCompressor(clip); }

// Works in a fixed order: settings, codec, file, sound stream, picture stream, then beginMovie
// once the streams are known. The clip receives the state only at the end; a failure after the
// codec was taken abandons the file and releases the codec.
int aviCreate(ZTClip *clip, unsigned long) {
    freeState(clip);
    if (!clip->fileSpec) return 0;
    if ((clip->contents & 1) && !clip->options && !chooseCompressor(clip)) {
        files::setError(ZTERR_Cancelled);
        return 0;
    }
    // Fetched after chooseCompressor, which may create the block, and kept for the whole call.
    // settingsOf can replace the clip's block, so a pointer taken from an earlier block would no
    // longer hold. A clip without pictures needs no settings and keeps null here.
    CompressorSettings *settings = (clip->contents & 1) ? settingsOf(clip) : nullptr;
    if ((clip->contents & 1) && !settings) return 0;
    if (!RequestOndraCodecZT(CodecWait)) return 0;
    auto *state = new (std::nothrow) AviState;
    movie::MovieError error;
    if (state) state->writer = movie::createMovie(clip->fileSpec, movie::Container::Avi, &error);
    // `state` is tested because its allocation may be the very thing that failed, with the codec
    // already held.
    const auto fail = [&] {
        if (state) movie::abandonMovie(state->writer, clip->fileSpec);
        delete state;
        if (settings) settings->compressor = 0;
        ReleaseOndraCodecZT();
        return 0;
    };
    if (!state || !state->writer) return fail();
    if (clip->contents & 2) {
        // The sound bit is taken away and comes back only when the stream is accepted. If it is
        // refused, contents 3 becomes 1 and the file is written without sound, while a clip with
        // sound alone fails.
        clip->contents &= ~2u;
        const ZTAudioFormat &a = clip->audioFormat;
        movie::SoundLayout layout{int32_t(a.sampleRate), int32_t(a.channels), int32_t(a.bytesPerSample), false, true};
        if (movie::addSoundStream(state->writer, layout, &error)) {
            clip->contents |= 2;
            clip->audioFormat.formatFlags = a.bytesPerSample == 1 ? 1 : 0;
            state->sound = true;
        } else if (!(clip->contents & 1)) {
            return fail();
        }
    }
    if (clip->contents & 1) {
        if (clip->width <= 0 || clip->height <= 0) return fail();
        movie::VideoSettings video;
        video.width = clip->width;
        video.height = clip->height;
        streamRate(clip->fileRate, &video.rateNumerator, &video.rateDenominator);
        video.handler = settings->handler;
        video.keyFrameEvery = settings->keyFrameRate;
        video.dataRate = settings->dataRate;
        video.quality = settings->quality;
        if (!movie::addVideoStream(state->writer, video, &error)) {
            // The message names the next even size: 321 is shown as 322, and 320 stays 320.
            if (error == movie::MovieError::BadSettings)
                UserMessageZT(static_cast<unsigned long>(ZTS_CodecFrameSize), (clip->width + 1) & ~1,
                              (clip->height + 1) & ~1);
            return fail();
        }
        // Stays nonzero while the file is being written; aviClose and `fail` set it back to 0.
        settings->compressor = 1;
        state->settings = settings;
        state->pictures = true;
    }
    // A file without streams gets its header (and refusal) when it is closed.
    if ((state->pictures || state->sound) && !movie::beginMovie(state->writer)) return fail();
    clip->moduleData = state;
    return 1;
}

// A clip without pictures has nothing to check and counts as ready.
int aviBeginIO(ZTClip *clip, int) {
    if (!(clip->contents & 1)) return 1;
    return stateOf(clip) ? 1 : 0;
}

int aviEndIO(ZTClip *, int) { return 1; }

// Without pictures this succeeds and leaves the bitmap as it is. A state made by aviCreate has a
// writer but no reader, so a file being written cannot be read back through the same clip.
int aviReadFrame(ZTClip *clip, ZTBitmap *bitmap, long index, ZTFramePosition *offset, long width, long height,
                 long) {
    if (!(clip->contents & 1)) return 1;
    AviState *state = stateOf(clip);
    if (!state || !state->reader) return 0;
    return readMovieFrame(state->reader, clip, bitmap, index, offset, width, height, &state->frame) ? 1 : 0;
}

// The frame number is not used: pictures go into the file in the order of the calls, so the caller
// must write them in sequence.
int aviWriteFrame(ZTClip *clip, ZTBitmap *bitmap, long, ZTRectT<long> *region) {
    AviState *state = stateOf(clip);
    if (!state || !state->writer || !state->settings) return 0;
    const bool ok = writeMovieFrame(state->writer, clip, bitmap, region);
    ++state->framesWritten;
    ++clip->sourceFrames;
    return ok ? 1 : 0;
}

// Built from the clip's audioFormat at each read, not from the layout found in the file when it
// was opened.
movie::SoundLayout layoutOf(const ZTClip *clip) {
    const ZTAudioFormat &a = clip->audioFormat;
    return movie::SoundLayout{int32_t(a.sampleRate), int32_t(a.channels), int32_t(a.bytesPerSample), false, true};
}

int aviReadAudio(ZTClip *clip, void *samples, long first, long count) {
    AviState *state = stateOf(clip);
    if (!state || !state->reader || !state->sound) return 0;
    return movie::readSound(state->reader, first, count, layoutOf(clip), samples) ? 1 : 0;
}

// Refuses when aviCreate had to drop the sound stream. The sample count grows only after a
// successful write.
int aviWriteAudio(ZTClip *clip, void *samples, long count) {
    AviState *state = stateOf(clip);
    if (!state || !state->writer || !state->sound) return 0;
    if (!movie::writeSound(state->writer, samples, count)) return 0;
    state->samplesWritten += count;
    return 1;
}

unsigned long aviImport(ZTFormatDesc *) { return CapabilityBits; }
unsigned long aviExport(ZTFormatDesc *, ZTClip *) { return CapabilityBits; }

}  // namespace

// The creator of the accepted pair is four blanks, which genericProbe takes as "any creator". On
// false the descriptor may be partly set; registerBuiltIn then frees it.
bool fillAviModule(ZTFormatDesc *module) {
    if (!setModuleIdentity(module, 504006, "AVI Movie", ZTFourCC("VfW "), ZTFourCC("ZTLb"), ZTFourCC("VfW "),
                           ZTFourCC("    "), 0x61766900))
        return false;
    module->open = aviOpen;
    module->close = aviClose;
    module->create = aviCreate;
    module->beginIO = aviBeginIO;
    module->endIO = aviEndIO;
    module->readFrame = aviReadFrame;
    module->writeFrame = aviWriteFrame;
    module->optionsDialog = aviOptionsDialog;
    module->probe = genericProbe;
    module->importProperties = aviImport;
    module->exportProperties = aviExport;
    module->readAudio = aviReadAudio;
    module->writeAudio = aviWriteAudio;
    return true;
}

}  // namespace zt::media::formats
