// ztpalette: the object layer's sample. An application class with a palette
// class that holds a gadget drawing itself, the ready-made text display,
// progress bar, tab row and information box, and buttons; a job fills the
// progress bar, and "Name..." asks for a text in a dialog. "Quit", File >
// Exit or closing the window ends the program. Without a display it runs
// headless and ends after --ticks ticks (default 20 there, unlimited with a display).
#include <ztlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned short ShuffleId = 2, StripesId = 3, QuitId = 4, NameId = 5, RunId = 6;
const unsigned long Colours[] = {0x00C04040, 0x0040A040, 0x004060C0, 0x00C0A030};

// The gadget that draws itself: a swatch whose colour a click changes.
class Swatch : public ztcGadget {
public:
    explicit Swatch(ztcPalette *palette) : ztcGadget(palette, 1) {}
    int colour = 0;
    bool stripes = false;
    int OnCreate(const ZTCustomEvent *) override { return 1; }
    int OnDestroy(void) override { return 1; }
    int OnMouseUp(ZTCustomEvent *e) override {
        if (!(e->item->flags & ZTIF_PointerInside)) return 1;
        colour = (colour + 1) % 4;
        Refresh();
        e->followKind = ZTEV_Gadget;
        e->followData = reinterpret_cast<unsigned long>(e->item);
        return 1;
    }
    int OnRedraw(int, int) const override {
        ZTDrawInfo *dc = DrawBeginZT(item());
        if (!dc) return 1;
        long w = width(), h = height();
        SetPenZT(dc, Colours[colour & 3]);
        FillRectZT(dc, 0, 0, w - 1, h - 1);
        if (stripes) {
            // The lines start and end outside the swatch: only their part inside is drawn.
            SetClipRectZT(dc, 0, 0, w, h);
            SetPenZT(dc, ZTPenBase + 4);
            for (long x = -h; x < w; x += 8) DrawLineZT(dc, x, h - 1, x + h - 1, 0);
        }
        SetPenZT(dc, 0x00FFFFFF);
        FillEllipseZT(dc, w / 2 - 10, h / 2 - 10, w / 2 + 10, h / 2 + 10);
        SetTextTransparencyZT(dc, 1);
        SetFontZT(dc, 3);
        DrawTextZT(dc, "Click me", 6, 4);
        DrawIShineBorderZT(dc, 0, 0, w, h);
        DrawEndZT(dc);
        return 1;
    }
};

class SamplePalette;

// A long operation in steps: fills the progress bar.
class FillJob : public ztcJob {
public:
    explicit FillJob(SamplePalette *palette) : palette_(palette) {}
    int JobRoutine(ZTJob *job) override;

private:
    SamplePalette *palette_;
};

class SamplePalette : public ztcPalette {
public:
    SamplePalette(ztcApplication *app) : ztcPalette(app, "ZTLib palette"), job(this) {}
    ~SamplePalette() override {
        job.RemoveJob();
        Close();
        delete swatch;
        delete status;
        delete progress;
        delete tabs;
        delete info;
    }
    void Initialize(unsigned short, short) override {
        // Gadget objects live as long as the palette built from them.
        delete swatch;
        delete status;
        delete progress;
        delete tabs;
        delete info;
        InitGroupZT();
        // The row of four buttons sets the width; the swatch, the text display,
        // the progress bar with its button, the tabs and the information box
        // span the same width, so their edges line up with the row's.
        const long gap = ztEnv()->style->metrics[ZTSM_PlacementGap];
        const long button = long(GetGadgetWidthZT(ZTGadgetButton, ZTSizeStandard));
        const long buttonHeight = long(GetGadgetHeightZT(ZTGadgetButton, ZTSizeStandard));
        const unsigned long width = static_cast<unsigned long>(4 * button + 3 * gap);
        swatch = new Swatch(this);
        swatch->AddGadget(0, 0, ZTGA_Width, width, ZTGA_Height, 90UL, TagDone);
        AddGadgetZT(ShuffleId, 0x0204, 1, ZTGadgetButton, ZTSizeStandard, "Shuffle", TagDone);
        AddGadgetZT(StripesId, 0x0402, ShuffleId, ZTGadgetToggle, ZTSizeStandard, "Stripes", TagDone);
        AddGadgetZT(QuitId, 0x0402, StripesId, ZTGadgetButton, ZTSizeStandard, "Quit", TagDone);
        AddGadgetZT(NameId, 0x0402, QuitId, ZTGadgetButton, ZTSizeStandard, "Name...", TagDone);
        status = new ztcDisplayText(this, 0, 1, 0, 80);
        status->AddGadget(0x0204, short(ShuffleId), ZTGA_Width, width, ZTGA_Height, 22UL, TagDone);
        // The bar is as high as its button beside it, which ends at the row's right edge.
        progress = new ztcProgressBar(this, 0, int(width - button - gap), int(buttonHeight), int(gap));
        progress->Initialize(0x0204, -1);
        AddGadgetZT(RunId, 0x0402, short(progress->id()), ZTGadgetButton, ZTSizeStandard, "Run", TagDone);
        tabs = new ztcTab(this, 0, int(width), 18, int(gap), 0);
        tabs->AddGadget(0x0204, short(progress->id()), ZTGA_Width, width, ZTGA_Height, 18UL, ZTGA_Choices,
                        reinterpret_cast<unsigned long>("Colour,Size,About"), TagDone);
        info = new ztcTextBox(this, 0, 3, 0x0008, int(width), int(gap), 0);
        info->Initialize(0x0204, short(tabs->id()));
        EndGroupZT(1, 0, 0, "", TagDone);
    }
    void Update(void) override {
        if (palette()) {
            SetCurrentPaletteZT(palette());
            info->SetInfoGadgetState(0, 0x2, "Colour");
            info->SetInfoGadgetState(1, 0x4, "%d of 4", swatch->colour + 1);
            info->SetInfoGadgetState(2, 0x2, "Tab");
            info->SetInfoGadgetState(3, 0x4, "%lu", tabs->activeTab());
        }
        ztcPalette::Update();
    }
    int Handler(ZTEvent *event) override {
        if (event->kind == ZTEV_Gadget) {
            auto *item = reinterpret_cast<ZTItem *>(event->data);
            unsigned id = item->node.id;
            if (id == QuitId) ExitZT();
            if (id == ShuffleId) swatch->colour = (swatch->colour + 2) % 4;
            if (id == StripesId) swatch->stripes = item->state != 0;
            if (id == RunId) {
                progress->maxValue(40);
                progress->progressValue(0);
                progress->OnRedraw(1, 0);
                job.StartJob(0);
            }
            if (id == NameId) askName();
            swatch->Refresh();
            info->Refresh();
            std::printf("gadget %u\n", id);
        } else if (event->kind == ZTEV_Closed) {
            ExitZT();
        } else if (event->kind == ZTEV_Tick) {
            if (ticksLeft > 0 && --ticksLeft == 0) ExitZT();
        }
        return 0;
    }
    void askName() {
        ztcAskStringValue ask(ztEnv(), 500000, 500000, 40, name);
        ask.buttonSize(ZTSizeQuarter);
        if (ask.DoModal(0)) {
            std::snprintf(name, sizeof name, "%s", ask.theValue());
            status->SetTextAndTitle(name, "Name: ");
        }
    }
    Swatch *swatch = nullptr;
    ztcDisplayText *status = nullptr;
    ztcProgressBar *progress = nullptr;
    ztcTab *tabs = nullptr;
    ztcTextBox *info = nullptr;
    FillJob job;
    char name[64] = "nobody";
    long ticksLeft = -1;
};

int FillJob::JobRoutine(ZTJob *) {
    ztcProgressBar *bar = palette_->progress;
    bar->progressValue(bar->progressValue() + 1);
    bar->Refresh();
    if (bar->progressValue() >= bar->maxValue()) {
        palette_->status->SetTextAndTitle("done", "Run: ");
        JobIsRunning(0);
    }
    return 1;
}

class SampleApp : public ztcApplication {
public:
    explicit SampleApp(long ticks) : ztcApplication("ztpalette", nullptr, nullptr, startTags()), ticks_(ticks) {}
    int Initialize(void) override {
        if (!ztcApplication::Initialize()) return 0;
        palette_ = new SamplePalette(this);
        palette_->ticksLeft = ticks_;
        if (!palette_->DoFixed()) return 0;
        palette_->status->SetTextAndTitle("ready", "Status: ");
        std::printf("ztpalette: showing a palette%s\n", ticks_ >= 0 ? " (headless)" : "");
        return 1;
    }
    void CleanUp(void) override {
        delete palette_;
        palette_ = nullptr;
    }

private:
    static TagItem *startTags() {
        static TagItem tags[] = {{ZTI_NoFrame, 0}, {ZTI_WindowFlagA, 0}, {ZTI_LightColours, 0}, {TagDone, 0}};
        return tags;
    }
    long ticks_;
    SamplePalette *palette_ = nullptr;
};

}  // namespace

int main(int argc, char **argv) {
    bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    long ticks = display ? -1 : 20;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--ticks") == 0) ticks = std::atol(argv[i + 1]);
    SampleApp app(ticks);
    if (!app.ztEnv()) {
        std::fprintf(stderr, "ztpalette: the library did not start (error %lu)\n", GetErrorZT());
        return 1;
    }
    app.Run(0);
    return 0;
}
