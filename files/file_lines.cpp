// Line-oriented text output and input.
#include <cstring>
#include <memory>

#include "files/file_info.h"
#include "files/system_errors.h"

namespace {

// The next byte of the file; the read buffer is consulted directly so that
// line input does not cost a call per byte.
bool nextByte(ZTFileInfo *file, uint8_t *byte) {
    if (zt::files::hasReadBuffer(file) && file->current < file->limit) {
        *byte = *file->current++;
        if (file->current == file->limit) file->current = file->limit = file->buffer;
        return true;
    }
    return ReadFileZT(file, byte, 1) != 0;
}

}  // namespace

int FPutStringZT(ZTFileInfo *file, const char *text) {
    if (!file || !text) return 0;
    size_t length = std::strlen(text);
    char local[512];
    std::unique_ptr<char[]> large;
    char *line = local;
    if (length + 2 > sizeof local) {
        large.reset(new (std::nothrow) char[length + 2]);
        if (!large) {
            zt::files::setError(ZTERR_General);
            return 0;
        }
        line = large.get();
    }
    std::memcpy(line, text, length);
    line[length] = 13;
    line[length + 1] = 10;
    return WriteFileZT(file, line, length + 2);
}

char *FGetStringZT(ZTFileInfo *file, char *to, unsigned long max) {
    if (!file || !to || max == 0) return nullptr;
    for (;;) {
        unsigned long stored = 0;
        bool ended = false;
        while (stored < max) {
            uint8_t byte;
            if (!nextByte(file, &byte)) {
                ended = true;
                break;
            }
            if (byte == 10 || byte == 13 || byte == 0) break;
            to[stored++] = char(byte);
        }
        to[stored] = 0;
        if (stored) {
            zt::files::setError(ZTERR_None);
            return to;
        }
        if (ended) return nullptr;
        // An empty line, or the LF of a CR LF pair: read on.
    }
}
