// Extensions that suit a file type or a format module.
#include <cstring>
#include <string>

#include "files/path_parts.h"
#include "media/format_lookup.h"
#include "zt_files.h"
#include "zt_media.h"

namespace {

// The value is tested as a bit mask against the module's import properties in byModule.
constexpr unsigned long OneFileHoldsAllFrames = 2;

char *specOf(const std::string &text) { return MakeFileSpecZT(text.c_str()); }

// The module's type code as text, most significant byte first, up to the first blank.
std::string typeCodeText(uint32_t code) {
    std::string text;
    // The first blank or zero byte ends the text: 0x4A504720 gives "JPG", since the last byte,
    // 0x20, is a blank.
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = char((code >> shift) & 0xFF);
        if (c == ' ' || c == 0) break;
        text += c;
    }
    return text;
}

char *byFileType(const char *spec, const ZTFileTypeDescriptor *type) {
    const char *extension = type->extension;
    if (!extension) return MakeFileSpecZT(spec);
    size_t specLength = std::strlen(spec), extensionLength = std::strlen(extension);
    const char *dot = std::strrchr(spec, '.');
    // The comparison is case-sensitive, and a different extension is kept, not replaced: "a.txt"
    // with "bmp" becomes "a.txt.bmp".
    if (extensionLength > specLength + 1 || !dot || std::strcmp(dot + 1, extension) != 0)
        return specOf(std::string(spec) + "." + extension);
    return MakeFileSpecZT(spec);
}

char *byModule(const char *spec, const ZTFormatDesc *module, bool stripNumbering) {
    std::string copy(spec);
    ZTFormatDesc *recognised = GetFormatModuleZT(copy.data());
    if (stripNumbering &&
        (GetImportPropertiesZT(const_cast<ZTFormatDesc *>(module)) & OneFileHoldsAllFrames)) {
        RemoveSequenceNumberingZT(copy.data());
        // The call above edits the characters in place, so the string must be cut to the new
        // terminator; otherwise an appended extension would land behind it.
        copy.resize(std::strlen(copy.c_str()));
    }
    if (recognised == module) return specOf(copy);
    std::string extension = typeCodeText(zt::media::moduleFileType(module));
    size_t dot = copy.rfind('.');
    // A dot in a folder name does not count: in "/a.b/name" it lies before the name part.
    if (dot != std::string::npos && dot >= zt::files::namePartOffset(copy)) {
        // Already carrying the module's extension: keep it as it is.
        if (copy.compare(dot + 1, std::string::npos, extension) == 0) return specOf(copy);
        // A suffix that leads to no module stays part of the name: for JPG, an unrecognised
        // "scan.v2" becomes "scan.v2.JPG", a recognised "scan.png" becomes "scan.JPG".
        if (recognised) copy.resize(dot);
    }
    return specOf(copy + "." + extension);
}

}  // namespace

// The flag decides which type descriptor is cast to, so the two must agree.
char *MakeValidExtensionZT(const char *spec, int byModuleFlag, const void *descriptor, int, int stripNumbering) {
    if (!spec) return nullptr;
    if (!descriptor) return MakeFileSpecZT(spec);
    if (!byModuleFlag) return byFileType(spec, static_cast<const ZTFileTypeDescriptor *>(descriptor));
    return byModule(spec, static_cast<const ZTFormatDesc *>(descriptor), stripNumbering != 0);
}
