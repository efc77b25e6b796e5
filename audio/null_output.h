// An output without a device that consumes queued sound at its sample rate
// against the steady clock, so that positions advance as on real hardware.
#ifndef ZT_AUDIO_NULL_OUTPUT_H
#define ZT_AUDIO_NULL_OUTPUT_H

#include <cstddef>

#include "platform/audio_output.h"

namespace zt::audio {

struct NullOutput;

NullOutput *openNullOutput(const platform::AudioOutputFormat &format);
bool writeNullOutput(NullOutput *output, const void *bytes, size_t size);
size_t pendingNullOutputBytes(NullOutput *output);
void resumeNullOutput(NullOutput *output);
void closeNullOutput(NullOutput *output);

}  // namespace zt::audio

#endif
