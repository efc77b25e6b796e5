/*
 * Finds render passes among a picture's channels by name and converts them into G-buffer elements.
 * passTable drives both entry points: passChannels only reports which passes have a full set of
 * names, while readPasses also reads them as floats in bands and packs each pixel through
 * storeElement. Because both use passChannelsOf, a channel reported by the first is one the second
 * will look for in the same place. Buffers live in the caller's array, and a new one is put there
 * only after its pass has been read completely.
 */
#include "media/formats/image_files/render_passes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "media/formats/image_files/image_input.h"
#include "media/formats/image_files/oiio_session.h"

namespace zt::media::imagefiles {

namespace {

using OIIO::ImageSpec;

// A G-buffer channel and the channel names of each naming convention that
// fill it, one name per component.
struct PassNames {
    int channel;
    GBufferFormat format;
    int components;
    // Tried in order, and the first convention found complete wins. The order of names within one
    // is the order of components handed to storeElement, which has room for three.
    std::vector<std::vector<const char *>> conventions;
};

// Built on the first call and shared read-only afterwards.
const std::vector<PassNames> &passTable() {
    static const std::vector<PassNames> table = {
        {GBC_Depth, GBF_Float, 1, {{"Z"}, {"depth.Z"}, {"depth"}, {"Depth.V"}}},
        {GBC_Id8, GBF_UInt8, 1, {{"materialId"}, {"material_id"}, {"materialId.X"}, {"IndexMA.X"}}},
        {GBC_Id16, GBF_UInt16, 1, {{"objectId"}, {"object_id"}, {"objectId.X"}, {"IndexOB.X"}}},
        {GBC_Value8A, GBF_Float2, 2, {{"uv.U", "uv.V"}, {"uv.X", "uv.Y"}, {"u", "v"}, {"UV.R", "UV.G"}}},
        {GBC_Value4, GBF_UInt32, 3,
         {{"N.X", "N.Y", "N.Z"}, {"normal.X", "normal.Y", "normal.Z"}, {"N.R", "N.G", "N.B"}}},
        {GBC_Value8B, GBF_Float2, 2,
         {{"velocity.X", "velocity.Y"}, {"motion.X", "motion.Y"}, {"Vector.X", "Vector.Y"},
          {"velocity.U", "velocity.V"}}},
    };
    return table;
}

// Case is ignored, so "z" matches "Z". When a name occurs twice, the lower index is returned; -1
// means not found.
int channelNamed(const ImageSpec &spec, const char *name) {
    for (size_t i = 0; i < spec.channelnames.size() && int(i) < spec.nchannels; ++i)
        if (OIIO::Strutil::iequals(spec.channelnames[i], name)) return int(i);
    return -1;
}

// The file's channel of each component, or an empty list without a full set.
std::vector<int> passChannelsOf(const ImageSpec &spec, const PassNames &pass) {
    for (const auto &names : pass.conventions) {
        // Starts afresh for each convention, so components are not mixed: "N.X" and "N.Y" with
        // "normal.Z" make no set.
        std::vector<int> found;
        for (const char *name : names) {
            int index = channelNamed(spec, name);
            if (index < 0) break;
            found.push_back(index);
        }
        if (found.size() == names.size()) return found;
    }
    return {};
}

// Normals in 32 bits: x, y and z each mapped from -1..1 to 0..1023 and kept in
// bits 0-9, 10-19 and 20-29.
uint32_t packNormal(float x, float y, float z) {
    // -1 gives 0, 0 gives 512 (511.5 rounded up) and 1 gives 1023, so the normal (0, 0, 1) packs
    // to 0x3FF80200. Values that are not finite are replaced first, because a NaN would pass
    // through clamp and has no integer to round to.
    auto field = [](float v) {
        if (!std::isfinite(v)) v = 0;
        return uint32_t(std::lround(std::clamp((v + 1.0f) * 0.5f, 0.0f, 1.0f) * 1023.0f));
    };
    return field(x) | field(y) << 10 | field(z) << 20;
}

// Writes one element at `to`, which must have room for the pass's format. Copies go through memcpy
// since `to` is a plain byte pointer.
void storeElement(const PassNames &pass, const float *v, uint8_t *to) {
    switch (pass.format) {
    case GBF_Float: std::memcpy(to, v, 4); break;  // depth as written
    case GBF_UInt8: {
        // Ids arrive as floats, so they are rounded and clamped before the cast, which is
        // undefined for values out of range: 3.6 gives 4, 300 gives 255, -2 and NaN give 0.
        const float id = std::isfinite(v[0]) ? std::clamp(std::round(v[0]), 0.0f, 255.0f) : 0.0f;
        *to = uint8_t(id);
        break;
    }
    case GBF_UInt16: {
        const uint16_t id = uint16_t(std::isfinite(v[0]) ? std::clamp(std::round(v[0]), 0.0f, 65535.0f) : 0.0f);
        std::memcpy(to, &id, 2);
        break;
    }
    case GBF_Float2: std::memcpy(to, v, 8); break;
    case GBF_UInt32: {
        const uint32_t n = packNormal(v[0], v[1], v[2]);
        std::memcpy(to, &n, 4);
        break;
    }
    default: break;
    }
}

}  // namespace

uint32_t passChannels(const ImageSpec &spec) {
    uint32_t mask = 0;
    for (const PassNames &pass : passTable())
        if (!passChannelsOf(spec, pass).empty()) mask |= 1u << pass.channel;
    return mask;
}

bool readPasses(const char *path, int picture, unsigned long mask, ZTGBufferArray *array) {
    if (!path || !array || picture < 0) return false;
    auto in = openInput(path);
    if (!in) return false;
    ImageSpec spec;
    // The limits are checked before any buffer is allocated. The product is taken in 64 bits;
    // 32767 x 4096 still passes, 32767 x 4097 does not.
    if (!in->seek_subimage(picture, 0, spec) || spec.deep || spec.depth > 1 || spec.width <= 0 || spec.height <= 0 ||
        spec.width > MaxSide || spec.height > MaxSide || int64_t(spec.width) * spec.height > MaxPixels) {
        drainErrors(*in);
        return false;
    }
    // A requested pass that the picture lacks is skipped and is no failure. After a real failure,
    // the passes already finished stay in the array.
    bool ok = true;
    for (const PassNames &pass : passTable()) {
        if (!(mask & (1ul << pass.channel))) continue;
        const std::vector<int> sources = passChannelsOf(spec, pass);
        if (sources.empty()) continue;
        // A reference to the caller's pointer, so the assignment at the end of the loop fills the
        // array itself.
        ZTGBuffer *&slot = array->channels[pass.channel];
        if (slot && (slot->width != spec.width || slot->height != spec.height ||
                     slot->elementSize != (pass.format == GBF_UInt8 ? 1 : pass.format == GBF_UInt16 ? 2
                                           : pass.format == GBF_Float2 ? 8 : 4)))
            continue;  // another shape: left as the caller has it
        ZTGBuffer *buffer = slot ? slot : AllocGBufferZT(spec.width, spec.height, pass.format);
        if (!buffer) {
            ok = false;
            break;
        }
        // One contiguous range covering all components is read, including unrelated channels in
        // between. With U at 7 and V at 4 the range is 4..7, the stride 4, and the components come
        // from px[3] and px[0].
        const int first = *std::min_element(sources.begin(), sources.end());
        const int last = *std::max_element(sources.begin(), sources.end());
        const size_t stride = size_t(last - first + 1);
        const bool read = readBands(*in, spec, picture, first, last, OIIO::TypeDesc::FLOAT, spec.height,
                                    [&](int y, int rows, const uint8_t *bytes) {
                                        const float *samples = reinterpret_cast<const float *>(bytes);
                                        for (int j = 0; j < rows; ++j) {
                                            // Rows are placed by bytesPerRow, so padding at the
                                            // end of a buffer row is respected.
                                            uint8_t *to = buffer->data + size_t(y + j) * size_t(buffer->bytesPerRow);
                                            for (int x = 0; x < spec.width; ++x, to += buffer->elementSize) {
                                                const float *px = samples + (size_t(j) * size_t(spec.width) + size_t(x)) * stride;
                                                float v[3] = {0, 0, 0};
                                                for (size_t k = 0; k < sources.size(); ++k)
                                                    v[k] = px[size_t(sources[k] - first)];
                                                storeElement(pass, v, to);
                                            }
                                        }
                                    });
        if (!read) {
            // Only a buffer allocated here is freed. A reused one belongs to the caller and stays
            // in its slot, perhaps with some rows already overwritten.
            if (!slot) FreeGBufferZT(buffer);
            ok = false;
            break;
        }
        slot = buffer;
    }
    drainErrors(*in);
    return ok;
}

}  // namespace zt::media::imagefiles
