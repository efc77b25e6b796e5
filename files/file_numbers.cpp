// Big-endian numbers of the library's own file formats.
#include <cstdint>

#include "zt_files.h"

namespace {

// Stores and loads 16-bit and 32-bit numbers with the most significant byte first, whatever the
// byte order of the machine. The public functions only choose width and signedness; putBytes and
// getBytes do the shifting, so 0x1234 with count 2 is written as 12 34.
int putBytes(ZTFileInfo *file, uint32_t value, int count) {
    uint8_t bytes[4];
    for (int i = 0; i < count; ++i) bytes[i] = uint8_t(value >> (8 * (count - 1 - i)));
    return WriteFileZT(file, bytes, static_cast<unsigned long>(count));
}

bool getBytes(ZTFileInfo *file, int count, uint32_t *value) {
    uint8_t bytes[4];
    if (!ReadFileZT(file, bytes, static_cast<unsigned long>(count))) return false;
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 8) | bytes[i];
    *value = v;
    return true;
}

}  // namespace

// Only the low 32 bits of a wider long are stored.
int PutLongZT(ZTFileInfo *file, long value) { return putBytes(file, uint32_t(value), 4); }

int PutShortZT(ZTFileInfo *file, short value) { return putBytes(file, uint16_t(value), 2); }

int GetLongZT(ZTFileInfo *file, long *value) {
    uint32_t v;
    if (!value || !getBytes(file, 4, &v)) return 0;
    *value = long(int32_t(v));
    return 1;
}

int GetShortZT(ZTFileInfo *file, short *value) {
    uint32_t v;
    // A null pointer is refused before anything is read, so the file position stays put. Bytes FF
    // FF give -1 here but 65535 in GetUShortZT.
    if (!value || !getBytes(file, 2, &v)) return 0;
    *value = short(int16_t(uint16_t(v)));
    return 1;
}

int GetULongZT(ZTFileInfo *file, unsigned long *value) {
    uint32_t v;
    if (!value || !getBytes(file, 4, &v)) return 0;
    *value = v;
    return 1;
}

int GetUShortZT(ZTFileInfo *file, unsigned short *value) {
    uint32_t v;
    if (!value || !getBytes(file, 2, &v)) return 0;
    *value = uint16_t(v);
    return 1;
}
