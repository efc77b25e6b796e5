// Cursors by id: 0 and 1 the arrow, 2 the I-beam, 4 the hourglass, 3 the
// application's cursor 1220 and any other id the application's cursor of that
// id, read from "Cursors/<id>.bmp" in the application's home folder (pure
// magenta is transparent; the hot spot is the image's centre). The splitter
// cursors 1190 and 1200 fall back to the system's sizing cursors.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/loop/input_state.h"
#include "gui/loop/loop_state.h"
#include "imaging/bmp_images.h"

namespace zt::gui {

namespace {

constexpr uint16_t ApplicationCursor = 1220;

std::map<uint16_t, platform::Cursor *> &loaded() {
    static std::map<uint16_t, platform::Cursor *> cursors;
    return cursors;
}

platform::Cursor *loadCursor(uint16_t id) {
    auto &cache = loaded();
    auto found = cache.find(id);
    if (found != cache.end()) return found->second;
    platform::Cursor *cursor = nullptr;
    if (ZTEnv && ZTEnv->homeFolder) {
        std::string path = std::string(ZTEnv->homeFolder) + "Cursors/" + std::to_string(id) + ".bmp";
        std::vector<uint8_t> bytes;
        if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
            uint8_t chunk[4096];
            size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() < (1u << 20))
                bytes.insert(bytes.end(), chunk, chunk + n);
            std::fclose(f);
        }
        images::DecodedImage image;
        if (!bytes.empty() && images::decodeBmp(bytes.data(), bytes.size(), &image) && image.width <= 256 &&
            image.height <= 256) {
            std::vector<uint32_t> argb(image.pixels.size());
            for (size_t i = 0; i < argb.size(); ++i)
                argb[i] = image.pixels[i] == 0x00FF00FF ? 0 : (0xFF000000u | image.pixels[i]);
            cursor = platform::createCursor(argb.data(), image.width, image.height, image.width / 2, image.height / 2);
        }
    }
    cache[id] = cursor;
    return cursor;
}

}  // namespace

void applyCursor(uint16_t id) {
    if (loop().busy > 0) {
        platform::setCursor(platform::CursorShape::Wait);
        return;
    }
    switch (id) {
    case 0:
    case 1: platform::setCursor(platform::CursorShape::Arrow); return;
    case 2: platform::setCursor(platform::CursorShape::IBeam); return;
    case 4: platform::setCursor(platform::CursorShape::Wait); return;
    default: break;
    }
    uint16_t resource = id == 3 ? ApplicationCursor : id;
    if (platform::Cursor *c = loadCursor(resource)) {
        platform::setCursor(c);
        return;
    }
    if (resource == 1200) platform::setCursor(platform::CursorShape::SizeWE);
    else if (resource == 1190) platform::setCursor(platform::CursorShape::SizeNS);
    else platform::setCursor(platform::CursorShape::Arrow);
}

void releaseCursors() {
    for (auto &[id, cursor] : loaded())
        if (cursor) platform::destroyCursor(cursor);
    loaded().clear();
}

}  // namespace zt::gui
