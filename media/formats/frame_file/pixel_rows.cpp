/*
 * Converts one row at a time between stored pixels and four-byte bitmap pixels, choosing the
 * layout by depth. Expanding covers more depths than packing, which handles only 8, 24 and 32.
 */
#include "media/formats/frame_file/pixel_rows.h"

#include <cstring>

namespace zt::media::framefile {

namespace {

void expandIndexed(const uint8_t *row, size_t rowBytes, int bits, const ColourTable &table,
                   uint8_t *argb, size_t pixels) {
    const unsigned perByte = 8u / unsigned(bits);
    const unsigned mask = (1u << bits) - 1;
    // Rounded-down row bytes can miss the last pixels: 10 pixels at 1 bit have one byte, covering
    // 8.
    size_t covered = rowBytes * perByte;
    for (size_t x = 0; x < pixels; ++x) {
        unsigned index = 0;
        if (x < covered) {
            // The leftmost pixel sits in the highest bits: at 2 bits, pixel 5 is in byte 1 with
            // shift 8 - 2 * 2 = 4.
            unsigned shift = 8u - unsigned(bits) * unsigned(x % perByte + 1);
            index = (row[x / perByte] >> shift) & mask;
        }
        std::memcpy(argb + 4 * x, table.argb[index], 4);
    }
}

}  // namespace

void expandRow(const uint8_t *row, size_t rowBytes, int depth, const ColourTable &table,
               uint8_t *argb, size_t pixels) {
    switch (depth) {
    case 1:
    case 2:
    case 4:
        expandIndexed(row, rowBytes, depth, table, argb, pixels);
        break;
    case 8:
        for (size_t x = 0; x < pixels; ++x)
            std::memcpy(argb + 4 * x, table.argb[x < rowBytes ? row[x] : 0], 4);
        break;
    // From 16 bits up `rowBytes` is not consulted, so the row must hold all `pixels`.
    case 16:
        for (size_t x = 0; x < pixels; ++x, argb += 4) {
            uint8_t b0 = row[2 * x], b1 = row[2 * x + 1];
            argb[0] = 255;
            // Five bits move to the top of the byte, so full red, 31, becomes 248.
            argb[1] = uint8_t(((b0 >> 2) & 31) << 3);
            argb[2] = uint8_t((((b0 & 3) << 3) | (b1 >> 5)) << 3);
            argb[3] = uint8_t((b1 & 31) << 3);
        }
        break;
    case 24:
        for (size_t x = 0; x < pixels; ++x, argb += 4, row += 3) {
            argb[0] = 255;
            argb[1] = row[0];
            argb[2] = row[1];
            argb[3] = row[2];
        }
        break;
    case 32:
        std::memcpy(argb, row, pixels * 4);
        break;
    default:
        break;
    }
}

void packRow(const uint8_t *argb, size_t pixels, int depth, uint8_t *row) {
    switch (depth) {
    case 8:
        for (size_t x = 0; x < pixels; ++x) row[x] = argb[4 * x + 1];
        break;
    case 24:
        for (size_t x = 0; x < pixels; ++x, argb += 4, row += 3) {
            row[0] = argb[1];
            row[1] = argb[2];
            row[2] = argb[3];
        }
        break;
    default:
        std::memcpy(row, argb, pixels * 4);
        break;
    }
}

}  // namespace zt::media::framefile
