// Looking format modules up in the environment's format list.
#include "media/format_lookup.h"

#include <strings.h>

#include <cctype>
#include <cstring>

#include "files/path_parts.h"
#include "files/system_errors.h"
#include "zt_files.h"

namespace zt::media {

namespace {

// Tries the modules in list order and stops at the first one the test accepts. The walk ends at
// the node without a successor, which is the list's end marker and not a module.
template <class Test>
ZTFormatDesc *firstModule(Test test) {
    if (!ZTEnv) return nullptr;
    List *list = &ZTEnv->formatModuleList;
    for (Node *n = list->head; n->succ; n = n->succ)
        if (test(reinterpret_cast<ZTFormatDesc *>(n))) return reinterpret_cast<ZTFormatDesc *>(n);
    return nullptr;
}

}  // namespace

uint32_t moduleFileType(const ZTFormatDesc *module) { return module ? module->fileType : 0; }

// Packs up to three lower-cased characters from the top byte down, leaving the low byte 0. "TGA"
// gives 0x74676100, and "tiff" gives the same word as "tif". Null or empty text gives 0.
unsigned long extensionWordOfText(const char *text) {
    unsigned long word = 0;
    for (int i = 0; i < 3 && text && text[i]; ++i)
        word |= (unsigned long)(std::tolower(static_cast<unsigned char>(text[i]))) << (24 - 8 * i);
    return word;
}

// Where several modules would accept the file, the earlier one in the list gets it. Modules
// without a probe are passed over.
ZTFormatDesc *probeModules(const char *path, unsigned long extensionWord) {
    return firstModule([&](ZTFormatDesc *m) {
        return m->probe && m->probe(m, path, BlankCode, BlankCode, extensionWord) != 0;
    });
}

ZTFormatDesc *moduleByExtension(unsigned long extensionWord) {
    return firstModule([&](ZTFormatDesc *m) {
        // Words are compared whole, so a module's list must hold them as extensionWordOfText packs
        // them, in lower case.
        for (int32_t i = 0; i < m->extCount; ++i)
            if (m->extensions && m->extensions[i] == extensionWord) return true;
        return false;
    });
}

// With `last` set, the test notes each default module but answers false, so the walk runs on and
// the last one noted remains. Otherwise it stops at the first. New clips ask for the last, clip
// creation for the first.
ZTFormatDesc *defaultModule(bool last) {
    ZTFormatDesc *found = nullptr;
    firstModule([&](ZTFormatDesc *m) {
        if (importProperties(m) & ZTFP_Default) {
            found = m;
            return !last;
        }
        return false;
    });
    return found;
}

unsigned long importProperties(ZTFormatDesc *module) {
    return module && module->importProperties ? module->importProperties(module) : 0;
}

// The clip goes along with the module, so the answer may depend on the clip's settings. No clip,
// module or function means no properties.
unsigned long exportProperties(ZTClip *clip) {
    if (!clip || !clip->format || !clip->format->exportProperties) return 0;
    return clip->format->exportProperties(clip->format, clip);
}

}  // namespace zt::media

using namespace zt::media;

unsigned long ExtensionWordZT(const char *path) {
    if (!path) return 0;
    // The dot is sought in the name part only, so a dot in a folder's name is not taken for an
    // extension.
    const char *name = path + zt::files::namePartOffset(path);
    const char *dot = std::strrchr(name, '.');
    return dot ? extensionWordOfText(dot + 1) : 0;
}

ZTFormatDesc *GetFormatModuleZT(const char *path) {
    zt::files::setError(ZTERR_None);
    if (!path) {
        zt::files::setError(ZTERR_ModuleFailed);
        return nullptr;
    }
    // A null path and a file no module accepts both return null, but leave different error codes.
    ZTFormatDesc *module = probeModules(path, ExtensionWordZT(path));
    if (!module) zt::files::setError(ZTERR_BadFormat);
    return module;
}

unsigned long GetImportPropertiesZT(ZTFormatDesc *module) { return importProperties(module); }

unsigned long GetExportPropertiesZT(ZTClip *clip) { return exportProperties(clip); }

// The table must end with a row whose description is null. A row with the blank type code matches
// any path, even one without an extension, so rows after it are never reached. Extensions are
// compared in full here, ignoring case, not by their first three letters.
ZTFileTypeDescriptor *FindFileTypeDescZT(ZTFileTypeDescriptor *table, const char *path) {
    if (!table || !path) return nullptr;
    const char *name = path + zt::files::namePartOffset(path);
    const char *dot = std::strrchr(name, '.');
    for (ZTFileTypeDescriptor *row = table; row->description; ++row) {
        if (row->typeCode == BlankCode) return row;  // the type every file has here
        if (dot && row->extension && strcasecmp(row->extension, dot + 1) == 0) return row;
    }
    return nullptr;
}
