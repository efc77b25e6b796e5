// The viewer palette: the frame, a row of controls (play button, frame slider,
// timecode field) and a line about the clip.
#include <cstdio>
#include <string>

#include "frame_backdrop.h"
#include "key_actions.h"
#include "viewer.h"
#include "viewer_sound.h"

namespace ztview {

namespace {

constexpr unsigned long SliderHeight = 18;

// Paints the view bitmap into the frame gadget.
void paintView(ZTItem *item) {
    Viewer &v = viewer();
    ZTDrawInfo *dc = DrawBeginZT(item);
    if (!dc) return;
    if (v.view && v.shown >= 0) {
        DrawBitmapZT(dc, v.view, 0, 0);
    } else {
        SetPenZT(dc, BackdropDark);
        FillRectZT(dc, 0, 0, item->width - 1, item->height - 1);
    }
    DrawEndZT(dc);
}

// The frame gadget: draws the view; a click plays or pauses.
int frameView(ZTCustomEvent *e) {
    switch (e->kind) {
    case ZTCE_SizeQuery:
        e->width = int32_t(viewer().viewWidth);
        e->height = int32_t(viewer().viewHeight);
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
    long frame = StringToTimecodeZT(field->textBuffer, v.rate, ZTUnitsTimecode, 0);
    v.editingTime = false;
    wantFrame(frame);
    showFrame();  // puts the clamped time back into the field at once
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
    case ActionOpen: openAnother(); break;
    case ActionClose: closeViewer(); break;
    case ActionMute: toggleMute(); break;
    case ActionAbout:
        UserMessageZT("ztview %s\nShows the frames of a clip: File > Open... picks another.", GetVersionZT());
        break;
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
        if (e->qualifiers & ZTQ_FieldCommitted) timeTyped();
        else if (e->qualifiers & ZTQ_FieldChanged) v.editingTime = true;
        break;
    default: break;
    }
}

void paletteEvent(ZTEvent *e) { handleEvent(e); }

}  // namespace

bool buildPalette() {
    Viewer &v = viewer();
    if (!InitPaletteZT()) return false;
    InitGroupZT();
    AddGadgetZT(FrameViewId, 0, 0, ZTGadgetCustom, ZTSizeStandard, "", ZTGA_CustomFunc,
                reinterpret_cast<unsigned long>(frameView), ZTGA_Width, (unsigned long)v.viewWidth, ZTGA_Height,
                (unsigned long)v.viewHeight, TagDone);
    EndGroupZT(1, 0, 0, "", ZTLA_NoMargins, 0UL, TagDone);

    InitGroupZT();
    AddGadgetZT(PlayButtonId, 0, 0, ZTGadgetButton, ZTSizeSixth, "Play", TagDone);
    long timeWidth = 0;
    GetGadgetSizeZT(ZTGadgetText, ZTSizeQuarter, &timeWidth, nullptr);
    long sliderWidth = std::max<long>(80, v.viewWidth - long(GetGadgetWidthZT(ZTGadgetButton, ZTSizeSixth)) -
                                              timeWidth - 48);
    AddGadgetZT(FrameSliderId, ZTPL_RightOf | ZTPL_CentreOnY, PlayButtonId, ZTGadgetHScroller, ZTSizeStandard, "",
                ZTGA_Min, 0UL, ZTGA_Max, (unsigned long)v.frameCount, ZTGA_Width, (unsigned long)sliderWidth,
                ZTGA_Height, SliderHeight, TagDone);
    AddGadgetZT(TimecodeId, ZTPL_RightOf | ZTPL_CentreOnY, FrameSliderId, ZTGadgetText, ZTSizeQuarter, "",
                ZTGA_MaxChars, 11UL, ZTGA_Chars, 13UL, TagDone);  // room for the border and caret
    EndGroupZT(2, ZTPL_AlignLeft | ZTPL_Below, 1, "", TagDone);

    InitGroupZT();
    AddTextZT(InfoTextId, 0, 0, infoText().c_str(), TagDone);
    EndGroupZT(3, ZTPL_AlignLeft | ZTPL_Below, 2, "", TagDone);

    std::string title = "ztview: " + baseName(v.path);
    if (!EndPaletteZT(PaletteId, title.c_str(), ZTPA_Callback, reinterpret_cast<unsigned long>(paletteEvent),
                      ZTPA_KeySection, reinterpret_cast<unsigned long>(keySections()), TagDone))
        return false;
    SetCurrentPaletteZT(PaletteId);
    if (!DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeDocument, ZTPA_NoPrefs, 1UL, TagDone)) return false;
    v.palette = FindPaletteZT(PaletteId);
    if (!v.palette) return false;
    // One frame per step: the page of the thumb is one frame.
    ModifyItemZT(FindItem2ZT(v.palette, FrameSliderId), ZTGA_Page, 1UL, ZTGA_Step, 1UL, TagDone);
    showFrame();
    return true;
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
    if (field && !v.editingTime) {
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
