// Fuzz target: AVI movies opened and read through the clip layer.
#include "clip_file_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zt::fuzz::runClipFile(data, size, "avi");
    return 0;
}
