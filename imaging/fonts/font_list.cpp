// The installed TrueType faces as a list of ZTFont records, and the keyboard
// locale's character set.
#include <cstring>
#include <string>
#include <unordered_set>

#include "imaging/fonts/character_sets.h"
#include "platform/fonts.h"
#include "zt_imaging.h"

static_assert(sizeof(ZTLogFont) == 60, "the logical-font description is 60 bytes");

namespace {

ZTFont *newFontRecord(const zt::fonts::InstalledFace &face, unsigned characterSet) {
    auto *font = static_cast<ZTFont *>(AllocMemoryZT(sizeof(ZTFont), ZTMEM_Clear));
    if (!font) return nullptr;
    if (!AddName(&font->node, face.fullName.c_str())) {
        FreeMemoryZT(font);
        return nullptr;
    }
    font->node.id = uint32_t(reinterpret_cast<uintptr_t>(font));
    NewList(&font->styles);
    font->characterSet = characterSet;
    font->codePage = zt::fonts::codePageOfCharacterSet(characterSet);
    ZTLogFont &d = font->description;
    d.weight = face.weight;
    d.italic = face.italic ? 1 : 0;
    d.charSet = uint8_t(characterSet);
    d.outPrecision = 7;    // outline precision
    d.clipPrecision = 0;
    d.quality = 0;
    d.pitchAndFamily = 2;  // variable pitch
    std::strncpy(d.faceName, face.family.c_str(), sizeof d.faceName - 1);
    return font;
}

// Appends the faces not yet listed; false when memory ran out.
bool appendFaces(List *list, const std::vector<zt::fonts::InstalledFace> &faces, unsigned characterSet,
                 std::unordered_set<std::string> *listed) {
    for (const auto &face : faces) {
        if (!listed->insert(face.fullName).second) continue;
        ZTFont *font = newFontRecord(face, characterSet);
        if (!font) return false;
        AddTail(list, &font->node);
    }
    return true;
}

}  // namespace

unsigned long GetCurrentCharSetZT(void) {
    std::string language, region;
    zt::fonts::keyboardLanguage(&language, &region);
    return zt::fonts::characterSetOfLanguage(language, region);
}

void GetAvailableFontsZT(List *list, int allCharacterSets) {
    if (!list) return;
    unsigned keyboard = unsigned(GetCurrentCharSetZT());
    std::unordered_set<std::string> listed;
    // The same face reports every character set it covers; it is listed once,
    // with the first of them.
    if (allCharacterSets) {
        for (unsigned set : zt::fonts::knownCharacterSets())
            if (!appendFaces(list, zt::fonts::listTrueTypeFaces(zt::fonts::languageOfCharacterSet(set)), set, &listed))
                break;
    } else if (appendFaces(list, zt::fonts::listTrueTypeFaces(zt::fonts::languageOfCharacterSet(keyboard)), keyboard,
                           &listed) &&
               keyboard != 0) {
        appendFaces(list, zt::fonts::listTrueTypeFaces(zt::fonts::languageOfCharacterSet(0)), 0, &listed);
    }
    Sort_List(list);
}

void FreeFontListZT(List *list) {
    if (!list) return;
    while (Node *node = RemHead(list)) {
        auto *font = reinterpret_cast<ZTFont *>(node);
        // An open font still holds its tables and platform face.
        if (font->state & ZTFONT_Open) CloseFontZT(font);
        FreeMemoryZT(node->name);
        FreeMemoryZT(font);
    }
    // The listing started fontconfig; it is ended once no user-interface font needs it.
    zt::fonts::releaseFontLibrary();
}
