// Text of drawing contexts: drawing, measuring, centring and the average
// character size, in the context's user-interface font.
#include "imaging/device_context.h"
#include "imaging/ui_font_set.h"

using namespace zt::draw;

namespace {

// Text is drawn and measured with the font held by the device context, so a window's contexts,
// which share that device context, also share the font. The forms that take a string id fetch the
// text and call the plain-text forms. Width, height and centring all rest on GetTextSizeZT, which
// reports zero when there is no font or text.
zt::fonts::UIFont *fontOf(ZTDrawInfo *info) {
    DeviceContext *dc = contextOf(info);
    return dc ? dc->font : nullptr;
}

}  // namespace

void DrawTextZT(ZTDrawInfo *info, const char *text, long x, long y) {
    DeviceContext *dc = contextOf(info);
    if (!dc || !dc->bitmap || !dc->font || !text) return;
    zt::raster::Target target = dc->target();
    uint32_t background = rgbOf(dc->textBackground);
    // The position is moved by the context's origin. A null background pointer asks for
    // transparent text; otherwise the text background colour is passed along.
    zt::fonts::drawText(target, dc->font, text, -1, x + info->originX, y + info->originY, rgbOf(dc->textColour),
                        dc->transparentText ? nullptr : &background);
}

void DrawTextZT(ZTDrawInfo *info, ZTStringId stringId, long x, long y) {
    DrawTextZT(info, GetStringZT(stringId), x, y);
}

void GetTextSizeZT(ZTDrawInfo *info, const char *text, long *width, long *height) {
    // The results are cleared first, so the early return below leaves zeros rather than old
    // values. Either pointer may be null, which the width and height functions use.
    if (width) *width = 0;
    if (height) *height = 0;
    zt::fonts::UIFont *font = fontOf(info);
    if (!font || !text) return;
    zt::fonts::measureText(font, text, -1, width, height);
}

void GetTextSizeZT(ZTDrawInfo *info, ZTStringId stringId, long *width, long *height) {
    GetTextSizeZT(info, GetStringZT(stringId), width, height);
}

long GetTextWidthZT(ZTDrawInfo *info, const char *text) {
    long w = 0;
    GetTextSizeZT(info, text, &w, nullptr);
    return w;
}

long GetTextWidthZT(ZTDrawInfo *info, ZTStringId stringId) { return GetTextWidthZT(info, GetStringZT(stringId)); }

long GetTextHeightZT(ZTDrawInfo *info, const char *text) {
    long h = 0;
    GetTextSizeZT(info, text, nullptr, &h);
    return h;
}

long GetTextHeightZT(ZTDrawInfo *info, ZTStringId stringId) {
    return GetTextHeightZT(info, GetStringZT(stringId));
}

void CenterTextZT(ZTDrawInfo *info, const char *text, long left, long top, long width, long height, long *x,
                  long *y) {
    if (x) *x = 0;
    if (y) *y = 0;
    long tw = 0, th = 0;
    // Without a font or text the size stays zero, and the position becomes the middle of the box.
    GetTextSizeZT(info, text, &tw, &th);
    // The added 1 puts an odd spare pixel before the text: a width of 101 and a text of 40 leave
    // 61, and 62 / 2 gives 31. A text larger than the box gets a negative offset and starts
    // outside it.
    if (x) *x = left + (width - tw + 1) / 2;
    if (y) *y = top + (height - th + 1) / 2;
}

void CenterTextZT(ZTDrawInfo *info, ZTStringId stringId, long left, long top, long width, long height, long *x,
                  long *y) {
    CenterTextZT(info, GetStringZT(stringId), left, top, width, height, x, y);
}

void GetAveCharSizeZT(ZTDrawInfo *info, long *width, long *height) {
    // Without a context the standard font is measured.
    zt::fonts::UIFont *font = info ? fontOf(info) : zt::uifonts::font(zt::uifonts::Standard);
    long w = 0, h = 0;
    // Only a null context falls back to the standard font. A context that has no font of its own
    // reports zeros.
    if (font) {
        const zt::fonts::FontMetrics &m = zt::fonts::fontMetrics(font);
        w = m.averageWidth;
        h = m.height;
    }
    if (width) *width = w;
    if (height) *height = h;
}

long GetAveCharWidthZT(ZTDrawInfo *info) {
    long w = 0;
    GetAveCharSizeZT(info, &w, nullptr);
    return w;
}

long GetAveCharHeightZT(ZTDrawInfo *info) {
    long h = 0;
    GetAveCharSizeZT(info, nullptr, &h);
    return h;
}
