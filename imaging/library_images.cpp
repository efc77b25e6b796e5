// The library's image resources: BMP files in the "Images" folder of the
// library's data, named by their id ("Images/1000.bmp"), found beside the
// library's code file (or one folder up, in a build tree), in the installed
// data folder, or in the application's home folder.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/data_folders.h"
#include "imaging/bmp_images.h"
#include "platform/platform.h"
#include "zt_imaging.h"

namespace {

constexpr size_t MaxImageFileSize = 64u << 20;

bool readWhole(const std::string &path, std::vector<uint8_t> *bytes) {
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    uint8_t chunk[65536];
    for (;;) {
        size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
        if (n == 0) break;
        if (bytes->size() + n > MaxImageFileSize) return false;
        bytes->insert(bytes->end(), chunk, chunk + n);
    }
    return !bytes->empty();
}

std::vector<std::string> dataFolders() {
    std::vector<std::string> folders;
    std::string library = zt::platform::libraryFolder();
    if (!library.empty()) {
        folders.push_back(library);
        folders.push_back(library + "../");
        if (std::string beside = zt::data::folderBesideLibrary(); !beside.empty()) folders.push_back(beside);
    }
    if (std::string installed = zt::data::installedFolder(); !installed.empty()) folders.push_back(installed);
    if (ZTEnv && ZTEnv->homeFolder) folders.push_back(ZTEnv->homeFolder);
    return folders;
}

}  // namespace

ZTNativeBitmap *GetImageZT(unsigned long imageId) {
    std::string name = "Images/" + std::to_string(imageId) + ".bmp";
    std::vector<uint8_t> bytes;
    for (const std::string &folder : dataFolders())
        if (readWhole(folder + name, &bytes)) break;
    zt::images::DecodedImage image;
    if (bytes.empty() || !zt::images::decodeBmp(bytes.data(), bytes.size(), &image)) return nullptr;
    ZTNativeBitmap *bitmap = AllocDDBitmapZT(image.width, image.height, SuggestedDepthZT());
    if (!bitmap) return nullptr;
    zt::raster::Target target = zt::raster::targetFor(bitmap);
    for (long y = 0; y < image.height; ++y)
        for (long x = 0; x < image.width; ++x)
            zt::raster::setPixel(target, x, y, image.pixels[size_t(y * image.width + x)]);
    return bitmap;
}
