// The viewer palette: the frame, a row of controls (play button, frame slider,
// timecode field) and a line about the clip. The frame area takes whatever
// room the window gives beyond the controls, and the picture fits it.
#include <algorithm>
#include <cstdio>
#include <string>

#include "frame_backdrop.h"
#include "key_actions.h"
#include "timecode_entry.h"
#include "view_fit.h"
#include "viewer.h"
#include "viewer_sound.h"

namespace ztview {

namespace {

constexpr unsigned long SliderHeight = 18;
// The smallest frame area: the window never gets so small that the controls are cut.
constexpr long MinAreaHeight = 90;
constexpr long MinSliderWidth = 120;
constexpr long ButtonPadding = 20;  // room beside the longer label of the play button
// What the window manager's frame around the window may take from the work area.
constexpr long MonitorAllowanceX = 32, MonitorAllowanceY = 64;

long minAreaWidth = 0;  // the width of the row of controls and of the info line
long infoWidth = 0;     // the width of the info line's text

// Paints the view bitmap into the frame gadget: the picture fitted into the
// area, centred, the rest of the area dark.
void paintView(ZTItem *item) {
    Viewer &v = viewer();
    if (item->width != v.areaWidth || item->height != v.areaHeight) {
        v.areaWidth = item->width;
        v.areaHeight = item->height;
        fitViewToArea();
    }
    ZTDrawInfo *dc = DrawBeginZT(item);
    if (!dc) return;
    long w = item->width, h = item->height;
    bool picture = v.view && v.shown >= 0 && !v.viewStale;
    long x = picture ? (w - v.viewWidth) / 2 : w, y = picture ? (h - v.viewHeight) / 2 : h;
    SetPenZT(dc, BackdropDark);
    if (!picture) {
        FillRectZT(dc, 0, 0, w - 1, h - 1);
    } else {
        if (y > 0) FillRectZT(dc, 0, 0, w - 1, y - 1);
        if (y + v.viewHeight < h) FillRectZT(dc, 0, y + v.viewHeight, w - 1, h - 1);
        if (x > 0) FillRectZT(dc, 0, y, x - 1, y + v.viewHeight - 1);
        if (x + v.viewWidth < w) FillRectZT(dc, x + v.viewWidth, y, w - 1, y + v.viewHeight - 1);
        DrawBitmapZT(dc, v.view, x, y);
    }
    DrawEndZT(dc);
}

// The frame gadget: draws the view; a click plays or pauses.
int frameView(ZTCustomEvent *e) {
    switch (e->kind) {
    case ZTCE_SizeQuery:
        e->width = int32_t(minAreaWidth);
        e->height = int32_t(MinAreaHeight);
        break;
    case ZTCE_Draw:
    case ZTCE_Update:
    case ZTCE_DrawDisabled:
        paintView(e->item);
        break;
    case ZTCE_MouseUp:
        setPlaying(!viewer().playing);
        break;
    default:
        break;
    }
    return 1;
}

std::string timecodeOf(long frame) {
    char text[16];
    ZTTimeValue time{double(frame), viewer().rate};
    TimecodeToStringZT(text, &time, ZTUnitsTimecode, 0);
    return text;
}

std::string infoText() {
    Viewer &v = viewer();
    const char *module = v.clip->format && v.clip->format->node.name ? v.clip->format->node.name : "unknown module";
    char text[256];
    std::snprintf(text, sizeof text, "%s   %d x %d   %d bits   %.3g fps   %ld frames", module, v.clip->width,
                  v.clip->height, v.clip->depth, v.rate, v.frameCount);
    return text;
}

void paintInfo(ZTItem *item) {
    Viewer &v = viewer();
    ZTDrawInfo *dc = DrawBeginZT(item);
    if (!dc) return;
    SetClipRectZT(dc, 0, 0, item->width, item->height);
    SetPenZT(dc, GetColorZT(ZTPenBase + 1));
    FillRectZT(dc, 0, 0, item->width - 1, item->height - 1);
    SetTextTransparencyZT(dc, 1);
    SetPenZT(dc, GetColorZT(ZTPenBase + 7));
    std::string text = v.notice.empty() ? (v.clip ? infoText() : std::string()) : v.notice;
    long th = GetTextHeightZT(dc, text.c_str());
    DrawTextZT(dc, text.c_str(), 0, std::max<long>(0, (item->height - th) / 2));
    DrawEndZT(dc);
}

// The info line: what the clip is, or why a typed time was refused.
int infoView(ZTCustomEvent *e) {
    switch (e->kind) {
    case ZTCE_SizeQuery:
        e->width = int32_t(infoWidth);
        break;
    case ZTCE_Draw:
    case ZTCE_Update:
    case ZTCE_DrawDisabled:
        paintInfo(e->item);
        break;
    default:
        break;
    }
    return 1;
}

std::string baseName(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A time typed into the timecode field: timecode (fields read from the right)
// or a plain frame count.
void timeTyped() {
    Viewer &v = viewer();
    ZTItem *field = FindItem2ZT(v.palette, TimecodeId);
    if (!field || !field->textBuffer) return;
    long frame = 0;
    std::string reason;
    v.editingTime = false;
    if (!readTypedTime(field->textBuffer, v.rate, &frame, &reason)) {
        // The field goes back to the time shown; the info line says why.
        showNotice(reason);
        showFrame();
        return;
    }
    showNotice("");
    wantFrame(frame);
    showFrame();  // puts the clamped time back into the field at once
}

// The main monitor without the desktop's panels.
ZTRectT<long> mainMonitor() {
    ZTRectT<long> r{};
    GetWorkAreaZT(&r);
    if (r.width <= 0 || r.height <= 0) GetScreenRectZT(&r);
    return r;
}

// Sizes the window so that the frame area is area width x height (at least its minimum).
void sizeArea(long width, long height) {
    Viewer &v = viewer();
    ZTItem *area = v.palette ? FindItem2ZT(v.palette, FrameViewId) : nullptr;
    if (!area) return;
    long extraW = v.palette->width - area->width, extraH = v.palette->height - area->height;
    ResizePaletteZT(v.palette, extraW + std::max(width, minAreaWidth), extraH + std::max(height, MinAreaHeight));
    if ((area = FindItem2ZT(v.palette, FrameViewId))) {
        v.chosenAreaWidth = area->width;
        v.chosenAreaHeight = area->height;
    }
}

// The frame area of the clip's size scaled down to fit the monitor.
void fitArea() {
    Viewer &v = viewer();
    ZTItem *area = v.palette ? FindItem2ZT(v.palette, FrameViewId) : nullptr;
    if (!area || !v.clip) return;
    ZTRectT<long> m = mainMonitor();
    long extraW = v.palette->width - area->width, extraH = v.palette->height - area->height;
    PictureSize s = fitPicture(v.displayWidth, v.clip->height, m.width - extraW - MonitorAllowanceX,
                               m.height - extraH - MonitorAllowanceY, false);
    sizeArea(s.width, s.height);
}

void actualSize() {
    Viewer &v = viewer();
    if (v.clip) sizeArea(long(v.displayWidth + 0.5), v.clip->height);
}

void toggleFullScreen() {
    Viewer &v = viewer();
    if (!v.palette) return;
    if (!v.fullScreen) {
        v.windowedWidth = v.palette->width;
        v.windowedHeight = v.palette->height;
        ZTRectT<long> m = mainMonitor();
        ZTRectT<long> outer{}, client{};
        if (v.palette->window) {
            GetWindowRectZT(v.palette->window, &outer);
            GetClientRectZT(v.palette->window, &client);
        }
        // The whole monitor but for what the window itself puts around the palette.
        long aroundW = std::max<long>(0, outer.width - v.palette->width);
        long aroundH = std::max<long>(0, outer.height - v.palette->height);
        ResizePaletteZT(v.palette, m.width - aroundW, m.height - aroundH);
        v.fullScreen = true;
    } else {
        ResizePaletteZT(v.palette, v.windowedWidth, v.windowedHeight);
        v.fullScreen = false;
    }
}

void step(long frames) {
    Viewer &v = viewer();
    setPlaying(false);
    long from = v.wanted;
    wantFrame(from + frames);
}

}  // namespace

void doAction(unsigned long action) {
    Viewer &v = viewer();
    if (!v.notice.empty()) showNotice("");  // the reason for a refused time has been read
    long second = std::max<long>(1, long(v.rate + 0.5));
    switch (action) {
    case ActionPlayPause: setPlaying(!v.playing); break;
    case ActionNextFrame: step(1); break;
    case ActionPreviousFrame: step(-1); break;
    case ActionNextSecond: step(second); break;
    case ActionPreviousSecond: step(-second); break;
    case ActionFirstFrame:
        setPlaying(false);
        wantFrame(0);
        break;
    case ActionLastFrame:
        setPlaying(false);
        wantFrame(v.frameCount - 1);
        break;
    case ActionQuit: ExitZT(); break;
    case ActionFullScreen: toggleFullScreen(); break;
    case ActionActualSize:
        v.fullScreen = false;
        actualSize();
        break;
    case ActionFitToWindow:
        v.fullScreen = false;
        fitArea();
        break;
    case ActionOpen: openAnother(); break;
    case ActionClose: closeViewer(); break;
    case ActionMute: toggleMute(); break;
    case ActionAbout: {
        PlayingHeld held;
        UserMessageZT("ztview %s\nShows the frames of a clip: File > Open... picks another.", GetVersionZT());
        break;
    }
    default: break;
    }
}

namespace {

void gadgetChanged(ZTEvent *e) {
    Viewer &v = viewer();
    auto *item = reinterpret_cast<ZTItem *>(e->data);
    if (!item) return;
    switch (item->node.id) {
    case PlayButtonId: setPlaying(!v.playing); break;
    case FrameSliderId:
        setPlaying(false);
        wantFrame(item->state);
        break;
    case TimecodeId:
        // While the field has the focus, playing does not write over it (a
        // time typed into it would be lost); a commit without a change goes
        // nowhere.
        if (e->qualifiers & ZTQ_FieldCommitted) {
            v.timeFocused = false;
            if (v.editingTime) timeTyped();
            else showFrame();
        } else if (e->qualifiers & ZTQ_FieldChanged) {
            v.editingTime = true;
        } else if (e->qualifiers & ZTQ_FieldEntered) {
            v.timeFocused = true;
        }
        break;
    default: break;
    }
}

void paletteEvent(ZTEvent *e) { handleEvent(e); }

}  // namespace

namespace {

// The width of a text in the font gadgets draw with.
long textWidth(const std::string &text) {
    long width = 0;
    if (ZTDrawInfo *dc = DrawBeginZT(static_cast<ZTWindow *>(nullptr))) {
        width = GetTextWidthZT(dc, text.c_str());
        DrawEndZT(dc);
    }
    return width;
}

// The main window of a program without a frame, which shows the one clip itself.
ZTWindow *mainWindowOf(ZTEnvironment *env) {
    if (!env) return nullptr;
    for (Node *n = env->paletteList.head; n && n->succ; n = n->succ) {
        auto *w = reinterpret_cast<ZTWindow *>(n);
        if (w->mode == ZTModeApplication && !(w->state & (ZTWS_PaletteWindow | ZTWS_Pseudo))) return w;
    }
    return nullptr;
}

}  // namespace

bool buildPalette() {
    Viewer &v = viewer();
    v.editingTime = v.timeFocused = false;  // a new field
    // The play button holds the longer of its two labels.
    long buttonWidth = std::max({long(GetGadgetWidthZT(ZTGadgetButton, ZTSizeSixth)),
                                 textWidth("Play") + ButtonPadding, textWidth("Pause") + ButtonPadding});
    long timeWidth = 0;
    GetGadgetSizeZT(ZTGadgetText, ZTSizeQuarter, &timeWidth, nullptr);
    minAreaWidth = buttonWidth + MinSliderWidth + 2 * 16 + timeWidth + 16;
    infoWidth = std::max(minAreaWidth, textWidth(infoText()) + 4);
    minAreaWidth = infoWidth;  // the line about the clip is never cut either

    if (!InitPaletteZT()) return false;
    InitGroupZT();
    AddGadgetZT(FrameViewId, 0, 0, ZTGadgetCustom, ZTSizeStandard, "", ZTGA_CustomFunc,
                reinterpret_cast<unsigned long>(frameView), ZTGA_StretchWidth, 100UL, ZTGA_StretchHeight, 100UL,
                TagDone);
    EndGroupZT(1, 0, 0, "", ZTLA_NoMargins, 0UL, ZTGR_Stretch, 1UL, TagDone);

    InitGroupZT();
    AddGadgetZT(PlayButtonId, 0, 0, ZTGadgetButton, ZTSizeSixth, "Play", ZTGA_Width, (unsigned long)buttonWidth,
                TagDone);
    AddGadgetZT(FrameSliderId, ZTPL_RightOf | ZTPL_CentreOnY, PlayButtonId, ZTGadgetHScroller, ZTSizeStandard, "",
                ZTGA_Min, 0UL, ZTGA_Max, (unsigned long)v.frameCount, ZTGA_Width, (unsigned long)MinSliderWidth,
                ZTGA_Height, SliderHeight, ZTGA_StretchWidth, 100UL, ZTGA_TrackJumps, 1UL, TagDone);
    AddGadgetZT(TimecodeId, ZTPL_RightOf | ZTPL_CentreOnY, FrameSliderId, ZTGadgetText, ZTSizeQuarter, "",
                ZTGA_MaxChars, 11UL, ZTGA_Chars, 13UL, TagDone);  // room for the border and caret
    EndGroupZT(2, ZTPL_AlignLeft | ZTPL_Below, 1, "", ZTGR_StretchWidth, 1UL, TagDone);

    InitGroupZT();
    AddGadgetZT(InfoTextId, 0, 0, ZTGadgetCustom, ZTSizeStandard, "", ZTGA_CustomFunc,
                reinterpret_cast<unsigned long>(infoView), ZTGA_StretchWidth, 100UL, TagDone);
    EndGroupZT(3, ZTPL_AlignLeft | ZTPL_Below, 2, "", ZTGR_StretchWidth, 1UL, TagDone);

    std::string title = "ztview: " + baseName(v.path);
    if (!EndPaletteZT(PaletteId, title.c_str(), ZTPA_Callback, reinterpret_cast<unsigned long>(paletteEvent),
                      ZTPA_KeySection, reinterpret_cast<unsigned long>(keySections()), TagDone))
        return false;
    SetCurrentPaletteZT(PaletteId);
    // The one clip shows in the main window itself; a document window only
    // where the program runs with a frame.
    v.window = mainWindowOf(ZTEnv);
    int shown = v.window ? DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeApplication, ZTPA_Flags,
                                            (unsigned long)ZTPF_Resizable, ZTPA_ShareWindow,
                                            reinterpret_cast<unsigned long>(v.window), ZTPA_NoPrefs, 1UL, TagDone)
                         : DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeDocument, ZTPA_NoPrefs, 1UL, TagDone);
    if (!shown) return false;
    v.palette = FindPaletteZT(PaletteId);
    if (!v.palette) return false;
    // One frame per step: the page of the thumb is one frame.
    ModifyItemZT(FindItem2ZT(v.palette, FrameSliderId), ZTGA_Page, 1UL, ZTGA_Step, 1UL, TagDone);
    fitArea();
    if (ZTItem *area = FindItem2ZT(v.palette, FrameViewId)) {
        v.areaWidth = area->width;
        v.areaHeight = area->height;
    }
    fitViewToArea();
    showFrame();
    return true;
}

void showNotice(const std::string &text) {
    Viewer &v = viewer();
    v.notice = text;
    if (ZTItem *info = v.palette ? FindItem2ZT(v.palette, InfoTextId) : nullptr) paintInfo(info);
}

void showFrame() {
    Viewer &v = viewer();
    if (!v.palette) return;
    if (ZTItem *view = FindItem2ZT(v.palette, FrameViewId)) paintView(view);
    long frame = v.shown >= 0 ? v.shown : 0;
    ZTItem *slider = FindItem2ZT(v.palette, FrameSliderId);
    if (slider && slider->state != frame) SetGadgetStateZT(slider, double(frame));
    ZTItem *field = FindItem2ZT(v.palette, TimecodeId);
    // A time being typed stays until it is committed.
    if (field && !v.editingTime && !v.timeFocused) {
        std::string text = timecodeOf(v.wanted);
        if (!field->textBuffer || text != field->textBuffer) {
            SetCurrentPaletteZT(v.palette);
            SetTextGadgetStateZT(TimecodeId, text.c_str());
        }
    }
}

void updatePlayButton() {
    Viewer &v = viewer();
    if (ZTItem *button = v.palette ? FindItem2ZT(v.palette, PlayButtonId) : nullptr)
        ModifyItemZT(button, ZTGA_Title, reinterpret_cast<unsigned long>(v.playing ? "Pause" : "Play"), TagDone);
}

void handleEvent(ZTEvent *e) {
    switch (e->kind) {
    case ZTEV_Gadget: gadgetChanged(e); break;
    case ZTEV_KeyAction: doAction(e->data); break;
    case ZTEV_Menu: doAction(e->code); break;
    case ZTEV_CloseRequest:
    case ZTEV_Quit: ExitZT(); break;
    default: break;
    }
}

}  // namespace ztview
