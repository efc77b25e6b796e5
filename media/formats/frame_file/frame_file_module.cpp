// The frame-file module: movie files of run-length frames of 1 to 32 bits
// with per-frame time stamps (type "EIDI", creator "EIAD", extension ei).
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "files/system_errors.h"
#include "media/format_registry.h"
#include "media/formats/frame_file/frame_codec.h"
#include "media/formats/frame_file/frame_header.h"
#include "media/formats/module_state.h"
#include "media/formats/module_table.h"
#include "media/options_blocks.h"
#include "zt_files.h"

namespace zt::media::formats {

namespace {

using namespace zt::media::framefile;

constexpr unsigned long CapabilityBits = ZTFP_Alpha | ZTFP_OneFile | ZTFP_Read | ZTFP_Write;
// Every frame takes at least its header and one colour entry.
constexpr int64_t SmallestFrame = int64_t(FrameHeaderSize) + 3;

// Open or create sets one up per clip, and stateOf hands it to the calls that follow. Reading a
// frame uses `offsets` and `end` without changing them; writing one adds to `offsets` and moves
// `end` on.
struct FrameFileState {
    ZTFileInfo *file = nullptr;
    std::vector<int64_t> offsets;  // per counted frame; -1 until known
    int64_t end = 0;               // where the next written frame goes
    CodecBuffer buffer;            // kept from frame to frame
};

FrameFileState *stateOf(ZTClip *clip) { return moduleState<FrameFileState>(clip); }

void fail() { files::setError(ZTERR_ModuleFailed); }

// `table` is filled only when readHeaderAt runs with `check`; a walk that just needs the next
// offset leaves it unset.
struct HeaderAt {
    FrameHeader header;
    ColourTable table;
    int64_t dataStart = 0;
};

// Reads the frame header and colour table at `offset`; false when the file
// ends first (or, with `check`, when the header fails the check).
bool readHeaderAt(ZTFileInfo *file, int64_t length, int64_t offset, bool check, HeaderAt *at) {
    // The range is tested before the seek, because offsets are built from `dataSize` values in the
    // file and may lie far past its end. In a file of 1000 bytes the last offset accepted is 968.
    if (offset < int64_t(FileHeaderSize) || offset + int64_t(FrameHeaderSize) > length) return false;
    SeekFileZT(file, long(offset), 0);
    uint8_t bytes[FrameHeaderSize];
    if (!ReadFileZT(file, bytes, sizeof bytes)) return false;
    at->header = parseFrameHeader(bytes);
    // `entries` is a 16-bit number from the file. The check holds it to 256, which keeps the table
    // read below within its 768 bytes.
    if (check && !frameHeaderValid(at->header)) return false;
    const int64_t tableBytes = int64_t(at->header.colourTableBytes());
    at->dataStart = offset + int64_t(FrameHeaderSize) + tableBytes;
    if (at->dataStart > length) return false;
    if (check) {
        uint8_t table[MaxColourEntries * 3];
        if (tableBytes && !ReadFileZT(file, table, unsigned(tableBytes))) return false;
        parseColourTable(table, at->header.entries, &at->table);
    }
    return true;
}

// Frames lie end to end with no index in the file, so finding frame n takes the n headers before
// it.
int64_t nextFrameOffset(const HeaderAt &at) { return at.dataStart + int64_t(at.header.dataSize); }

// Whether the file holds the frame's data and the data can make its pixels:
// raw rows need all their bytes, run-length rows at least one packet per 128
// units. Frames claiming more pixels than their bytes can give are damage.
bool dataPlausible(const HeaderAt &at, int64_t length) {
    const FrameHeader &h = at.header;
    if (nextFrameOffset(at) > length) return false;
    const uint64_t units = uint64_t(h.rowUnits()) * uint64_t(h.height());
    // At 8 bits, 100 x 10 pixels are 1000 units: raw needs 1000 bytes, run-length (1000 + 127) /
    // 128 = 8 packets of 2 bytes, so 16.
    const uint64_t needed = h.compression ? (units + 127) / 128 * (1 + h.unitBytes()) : uncompressedBytes(h);
    return uint64_t(h.dataSize) >= needed;
}

// The frame's bytes as the decoder takes them, never past the frame's data or the file.
class FileInput : public FrameInput {
public:
    // Reading starts at the file's current position, so the caller seeks to the frame data first;
    // `bytes` is the most that will be delivered in total.
    FileInput(ZTFileInfo *file, uint64_t bytes) : file_(file), left_(bytes) {}
    size_t read(uint8_t *to, size_t bytes) override {
        size_t n = size_t(std::min<uint64_t>(bytes, left_));
        // A failed read delivers nothing, not a part, and leaves `left_` as it was. The budget
        // must therefore not exceed what the file holds, which frameFileReadFrame sees to.
        if (n == 0 || !ReadFileZT(file_, to, n)) return 0;
        left_ -= n;
        return n;
    }

private:
    ZTFileInfo *file_;
    uint64_t left_;
};

class FileOutput : public FrameOutput {
public:
    explicit FileOutput(ZTFileInfo *file) : file_(file) {}
    bool write(const uint8_t *from, size_t bytes) override {
        return WriteFileZT(file_, const_cast<uint8_t *>(from), bytes) != 0;
    }

private:
    ZTFileInfo *file_;
};

void closeState(ZTClip *clip) { closeModuleState<FrameFileState>(clip); }

int frameFileOpen(ZTClip *clip, TagItem *) {
    // A clip that already has its state keeps it, offsets and all.
    if (clip->moduleData) return 1;
    FrameFileState *state = openModuleState<FrameFileState>(clip);
    if (!state) return 0;
    ZTFileInfo *file = state->file;
    const int64_t length = GetFileLengthZT(file);
    uint8_t head[FileHeaderSize];
    HeaderAt first;
    // The first frame gives the clip its size and depth, so it must pass both the header check and
    // the data test. Later frames get only the header check, in the walk below.
    if (!ReadFileZT(file, head, sizeof head) || !readHeaderAt(file, length, FileHeaderSize, true, &first) ||
        !dataPlausible(first, length)) {
        closeState(clip);
        fail();
        return 0;
    }
    uint32_t counted = 0;
    parseFileHeader(head, nullptr, &counted);
    // A count the file cannot hold is damage: only frames that fit can exist.
    // This bound keeps the walk below short; the walk gives the real count.
    const int64_t room = std::max<int64_t>(1, (length - int64_t(FileHeaderSize)) / SmallestFrame);
    // In a file of 1006 bytes, (1006 - 6) / 35 leaves room for 28 frames, so a header claiming a
    // million still gives at most 28 slots.
    const int32_t frames = int32_t(std::min<int64_t>({int64_t(counted), room, INT32_MAX}));
    clip->width = first.header.width();
    clip->height = first.header.height();
    clip->depth = first.header.depth();
    clip->sourceFrames = frames;
    clip->contents = 1;
    try {
        state->offsets.assign(size_t(frames), -1);
    } catch (const std::bad_alloc &) {
        closeState(clip);
        files::setError(ZTERR_General);
        return 0;
    }
    double lastTime = 0, previousTime = 0;
    int reached = 0;
    int64_t offset = FileHeaderSize;
    for (int32_t i = 0; i < frames; ++i) {
        HeaderAt at;
        // The next offset is worked out from this header, so one that fails the check ends the
        // walk and the frames after it are not counted.
        if (!readHeaderAt(file, length, offset, true, &at)) break;
        state->offsets[size_t(i)] = offset;
        previousTime = lastTime;
        lastTime = at.header.time;
        ++reached;
        offset = nextFrameOffset(at);
    }
    // The frames whose headers the file holds, whatever its header claims (the
    // first always is); a frame cut short in its data still counts and fails to read.
    clip->sourceFrames = std::max(reached, 1);
    state->offsets.resize(size_t(clip->sourceFrames));
    const double step = lastTime - previousTime;
    // The rate comes from the last two frames reached: stamps of 1.5 and 1.75 seconds give 1 /
    // 0.25 = 4 frames per second. With one frame, or stamps that do not rise, it is -1.
    clip->fileRate = reached >= 2 && step > 0 ? 1.0 / step : -1.0;
    // A frame written to this clip goes after everything the file already holds.
    state->end = length;
    return 1;
}

void frameFileClose(ZTClip *clip) {
    FrameFileState *state = stateOf(clip);
    if (!state) return;
    if (clip->flags & ZTCF_Created) {
        // The first frame written put a count of 1 in the file header. The final count replaces it
        // at byte 2, behind the two-byte version, while the state still has the file.
        SeekFileZT(state->file, 2, 0);
        PutLongZT(state->file, long(uint32_t(clip->sourceFrames)));
    }
    closeState(clip);
}

// Creates the file and the state but writes no bytes: the file header waits for the first frame.
// Each failure after the file exists closes it again, and `moduleData` is set last, so a failed
// create leaves no state on the clip.
int frameFileCreate(ZTClip *clip, unsigned long) {
    if (!clip->fileSpec) return 0;
    ZTFileInfo *file = CreateFileZT(clip->fileSpec, ZTFileReadWrite, ZTFourCC("EIDI"), ZTFourCC("EIAD"));
    if (!file) return 0;
    auto *state = new (std::nothrow) FrameFileState;
    if (!state) {
        CloseFileZT(file);
        return 0;
    }
    // The options begin with a 32-bit compression word, which frameFileWriteFrame reads. A missing
    // or shorter block is replaced by one asking for run-length; a longer one is kept as it is.
    if (!clip->options || clip->options->size < sizeof(uint32_t)) {
        dropOptionsBlock(&clip->options);
        const uint32_t compression = 1;
        if (!(clip->options = makeOptionsBlock(&compression, sizeof compression))) {
            CloseFileZT(file);
            delete state;
            return 0;
        }
    }
    state->file = file;
    state->end = 0;
    clip->moduleData = state;
    return 1;
}

// Stands in for both beginIO and endIO: each frame read or write seeks to its own place, so there
// is nothing to prepare or finish.
int succeed(ZTClip *, int) { return 1; }

int frameFileReadFrame(ZTClip *clip, ZTBitmap *bitmap, long index, ZTFramePosition *, long, long, long) {
    FrameFileState *state = stateOf(clip);
    if (!state || !state->file || !bitmap || index < 0) return 0;
    ZTFileInfo *file = state->file;
    // The larger of the two lengths, so that frames written through this clip are within range
    // even if the reported length is behind.
    const int64_t length = std::max(GetFileLengthZT(file), state->end);
    // Real frames start at byte 6 or later, so zero or less can only mean an unknown place.
    int64_t offset = index < long(state->offsets.size()) ? state->offsets[size_t(index)] : -1;
    if (offset <= 0) {
        // Not reached when the file was opened: walk the headers to it.
        offset = FileHeaderSize;
        for (long i = 0; i < index; ++i) {
            HeaderAt at;
            // Headers passed on the way are not checked, only kept within the file; the wanted
            // frame gets the full check below.
            if (!readHeaderAt(file, length, offset, false, &at)) return 0;
            offset = nextFrameOffset(at);
        }
    }
    HeaderAt at;
    if (!readHeaderAt(file, length, offset, true, &at)) return 0;
    SeekFileZT(file, long(at.dataStart), 0);
    // A frame cut short by the end of the file offers only the bytes that are there. The same
    // figure caps the working buffer, so a large claimed size does not by itself make a large
    // allocation.
    const uint64_t available = uint64_t(std::min<int64_t>(int64_t(at.header.dataSize), length - at.dataStart));
    FileInput input(file, available);
    // A failed decode may leave part of a picture behind, so the bitmap is covered with the clip's
    // fill colour.
    if (!decodeFrame(at.header, at.table, input, workingBufferBytes(at.header, available), bitmap, &state->buffer)) {
        FillBitmapZT(bitmap, clip->fillColour);
        return 0;
    }
    return 1;
}

int frameFileWriteFrame(ZTClip *clip, ZTBitmap *bitmap, long, ZTRectT<long> *region) {
    FrameFileState *state = stateOf(clip);
    if (!state || !state->file || !clip->options || !bitmap || bitmap->depth != 32) return 0;
    // The header stores the sides in signed 16-bit fields, so BuiltInMaxSize must stay at or below
    // 32767 for the casts below to keep their values.
    if (bitmap->width <= 0 || bitmap->height <= 0 || bitmap->width > BuiltInMaxSize || bitmap->height > BuiltInMaxSize)
        return 0;
    // Encoding works from this copy, made according to the clip's alpha settings. From here on
    // failures go through `ok`, not an early return, so that the copy is freed.
    ZTBitmap *picture = AllocBitmapZT(bitmap->width, bitmap->height, 32);
    if (!picture) return 0;
    InterpretAlphaZT(clip, bitmap, picture, region);
    ZTFileInfo *file = state->file;
    bool ok = true;
    // Only the first frame writes the file header, and `end` then moves to 6, where that frame
    // starts.
    if (clip->sourceFrames == 0) {
        uint8_t head[FileHeaderSize];
        formatFileHeader(head, WrittenVersion, 1);
        SeekFileZT(file, 0, 0);
        ok = WriteFileZT(file, head, sizeof head);
        state->end = FileHeaderSize;
    }
    const int depth = clip->alphaMode == ZTAlphaLuminance ? 8 : clip->alphaMode == ZTAlphaStored ? 32 : 24;
    uint32_t compressionWord = 0;
    std::memcpy(&compressionWord, clip->options->data, std::min<size_t>(4, clip->options->size));
    FrameHeader header;
    // `sourceFrames` counts the frames before this one: at 12 frames per second the fourth is
    // stamped 3 / 12 = 0.25 seconds.
    header.time = clip->fileRate != 0.0 ? double(clip->sourceFrames) / clip->fileRate : 0.0;
    header.bottom = int16_t(picture->height);
    header.right = int16_t(picture->width);
    header.heightAgain = uint16_t(picture->height);
    header.widthAgain = uint16_t(picture->width);
    // 32 bits are stored as 24 colour and 8 alpha bits, the one pairing with alpha that
    // frameHeaderValid accepts.
    header.colourBits = uint8_t(depth == 32 ? 24 : depth);
    header.alphaBits = depth == 32 ? 8 : 0;
    header.indexed = depth == 8;
    header.compression = compressionWord != 0;
    // Direct-colour frames carry one black entry too, because the reader's check refuses a table
    // of none.
    header.entries = depth == 8 ? 256 : 1;

    const int64_t frameStart = state->end;
    uint8_t bytes[FrameHeaderSize + MaxColourEntries * 3] = {};
    formatFrameHeader(header, bytes);
    // A grey ramp: packRow stores the red byte as the index, so a red of 200 reads back as 200,
    // 200, 200.
    if (depth == 8)
        for (int i = 0; i < 256; ++i) std::memset(bytes + FrameHeaderSize + 3 * i, i, 3);
    const size_t headBytes = FrameHeaderSize + header.colourTableBytes();
    if (ok) {
        SeekFileZT(file, long(frameStart), 0);
        ok = WriteFileZT(file, bytes, headBytes);
    }
    int64_t dataBytes = -1;
    if (ok) {
        FileOutput output(file);
        dataBytes = encodeFrame(picture, depth, header.compression, workingBufferBytes(header, UINT64_MAX), output,
                                &state->buffer);
        // The header's size field has 32 bits, so a frame with more data counts as failed.
        ok = dataBytes >= 0 && dataBytes <= int64_t(UINT32_MAX);
    }
    if (ok) {
        // The header went out with a data size of 0, since the size is known only after encoding;
        // it is now filled in at byte 24 of the header. `end` moves only on success, so the next
        // write goes over a failed frame.
        SeekFileZT(file, long(frameStart + 24), 0);
        ok = PutLongZT(file, long(uint32_t(dataBytes)));
        state->end = frameStart + int64_t(headBytes) + dataBytes;
        SeekFileZT(file, long(state->end), 0);
    }
    FreeBitmapZT(picture);
    if (!ok) return 0;
    try {
        if (size_t(clip->sourceFrames) < state->offsets.size())
            state->offsets[size_t(clip->sourceFrames)] = frameStart;
        else
            state->offsets.push_back(frameStart);
    } catch (const std::bad_alloc &) {
        // Reading this frame back walks the headers instead.
    }
    // Raised only once the frame is complete: the next time stamp and the count written on close
    // both depend on it.
    ++clip->sourceFrames;
    return 1;
}

unsigned long frameFileImport(ZTFormatDesc *) { return CapabilityBits; }
unsigned long frameFileExport(ZTFormatDesc *, ZTClip *) { return CapabilityBits; }

}  // namespace

bool fillFrameFileModule(ZTFormatDesc *module) {
    // When the identity cannot be set, the function returns before it installs a single handler.
    if (!setModuleIdentity(module, 504000, "Frame File", ZTFourCC("EIDI"), ZTFourCC("EIAD"), ZTFourCC("EIDI"),
                           ZTFourCC("    "), 0x65690000))
        return false;
    module->open = frameFileOpen;
    module->close = frameFileClose;
    module->create = frameFileCreate;
    module->beginIO = succeed;
    module->endIO = succeed;
    module->readFrame = frameFileReadFrame;
    module->writeFrame = frameFileWriteFrame;
    module->probe = genericProbe;
    module->importProperties = frameFileImport;
    module->exportProperties = frameFileExport;
    return true;
}

}  // namespace zt::media::formats
