/*
 * Writes a 32-bit bitmap as an eight-bit RGB PNG, dropping the alpha byte. writePng packs the
 * pixels into a plain buffer and has encode send it through libpng into a temporary file, which is
 * renamed once it has been written and closed. A libpng error travels back through onError, which
 * stores its text in a Failure and jumps into encode.
 */
#include "png_file.h"

#include <unistd.h>

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ztview {

namespace {

struct Failure {
    std::string message;
};

// libpng requires that an error handler does not return, hence the jump to the setjmp in encode.
void onError(png_structp png, png_const_charp message) {
    static_cast<Failure *>(png_get_error_ptr(png))->message = message ? message : "libpng failed";
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// The libpng part, kept free of C++ objects with destructors because of longjmp.
bool encode(std::FILE *file, const ZTBitmap *bitmap, png_bytep rows, Failure *failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, onError, onWarning);
    // If no message was stored, writePng reports this as out of memory.
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns a second time, with a non-zero value, when a later libpng call here fails, so
    // this branch also frees both structures for errors in the middle of writing.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(bitmap->width), png_uint_32(bitmap->height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t stride = size_t(bitmap->width) * 3;
    for (int32_t y = 0; y < bitmap->height; ++y) png_write_row(png, rows + size_t(y) * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(const std::string &path, const ZTBitmap *bitmap, std::string *error) {
    if (!bitmap || bitmap->depth != 32 || bitmap->width <= 0 || bitmap->height <= 0) {
        *error = "no picture to write";
        return false;
    }
    // Alpha, red, green, blue bytes become red, green, blue.
    std::vector<png_byte> rows(size_t(bitmap->width) * size_t(bitmap->height) * 3);
    png_bytep out = rows.data();
    for (int32_t y = 0; y < bitmap->height; ++y) {
        const uint8_t *p = bitmap->pixels + size_t(y) * size_t(bitmap->bytesPerRow);
        for (int32_t x = 0; x < bitmap->width; ++x, p += 4) {
            *out++ = p[1];
            *out++ = p[2];
            *out++ = p[3];
        }
    }
    // Written beside its place under another name, and renamed when complete: an
    // earlier picture of that name stays whole until then.
    size_t slash = path.find_last_of('/');
    // out/a.png with process id 42 becomes out/.ztview-42-a.png; staying in the same folder lets
    // the rename replace the old file without copying.
    std::string temporary = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".ztview-" +
                            std::to_string(getpid()) + "-" + path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::remove(temporary.c_str());  // left by an earlier run of this process id
    // The x makes fopen fail if the name already exists, which is why a leftover is removed first.
    std::FILE *file = std::fopen(temporary.c_str(), "wbx");
    if (!file) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    Failure failure;
    bool ok = encode(file, bitmap, rows.data(), &failure);
    // Closing flushes buffered bytes and can fail, on a full disk for instance. fclose stands
    // first in the test so that the file is closed even after a failed encode, whose own message
    // is then kept.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        failure.message = std::strerror(errno);
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        failure.message = std::strerror(errno);
    }
    if (!ok) {
        std::remove(temporary.c_str());
        *error = "cannot write " + path + ": " + (failure.message.empty() ? "out of memory" : failure.message);
    }
    return ok;
}

}  // namespace ztview
