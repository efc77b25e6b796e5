// The icon cache: 32-bit bitmaps with alpha by id, loaded from the layers of
// icon files (each layer named by its id and framed by a one-pixel border)
// and from the library's images on first use. Lives in the environment's
// bitmap cache list until clean-up.
#include <cstdlib>
#include <string>

#include "foundation/subsystem_hooks.h"
#include "zt_files.h"
#include "zt_imaging.h"
#include "zt_media.h"

namespace {

struct IconNode {
    Node node;  // id: the icon id; no name
    ZTBitmap *bitmap;
};

bool addIcon(unsigned long id, ZTBitmap *bitmap) {
    auto *icon = static_cast<IconNode *>(AllocMemoryZT(sizeof(IconNode), ZTMEM_Clear));
    if (!icon) return false;
    icon->node.id = uint32_t(id);
    icon->bitmap = bitmap;
    AddTail(&ZTEnv->bitmapCacheList, &icon->node);
    return true;
}

// The id a layer name gives: a signed decimal number read from its leading
// characters (blanks, a sign, digits); 0 when there is none.
long layerId(const char *name) { return name ? std::strtol(name, nullptr, 10) : 0; }

// Reads one stream of the file's clip and keeps its inside as an icon.
void loadLayer(ZTClip *file, long number, long id) {
    ZTClip *layer = OpenClipZT(static_cast<char *>(nullptr), ZTOC_Clip, (unsigned long)file, ZTOC_Stream,
                               (unsigned long)number, ZTOC_NoAlphaGuess, 1ul, TagDone);
    if (!layer) return;
    layer->alphaMode = ZTAlphaStored;
    layer->alphaInvert = 0;
    layer->alphaPremultiplied = 0;
    layer->flags |= ZTCF_AlphaSettled;
    ZTBitmap *full = layer->width > 2 && layer->height > 2 ? AllocBitmapZT(layer->width, layer->height, 32) : nullptr;
    bool read = false;
    if (full && BeginClipIOZT(layer, TagDone)) {
        read = GetFrameZT(layer, full, nullptr, nullptr, TagDone) != 0;
        EndClipIOZT(layer, TagDone);
    }
    CloseClipZT(layer);
    FreeClipZT(layer);
    if (read)
        if (ZTBitmap *icon = AllocBitmapZT(full->width - 2, full->height - 2, 32)) {
            CopyBitmapZT(full, icon, 1, 1, full->width - 2, full->height - 2, 0, 0);
            if (!addIcon((unsigned long)id, icon)) FreeBitmapZT(icon);
        }
    FreeBitmapZT(full);
}

}  // namespace

int LoadIconFileZT(const char *name) {
    if (!name || !ZTEnv) return 0;
    // Names are taken in the home folder; a full path stands as it is.
    std::string path = name;
    if (name[0] != '/' && ZTEnv->homeFolder) path = std::string(ZTEnv->homeFolder) + name;
    ZTClip *file = OpenClipZT(path.data(), ZTOC_NoAlphaGuess, 1ul, ZTOC_NoSequenceDialog, 1ul, ZTOC_SingleFrame, 1ul,
                              TagDone);
    if (!file) return 0;
    long number = 1;
    for (Node *n = file->streams.head; n->succ; n = n->succ, ++number)
        if (long id = layerId(n->name)) loadLayer(file, number, id);
    CloseClipZT(file);
    FreeClipZT(file);
    return 1;
}

ZTBitmap *FindIconZT(unsigned long id) {
    if (!id || !ZTEnv) return nullptr;
    for (Node *n = ZTEnv->bitmapCacheList.head; n->succ; n = n->succ)
        if (n->id == uint32_t(id)) return reinterpret_cast<IconNode *>(n)->bitmap;
    ZTNativeBitmap *image = GetImageZT(id);
    if (!image) return nullptr;
    ZTBitmap *icon = AllocBitmapZT(image->width, image->height, 32);
    if (icon) CopyBitmapZT(image, icon, 0, 0, image->width, image->height, 0, 0);
    FreeBitmapZT(image);
    if (icon && !addIcon(id, icon)) {
        FreeBitmapZT(icon);
        return nullptr;
    }
    return icon;
}

namespace zt::hooks {

void freeCachedBitmaps() {
    if (!ZTEnv) return;
    while (Node *node = RemHead(&ZTEnv->bitmapCacheList)) {
        FreeBitmapZT(reinterpret_cast<IconNode *>(node)->bitmap);
        FreeMemoryZT(node);
    }
}

}  // namespace zt::hooks
