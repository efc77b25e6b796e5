// Geometry buffers: the G-buffer model, scaling and cropping, layer extraction, reading from clips.
//
// A G-buffer channel (ZTGBuffer) is one plane of per-pixel render data (depth,
// identifiers, coverage, colour...) holding the front sample of every pixel,
// plus one list per row of the samples behind the front ones (the layers).
// The layer index channel tells which entries of a row's list belong to which
// pixel: entry x of a row is where pixel x's layers start, entry x + 1 where
// they end. Every channel of an array keeps its row lists in that order.
//
// Threads: every function may be called from any thread on channels and arrays
// that the calling thread owns. Failures are returned as 0 or null; the error
// code (GetErrorZT) is ZTERR_General for out of memory and ZTERR_BadFormat for
// channels whose header, row lists or layer index do not agree.
#ifndef ZT_GBUFFER_H
#define ZT_GBUFFER_H

#include <cstddef>
#include <new>

#include "zt_foundation.h"
#include "zt_imaging.h"

// Element formats; each fixes the bytes per element. The library moves elements
// as opaque groups of bytes except where a channel's role says otherwise.
enum GBufferFormat : int32_t {
    GBF_UInt8 = 0,   // 1 byte
    GBF_UInt16 = 1,  // 2 bytes
    GBF_Float = 2,   // 4 bytes
    GBF_UInt32 = 3,  // 4 bytes
    GBF_RGB24 = 4,   // 3 bytes
    GBF_Float2 = 5,  // 8 bytes
    GBF_UInt64 = 6,  // 8 bytes
    GBF_RGBE32 = 7,  // 4 bytes
};

constexpr int ZTGBufferFormatCount = 8;

// Channel numbers of a ZTGBufferArray; channel n is bit 1 << n of a channel mask.
// The element size given is the one the layer operations expect for the role.
enum : int {
    GBC_Depth = 0,         // 4: float depth; -1.0e30 is the empty background
    GBC_Id8 = 1,           // 1: 8-bit identifier
    GBC_Id16 = 2,          // 2: 16-bit identifier
    GBC_Value8A = 3,       // 8: value carried along
    GBC_Value4 = 4,        // 4: value carried along
    GBC_ColorHDR = 5,      // 4: red, green, blue mantissas and exponent e: mantissa x 2^(e - 128), e = 0 black
    GBC_Coverage = 6,      // 1: coverage of the sample, 0-255 for 0.0-1.0
    GBC_Value3 = 7,        // 3: value carried along
    GBC_RenderId = 8,      // 2: 16-bit identifier, 0xFFFF for none
    GBC_Color = 9,         // 3: red, green, blue of the sample
    GBC_Transparency = 10, // 3: red, green, blue transparency, 255 fully transparent
    GBC_Value8B = 11,      // 8: value carried along
    GBC_Weight = 12,       // 3: red, green, blue visible fraction of a layer sample
    GBC_LayerIndex = 13,   // 2: layer index, image width + 1 entries per row; never cleared
};

constexpr int ZTGBufferChannelCount = 14;

enum : unsigned long {
    GBM_Depth = 1ul << GBC_Depth,
    GBM_Id8 = 1ul << GBC_Id8,
    GBM_Id16 = 1ul << GBC_Id16,
    GBM_Value8A = 1ul << GBC_Value8A,
    GBM_Value4 = 1ul << GBC_Value4,
    GBM_ColorHDR = 1ul << GBC_ColorHDR,
    GBM_Coverage = 1ul << GBC_Coverage,
    GBM_Value3 = 1ul << GBC_Value3,
    GBM_RenderId = 1ul << GBC_RenderId,
    GBM_Color = 1ul << GBC_Color,
    GBM_Transparency = 1ul << GBC_Transparency,
    GBM_Value8B = 1ul << GBC_Value8B,
    GBM_Weight = 1ul << GBC_Weight,
    GBM_LayerIndex = 1ul << GBC_LayerIndex,
    GBM_All = (1ul << ZTGBufferChannelCount) - 1,
};

// One row's list of layer elements, owned by its channel. Format modules may
// fill lists directly; `elements` then comes from AllocMemoryZT.
struct ZTGBufferRow {
    uint32_t count;        // layer elements in this row
    uint32_t elementSize;  // the channel's element size
    uint8_t *elements;     // count x elementSize bytes, or null when count is 0
};

// One channel: the front-sample plane and the per-row layer lists. Made only by
// AllocGBufferZT and freed only by FreeGBufferZT. Format modules fill planes and
// lists through these fields, so their order and widths are fixed.
struct ZTGBuffer {
    int32_t width;             // elements per row
    int32_t height;            // rows
    int32_t elementSize;       // bytes per element, fixed by the format
    int32_t bytesPerRow;       // elementSize x width, no padding
    GBufferFormat format;
    uint8_t *data;             // height rows of width elements, row 0 first
    uint32_t dataSize;         // bytesPerRow x height
    uint32_t reserved;         // 0 at allocation; copied and compared by CopyGBufferZT
    ZTGBufferRow *layerRows;   // height records
};

static_assert(sizeof(ZTGBufferRow) == 16);
static_assert(offsetof(ZTGBuffer, data) == 24 && offsetof(ZTGBuffer, layerRows) == 40);

// The channels of one frame; any slot may be null. array[n] is channel n.
struct ZTGBufferArray {
    ZTGBuffer *channels[ZTGBufferChannelCount];

    ZTGBuffer *&operator[](int n) { return channels[n]; }
    ZTGBuffer *const &operator[](int n) const { return channels[n]; }
};

// Out of memory inside the G-buffer code, also raised by format modules that
// fill channels. The exported functions turn it into a null or 0 result
// (ZTERR_General).
class ZT_API ZTBadAlloc : public std::bad_alloc {
public:
    const char *what() const noexcept override;
};

// Selection modes of ExtractGBufferLayerZT.
enum : int {
    GBSEL_Other = 0,  // samples whose identifier differs from the value (any mode but 1)
    GBSEL_Equal = 1,  // samples whose identifier equals the value
};

// A new channel of width x height elements of `format`: plane not cleared, every
// row's list empty. Null for a negative size, an unknown format, a plane over
// 4 GiB (ZTERR_BadFormat) or out of memory (ZTERR_General).
ZT_API ZTGBuffer *AllocGBufferZT(long width, long height, GBufferFormat format);
// The same with the format as a plain number (an unknown one gives null).
inline ZTGBuffer *AllocGBufferZT(long width, long height, int format) {
    return AllocGBufferZT(width, height, static_cast<GBufferFormat>(format));
}

// Frees a channel with its plane and row lists; null is ignored.
ZT_API void FreeGBufferZT(ZTGBuffer *buffer);

// Frees all fourteen channels of the array and sets the slots to null; null is ignored.
ZT_API void FreeGBufferArrayZT(ZTGBufferArray *array);

// Makes destination an exact copy of source (header, plane and row lists),
// reusing its storage where the shapes agree. Returns 1, also when either is
// null (nothing happens); 0 when out of memory (ZTERR_General: the destination
// then keeps a consistent header, with some row lists possibly empty) or when
// source is inconsistent (ZTERR_BadFormat, destination unchanged).
ZT_API int CopyGBufferZT(const ZTGBuffer *source, ZTGBuffer *destination);

// Sets channels 0-12 of the mask to their clear values, plane and row lists: with
// a layer index (channel 13, unless the mask holds GBM_LayerIndex, which means
// the layers are dropped) each row's list gets the index's length for the row,
// otherwise it is emptied. The layer index is never changed. Returns 1, also
// for a null array; 0 when a channel or the index is inconsistent
// (ZTERR_BadFormat, checked first: nothing changes) or when out of memory
// (ZTERR_General: the channels before, in channel order, are already cleared).
ZT_API int ClearGBuffersZT(ZTGBufferArray *array, unsigned long mask);

// Resamples source into destination (nearest neighbour; the destination's width
// and height set the size), carrying the layers of each chosen pixel when
// `index` (the source's layer index) is given; without it the destination's
// row lists stay as they were. Returns 1, also when source or destination is
// null or either is empty, or both are the same channel (nothing happens); 0
// when the element sizes differ, the destination is the index, a header or the
// index does not fit the source's lists, or a row would get more than 65535
// layers (ZTERR_BadFormat), or when out of memory (ZTERR_General). A failure
// part way leaves the destination consistent, its rows partly scaled.
ZT_API int ScaleGBufferZT(const ZTGBuffer *source, ZTGBuffer *destination, const ZTGBuffer *index);

// Isolates the samples whose identifier (in the channel whose mask bit is
// `kind`: GBM_Id8, GBM_Id16 or GBM_RenderId) equals `id` (mode GBSEL_Equal) or
// differs from it (any other mode). Inside `rect` (clipped to the bitmaps and
// channels) the destination gets the selected samples composited front to back
// from coverage, transparency and colour, unpremultiplied, with their mean
// opacity as alpha; both bitmaps must be 32-bit, and without either no image is
// made. When outGBuffers is given, its channels of outMask that the source
// also has (and that have the source's size and element size) get only the
// selected samples over the rectangle's rows, with the layer index and the
// weights rebuilt; outGBuffers may be the source array itself.
// Returns 1 after extracting (an empty rectangle extracts nothing). Returns 0
// for an unknown kind (nothing changes), for a missing identifier channel (the
// destination gets a copy of the source), with ZTERR_BadFormat when the
// channels disagree in size or the index does not fit the row lists (checked
// before anything is written), and with ZTERR_General when out of memory (the
// output channels are then consistent but possibly only partly rebuilt).
ZT_API int ExtractGBufferLayerZT(const ZTBitmap *source, ZTBitmap *destination, short id, unsigned long kind,
                                 const ZTGBufferArray &gbuffers, int mode, const ZTRectT<long> &rect,
                                 ZTGBufferArray *outGBuffers, unsigned long outMask);

// ---------------------------------------------------------------------------
// Reading G-buffers from clips (main thread, like every clip operation)

struct ZTClip;
struct ZTTimeValue;

// Tags of GetGBuffersZT.
enum : unsigned long {
    ZTGB_Rect = 0x3000,    // ZTRectT<long>*: the part of the output image to deliver (default all of it)
    ZTGB_Width = 0x3001,   // long: output image width (default the clip's width)
    ZTGB_Height = 0x3002,  // long: output image height (default the clip's height)
};

// Delivers the channels of mask (as far as the clip's gbufferChannels has
// them) of the frame at `time` (null: the clip's start), scaled to the output
// size and cut to the rectangle as GetFrameZT would place the colour frame.
// A slot holding a channel of the rectangle's size is reused, an empty one
// gets a new channel, one of another size is left alone. When the clip has
// fields and the duration is at most about one field, only the field at
// `time` is kept (its rows copied over the other field's). The layer index
// stays in slot 13 only when the mask asks for it. 1 when delivered; 0 for a
// null clip or array, a zero mask, a rectangle outside the image, a frame
// beyond the stored ones, a missing file of a sequence or a module that cannot
// deliver (ZTERR_General when out of memory while scaling or cropping).
ZT_API int GetGBuffersZT(ZTClip *clip, unsigned long mask, ZTGBufferArray *gbuffers, ZTTimeValue *time,
                         ZTTimeValue *duration, TagItem *tags);
ZT_API int GetGBuffersZT(ZTClip *clip, unsigned long mask, ZTGBufferArray *gbuffers, ZTTimeValue *time,
                         ZTTimeValue *duration, ZTTagArg tag1, ...);

#endif
