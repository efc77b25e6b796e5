// Colour words: style pen references, shading and the disabled colour.
#include "imaging/colour_words.h"

#include "imaging/pixel_formats.h"

using namespace zt::pixels;

namespace zt::colours {

unsigned long disabledBase() { return ShadeColorZT(ZTPenBase + 1, 0.75); }

}  // namespace zt::colours

namespace {

// channel x factor rounded half away from zero and clamped to 0..255; also safe
// for factors that are huge or not a number.
unsigned shadeChannel(unsigned channel, double factor) {
    double v = channel * factor;
    if (!(v > 0.0)) return 0;  // negative values round to 0 or below; NaN too
    if (v >= 255.0) return 255;
    return unsigned(v + 0.5);
}

unsigned clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : unsigned(v); }

}  // namespace

unsigned long GetColorZT(unsigned long colour) {
    if (colour < ZTPenBase + 1 || colour > ZTPenBase + ZTStylePenCount) return colour;
    if (!ZTEnv || !ZTEnv->style) return colour;
    return ZTEnv->style->pens[zt::colours::penSlot(unsigned(colour - ZTPenBase))];
}

unsigned long ShadeColorZT(unsigned long colour, double factor) {
    unsigned long c = GetColorZT(colour);
    return (shadeChannel(redOf(c), factor) << 16) | (shadeChannel(greenOf(c), factor) << 8) |
           shadeChannel(blueOf(c), factor);
}

unsigned long DisableColorZT(unsigned long colour) {
    using zt::colours::greyChannel;
    unsigned long base = zt::colours::disabledBase();
    unsigned r = clampByte(greyChannel(int(redOf(colour)), int(redOf(base))));
    unsigned g = clampByte(greyChannel(int(greenOf(colour)), int(greenOf(base))));
    unsigned b = clampByte(greyChannel(int(blueOf(colour)), int(blueOf(base))));
    return (r << 16) | (g << 8) | b;
}
