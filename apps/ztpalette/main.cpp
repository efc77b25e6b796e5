// ztpalette: a palette with buttons, a toggle and a gadget that draws itself,
// shown in a real window. Clicking the swatch changes its colour; "Quit" or
// closing the window ends the program. Without a display it runs headless and
// ends after --ticks ticks (default 20 there, unlimited with a display).
#include <ztlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned short PaletteId = 100, SwatchId = 1, ShuffleId = 2, StripesId = 3, QuitId = 4;
const unsigned long Colours[] = {0x00C04040, 0x0040A040, 0x004060C0, 0x00C0A030};
long ticksLeft = -1;

int swatch(ZTCustomEvent *e) {
    ZTItem *item = e->item;
    if (e->kind == ZTCE_MouseUp && (item->flags & ZTIF_PointerInside)) {
        item->state = (item->state + 1) % 4;
        UpdateGadgetZT(item);
        e->followKind = ZTEV_Gadget;
        e->followData = reinterpret_cast<unsigned long>(item);
        return 1;
    }
    if (e->kind != ZTCE_Draw && e->kind != ZTCE_Update && e->kind != ZTCE_DrawDisabled) return 1;
    ZTDrawInfo *dc = DrawBeginZT(item);
    if (!dc) return 1;
    long w = item->width, h = item->height;
    SetPenZT(dc, Colours[item->state & 3]);
    FillRectZT(dc, 0, 0, w - 1, h - 1);
    ZTItem *stripes = FindItemZT(StripesId);
    if (stripes && stripes->state) {
        SetPenZT(dc, ZTPenBase + 4);
        for (long x = -h; x < w; x += 8) DrawLineZT(dc, x, h - 1, x + h - 1, 0);
    }
    SetPenZT(dc, 0x00FFFFFF);
    FillEllipseZT(dc, w / 2 - 10, h / 2 - 10, w / 2 + 10, h / 2 + 10);
    SetPenZT(dc, 0x00FFFFFF);
    SetTextTransparencyZT(dc, 1);
    SetFontZT(dc, 3);
    DrawTextZT(dc, "Click me", 6, 4);
    DrawIShineBorderZT(dc, 0, 0, w, h);
    DrawEndZT(dc);
    return 1;
}

void onEvent(ZTEvent *e) {
    switch (e->kind) {
    case ZTEV_Gadget: {
        auto *item = reinterpret_cast<ZTItem *>(e->data);
        uint16_t id = uint16_t(item->node.id);
        if (id == QuitId) ExitZT();
        if (id == ShuffleId || id == StripesId) {
            ZTItem *s = FindItemZT(SwatchId);
            if (id == ShuffleId) s->state = (s->state + 2) % 4;
            UpdateGadgetZT(s);
        }
        std::printf("gadget %u\n", unsigned(id));
        break;
    }
    case ZTEV_Key:
        if (!(e->qualifiers & ZTQ_Released)) std::printf("key %lu (code %u)\n", e->data, e->code);
        break;
    case ZTEV_Quit:
        ExitZT();
        break;
    case ZTEV_Tick:
        if (ticksLeft > 0 && --ticksLeft == 0) ExitZT();
        break;
    default:
        break;
    }
}

}  // namespace

int main(int argc, char **argv) {
    bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    ticksLeft = display ? -1 : 20;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--ticks") == 0) ticksLeft = std::atol(argv[i + 1]);

    TagItem tags[] = {{ZTI_NoFrame, 0}, {ZTI_WindowFlagA, 0}, {ZTI_LightColours, 0}, {TagDone, 0}};
    if (!InitZT(onEvent, "ztpalette", nullptr, nullptr, tags)) {
        std::fprintf(stderr, "ztpalette: the library did not start (error %lu)\n", GetErrorZT());
        return 1;
    }
    InitPaletteZT();
    InitGroupZT();
    AddGadgetZT(SwatchId, 0, 0, ZTGadgetCustom, ZTSizeStandard, "", ZTGA_CustomFunc,
                reinterpret_cast<unsigned long>(swatch), ZTGA_Width, 220UL, ZTGA_Height, 90UL, TagDone);
    AddGadgetZT(ShuffleId, 0x0204, SwatchId, ZTGadgetButton, ZTSizeStandard, "Shuffle", TagDone);
    AddGadgetZT(StripesId, 0x0402, ShuffleId, ZTGadgetToggle, ZTSizeStandard, "Stripes", TagDone);
    AddGadgetZT(QuitId, 0x0402, StripesId, ZTGadgetButton, ZTSizeStandard, "Quit", TagDone);
    EndGroupZT(1, 0, 0, "", TagDone);
    if (!EndPaletteZT(PaletteId, "ZTLib palette", TagDone)) {
        std::fprintf(stderr, "ztpalette: the palette could not be built (error %lu)\n", GetErrorZT());
        CleanUpZT();
        return 1;
    }
    SetCurrentPaletteZT(PaletteId);
    DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeFixed, ZTPA_NoPrefs, 1UL, TagDone);
    std::printf("ztpalette: showing a palette%s\n", display ? "" : " (headless)");
    HandleGUIZT();
    CleanUpZT();
    return 0;
}
