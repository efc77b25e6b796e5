// The footage preset table and its look-ups by frame size and by id.
#include "media/footage_presets.h"

#include <cstring>

#include "Locale/ZTLibStr.h"
#include "zt_media.h"

namespace {

// Table order decides which preset a size matches first; the last row is the
// answer when none matches.
ZTOutputDefaults Presets[] = {
    {ZTS_PresetNTSCSquare640, 1, 640, 480, 1.0, 29.97, FieldOrderEven},
    {ZTS_PresetNTSCSquare648, 2, 648, 486, 1.0, 29.97, FieldOrderEven},
    {ZTS_PresetNTSCDV, 14, 720, 480, 0.9, 29.97, FieldOrderOdd},
    {ZTS_PresetNTSCD1, 4, 720, 486, 0.9, 29.97, FieldOrderOdd},
    {ZTS_PresetPALSquare, 3, 768, 576, 1.0, 25, FieldOrderEven},
    {ZTS_PresetPALDV, 15, 720, 576, 1.0666666, 25, FieldOrderOdd},
    {ZTS_PresetPALD1, 5, 720, 576, 1.0666666, 25, FieldOrderEven},
    {ZTS_PresetHD720, 8, 1280, 720, 1.0, 30, FieldOrderEven},
    {ZTS_PresetHD1080, 9, 1920, 1080, 1.0, 24, FieldOrderEven},
    {ZTS_PresetFilm2K, 18, 2048, 1556, 1.0, 24, FieldOrderNone},
    {ZTS_PresetCineonFull, 16, 3656, 2664, 1.0, 24, FieldOrderNone},
    {ZTS_PresetCineonHalf, 17, 1828, 1332, 1.0, 24, FieldOrderNone},
    {ZTS_PresetCineonAnamorphic, 10, 1828, 1556, 2.0, 24, FieldOrderNone},
    {ZTS_PresetSquare25, 11, 640, 480, 1.0, 25, FieldOrderNone},
};
constexpr long PresetCount = long(sizeof Presets / sizeof Presets[0]);

// Both ends count: for a nominal 1920 the band is 1862.4 to 1977.6, so 1863 to 1977 pass.
bool within3Percent(long value, long nominal) {
    return double(value) >= 0.97 * double(nominal) && double(value) <= 1.03 * double(nominal);
}

bool matches(const ZTOutputDefaults &p, long w, long h) {
    if (w == p.width && h == p.height) return true;
    // Anamorphic Cineon scans often carry 20 extra rows.
    if (p.id == 10 && w == p.width && h == p.height + 20) return true;
    // Narrower frames must match exactly, since 480 and 486 rows lie within 3 percent of each
    // other and the NTSC presets would blur together. A 2048 x 1536 frame does match the 2048 x
    // 1556 row, whose height band starts at 1509.32.
    return w >= 1024 && within3Percent(w, p.width) && within3Percent(h, p.height);
}

// The first matching row wins, so 720 x 576 gives id 15 and never id 5, and 640 x 480 gives id 1
// and never id 11. The later rows are reached by id.
const ZTOutputDefaults *presetFor(long w, long h) {
    for (const ZTOutputDefaults &p : Presets)
        if (matches(p, w, h)) return &p;
    return nullptr;
}

}  // namespace

int FindFootagePresetsZT(long width, long height, unsigned long *id, char *name, double *frameRate,
                         double *pixelAspect, FieldOrder *fieldOrder) {
    const ZTOutputDefaults *found = presetFor(width, height);
    // The outputs are filled even without a match, so only the return value tells the cases apart:
    // 800 x 600 gives id 11 at 25 fps and returns 0. `name` must have room for the preset's whole
    // string.
    const ZTOutputDefaults &p = found ? *found : Presets[PresetCount - 1];
    if (id) *id = p.id;
    if (name) std::strcpy(name, GetStringZT(p.name));
    if (frameRate) *frameRate = p.frameRate;
    if (pixelAspect) *pixelAspect = p.pixelAspect;
    if (fieldOrder) *fieldOrder = p.fieldOrder;
    return found ? 1 : 0;
}

// Returns the table row itself, not a copy, so a change made through the pointer shows in every
// later look-up.
ZTOutputDefaults *FindFootagePresetsZT(long id) {
    for (ZTOutputDefaults &p : Presets)
        if (long(p.id) == id) return &p;
    return nullptr;
}

long NumFootagePresetsZT(void) { return PresetCount; }

namespace zt::media {

// On false the outputs hold the fallback row's values, not the caller's; clip opening uses them
// only on true.
bool footagePresetFor(long width, long height, double *frameRate, double *pixelAspect) {
    return FindFootagePresetsZT(width, height, nullptr, nullptr, frameRate, pixelAspect, nullptr) == 1;
}

}  // namespace zt::media
