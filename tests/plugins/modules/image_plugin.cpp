// An image plug-in for the tests: the simple format (extension zti) through
// the selector calls, with its entry named in its property list.
#include <unistd.h>

#include <cstring>

#include "simple_format.h"
#include "zt_photo_plugins.h"

namespace {

// Passes whole pictures between a file descriptor and the host's record, one selector per call.
// The pixel buffer comes from the host's bufferProcs, and its pointer is kept in a heap object
// whose address travels in the host's data word. A start call allocates the buffer and describes
// it in the record; the continue call, or the finish call when reading, gives it back. The heap
// object lasts only as long as the buffer does.
struct State {
    uint8_t *buffer = nullptr;
};

bool readAll(int fd, void *to, size_t bytes) { return pread(fd, to, bytes, 0) == ssize_t(bytes); }

// May run again once the buffer is gone, as when ReadFinish follows ReadContinue: the null pointer
// skips the second free.
void release(ZTPSFormatRecord *r, State *state) {
    if (state->buffer) r->bufferProcs->free(state->buffer);
    state->buffer = nullptr;
    r->data = nullptr;
}

// Describes the picture as one piece with interleaved colours: 3 bytes from pixel to pixel, 1 from
// colour to colour. A width of 5 gives rowBytes 15.
void offer(ZTPSFormatRecord *r, State *state) {
    r->theRect = {0, 0, int16_t(r->imageHeight), int16_t(r->imageWidth)};
    r->loPlane = 0;
    r->hiPlane = 2;
    r->colBytes = 3;
    r->rowBytes = r->imageWidth * 3;
    r->planeBytes = 1;
    r->data = state->buffer;
}

int16_t readStart(ZTPSFormatRecord *r, State *state) {
    uint8_t header[simple_format::HeaderSize];
    uint32_t width, height;
    if (pread(r->dataFork, header, sizeof header, 0) != ssize_t(sizeof header) ||
        !simple_format::getHeader(header, &width, &height))
        return -19;
    r->imageMode = ZTPS_ModeRGB;
    r->imageWidth = int32_t(width);
    r->imageHeight = int32_t(height);
    r->planes = 3;
    r->depth = 8;
    // Fits 32 bits because getHeader limits each side to 4096: at most 50331648 bytes.
    const int32_t bytes = int32_t(width * height * 3);
    void *buffer = nullptr;
    if (int16_t error = r->bufferProcs->allocate(bytes, &buffer)) return error;
    state->buffer = static_cast<uint8_t *>(buffer);
    // When pixels are lacking, the buffer stays in state, so the state outlives this call and a
    // later ReadContinue or ReadFinish frees the buffer.
    if (pread(r->dataFork, state->buffer, size_t(bytes), simple_format::HeaderSize) != bytes) return -19;
    offer(r, state);
    return 0;
}

// The host must have set the picture's size already. It gets the buffer unfilled and puts the
// pixels in before WriteContinue.
int16_t writeStart(ZTPSFormatRecord *r, State *state) {
    void *buffer = nullptr;
    if (int16_t error = r->bufferProcs->allocate(r->imageWidth * r->imageHeight * 3, &buffer)) return error;
    state->buffer = static_cast<uint8_t *>(buffer);
    offer(r, state);
    return 0;
}

int16_t writeContinue(ZTPSFormatRecord *r, State *state) {
    uint8_t header[simple_format::HeaderSize];
    simple_format::putHeader(header, uint32_t(r->imageWidth), uint32_t(r->imageHeight));
    const size_t bytes = size_t(r->imageWidth) * size_t(r->imageHeight) * 3;
    // write goes on from the descriptor's current position, so the header must come first; if it
    // fails, the pixels are not tried.
    bool ok = write(r->dataFork, header, sizeof header) == ssize_t(sizeof header) &&
              write(r->dataFork, state->buffer, bytes) == ssize_t(bytes);
    release(r, state);
    return ok ? 0 : -34;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void PluginMain(int16_t selector, ZTPSFormatRecord *r,
                                                                  intptr_t *data, int16_t *result) {
    auto *state = reinterpret_cast<State *>(*data);
    if (!state) *data = reinterpret_cast<intptr_t>(state = new State);
    *result = 0;
    switch (selector) {
    case ZTPS_ReadStart: *result = readStart(r, state); break;
    case ZTPS_ReadContinue: release(r, state); break;
    case ZTPS_ReadFinish: release(r, state); break;
    case ZTPS_OptionsStart:
        // An existing revertInfo is kept. The 4 bytes hold the letters without a terminating zero.
        if (!r->revertInfo && (r->revertInfo = r->handleProcs->newHandle(4)))
            std::memcpy(r->handleProcs->lock(r->revertInfo, 0), "OPTS", 4);
        break;
    case ZTPS_WriteStart: *result = writeStart(r, state); break;
    case ZTPS_WriteContinue: *result = writeContinue(r, state); break;
    // Judges by the header alone and allocates no buffer, so a state made for this call is deleted
    // at its end.
    case ZTPS_FilterFile: {
        uint8_t header[simple_format::HeaderSize];
        uint32_t w, h;
        *result = readAll(r->dataFork, header, sizeof header) && simple_format::getHeader(header, &w, &h) ? 0 : -1;
        break;
    }
    default: break;
    }
    // The persistent word outlives the code between calls only as a number:
    // the state is dropped once nothing is in flight.
    if (!state->buffer) {
        delete state;
        *data = 0;
    }
}

#ifdef DEFAULT_ENTRY
// Exports the default entry name as well, with the same behaviour as PluginMain.
extern "C" __attribute__((visibility("default"))) void ENTRYPOINT1(int16_t selector, ZTPSFormatRecord *r,
                                                                   intptr_t *data, int16_t *result) {
    PluginMain(selector, r, data, result);
}
#endif
