// The ready-made picture proxy and frame-range field.
#include <algorithm>
#include <cstring>

#include "zt_objects.h"

namespace {

// Shows a picture scaled to fit its item, and lets the user choose a run of frames by dragging a
// bar or one of its ends. For the picture, DisplayBitmap prepares a scaled copy and OnRedraw later
// centres that copy, or paints a plain box in the same proportions when there is none. The frame
// field keeps its selection in the item's minimum and maximum: EventHandler records the press,
// turns movement into frames and calls drawStrip, which composes the bar in strip_ and copies it
// to the item. ZTCE_Sized has to come first, since it creates strip_ and sets the margin.
constexpr unsigned long kPen1 = ZTPenBase + 1;

void addSized(ztcGadget *gadget, unsigned short id, unsigned short placement, short relativeTo, long width,
              long height, long gap, TagItem *more) {
    // The last entry either ends the list or continues it through TagMore, so a caller's extra
    // tags must end with a TagDone of their own.
    TagItem tags[] = {{ZTGA_CustomFunc, reinterpret_cast<unsigned long>(&ztcGadget::RoutineCallback)},
                      {ZTLA_Gap, (unsigned long)gap},
                      {ZTGA_Height, (unsigned long)height},
                      {ZTGA_Width, (unsigned long)width},
                      {ZTGA_StretchWidth, 100},
                      {more ? TagMore : TagDone, reinterpret_cast<unsigned long>(more)}};
    (void)gadget;
    AddGadgetZT(id, placement, relativeTo, ZTGadgetCustom, ZTGadgetSize(7), static_cast<const char *>(nullptr), tags);
}

}  // namespace

// --- ztcProxy

ztcProxy::ztcProxy(ztcPalette *palette, unsigned short id, long width, long height, int gap)
    : ztcGadget(palette, id), height_(int32_t(height)), width_(int32_t(width)), gap_(gap) {
    // Used by OnRedraw for the box that stands in for a missing picture. It is computed here,
    // while the surround's colour is looked up at each draw.
    background_ = uint32_t(ShadeColorZT(GetColorZT(kPen1), 0.85));
}

ztcProxy::~ztcProxy() {
    FreeBitmapZT(picture_);
    picture_ = nullptr;
}

void ztcProxy::Initialize(unsigned short placement, short relativeTo) {
    self_ = this;
    addSized(this, id_, placement, relativeTo, width_, height_, gap_, nullptr);
}

int ztcProxy::DisplayBitmap(ZTBitmap *bitmap, ZTClip *clip, unsigned long flags) {
    // The old picture goes first, so a null bitmap clears the proxy, and a failure further down
    // leaves it empty instead of showing the previous picture.
    FreeBitmapZT(picture_);
    picture_ = nullptr;
    if (!bitmap) return 0;
    // Fits the picture into the item at aspect_, or into the constructor's size while there is no
    // item. With W 120, H 100 and aspect_ 1.5 the width comes to 150, which is too wide, so it
    // becomes 120 and the height 80.
    long W = item_ ? item_->width : width_, H = item_ ? item_->height : height_;
    long pw = long(H * aspect_), ph = H;
    if (pw > W) {
        pw = W;
        ph = aspect_ > 0 ? std::min(long(W / aspect_), H) : H;
    }
    // A zero aspect_ or a very small item can bring a side down to nothing, so one pixel is the
    // least that is allocated.
    if (pw <= 0) pw = 1;
    if (ph <= 0) ph = 1;
    picture_ = AllocDDBitmapZT(pw, ph, SuggestedDepthZT());
    if (!picture_) return 0;
    // A bitmap without area has nothing to scale. The picture is filled with 0 and the call still
    // counts as a success.
    if (bitmap->width <= 0 || bitmap->height <= 0) {
        FillBitmapZT(picture_, 0);
        return 1;
    }
    // source is the caller's bitmap when its size already fits, otherwise the 32-bit scaled copy.
    // Keeping the copy in scaled as well lets the free at the end release the copy but never the
    // caller's bitmap.
    ZTBitmap *scaled = nullptr;
    ZTBitmap *source = bitmap;
    if (bitmap->width != pw || bitmap->height != ph) {
        scaled = AllocBitmapZT(pw, ph, 32);
        if (!scaled) {
            FreeBitmapZT(picture_);
            picture_ = nullptr;
            return 0;
        }
        ScaleBitmapZT(bitmap, scaled, static_cast<const ZTRectT<long> *>(nullptr), nullptr);
        source = scaled;
    }
    // Without a clip both tests fail and the alpha copy runs with flags as its colour argument.
    // With a clip, flags is ignored and fillColour takes that place.
    if (clip && clip->alphaMode == 0 && clip->alphaPremultiplied == 0) {
        CopyBitmapZT(source, picture_, 0, 0, pw, ph, 0, 0);
    } else if (clip && clip->alphaMode == 1) {
        ZTRectT<long> all{0, 0, pw, ph};
        InterpretAlphaZT(clip, source, picture_, &all);
    } else {
        AlphaCopyBitmapZT(source, picture_, clip ? clip->fillColour : flags, 0, 0, pw, ph, 0, 0);
    }
    FreeBitmapZT(scaled);
    return picture_ ? 1 : 0;
}

int ztcProxy::OnRedraw(int, int disabled) const {
    if (!item_) return 0;
    ZTDrawInfo *c = DrawBeginZT(item_);
    if (!c) return 0;
    long W = item_->width, H = item_->height;
    double pw, ph;
    // A picture was sized in DisplayBitmap and is centred as it is, even if the item has changed
    // size since. The empty box is fitted at each draw: W 121, H 100 and aspect_ 1.5 give 120 by
    // 80.
    if (picture_) {
        pw = picture_->width;
        ph = picture_->height;
    } else {
        pw = double(long(H * aspect_));
        ph = H;
        if (pw > W - 1) {
            pw = W - 1;
            if (aspect_ != 0) ph = double(long(pw / aspect_));
        }
    }
    bool off = disabled || (item_->flags & ZTIF_Disabled);
    SetPenZT(c, off ? DisableColorZT(GetColorZT(kPen1)) : GetColorZT(kPen1));
    // The surround covers the full item before the centre is drawn, which also wipes out what a
    // larger picture left behind.
    FillRectZT(c, 0, 0, W - 1, H - 1);
    double dx = (W - pw) * 0.5, dy = (H - ph) * 0.5;
    if (picture_) {
        DrawBitmapZT(c, picture_, long(dx), long(dy));
    } else {
        SetPenZT(c, background_);
        FillRectZT(c, long(dx), long(dy + 1), long(pw + dx - 1), long(ph + dy - 2));
    }
    DrawEndZT(c);
    return 1;
}

// --- ztcFrameRange

ztcFrameRange::ztcFrameRange(ztcPalette *palette, unsigned short id, int width, int height, int gap,
                             ZTTimeUnits units)
    : ztcGadget(palette, id), height_(height), width_(width), gap_(gap), units_(units) {}

ztcFrameRange::~ztcFrameRange() {
    FreeBitmapZT(strip_);
    strip_ = nullptr;
}

void ztcFrameRange::Initialize(unsigned short placement, short relativeTo) {
    self_ = this;
    TagItem more[] = {{ZTGA_CustomData2, (unsigned long)units_}, {TagDone, 0}};
    addSized(this, id_, placement, relativeTo, width_, height_, gap_, more);
}

namespace {

struct Geometry {
    long L, N, f, xs, xe;
};

// Translates frames into strip pixels: L is the usable width, N the last frame number, f the whole
// pixels per frame, xs and xe the edges of the selection. Width 218, margin 9, page 101 and frames
// 25 to 75 give L 200, N 100, f 2, xs 59 and xe 159. N is held at 1 or more because it is a
// divisor, and xe is never left of xs.
Geometry geometryOf(const ZTItem *item, long margin) {
    Geometry g{};
    g.L = item->width - 2 * margin;
    g.N = std::max<long>(long(item->page) - 1, 1);
    g.f = g.L / g.N;
    long start = item->minimum, end = item->maximum;
    g.xs = start * g.L / g.N + 9;
    g.xe = std::max(end * g.L / g.N + 9, g.xs);
    return g;
}

}  // namespace

int ztcFrameRange::EventHandler(ZTCustomEvent *event) {
    ZTItem *item = event->item;
    if (!item) return 0;
    switch (event->kind) {
    case ZTCE_Sized:
        // The strip is as wide as the item, so a new size needs a new strip. Setting value816 to
        // -1 tells drawStrip that there is no mark to draw.
        margin_ = 9;
        FreeBitmapZT(strip_);
        strip_ = AllocDDBitmapZT(std::max<long>(item->width, 1), 16, SuggestedDepthZT());
        if (!strip_) return 0;
        item->value816 = (unsigned long)-1L;
        return 1;
    case ZTCE_KeepNative:
        FreeBitmapZT(strip_);
        // A null strip_ makes drawStrip return early until the next ZTCE_Sized, and keeps the
        // destructor from freeing the bitmap a second time.
        strip_ = nullptr;
        return 1;
    case ZTCE_MouseDown: {
        if ((item->flags & ZTIF_Disabled) || event->y < 0 || event->y > 16) return 0;
        Geometry g = geometryOf(item, margin_);
        long x = event->x;
        // With xs 59 and xe 159, x from 51 to 58 takes the start handle, 59 to 159 the range and
        // 160 to 167 the end handle. A press elsewhere is declined.
        if (g.xs - 9 < x && x < g.xs) hit_ = ZTHitStart;
        else if (g.xs <= x && x <= g.xe) hit_ = ZTHitRange;
        else if (g.xe < x && x < g.xe + 9) hit_ = ZTHitEnd;
        else return 0;
        item->pressed = 1;
        // Moves are worked out from these press-time values rather than from the previous move, so
        // rounding to frames does not add up during a long drag.
        pressX_ = int32_t(x);
        pressStart_ = item->minimum;
        pressEnd_ = item->maximum;
        pressXs_ = int32_t(g.xs);
        pressXe_ = int32_t(g.xe);
        event->followKind = ZTEV_Gadget;
        event->followData = reinterpret_cast<unsigned long>(item);
        event->resultQualifiers = 0x8;
        drawStrip();
        return 1;
    }
    case ZTCE_MouseMove: {
        if (!item->pressed || hit_ == ZTHitNone) return 0;
        Geometry g = geometryOf(item, margin_);
        if (g.L <= 0) return 0;
        long p = event->x - margin_ + 16;
        // A positive state limits the length of the selection, counted with both end frames
        // included. Otherwise the full N + 1 frames are allowed.
        long longest = item->state > 0 ? item->state : g.N + 1;
        long start = item->minimum, end = item->maximum;
        if (hit_ == ZTHitRange) {
            start = (g.f / 2 - pressX_ + pressXs_ + p - 9) * g.N / g.L;
            // A dragged range keeps the length it had at the press, so at either limit both edges
            // shift together: -5 to 45 becomes 0 to 50, and with N 100, 60 to 110 becomes 50 to
            // 100.
            end = start + (pressEnd_ - pressStart_);
            if (start < 0) {
                end -= start;
                start = 0;
            }
            if (end > g.N) {
                start -= end - g.N;
                end = g.N;
            }
        } else if (hit_ == ZTHitStart) {
            long X = std::max<long>(pressXs_ - pressX_ + p, 9);
            start = (g.f / 2 + X - 9) * g.N / g.L;
            // The end stays where it is and the start gives way: with end 75 and longest 20, a
            // start of 40 becomes 56, which makes exactly 20 frames. The next test stops the start
            // from crossing the end.
            if (end - start + 1 > longest) start = end - longest + 1;
            if (start > end || start * g.L / g.N + 9 > g.xe) start = end;
        } else {
            long X = std::min<long>(pressXe_ - pressX_ + p, g.L + 9);
            end = (g.f / 2 + X - 9) * g.N / g.L;
            if (end - start + 1 > longest) end = start + longest - 1;
            if (end < start || end * g.L / g.N + 9 < g.xs) end = start;
        }
        // Movement that stays within the same frames is accepted but neither redrawn nor reported.
        if (start == item->minimum && end == item->maximum) return 1;
        item->minimum = int32_t(start);
        item->maximum = int32_t(end);
        event->followKind = ZTEV_Gadget;
        event->followData = reinterpret_cast<unsigned long>(item);
        event->resultQualifiers = 0x10;
        drawStrip();
        return 1;
    }
    case ZTCE_MouseUp:
        if (!item->pressed) return 0;
        hit_ = ZTHitNone;
        item->pressed = 0;
        event->followKind = ZTEV_Gadget;
        event->followData = reinterpret_cast<unsigned long>(item);
        event->resultQualifiers = 0x20;
        return 1;
    case ZTCE_Draw:
    case ZTCE_Update:
    case ZTCE_DrawDisabled:
        // While a drag is on, the press and move cases draw the strip themselves, so these
        // requests are answered without drawing.
        if (hit_ == ZTHitNone) drawStrip();
        return 1;
    default: return ztcGadget::EventHandler(event);
    }
}

void ztcFrameRange::drawStrip(void) {
    ZTItem *item = item_;
    if (!item || !strip_) return;
    Geometry g = geometryOf(item, margin_);
    bool off = item->flags & ZTIF_Disabled;
    auto base = [off](unsigned long colour) { return off ? DisableColorZT(colour) : colour; };
    unsigned long line = base(GetColorZT(ZTPenBase + 7));
    unsigned long handle = base(ShadeColorZT(GetColorZT(kPen1), 1.7));
    unsigned long background = base(GetColorZT(ZTPenBase + 5));
    unsigned long dragged = GetColorZT(ZTPenBase + 6);
    unsigned long pen3 = GetColorZT(ZTPenBase + 3);
    long xs = g.xs, xe = g.xe, sw = strip_->width;
    // The bar is composed off screen and reaches the item as one finished bitmap. Order matters,
    // because later layers cover earlier ones: the handles, then the range, then the mark.
    ZTDrawInfo *s = DrawBeginZT(strip_);
    if (!s) return;
    SetPenZT(s, background);
    FillRectZT(s, 0, 0, sw - 1, 15);
    FillRectZT(s, 0, 0, 8, 15);
    FillRectZT(s, sw - 8, 0, sw - 1, 15);
    SetPenZT(s, hit_ == ZTHitStart ? dragged : handle);
    FillRectZT(s, xs - 7, 1, xs, 14);
    SetPenZT(s, pen3);
    DrawLineZT(s, xs - 7, 1, xs, 1);
    DrawLineZT(s, xs - 9, 2, xs - 9, 14);
    DrawLineZT(s, xs - 7, 14, xs, 14);
    SetPenZT(s, hit_ == ZTHitEnd ? dragged : handle);
    FillRectZT(s, xe - 1, 1, xe + 6, 14);
    SetPenZT(s, pen3);
    DrawLineZT(s, xe - 1, 1, xe + 6, 1);
    DrawLineZT(s, xe + 8, 2, xe + 8, 14);
    DrawLineZT(s, xe - 1, 14, xe + 6, 14);
    unsigned long b = hit_ == ZTHitRange ? dragged : handle;
    SetPenZT(s, ShadeColorZT(b, 0.1));
    DrawRectZT(s, xs, 0, xe - 1, 15);
    SetPenZT(s, ShadeColorZT(b, 1.3));
    DrawLineZT(s, xs + 1, 1, xe - 2, 1);
    SetPenZT(s, b);
    FillRectZT(s, xs + 1, 2, xe - 2, 14);
    SetPenZT(s, ShadeColorZT(b, 0.647));
    DrawLineZT(s, xs + 1, 14, xe - 2, 14);
    long mark = long(item->value816);
    if (mark >= 0) {
        // Keeps the mark inside the selection: 90 with frames 25 to 75 is drawn at 75. The clamp
        // needs minimum not to exceed maximum, which the move handling maintains.
        mark = std::clamp<long>(mark, item->minimum, item->maximum);
        long x = mark * g.L / g.N + 9;
        SetPenZT(s, 0xFF0000);
        DrawLineZT(s, x, 0, x, 15);
        DrawLineZT(s, x + 1, 0, x + 1, 15);
    }
    DrawEndZT(s);

    ZTDrawInfo *c = DrawBeginZT(item);
    if (!c) return;
    long m = margin_;
    // Strip positions already include 9, so shifting the copy by margin_ - 9 puts frame 0 at the
    // margin, in line with the left tick.
    DrawBitmapZT(c, strip_, m - 9, 0);
    SetPenZT(c, line);
    DrawLineZT(c, m, 16, m, 20);
    DrawLineZT(c, m + g.L - 1, 16, m + g.L - 1, 20);
    SetBGPenZT(c, GetColorZT(kPen1));
    // The labels are drawn with a transparent background, so the old ones have to be erased first.
    EraseRectZT(c, 0, 21, item->width - 1, GetAveCharHeightZT(c) + 20);
    // userData, when set, must point to a double that is still valid at each draw. Without it the
    // rate is 30.
    double rate = item->userData ? *static_cast<const double *>(item->userData) : 30.0;
    long unitsWord = long(reinterpret_cast<uintptr_t>(item->customData2));
    ZTTimeUnits units = ZTTimeUnits(unitsWord ? unitsWord : 1);
    char text[32];
    ZTTimeValue first{0.0, rate}, last{double(g.N), rate};
    SetTextTransparencyZT(c, 1);
    TimecodeToStringZT(text, &first, units, 0);
    DrawTextZT(c, text, 0, 21);
    TimecodeToStringZT(text, &last, units, 0);
    DrawTextZT(c, text, item->width - GetTextWidthZT(c, text), 21);
    DrawEndZT(c);
}
