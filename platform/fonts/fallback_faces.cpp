// Faces for the characters a user-interface font lacks, taken in fontconfig's
// fallback order for the font's family and style.
#include <fontconfig/fontconfig.h>

#include "platform/fonts/fonts_internal.h"
#include "platform/fonts/ui_faces.h"

namespace zt::fonts {

namespace detail {

struct FallbackOrder {
    FcFontSet *fonts = nullptr;
};

FallbackOrder *sortFallbacks(const char *family, bool bold, bool italic) {
    if (!startFontconfig()) return nullptr;
    FcPattern *pattern = facePattern(family, weightOf(bold), italic);
    if (!pattern) return nullptr;
    FcResult result = FcResultNoMatch;
    // Trimmed: a face that adds no characters to those before it is left out.
    FcFontSet *fonts = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!fonts) return nullptr;
    auto *order = new FallbackOrder;
    order->fonts = fonts;
    return order;
}

void freeFallbacks(FallbackOrder *order) {
    if (!order) return;
    FcFontSetDestroy(order->fonts);
    delete order;
}

bool nextFallbackFor(FallbackOrder *order, uint32_t code, size_t *at, std::string *path, int *index) {
    if (!order) return false;
    for (; *at < size_t(order->fonts->nfont); ++*at) {
        FcPattern *font = order->fonts->fonts[*at];
        FcBool scalable = FcFalse, colour = FcFalse;
        if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) continue;
        // Colour-only faces have no grey outlines to render.
        if (FcPatternGetBool(font, FC_COLOR, 0, &colour) == FcResultMatch && colour) continue;
        FcCharSet *characters = nullptr;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch ||
            !FcCharSetHasChar(characters, code))
            continue;
        FcChar8 *file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
        int faceIndex = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &faceIndex);
        *path = reinterpret_cast<const char *>(file);
        *index = faceIndex;
        ++*at;
        return true;
    }
    return false;
}

}  // namespace detail

namespace {

// Fallback faces a font keeps open at most (each holds its file open);
// characters that would need more draw as the chosen face's missing glyph.
constexpr size_t MaxFallbacks = 32;
// Characters whose face is remembered; the memory starts over beyond it.
constexpr size_t MaxRemembered = 16384;

// Joiners and variation selectors shape with the character before them
// whether or not its face maps them.
bool selectsOrJoins(uint32_t code) {
    return code == 0x200C || code == 0x200D || (code >= 0xFE00 && code <= 0xFE0F) ||
           (code >= 0xE0100 && code <= 0xE01EF);
}

// Combining marks go with the face of the character they sit on when it has them.
bool isMark(uint32_t code) {
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), code)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        return true;
    default:
        return false;
    }
}

detail::TextFace *openFallback(UIFont &font, uint32_t code) {
    if (!font.fallbacksSorted) {
        font.fallbacksSorted = true;
        font.fallbackOrder = detail::sortFallbacks(font.family.c_str(), font.bold, font.italic);
    }
    size_t at = 0;
    std::string path;
    int index = 0;
    while (detail::nextFallbackFor(font.fallbackOrder, code, &at, &path, &index)) {
        if (path == font.primary->path && index == font.primary->index) continue;
        detail::TextFace *open = nullptr;
        for (const detail::TextFacePtr &face : font.fallbacks)
            if (face->path == path && face->index == index) open = face.get();
        if (!open) {
            if (font.fallbacks.size() >= MaxFallbacks) continue;
            detail::TextFacePtr face = detail::openTextFace(path.c_str(), index, font.characterHeight);
            if (!face) continue;
            open = face.get();
            font.fallbacks.push_back(std::move(face));
        }
        // fontconfig's character set and the face's own map can differ.
        if (open->covers(code)) return open;
    }
    return nullptr;
}

}  // namespace

detail::TextFace *UIFont::faceFor(uint32_t code, detail::TextFace *previous) {
    if (previous && (selectsOrJoins(code) || (isMark(code) && previous->covers(code)))) return previous;
    if (primary->covers(code)) return primary.get();
    auto found = fallbackFor.find(code);
    if (found == fallbackFor.end()) {
        if (fallbackFor.size() >= MaxRemembered) fallbackFor.clear();
        found = fallbackFor.emplace(code, openFallback(*this, code)).first;
    }
    // A character no face has draws as the chosen face's missing glyph.
    return found->second ? found->second : primary.get();
}

}  // namespace zt::fonts
