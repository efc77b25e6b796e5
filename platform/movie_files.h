// The movie layer: movie files (AVI, QuickTime and its MP4 family) read and
// written through one codec library. The AVI and QuickTime modules share it;
// nothing above platform/ sees the codec library itself.
//
// Pictures move as 32-bit pixels in the library's bitmap byte order (alpha,
// red, green, blue), rows top-down. Sound moves as packed interleaved PCM in
// the layout the caller names. Main thread, like the clips that use it.
#ifndef ZT_PLATFORM_MOVIE_FILES_H
#define ZT_PLATFORM_MOVIE_FILES_H

#include <cstdint>

namespace zt::platform::movie {

struct MovieReader;
struct MovieWriter;

// Why an open or a create failed.
enum class MovieError {
    None,
    NotMovie,       // the file cannot be read as a movie (missing, truncated, unknown)
    NoDecoder,      // a picture stream whose codec cannot be decoded here
    NoEncoder,      // no encoder for the asked four-character code
    BadSettings,    // the encoder refused the size, rate or pixel layout
    WriteFailed,    // the file could not be made or written
};

struct VideoInfo {
    int32_t width = 0, height = 0;
    int32_t depth = 0;             // 24, or 32 when the pictures carry alpha
    int64_t frameCount = 0;
    int32_t rateNumerator = 0;     // frames per second as a fraction
    int32_t rateDenominator = 1;
    int32_t timeScale = 0;         // units per second of the stream's clock
    int64_t frameDuration = 0;     // clock units per frame (0 when unknown)
    uint32_t codecTag = 0;         // four-character code as stored (first character high)
    bool frameThreads = false;     // the decoder runs frame threads
};

// Sample layout of sound handed to or asked of the layer.
struct SoundLayout {
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bytesPerSample = 0;    // 1, 2, 3 or 4
    bool bigEndian = false;        // for 2 bytes and more
    bool unsigned8 = true;         // 1-byte samples are unsigned (the PCM convention)
};

struct SoundInfo {
    SoundLayout layout;            // the stream's own layout (for compressed sound: 16-bit)
    int64_t sampleFrames = 0;
    uint32_t codecTag = 0;
    bool compressed = false;
};

// Reading. Options of openMovie.
struct ReadOptions {
    bool frameThreads = true;      // decode with frame threads where the codec allows them
    bool readAhead = true;         // decode the next frame on a thread of its own while one is used
};

// Opens a movie for reading; null with *error set when the file is no movie
// the layer can read. A file with neither pictures nor sound opens.
MovieReader *openMovie(const char *path, const ReadOptions &options, MovieError *error);
void closeMovie(MovieReader *movie);
// False when the movie has no such stream.
bool videoInfo(MovieReader *movie, VideoInfo *info);
bool soundInfo(MovieReader *movie, SoundInfo *info);
// Decodes frame `index` (presentation order, from 0) into width x height
// pixels at `pixels` (rows `bytesPerRow` apart); the size must be the
// stream's. Sequential reads never seek; a far or backward index seeks to
// the key frame before it and decodes forward. False for an index outside
// the stream or a frame the file cannot deliver.
bool readVideoFrame(MovieReader *movie, int64_t index, uint8_t *pixels, int64_t bytesPerRow,
                    int32_t width, int32_t height);
// Reads `count` sample frames from `first` on, converted to `layout` (rate
// and channel count must be the stream's); samples past the end read as
// silence. False when the sound cannot be decoded.
bool readSound(MovieReader *movie, int64_t first, int64_t count, const SoundLayout &layout, void *out);

// Writing. Settings of the picture stream of a new movie.
struct VideoSettings {
    int32_t width = 0, height = 0;
    int32_t rateNumerator = 30, rateDenominator = 1;
    uint32_t handler = 0;          // four-character code of the codec
    int32_t keyFrameEvery = 0;     // 0: the codec's choice
    int32_t dataRate = 0;          // kilobytes per second, 0: the codec's choice
    int32_t quality = -1;          // 0..10000, -1: the codec's choice
    bool alpha = false;            // keep the alpha channel where the codec can
};

enum class Container { Avi, QuickTime, Mp4 };

// Creates (replaces) the movie file; null with *error set on failure.
MovieWriter *createMovie(const char *path, Container container, MovieError *error);
// Streams are added before the first frame or sound is written.
bool addVideoStream(MovieWriter *movie, const VideoSettings &settings, MovieError *error);
bool addSoundStream(MovieWriter *movie, const SoundLayout &layout, MovieError *error);
// Writes the file's header once every stream is added (the first write does
// it otherwise); false when the container refuses the streams.
bool beginMovie(MovieWriter *movie);
// Compresses and writes one frame of the stream's size (library byte order).
bool writeVideoFrame(MovieWriter *movie, const uint8_t *pixels, int64_t bytesPerRow);
// Appends `count` sample frames in the stream's layout.
bool writeSound(MovieWriter *movie, const void *samples, int64_t count);
// Frames and sample frames written so far.
int64_t framesWritten(MovieWriter *movie);
// Flushes the codecs and closes the file; false when something could not be
// written. The writer is freed either way.
bool finishMovie(MovieWriter *movie);
// Closes and deletes a half-made movie.
void abandonMovie(MovieWriter *movie, const char *path);

// The codecs behind four-character codes.
struct CodecEntry {
    uint32_t fourcc;
    const char *name;              // the codec's own short name
    bool lossless;
    bool alpha;                    // can keep an alpha channel
    bool avi, quickTime;           // containers that hold it
};
// Entries whose encoder is present, in preference order; `count` set.
const CodecEntry *codecList(int *count);
// The entry of a code (present or not); null when the code is unknown.
const CodecEntry *findCodec(uint32_t fourcc);
// Whether frames of this stored code can be decoded.
bool canDecode(uint32_t fourcc, bool quickTime);

// Start and stop of the layer (the library's lifecycle); false when the codec
// library cannot be used.
bool startMovieLayer();
void stopMovieLayer();

}  // namespace zt::platform::movie

#endif
