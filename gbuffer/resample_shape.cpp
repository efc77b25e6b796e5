// The shared size rule of scaling and cropping whole arrays.
#include "gbuffer/gbuffer_model.h"
#include "gbuffer/gbuffer_resample.h"

namespace zt::gbuf {

// Takes the source and target sizes from the first channel job or, without jobs, from the layer
// index, whose rows have one entry more than there are pixels.
bool resampleShape(std::span<const ChannelJob> work, const ZTGBuffer *index, const ZTGBuffer *indexTarget,
                   const char *mismatch, ResampleShape &shape) {
    if (!work.empty()) {
        shape = {work[0].from->width, work[0].from->height, work[0].to->width, work[0].to->height};
        if (index) checkIndexShape(*index, shape.sourceWidth, shape.sourceHeight);
        if (indexTarget && (indexTarget->width != shape.width + 1 || indexTarget->height != shape.height))
            throw BrokenInvariant(mismatch);
        return true;
    }
    if (!indexTarget) return false;
    // An index 641 entries wide gives 640 pixels. The index is read here without a test, so a
    // caller that passes a target passes it too.
    shape = {index->width - 1, index->height, indexTarget->width - 1, indexTarget->height};
    return true;
}

}  // namespace zt::gbuf
