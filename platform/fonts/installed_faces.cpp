// Installed TrueType faces: listing and finding them with fontconfig, the
// keyboard locale's language, and code-page characters as Unicode (iconv).
#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/fonts.h"
#include "platform/fonts/fonts_internal.h"

namespace zt::fonts {

// Only a location, not an open file. The find functions hand it to the caller, who releases it
// with freeFaceFile.
struct FaceFile {
    std::string path;
    int index = 0;
};

namespace {

// Reads the first value only and copies it, so the result outlives the pattern; a missing property
// gives an empty string.
std::string stringOf(FcPattern *pattern, const char *object) {
    FcChar8 *value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
    return reinterpret_cast<const char *>(value);
}

// Scalable alone is not enough: CFF faces are scalable too but carry no glyf outlines, so the
// format name decides.
bool isTrueType(FcPattern *pattern) {
    FcBool scalable = FcFalse;
    if (FcPatternGetBool(pattern, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) return false;
    return stringOf(pattern, FC_FONTFORMAT) == "TrueType";
}

InstalledFace faceOf(FcPattern *pattern) {
    InstalledFace face;
    face.family = stringOf(pattern, FC_FAMILY);
    face.fullName = stringOf(pattern, FC_FULLNAME);
    // Builds a name when the face has none: family "Foo" with style "Bold" becomes "Foo Bold",
    // while "Regular" adds nothing.
    if (face.fullName.empty()) {
        face.fullName = face.family;
        std::string style = stringOf(pattern, FC_STYLE);
        if (!style.empty() && style != "Regular") face.fullName += " " + style;
    }
    face.file = stringOf(pattern, FC_FILE);
    FcPatternGetInteger(pattern, FC_INDEX, 0, &face.index);
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
    // fontconfig has its own weight scale, on which regular is 80 and bold 200; these become 400
    // and 700. A result that is not positive falls back to 400.
    face.weight = FcWeightToOpenType(weight);
    if (face.weight <= 0) face.weight = 400;
    // Oblique faces count as italic as well.
    face.italic = slant != FC_SLANT_ROMAN;
    return face;
}

// The faces of the pattern (a full name, a language, or anything).
std::vector<InstalledFace> listFaces(FcPattern *pattern) {
    std::vector<InstalledFace> faces;
    // FcFontList returns only the properties named here, so whatever faceOf, isTrueType or the
    // loop below reads has to be in this list.
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_STYLE, FC_FILE, FC_INDEX, FC_WEIGHT,
                                            FC_SLANT, FC_SCALABLE, FC_FONTFORMAT, FC_VARIABLE, nullptr);
    if (!objects) return faces;
    FcFontSet *set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    if (!set) return faces;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern *font = set->fonts[i];
        // Named instances of variable fonts have no outline table of their own.
        FcBool variable = FcFalse;
        if (FcPatternGetBool(font, FC_VARIABLE, 0, &variable) == FcResultMatch && variable) continue;
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        // The upper 16 bits of the index number a named instance: 0x10000 gives 1 and is skipped,
        // while 2, the third face of a collection, gives 0 and stays.
        if (index >> 16) continue;
        if (!isTrueType(font)) continue;
        InstalledFace face = faceOf(font);
        if (face.file.empty() || face.family.empty()) continue;
        faces.push_back(std::move(face));
    }
    FcFontSetDestroy(set);
    return faces;
}

}  // namespace

std::vector<InstalledFace> listTrueTypeFaces(const char *language) {
    if (!detail::startFontconfig()) return {};
    FcPattern *pattern = FcPatternCreate();
    if (!pattern) return {};
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (language && *language) {
        FcLangSet *languages = FcLangSetCreate();
        if (languages) {
            FcLangSetAdd(languages, reinterpret_cast<const FcChar8 *>(language));
            FcPatternAddLangSet(pattern, FC_LANG, languages);
            // The pattern holds its own copy of the set, so this one can be destroyed at once.
            FcLangSetDestroy(languages);
        }
    }
    std::vector<InstalledFace> faces = listFaces(pattern);
    FcPatternDestroy(pattern);
    return faces;
}

// Tries the full name first, where weight and italic play no part and the first listed face wins.
// If that finds nothing, the family is matched by weight and slant; without a family the search
// ends there.
FaceFile *findFaceFile(const char *fullName, const char *family, int weight, bool italic) {
    if (!detail::startFontconfig()) return nullptr;
    if (fullName && *fullName) {
        FcPattern *pattern = FcPatternCreate();
        if (pattern) {
            FcPatternAddString(pattern, FC_FULLNAME, reinterpret_cast<const FcChar8 *>(fullName));
            std::vector<InstalledFace> faces = listFaces(pattern);
            FcPatternDestroy(pattern);
            if (!faces.empty()) return new FaceFile{faces.front().file, faces.front().index};
        }
    }
    if (!family || !*family) return nullptr;
    // Converts the 100 to 900 weight back to fontconfig's scale; zero or less counts as 400.
    FcPattern *pattern = detail::facePattern(family, FcWeightFromOpenType(weight > 0 ? weight : 400), italic);
    if (!pattern) return nullptr;
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;
    FaceFile *file = nullptr;
    // FcFontMatch offers its nearest face whatever the format, so a match that is not TrueType is
    // dropped and null returned, with no second candidate tried.
    if (isTrueType(match)) {
        std::string path = stringOf(match, FC_FILE);
        int index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (!path.empty()) file = new FaceFile{path, index};
    }
    FcPatternDestroy(match);
    return file;
}

FaceFile *faceFileAt(const char *path, int index) {
    // The file is not opened here, so a non-null result does not show that the path exists.
    if (!path || !*path || index < 0) return nullptr;
    return new FaceFile{path, index};
}

void freeFaceFile(FaceFile *file) { delete file; }

namespace detail {

const std::string &faceFilePath(const FaceFile *file) { return file->path; }
int faceFileIndex(const FaceFile *file) { return file->index; }

}  // namespace detail

void keyboardLanguage(std::string *language, std::string *region) {
    // The locale the user types in: LC_ALL, then LC_CTYPE, then LANG.
    const char *name = nullptr;
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = std::getenv(variable);
        if (name && *name) break;
        // A variable that is set but empty counts as unset; clearing the pointer keeps an empty
        // last one from passing as a locale name.
        name = nullptr;
    }
    std::string lang, reg;
    if (name) {
        // Letters are read up to the first other character: "pt_BR.UTF-8" gives "pt" and "BR", the
        // dot ending the region.
        const char *at = name;
        while (*at && std::isalpha(static_cast<unsigned char>(*at))) lang += char(std::tolower(*at++));
        if (*at == '_' || *at == '-') {
            ++at;
            while (*at && std::isalpha(static_cast<unsigned char>(*at))) reg += char(std::toupper(*at++));
        }
    }
    // "C", "POSIX" and "C.UTF-8" name no language, so they become "en" without a region.
    if (lang.empty() || lang == "c" || lang == "posix") {
        lang = "en";
        reg.clear();
    }
    if (language) *language = lang;
    if (region) *region = reg;
}

bool codePageToUnicode(unsigned codePage, const unsigned char *bytes, size_t count, uint32_t *unicode) {
    if (!bytes || count == 0 || count > 2 || !unicode) return false;
    std::string from = "CP" + std::to_string(codePage);
    // Naming the byte order keeps iconv from writing a byte order mark, which would count as an
    // extra character, and fixes how the four bytes are put together below.
    iconv_t converter = iconv_open("UTF-32LE", from.c_str());
    if (converter == iconv_t(-1)) return false;
    char input[2] = {char(bytes[0]), count > 1 ? char(bytes[1]) : '\0'};
    // Room for two characters, so two bytes that convert separately produce 8 bytes of output and
    // are refused by the test for exactly 4.
    unsigned char output[8] = {};
    char *in = input, *out = reinterpret_cast<char *>(output);
    size_t inLeft = count, outLeft = sizeof output;
    size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    // Exactly one character from all the bytes.
    if (done == size_t(-1) || inLeft != 0 || sizeof output - outLeft != 4) return false;
    *unicode = uint32_t(output[0]) | uint32_t(output[1]) << 8 | uint32_t(output[2]) << 16 | uint32_t(output[3]) << 24;
    // A zero result counts as no character, so byte 0 returns false. For code page 932, bytes 0x82
    // 0xA0 give output 42 30 00 00, which is U+3042.
    return *unicode != 0;
}

}  // namespace zt::fonts
