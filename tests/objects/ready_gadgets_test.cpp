// The ready-made gadgets on a headless palette: their drawing in the style
// pens, the information box's changed lines, the tab row's spacing and
// presses, and the mail sender's texts in a text display.
#include <string>
#include <vector>

#include "gui/real_gui_fixture.h"
#include "integration/mail_outcome.h"
#include "zt_objects.h"

namespace {

// The mask drops the top byte, so a colour compares equal to a presented pixel masked the same
// way, whatever that byte holds.
uint32_t rgb(unsigned long colour) { return uint32_t(GetColorZT(colour)) & 0xFFFFFF; }

// The gadget pointers stay null until DoFloater has brought Initialize to run, so a test must open
// the palette before it reaches through them.
class ReadyPalette : public ztcPalette {
public:
    explicit ReadyPalette(ZTEnvironment *env) : ztcPalette(env, "Ready") {}
    // A palette that was not opened still has null pointers here, and deleting null does nothing.
    // The gadgets go before the base class part of the palette is destroyed.
    ~ReadyPalette() override {
        delete text;
        delete bar;
        delete box;
        delete tabs;
    }
    // The gadgets have to be added between InitGroupZT and EndGroupZT. The text display comes
    // first because the others are stacked below it, left-aligned, in the order they are
    // initialized.
    void Initialize(unsigned short, short) override {
        InitGroupZT();
        text = new ztcDisplayText(this, 0, 1, 0, 64);
        text->AddGadget(0, 0, ZTGA_Width, 150UL, ZTGA_Height, 20UL, TagDone);
        bar = new ztcProgressBar(this, 0, 120, 14, 2);
        bar->Initialize(ZTPL_Below | ZTPL_AlignLeft, -1);
        box = new ztcTextBox(this, 0, 3, 0x0A05, 160, 2, 0);
        box->Initialize(ZTPL_Below | ZTPL_AlignLeft, -1);
        tabs = new ztcTab(this, 0, 130, 18, 2, 0);
        tabs->Initialize(ZTPL_Below | ZTPL_AlignLeft, -1);
        EndGroupZT(1, 0, 0, static_cast<const char *>(nullptr), static_cast<TagItem *>(nullptr));
    }
    // For a gadget event the data field carries the ZTItem itself, and its node id is what gets
    // recorded. Other kinds of event must not be read that way, so the kind is tested first.
    int Handler(ZTEvent *event) override {
        if (event->kind == ZTEV_Gadget) gadgetEvents.push_back(reinterpret_cast<ZTItem *>(event->data)->node.id);
        return 0;
    }
    ztcDisplayText *text = nullptr;
    ztcProgressBar *bar = nullptr;
    ztcTextBox *box = nullptr;
    ztcTab *tabs = nullptr;
    // Ids in order of arrival. Nothing clears the list, so a test has to count from the palette's
    // start.
    std::vector<unsigned> gadgetEvents;
};

class ReadyGadgets : public RealGui {};

TEST_F(ReadyGadgets, DisplayTextBufferAndTitle) {
    ReadyPalette palette(env);
    // A request for 4 bytes still gives 10. The palette is not opened here, because the buffer
    // rules need no item.
    ztcDisplayText small(&palette, 0, 0, 0, 4);
    EXPECT_EQ(small.bufferSize(), 10UL);
    // The results fit title and text sharing the 10 bytes: "T:" with its terminator takes 3, which
    // leaves 7 for "longer" and its own terminator.
    small.SetTextAndTitle("longer than the buffer", "T:");
    EXPECT_STREQ(small.titleText(), "T:");
    EXPECT_STREQ(small.text(), "longer") << "cut to the 10-byte buffer";
    // A title that cannot fit is dropped whole and not cut, which leaves the room to the text.
    small.SetTextAndTitle("abc", "a title too long for it");
    EXPECT_STREQ(small.titleText(), "");
    EXPECT_STREQ(small.text(), "abc");
}

TEST_F(ReadyGadgets, ProgressBarDrawsWithTheNextUpdate) {
    ReadyPalette palette(env);
    ASSERT_EQ(palette.DoFloater(0), 1);
    pump(40);
    ZTItem *item = palette.bar->item();
    ASSERT_NE(item, nullptr);
    // The expected background is derived from the style pen with the same shading, so the test
    // holds for other pen colours too.
    uint32_t field = uint32_t(ShadeColorZT(GetColorZT(ZTPenBase + 1), 0.85)) & 0xFFFFFF;
    uint32_t barColour = rgb(ZTPenBase + 17);
    palette.bar->maxValue(100);
    palette.bar->progressValue(50);
    // A redraw with 1 paints only the frame and the background, even though the progress is
    // already 50. The bar appears with the following redraw with 0, so both calls are needed to
    // see it.
    palette.bar->OnRedraw(1, 0);
    pump(20);
    EXPECT_EQ(presentedAt(item, 10, 7) & 0xFFFFFF, field) << "drawn whole: frame and background only";
    palette.bar->OnRedraw(0, 0);
    pump(20);
    // The bar's right end for half progress. An item 120 wide gives 117 * 50 / 100 = 58, so x 10
    // lies in the bar and x 61 is already past it.
    long right = (item->width - 3) * 50 / 100;
    EXPECT_EQ(presentedAt(item, 10, 7) & 0xFFFFFF, barColour);
    EXPECT_EQ(presentedAt(item, right + 3, 7) & 0xFFFFFF, field);

    // The progress value is still 50, so only the zero maximum can suppress the bar. The whole
    // redraw first wipes the old bar, otherwise its pixels would remain at x 10.
    palette.bar->maxValue(0);
    palette.bar->OnRedraw(1, 0);
    palette.bar->OnRedraw(0, 0);
    pump(20);
    EXPECT_EQ(presentedAt(item, 10, 7) & 0xFFFFFF, field) << "no bar without a maximum";
}

TEST_F(ReadyGadgets, InformationBoxMarksChangedLines) {
    ReadyPalette palette(env);
    ASSERT_EQ(palette.DoFloater(0), 1);
    pump(40);
    SetCurrentPaletteZT(palette.palette());
    ztcTextBox *box = palette.box;
    box->SetInfoGadgetState(0, 0, "%d frames", 12);
    EXPECT_STREQ(box->lineText(0), "12 frames");
    // Bit 0 of a line's flags means that its text has changed since it was last drawn.
    EXPECT_EQ(box->lineFlags(0) & 1, 1UL);
    // The update is sent by hand through the static callback, which finds the box from the event's
    // item. This makes the moment of drawing exact, with no need to pump events.
    ZTCustomEvent update{};
    update.kind = ZTCE_Update;
    update.item = box->item();
    EXPECT_EQ(ztcGadget::RoutineCallback(&update), 1);
    EXPECT_EQ(box->lineFlags(0) & 1, 0UL) << "drawn lines lose the changed bit";
    // The comparison is made on the finished text, so formatting the same value again causes no
    // new drawing.
    box->SetInfoGadgetState(0, 0, "%d frames", 12);
    EXPECT_EQ(box->lineFlags(0) & 1, 0UL) << "the same text is no change";
    box->SetInfoGadgetState(40, 0, "x");
    box->SetInfoGadgetState(-1, 0, "x");
    EXPECT_EQ(box->lineText(39), nullptr);
    // A null format removes the line's text. That counts as a change, since the old text still has
    // to be wiped from the screen.
    box->SetInfoGadgetState(0, 0, static_cast<const char *>(nullptr));
    EXPECT_EQ(box->lineText(0), nullptr);
    EXPECT_EQ(box->lineFlags(0) & 1, 1UL);
    EXPECT_EQ(box->GetInfoColumns(), 0x0A05);

    // Its size follows its line count.
    ZTCustomEvent size{};
    size.kind = ZTCE_SizeQuery;
    size.item = box->item();
    ztcGadget::RoutineCallback(&size);
    // Three lines plus 8 pixels in total: a character height of 13 would give 47. Answering the
    // query also changes the item's own height, which the next check relies on.
    EXPECT_EQ(size.height, GetAveCharHeightZT(nullptr) * 3 + 8);
    EXPECT_EQ(box->item()->height, size.height);
}

TEST_F(ReadyGadgets, TabRowSpacingAndPresses) {
    ReadyPalette palette(env);
    ASSERT_EQ(palette.DoFloater(0), 1);
    pump(40);
    ZTItem *item = palette.tabs->item();
    ASSERT_NE(item, nullptr);
    SetCurrentPaletteZT(palette.palette());
    // The choices are given as one string and split at the commas, one list entry for each tab.
    ModifyItemZT(item, ZTGA_Choices, reinterpret_cast<unsigned long>("One,Two,Three"), TagDone);
    ASSERT_EQ(List_Entries(&item->choices), 3);
    // Text widths can only be measured with a drawing context, so it stays open until the click
    // position has been worked out.
    ZTDrawInfo *c = DrawBeginZT(item);
    ASSERT_NE(c, nullptr);
    long g = palette.tabs->getTextGap(c), s = palette.tabs->getSlopeWidth(item->height);
    // The unscaled width of the row: 4 pixels once, then for each tab its text with a gap and a
    // slope on both sides.
    long total = 4;
    // The list ends in a marker node whose succ is null. The loop stops there, so the marker's
    // name is not measured.
    for (Node *n = item->choices.head; n->succ; n = n->succ) total += GetTextWidthZT(c, n->name) + 2 * g + 2 * s;
    double scale = 0;
    long extra = 0;
    palette.tabs->calcTabParams(c, item->choices.head, total + 30, item->height, &scale, &extra);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(extra, 4) << "10 spare pixels a tab, capped at 4";
    // With too little room the tabs shrink and get no extra space. A total of 201 leaves 100
    // pixels, a scale of 100 / 201, which is why the check repeats the integer division.
    palette.tabs->calcTabParams(c, item->choices.head, total / 2, item->height, &scale, &extra);
    EXPECT_NEAR(scale, double(total / 2) / total, 1e-9);
    EXPECT_EQ(extra, 0);

    // The second tab's middle; pressing one and releasing on another changes nothing.
    long w1 = GetTextWidthZT(c, "One") + 2 * g + 2 * s;
    // The calls above used made-up widths, so scale and extra are computed again for the real item
    // before a position is derived from them.
    palette.tabs->calcTabParams(c, item->choices.head, item->width, item->height, &scale, &extra);
    // Passes the 4 pixels at the start, the scaled first tab and its extra space, then the second
    // tab's slope and gap, and ends 2 pixels further on.
    long secondX = 4 + long(w1 * scale) + extra + s + g + 2;
    DrawEndZT(c);
    EXPECT_EQ(palette.tabs->activeTab(), 1UL);
    moveTo(item, secondX, item->height / 2);
    press(item, secondX, item->height / 2, true);
    moveTo(item, 6, item->height / 2);
    press(item, 6, item->height / 2, false);
    pump(40);
    EXPECT_EQ(palette.tabs->activeTab(), 1UL);
    // A gadget event therefore does not prove that the active tab has changed; a handler has to
    // compare activeTab itself.
    EXPECT_EQ(palette.gadgetEvents.size(), 1u) << "the release is heard all the same";
    click(item, secondX, item->height / 2);
    pump(40);
    EXPECT_EQ(palette.tabs->activeTab(), 2UL);
    // Tabs count from 1, and the item's state follows the gadget's own value.
    EXPECT_EQ(item->state, 2);
    EXPECT_EQ(palette.gadgetEvents.size(), 2u);
}

TEST_F(ReadyGadgets, MailTextsGoToTheDisplay) {
    ReadyPalette palette(env);
    ASSERT_EQ(palette.DoFloater(0), 1);
    pump(40);
    zt::integration::showStatusText(palette.text, "Mail sent.");
    EXPECT_STREQ(palette.text->text(), "Mail sent.");
    EXPECT_STREQ(palette.text->titleText(), "");
    // Without a display the text is simply dropped. Reaching the end of the test without a crash
    // is the check.
    zt::integration::showStatusText(nullptr, "nowhere");
}

}  // namespace

namespace {

// Works like ReadyPalette: the pointers are null until the palette is opened, and the destructor
// deletes the gadgets.
class RangePalette : public ztcPalette {
public:
    explicit RangePalette(ZTEnvironment *env) : ztcPalette(env, "Range") {}
    ~RangePalette() override {
        delete range;
        delete proxy;
    }
    void Initialize(unsigned short, short) override {
        InitGroupZT();
        range = new ztcFrameRange(this, 0, 218, 40, 2, ZTUnitsFrames);
        range->Initialize(0, 0);
        proxy = new ztcProxy(this, 0, 80, 40, 2);
        proxy->Initialize(ZTPL_Below | ZTPL_AlignLeft, -1);
        EndGroupZT(1, 0, 0, static_cast<const char *>(nullptr), static_cast<TagItem *>(nullptr));
    }
    // No events are recorded, since these tests read the results from the items and gadgets
    // directly.
    int Handler(ZTEvent *) override { return 0; }
    ztcFrameRange *range = nullptr;
    ztcProxy *proxy = nullptr;
};

class ReadyRange : public RealGui {};

TEST_F(ReadyRange, FrameRangeDragsTheRangeAndItsEnds) {
    RangePalette palette(env);
    ASSERT_EQ(palette.DoFloater(0), 1);
    pump(40);
    ZTItem *item = palette.range->item();
    ASSERT_NE(item, nullptr);
    item->width = 218;  // the width the worked cases use
    // With these values a frame lies at x = 9 + 2 * frame: 218 less 9 pixels at each side is 200,
    // shared by the 100 steps between 101 frames. So 10 and 20 lie at 29 and 49.
    item->page = 101;
    item->minimum = 10;
    item->maximum = 20;
    // The state is the longest range in frames, counting both ends.
    item->state = 15;
    ZTCustomEvent e{};
    e.item = item;
    // The width was changed behind the gadget's back, so it is told of the new size before any
    // press is measured against it.
    e.kind = ZTCE_Sized;
    ASSERT_EQ(ztcGadget::RoutineCallback(&e), 1);
    // Each call starts from a cleared event and returns it as the gadget left it, so results of an
    // earlier step cannot leak into a later check.
    auto send = [&](uint16_t kind, int x, int y) {
        ZTCustomEvent ev{};
        ev.kind = kind;
        ev.item = item;
        ev.x = x;
        ev.y = y;
        ev.followKind = ZTEV_None;
        ztcGadget::RoutineCallback(&ev);
        return ev;
    };
    // Below the strip: no drag.
    EXPECT_EQ(send(ZTCE_MouseDown, 40, 18).followKind, ZTEV_None);
    EXPECT_EQ(palette.range->GetHitPart(), ZTHitNone);
    // The bar is from x 29 to 49: 28 takes the start handle, 49 the bar, 50 the end handle.
    ZTCustomEvent down = send(ZTCE_MouseDown, 52, 5);
    EXPECT_EQ(palette.range->GetHitPart(), ZTHitEnd);
    EXPECT_EQ(down.resultQualifiers, 0x8u);
    ZTCustomEvent moved = send(ZTCE_MouseMove, 300, 5);
    // 10 + 15 - 1 = 24, although the mouse is far beyond the item's right edge.
    EXPECT_EQ(item->maximum, 24) << "the longest range stops the end";
    EXPECT_EQ(item->minimum, 10);
    // The result qualifiers tell the phases of a drag apart: 0x8 for the press, 0x10 for a move
    // and 0x20 for the release.
    EXPECT_EQ(moved.resultQualifiers, 0x10u);
    EXPECT_EQ(send(ZTCE_MouseUp, 300, 5).resultQualifiers, 0x20u);
    EXPECT_EQ(palette.range->GetHitPart(), ZTHitNone);

    // The bar now covers frames 10 to 24, x 29 to 57, so 40 is inside it.
    send(ZTCE_MouseDown, 40, 5);
    EXPECT_EQ(palette.range->GetHitPart(), ZTHitRange);
    // The start meets frame 0 after 10 frames, and the end is moved by the same 10, from 24 to 14.
    send(ZTCE_MouseMove, -200, 5);
    EXPECT_EQ(item->minimum, 0);
    EXPECT_EQ(item->maximum, 14) << "the range keeps its length";
    send(ZTCE_MouseUp, -200, 5);

    // With the start at frame 0 the bar begins at x 9, so 5 falls on the start handle.
    send(ZTCE_MouseDown, 5, 5);
    EXPECT_EQ(palette.range->GetHitPart(), ZTHitStart);
    send(ZTCE_MouseMove, 400, 5);
    EXPECT_EQ(item->minimum, item->maximum) << "the start stops at the end";
    send(ZTCE_MouseUp, 400, 5);
}

TEST_F(ReadyRange, ProxyFitsThePictureToItsAspect) {
    RangePalette palette(env);
    ASSERT_EQ(palette.DoFloater(0), 1);
    pump(40);
    ZTItem *item = palette.proxy->item();
    ASSERT_NE(item, nullptr);
    ZTBitmap *source = AllocBitmapZT(16, 9, 32);
    ASSERT_NE(source, nullptr);
    FillBitmapZT(source, 0xFFFF0000);  // opaque: composited over the flags colour it shows as it is
    palette.proxy->SetAspectRatio(16.0 / 9.0);
    ASSERT_EQ(palette.proxy->DisplayBitmap(source, nullptr, 0), 1);
    ASSERT_NE(palette.proxy->picture(), nullptr);
    long W = item->width, H = item->height;
    // Full height is tried first. An item of 80 by 40 gives 71 by 40, which fits; one only 60 wide
    // would switch to full width and give 60 by 33.
    long pw = long(H * 16.0 / 9.0), ph = H;
    if (pw > W) {
        pw = W;
        ph = std::min(long(W / (16.0 / 9.0)), H);
    }
    EXPECT_EQ(palette.proxy->picture()->width, pw);
    EXPECT_EQ(palette.proxy->picture()->height, ph);
    EXPECT_EQ(palette.proxy->OnRedraw(1, 0), 1);
    pump(20);
    uint32_t centre = presentedAt(item, W / 2, H / 2);
    EXPECT_GE((centre >> 16) & 255, 0xF0u) << std::hex << centre;  // the compositing may round 255 to 254
    EXPECT_EQ(centre & 0xFFFF, 0u) << std::hex << centre;
    // A null bitmap is refused with 0, but it also drops the picture shown so far.
    EXPECT_EQ(palette.proxy->DisplayBitmap(nullptr, nullptr, 0), 0);
    EXPECT_EQ(palette.proxy->picture(), nullptr);
    // The source still belongs to the caller after DisplayBitmap; the gadget shows a picture of
    // its own, already scaled.
    FreeBitmapZT(source);
}

}  // namespace
