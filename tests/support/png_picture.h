// Reference pictures for screenshot tests: 0x00RRGGBB pixels, rows top-down,
// stored as 8-bit RGB PNG files.
#ifndef ZT_TESTS_SUPPORT_PNG_PICTURE_H
#define ZT_TESTS_SUPPORT_PNG_PICTURE_H

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zt::test {

// Pictures pass between memory and disk through libpng, one row at a time, with each pixel packed
// in a 32-bit word and unpacked to three bytes in the file. The pixel at (x, y) sits at y * width
// + x, so pixels must hold width * height entries before writing. Both directions report failure
// by returning false and release libpng's structures and the file on one shared path.
struct Picture {
    long width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

inline bool writePng(const std::string &path, const Picture &p) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero; ok
    // becomes false and control drops to the cleanup below. The null checks come first because the
    // jump buffer lives inside png.
    bool ok = png && info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(size_t(p.width * 3));
        for (long y = 0; y < p.height; ++y) {
            for (long x = 0; x < p.width; ++x) {
                uint32_t c = p.pixels[size_t(y * p.width + x)];
                // The casts keep the low eight bits: 0x00123456 is stored as 0x12, 0x34, 0x56.
                row[size_t(x * 3)] = png_byte(c >> 16);
                row[size_t(x * 3 + 1)] = png_byte(c >> 8);
                row[size_t(x * 3 + 2)] = png_byte(c);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return ok;
}

// The picture is usable only when this returns true; a failure part-way can leave it with a new
// size and incomplete pixels.
inline bool readPng(const std::string &path, Picture *p) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, f);
        png_read_info(png, info);
        // These conversions bring 16-bit, alpha, palette and grey files to 8-bit RGB. They must be
        // requested before png_read_update_info, which recomputes the row size from them.
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        png_set_palette_to_rgb(png);
        png_set_gray_to_rgb(png);
        png_read_update_info(png, info);
        p->width = long(png_get_image_width(png, info));
        p->height = long(png_get_image_height(png, info));
        // The row buffer holds three bytes per pixel, so a picture 100 wide must report 300 bytes
        // a row; any other layout is refused before a row is read into it.
        ok = png_get_rowbytes(png, info) == size_t(p->width * 3);
        if (ok) {
            p->pixels.assign(size_t(p->width * p->height), 0);
            std::vector<png_byte> row(size_t(p->width * 3));
            for (long y = 0; y < p->height; ++y) {
                png_read_row(png, row.data(), nullptr);
                for (long x = 0; x < p->width; ++x)
                    p->pixels[size_t(y * p->width + x)] = (uint32_t(row[size_t(x * 3)]) << 16) |
                                                          (uint32_t(row[size_t(x * 3 + 1)]) << 8) |
                                                          row[size_t(x * 3 + 2)];
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ok;
}

}  // namespace zt::test

#endif
