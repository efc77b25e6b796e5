// Finding font files with fontconfig.
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include "platform/fonts.h"
#include "platform/fonts/fonts_internal.h"

namespace zt::fonts {

namespace {

// Set only once FcInit has succeeded and cleared after FcFini, so it decides both whether a lookup
// must start fontconfig and whether there is anything to release.
bool fontconfigStarted = false;

constexpr const char *DefaultFamily = "DejaVu Sans";
constexpr const char *DefaultFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

// Writes *path and *faceIndex only on success. FcFontMatch returns the nearest face, so true does
// not mean that the requested family itself is installed.
bool matchFamily(const char *family, bool bold, bool italic, std::string *path, int *faceIndex) {
    if (!detail::startFontconfig()) return false;
    FcPattern *pattern = detail::facePattern(family, detail::weightOf(bold), italic);
    if (!pattern) return false;
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8 *file = nullptr;
    int index = 0;
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (found) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        *path = reinterpret_cast<const char *>(file);
        *faceIndex = index;
    }
    // The file string belongs to the match, so it has to be copied out before this call.
    FcPatternDestroy(match);
    return found;
}

}  // namespace

namespace detail {

FcPattern *facePattern(const char *family, int weight, bool italic) {
    FcPattern *pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    if (family && *family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before matching or sorting: the configuration's rules first,
    // then defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

}  // namespace detail

bool findFontFile(const char *family, bool bold, bool italic, std::string *path, int *faceIndex) {
    if (family && *family && matchFamily(family, bold, italic, path, faceIndex)) return true;
    if (matchFamily(DefaultFamily, bold, italic, path, faceIndex)) return true;
    // Reached also when fontconfig cannot start. These files ignore bold and italic and are taken
    // as face 0.
    for (const char *file : DefaultFiles) {
        if (access(file, R_OK) == 0) {
            *path = file;
            *faceIndex = 0;
            return true;
        }
    }
    return false;
}

namespace detail {

bool startFontconfig() {
    if (!fontconfigStarted) {
        // A failed start leaves the flag false, so the next lookup tries again.
        if (!FcInit()) return false;
        fontconfigStarted = true;
    }
    return true;
}

void releaseFontconfig() {
    if (!fontconfigStarted) return;
    FcFini();
    fontconfigStarted = false;
}

}  // namespace detail

}  // namespace zt::fonts
