// Gadgets and items: creation with tags, states by type, choices, labels,
// enabling, marking, modifying, composite scrollers and the custom-function
// protocol.
#include <cstring>
#include <string>

#include "gui/gadgets/gadget_metrics.h"
#include "gui/gadgets/item_internal.h"
#include "gui/palettes/palette_internal.h"
#include "gui_fixture.h"

namespace {

// Opens palette 50 with one open group.
ZTPalette *openPalette() {
    // Both the palette and the group stay open on return, because items can only be added to an
    // open group; finishAndShow() closes them.
    ZTPalette *p = InitPaletteZT();
    InitGroupZT();
    return p;
}

// Ends the group and the palette and displays it.
ZTPalette *finishAndShow() {
    EndGroupZT(1, 0, 0, "", TagDone);
    EndPaletteZT(50, "Gadgets", TagDone);
    // The palette is selected and looked up by the id given to EndPaletteZT one line up, so the
    // two numbers have to stay equal.
    SetCurrentPaletteZT(static_cast<unsigned short>(50));
    EXPECT_TRUE(DisplayPaletteZT(TagDone));
    return FindPaletteZT(static_cast<unsigned short>(50));
}

// Writes each choice as "id:name", so one comparison covers order, numbering and text. A choice
// without a name gives an empty text after the colon.
std::vector<std::string> choiceNames(ZTItem *item) {
    std::vector<std::string> names;
    for (Node *n = item->choices.head; n->succ; n = n->succ)
        names.push_back(std::to_string(n->id) + ":" + (n->name ? n->name : ""));
    return names;
}

// Kinds of the custom events received, in order. The list is shared by the whole program, so a
// test that reads it clears it first.
std::vector<uint16_t> &customKinds() {
    static std::vector<uint16_t> kinds;
    return kinds;
}

// The answer recordingFunction gives to a state change: with 1 the library sends an update
// afterwards, with 0 it does not.
int answerUpdates = 1;

// Custom function that records what it is sent. It answers the size query with 33 by 11, numbers
// that NaturalSizesByType expects to find again in the item.
int recordingFunction(ZTCustomEvent *e) {
    customKinds().push_back(e->kind);
    if (e->kind == ZTCE_SizeQuery) {
        e->width = 33;
        e->height = 11;
    }
    if (e->kind == ZTCE_SetState) e->followData = answerUpdates;
    return 1;
}

}  // namespace

TEST_F(GuiTest, GadgetGridAtEveryTier) {
    struct Row {
        long screen;
        int32_t widths[7];
    };
    // The widths fit together with a gap of 2: at 800, two gadgets of 26 and a gap fill 54, and
    // two of 40 fill 82. The last two rows are equal because the grid stops growing at the widest
    // tier.
    const Row rows[] = {
        {800, {54, 26, 40, 54, 82, 110, 138}},
        {1024, {70, 34, 52, 70, 106, 142, 178}},
        {1280, {86, 42, 64, 86, 130, 174, 218}},
        {1600, {110, 54, 82, 110, 166, 222, 278}},
        {3000, {110, 54, 82, 110, 166, 222, 278}},
    };
    for (const Row &r : rows) {
        zt::gui::GadgetGrid g = zt::gui::computeGrid(r.screen, 2);
        for (int k = 0; k < 7; ++k) EXPECT_EQ(g.widths[k], r.widths[k]) << r.screen << " size " << k;
    }
}

TEST_F(GuiTest, StandardGadgetSizes) {
    long w, h;
    // 130 is the half width in the 1280 row of the grid test above, so the standard sizes here are
    // those of that tier.
    GetGadgetSizeZT(ZTGadgetButton, ZTSizeHalf, &w, &h);
    EXPECT_EQ(w, 130);
    EXPECT_EQ(h, 27);
    GetGadgetSizeZT(ZTGadgetCheckBox, ZTSizeHalf, &w, &h);
    // A check box takes its size from its mark and not from the grid, so the half size has no
    // influence on it.
    EXPECT_EQ(w, 16 + 10);
    EXPECT_EQ(h, 16 + 2);
    GetGadgetSizeZT(ZTGadgetList, ZTSizeThird, &w, &h);
    // Fifteen characters of 6 pixels by five lines of 16; lists are measured in text rather than
    // in grid widths.
    EXPECT_EQ(w, 15 * 6);
    EXPECT_EQ(h, 5 * 16);
    GetGadgetSizeZT(ZTGadgetTextBox, ZTSizeHalf, &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 26);
    EXPECT_EQ(GetGadgetWidthZT(ZTGadgetPopup, ZTSizeHalf), 16u);
    EXPECT_EQ(GetGadgetHeightZT(ZTGadgetPopup, ZTSizeHalf), 16u);
}

TEST_F(GuiTest, NaturalSizesByType) {
    openPalette();
    struct Case {
        ZTItem *item;
        int32_t w, h;
    };
    // A braced list is evaluated from left to right, so each -1 finds the item of the row before.
    // Text counts 6 pixels a character and 16 a line: "Hello" is 5 * 6 + 2 = 32 wide. The small
    // button is 21 - 4 = 17 high, a list asked for 2 lines still gets 3, and explicit ZTGA_Width
    // and ZTGA_Height replace the computed size.
    const Case cases[] = {
        {AddGadgetZT(1, 0, 0, ZTGadgetButton, ZTSizeQuarter, "B", TagDone), 64, 27},
        {AddGadgetZT(2, 0x0204, -1, ZTGadgetButton, ZTSizeHalf, "S", ZTGA_Small, 1, TagDone), 86, 7 * 12 / 4 - 4},
        {AddGadgetZT(3, 0x0204, -1, ZTGadgetList, ZTSizeHalf, "", ZTGA_Lines, 2, TagDone), 120, 3 * 16},
        {AddGadgetZT(4, 0x0204, -1, ZTGadgetList, ZTSizeSixth, "", ZTGA_Lines, 7, TagDone), 42, 7 * 16},
        {AddGadgetZT(5, 0x0204, -1, ZTGadgetPopup, ZTSizeHalf, "", TagDone), 16, 16},
        {AddGadgetZT(6, 0x0204, -1, ZTGadgetTextView, ZTSizeQuarter, "", TagDone), 40 * 6, 10 * 16},
        {AddGadgetZT(7, 0x0204, -1, ZTGadgetSplitter, ZTSizeThird, "", TagDone), 5, 10 * 16},
        {AddGadgetZT(8, 0x0204, -1, ZTGadgetInteger, ZTSizeStandard, "", ZTGA_Chars, 7, TagDone), 7 * 6, 27},
        {AddGadgetZT(9, 0x0204, -1, ZTGadgetButton, ZTSizeStandard, "", ZTGA_Width, 77, ZTGA_Height, 9, TagDone),
         77, 9},
        {AddTextZT(10, 0x0204, -1, "Hello", TagDone), 5 * 6 + 2, 16},
        {AddLineZT(11, 0x0204, -1, ZTSizeThird, 0xFF000003ul, TagDone), 60, 80},
        {AddLineZT(12, 0x0204, -1, ZTSizeQuarter, 1, TagDone), 30, 1},
        {AddLineZT(13, 0x0204, -1, ZTSizeHalf, 2, TagDone), 1, 160},
        {AddGadgetZT(14, 0x0204, -1, ZTGadgetCustom, ZTSizeHalf, "",
                     ZTGA_CustomFunc, reinterpret_cast<unsigned long>(recordingFunction), TagDone),
         33, 11},
    };
    for (const Case &c : cases) {
        // Stops before the null item is dereferenced if an addition was refused.
        ASSERT_NE(c.item, nullptr);
        EXPECT_EQ(c.item->naturalWidth, c.w) << c.item->node.id;
        EXPECT_EQ(c.item->naturalHeight, c.h) << c.item->node.id;
    }
}

TEST_F(GuiTest, CentredTextIsNudgedToTheGadgetLine) {
    openPalette();
    ZTItem *t = AddTextZT(1, 0, 0, "Hi", ZTGA_CentreText, 1, TagDone);
    // A text line is 16 high and a gadget 27. Half the difference of 11, rounded up, moves the
    // text down by 6 so that it lines up with a button beside it.
    EXPECT_EQ(t->yNudge, (27 - 16 + 1) / 2);
    EXPECT_EQ(t->kind, ZTItemText);
    EXPECT_STREQ(t->text, "Hi");
}

TEST_F(GuiTest, ArrayAndTrailingTagFormsAgree) {
    openPalette();
    // An array needs its own closing TagDone, as a trailing list does; the reader has no other way
    // to know where it ends.
    TagItem tags[] = {{ZTGA_Width, 40}, {ZTGA_Min, 2}, {ZTGA_Max, 9}, {ZTGA_Cursor, 2}, {TagDone, 0}};
    ZTItem *a = AddGadgetZT(1, 0, 0, ZTGadgetInteger, ZTSizeThird, "", tags);
    ZTItem *b = AddGadgetZT(2, 0x0204, -1, ZTGadgetInteger, ZTSizeThird, "", ZTGA_Width, 40, ZTGA_Min, 2, ZTGA_Max,
                            9, ZTGA_Cursor, 2, TagDone);
    for (ZTItem *i : {a, b}) {
        EXPECT_EQ(i->naturalWidth, 40);
        EXPECT_EQ(i->minimum, 2);
        EXPECT_EQ(i->maximum, 9);
        // Integer limits are mirrored in the real ones, so code that works with doubles sees the
        // same range.
        EXPECT_EQ(i->realMaximum, 9.0);
        EXPECT_EQ(i->cursor, 2);
    }
}

TEST_F(GuiTest, TagsOverrideTheArguments) {
    openPalette();
    AddGadgetZT(1, 0, 0, ZTGadgetButton, ZTSizeThird, "", TagDone);
    // The arguments ask for id 2 and a third of the width, and the tags contradict each of them.
    ZTItem *g = AddGadgetZT(2, 0, 0, ZTGadgetButton, ZTSizeThird, "", ZTGA_ID, 7, ZTGA_Type, ZTGadgetToggle,
                            ZTGA_Size, ZTSizeHalf, ZTGA_Placement, 0x0402, ZTGA_RelativeTo, 1, TagDone);
    EXPECT_EQ(g->node.id, 7u);
    EXPECT_EQ(g->type, ZTGadgetToggle);
    EXPECT_EQ(g->size, ZTSizeHalf);
    EXPECT_EQ(g->placement, 0x0402);
    EXPECT_EQ(g->relativeId, 1);
    // 130 is the half width, where a third would give 86. The size is therefore computed after the
    // tags have been read.
    EXPECT_EQ(g->naturalWidth, 130);
}

TEST_F(GuiTest, SettingStatesByType) {
    openPalette();
    ZTItem *check = AddGadgetZT(1, 0, 0, ZTGadgetCheckBox, ZTSizeThird, "C", TagDone);
    ZTItem *integer = AddGadgetZT(2, 0x0204, -1, ZTGadgetInteger, ZTSizeThird, "", TagDone);
    ZTItem *real = AddGadgetZT(3, 0x0204, -1, ZTGadgetReal, ZTSizeThird, "", TagDone);
    ZTItem *slider = AddGadgetZT(4, 0x0204, -1, ZTGadgetHScroller, ZTSizeQuarter, "", TagDone);
    ZTItem *button = AddGadgetZT(5, 0x0204, -1, ZTGadgetButton, ZTSizeThird, "", TagDone);

    // A check box knows two states, so any value other than zero, even 0.5, switches it on.
    SetGadgetStateZT(check, 0.5);
    EXPECT_EQ(GetGadgetStateZT(1ul), 1u);
    SetGadgetStateZT(1ul, 0.0);
    EXPECT_EQ(check->state, 0);
    SetGadgetStateZT(integer, 0.99999999);
    // Integer fields round to the nearest whole number, away from zero as well as towards it:
    // -1.99999999 becomes -2, and the real value is replaced by the rounded one.
    EXPECT_EQ(integer->state, 1);
    SetGadgetStateZT(integer, -1.99999999);
    EXPECT_EQ(integer->state, -2);
    EXPECT_EQ(integer->realValue, -2.0);
    SetGadgetStateZT(real, 3.14159);
    EXPECT_EQ(real->state, 3);
    // For a real gadget the state is handed out as the address of its double, while the item's
    // integer state keeps the 3.
    EXPECT_EQ(GetGadgetStateZT(3ul), reinterpret_cast<unsigned long>(&real->realValue));
    EXPECT_STREQ(real->textBuffer, "3.14");
    SetGadgetStateZT(slider, 250.0);
    // A scroller without limits of its own runs from 0 to 100, so 250 and -5 end at the two
    // borders.
    EXPECT_EQ(slider->state, 100);
    SetGadgetStateZT(slider, -5.0);
    EXPECT_EQ(slider->state, 0);
    SetGadgetStateZT(button, 4.0);
    // A push button holds no state, so setting one has no effect.
    EXPECT_EQ(button->state, 0);
    // Huge and non-finite values saturate instead of overflowing.
    SetGadgetStateZT(integer, 1e300);
    EXPECT_EQ(integer->state, INT32_MAX);
    // The cast picks the overload that takes an item. A null item is ignored, and asking for an
    // unknown id yields 0.
    SetGadgetStateZT(static_cast<ZTItem *>(nullptr), 1.0);
    EXPECT_EQ(GetGadgetStateZT(999ul), 0u);
}

TEST_F(GuiTest, TextEntriesHoldAtMostTheirMaximum) {
    openPalette();
    ZTItem *t = AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeThird, "", ZTGA_MaxChars, 5, TagDone);
    // The state of a text gadget is the address of its buffer, so it can be fetched once and read
    // after later changes.
    EXPECT_EQ(GetGadgetStateZT(1ul), reinterpret_cast<unsigned long>(t->textBuffer));
    SetTextGadgetStateZT(1ul, "abcdefgh");
    EXPECT_STREQ(t->textBuffer, "abcde");
    // A multi-byte character is never cut in half.
    SetTextGadgetStateZT(1ul, "abcd\xC3\xA9");
    // The limit of 5 counts bytes. Four letters and a two-byte character need 6, so that character
    // is dropped as a whole instead of leaving its first byte behind.
    EXPECT_STREQ(t->textBuffer, "abcd");
    SetTextGadgetStateZT(1ul, static_cast<const char *>(nullptr));
    // A null text empties the field.
    EXPECT_STREQ(t->textBuffer, "");

    ZTItem *longer = AddGadgetZT(2, 0x0204, -1, ZTGadgetText, ZTSizeThird, "", ZTGA_MaxChars, 400, TagDone);
    std::string text(390, 'x');
    SetTextGadgetStateZT(2ul, text.c_str());
    // Text set from the program may fill the whole maximum of 400; the limit of 250 in
    // storeEntryText does not apply on this way.
    EXPECT_EQ(std::strlen(longer->textBuffer), 390u);
}

TEST_F(GuiTest, ChoicesAreParsedAndRenumbered) {
    openPalette();
    ZTItem *c = AddGadgetZT(1, 0, 0, ZTGadgetCycle, ZTSizeThird, "Colour", ZTGA_Choices,
                            (unsigned long)"Red,Green|Blue,(-,Exit", TagDone);
    EXPECT_EQ(c->type, ZTGadgetCustom);
    // A cycle gadget starts on its first choice, whose id is 1.
    EXPECT_EQ(c->state, 1);
    // Comma and bar both separate choices, and the piece "(-" is stored under the name "_". The
    // ids follow the order from 1.
    EXPECT_EQ(choiceNames(c), (std::vector<std::string>{"1:Red", "2:Green", "3:Blue", "4:_", "5:Exit"}));

    ZTItem *l = AddGadgetZT(2, 0x0204, -1, ZTGadgetList, ZTSizeThird, "", ZTGA_Choices, (unsigned long)"a,b,c",
                            TagDone);
    ModifyItemZT(l, ZTGA_RemoveChoice, 2, TagDone);
    // Removing choice 2 closes the gap: c moves from 3 to 2. An id remembered from before the
    // removal may therefore name another choice.
    EXPECT_EQ(choiceNames(l), (std::vector<std::string>{"1:a", "2:c"}));
    EXPECT_TRUE(l->flags & ZTIF_ChoicesChanged);
    ModifyItemZT(l, ZTGA_AddChoice, (unsigned long)"d", TagDone);
    EXPECT_EQ(choiceNames(l), (std::vector<std::string>{"1:a", "2:c", "3:d"}));

    List list;
    NewList(&list);
    // Choices given as a ready list keep the ids of its nodes, here 7 and 9, and replace the
    // earlier ones instead of being numbered from 1.
    Add_Node(&list, "x")->id = 7;
    Add_Node(&list, "y")->id = 9;
    ModifyItemZT(static_cast<unsigned short>(2), ZTGA_ChoiceList, (unsigned long)&list, TagDone);
    EXPECT_EQ(choiceNames(l), (std::vector<std::string>{"7:x", "9:y"}));
    // The list belongs to the test, which frees it after the last comparison.
    Free_List(&list);
}

TEST_F(GuiTest, LabelsFollowTheirGadgets) {
    openPalette();
    // Tags up to ZTGA_LabelTags are for the gadget and those behind it for its label, so their
    // order matters.
    ZTItem *entry = AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeThird, "Name", ZTGA_Collapse, 1, ZTGA_LabelTags, 1,
                                ZTLA_GapWide, 1, TagDone);
    ZTItem *label = entry->leftLabel;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->node.id, ZTLabelID);
    EXPECT_EQ(label->kind, ZTItemText);
    EXPECT_TRUE(label->flags & ZTIF_Library);
    EXPECT_TRUE(label->flags & ZTIF_Collapse);
    EXPECT_STREQ(label->text, "Name");
    // The title lives in the label alone. Code that looks for the text of an entry field has to go
    // through leftLabel.
    EXPECT_EQ(entry->text, nullptr);
    EXPECT_EQ(label->placement, 0x0501);
    // The label took the tags after ZTGA_LabelTags; the gadget did not.
    EXPECT_NE(FindTagItem(ZTLA_GapWide, label->tags), nullptr);
    EXPECT_EQ(FindTagItem(ZTLA_GapWide, entry->tags), nullptr);

    // A negative relative id skips the labels the library made.
    ZTItem *next = AddGadgetZT(2, 0x0402, -1, ZTGadgetButton, ZTSizeThird, "", TagDone);
    // The -1 is replaced by the id of the gadget it found, so later steps can work with a plain
    // positive id.
    EXPECT_EQ(next->reference, entry);
    EXPECT_EQ(next->relativeId, 1);

    // Enabling and disabling go through the gadget and carry its label along; the label is not
    // addressed by itself.
    ItemEnabledZT(entry, 0);
    EXPECT_TRUE(entry->flags & ZTIF_Disabled);
    EXPECT_TRUE(label->flags & ZTIF_Disabled);
    ItemEnabledZT(static_cast<unsigned short>(1), 1);
    EXPECT_FALSE(label->flags & ZTIF_Disabled);

    ModifyItemZT(entry, ZTGA_Title, (unsigned long)"Longer name", TagDone);
    EXPECT_STREQ(label->text, "Longer name");
    // The title has eleven characters, so the label grows to 11 * 6 + 2 = 68. Its natural size has
    // to be recomputed with the text.
    EXPECT_EQ(label->naturalWidth, 11 * 6 + 2);

    // Shown palettes hide gadgets with their labels.
    ZTPalette *p = finishAndShow();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(label->nativeControl, nullptr);
    // Hiding by id takes the native control of the label away, not just its flag.
    ItemVisibleZT(static_cast<unsigned short>(1), 0);
    EXPECT_TRUE(label->flags & ZTIF_Hidden);
    EXPECT_EQ(label->nativeControl, nullptr);
    EXPECT_EQ(entry->nativeControl, nullptr);
}

TEST_F(GuiTest, MarkingDrivesEnabling) {
    openPalette();
    ZTItem *g = AddGadgetZT(1, 0, 0, ZTGadgetButton, ZTSizeThird, "", TagDone);
    // In spite of the function's name it is the disabled flag that follows the mark. It acts at
    // the time of the call, so the test calls it again after marking.
    ItemVisibleIfMarkedZT(1);
    EXPECT_TRUE(g->flags & ZTIF_Disabled);
    MarkItemZT(static_cast<unsigned short>(1), 1);
    EXPECT_TRUE(g->flags & ZTIF_Marked);
    ItemVisibleIfMarkedZT(1);
    EXPECT_FALSE(g->flags & ZTIF_Disabled);
    MarkItemZT(g, 0);
    EXPECT_FALSE(g->flags & ZTIF_Marked);
}

TEST_F(GuiTest, ModifyChangesOnlyModifiableTags) {
    openPalette();
    int sentinel = 0;
    ZTItem *g = AddGadgetZT(1, 0, 0, ZTGadgetInteger, ZTSizeThird, "", ZTGA_Width, 40, TagDone);
    // A tag's value is an integer, so real limits are passed by their address.
    double lo = -2.6, hi = 7.5;
    ModifyItemZT(g, ZTGA_RealMin, (unsigned long)&lo, ZTGA_RealMax, (unsigned long)&hi, ZTGA_Width, 90,
                 ZTGA_UserData, (unsigned long)&sentinel, ZTGA_XNudge, (unsigned long)-3, TagDone);
    EXPECT_EQ(g->realMinimum, -2.6);
    // The real limits are carried over to the integer ones: -2.6 gives -3 and 7.5 gives 8.
    EXPECT_EQ(g->minimum, -3);
    EXPECT_EQ(g->maximum, 8);
    EXPECT_EQ(g->userData, &sentinel);
    // The tags for user data and nudge stand behind the refused width and still take effect, so a
    // tag that cannot be modified is passed over and does not end the list.
    EXPECT_EQ(g->xNudge, -3);
    EXPECT_EQ(g->naturalWidth, 40);  // not modifiable
    EXPECT_EQ(FindItemZT(1), g);
    EXPECT_EQ(GetCustomStructZT(static_cast<unsigned short>(1)), nullptr);

    // Texts are not modified.
    ZTItem *t = AddTextZT(2, 0x0204, -1, "T", TagDone);
    ModifyItemZT(t, ZTGA_XNudge, 5, TagDone);
    EXPECT_EQ(t->xNudge, 0);
}

TEST_F(GuiTest, ScrollersAreATrackWithTwoArrows) {
    openPalette();
    ZTItem *s = AddGadgetZT(10, 0, 0, ZTGadgetHScroller, ZTSizeQuarter, "", ZTGA_Page, 10, TagDone);
    ZTItem *after = AddGadgetZT(11, 0x0402, 10, ZTGadgetButton, ZTSizeSixth, "", TagDone);
    ASSERT_NE(s, nullptr);
    // A scroller uses the two label fields for its arrows, so they move, hide and disable by the
    // same links as a label.
    ZTItem *down = s->leftLabel, *up = s->rightLabel;
    ASSERT_NE(down, nullptr);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(down->node.id, 32767u);
    EXPECT_EQ(up->node.id, 32766u);
    EXPECT_TRUE(down->flags & ZTIF_Library);
    EXPECT_EQ(s->minimum, 0);
    EXPECT_EQ(s->maximum, 100);
    // The natural size covers the track alone; the arrows are separate items beside it.
    EXPECT_EQ(s->naturalWidth, 60);
    EXPECT_EQ(s->naturalHeight, 16);
    ZTPalette *p = finishAndShow();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(rectOf(down), (Rect{0, 0, 16, 16}));
    EXPECT_EQ(rectOf(s), (Rect{16, 0, 60, 16}));
    // The arrow, the 60 pixels of track and the second arrow stand without gaps: 0 to 16, 16 to 76
    // and 76 to 92.
    EXPECT_EQ(rectOf(up), (Rect{76, 0, 16, 16}));
    // The button refers to the scroller's id, yet it is placed behind the far arrow: 92 and a gap
    // of 2.
    EXPECT_EQ(after->x, 94);

    // Pressing an arrow steps the scroller and reports it.
    SetGadgetStateZT(s, 50.0);
    seenEvents().clear();
    zt::gui::callCustom(down, ZTCE_MouseDown);
    // An arrow moves by one unit, although the page is 10.
    EXPECT_EQ(s->state, 49);
    zt::gui::callCustom(up, ZTCE_MouseDown);
    EXPECT_EQ(s->state, 50);
    // Each press on an arrow raises one event.
    ASSERT_EQ(seenEvents().size(), 2u);
    EXPECT_EQ(seenEvents()[0].kind, ZTEV_Gadget);

    // Disabling the scroller disables its arrows.
    ItemEnabledZT(s, 0);
    EXPECT_TRUE(down->flags & ZTIF_Disabled);
    EXPECT_TRUE(up->flags & ZTIF_Disabled);
}

// A press in the track pages; with ZTGA_TrackJumps the thumb jumps under the
// pointer and drags on from there. The thumb is never thinner than the track.
TEST_F(GuiTest, ScrollerTracksPageOrJumpToThePointer) {
    openPalette();
    ZTItem *paging = AddGadgetZT(10, 0, 0, ZTGadgetHScroller, ZTSizeQuarter, "", ZTGA_Width, 200, TagDone);
    ZTItem *jumping = AddGadgetZT(20, 0x0204, 10, ZTGadgetHScroller, ZTSizeQuarter, "", ZTGA_Width, 200,
                                  ZTGA_TrackJumps, 1, TagDone);
    ZTPalette *p = finishAndShow();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(jumping->width, 200);
    // A page of 1 makes a paging step easy to tell from a jump and brings the thumb down to its
    // smallest length.
    for (ZTItem *s : {paging, jumping}) ModifyItemZT(s, ZTGA_Page, 1UL, TagDone);
    // Presses at a place along the track and lets go without a move. The release ends the drag, so
    // that one case does not run on into the next.
    auto press = [](ZTItem *track, long x) {
        ZTCustomEvent e = zt::gui::customEvent(track, ZTCE_MouseDown);
        e.x = int32_t(x);
        zt::gui::callCustom(track, e);
        e = zt::gui::customEvent(track, ZTCE_MouseUp);
        zt::gui::callCustom(track, e);
    };
    press(paging, 190);
    // The thumb is at the start and the press far beyond it, yet the state moves by one page and
    // not to the pointer.
    EXPECT_EQ(paging->state, 1);  // one page on
    // The thumb is 16 long and centred on the pointer, so its start travels over 200 - 16 = 184
    // pixels. A press at 100 puts the start at 92, half way, which gives 50; at 8 or less it stays
    // at 0. The tolerance of 1 leaves room for rounding.
    struct Case {
        long x;
        int32_t state;
    } cases[] = {{199, 99}, {0, 0}, {100, 50}, {8, 0}, {191, 99}};
    for (const Case &c : cases) {
        press(jumping, c.x);
        EXPECT_NEAR(jumping->state, c.state, 1) << "pressed at " << c.x;
    }
    // Pressed in the track, the thumb follows the pointer.
    SetGadgetStateZT(jumping, 0.0);
    ZTCustomEvent e = zt::gui::customEvent(jumping, ZTCE_MouseDown);
    e.x = 150;
    zt::gui::callCustom(jumping, e);
    e = zt::gui::customEvent(jumping, ZTCE_MouseMove);
    e.x = 100;
    zt::gui::callCustom(jumping, e);
    // The press at 150 has taken the thumb by its middle, so moving to 100 gives the same state as
    // a press at 100.
    EXPECT_NEAR(jumping->state, 50, 1);
    e = zt::gui::customEvent(jumping, ZTCE_MouseUp);
    zt::gui::callCustom(jumping, e);

    long start = 0, length = 0;
    zt::gui::scrollerThumb(jumping, 200, 16, &start, &length);
    // A page of 1 in 100 would make the thumb about 2 pixels long; the track's thickness of 16 is
    // the lower limit, so that it can still be caught.
    EXPECT_EQ(length, 16);
    zt::gui::scrollerThumb(jumping, 10, 16, &start, &length);
    EXPECT_EQ(length, 10);  // a track shorter than it is thick is all thumb
}

TEST_F(GuiTest, ButtonsToggleAndReportOnRelease) {
    openPalette();
    ZTItem *toggle = AddGadgetZT(1, 0, 0, ZTGadgetToggle, ZTSizeThird, "T", TagDone);
    ZTItem *fixed = AddGadgetZT(2, 0x0204, -1, ZTGadgetToggle, ZTSizeThird, "N", ZTGA_NoToggle, 1, TagDone);
    ZTItem *member = AddGadgetZT(3, 0x0204, -1, ZTGadgetRadio, ZTSizeThird, "R", TagDone);
    // Set by hand to make the button a member of an exclusion set without building one.
    member->flags |= ZTIF_Exclusive;
    ZTPalette *p = finishAndShow();
    ASSERT_NE(p, nullptr);

    // The pointer flag is set between press and release, since the release counts only while the
    // pointer is inside the gadget.
    auto click = [](ZTItem *i) {
        zt::gui::callCustom(i, ZTCE_MouseDown);
        i->flags |= ZTIF_PointerInside;
        zt::gui::callCustom(i, ZTCE_MouseUp);
        i->flags &= ~ZTIF_PointerInside;
    };
    seenEvents().clear();
    click(toggle);
    EXPECT_EQ(toggle->state, 1);
    click(toggle);
    EXPECT_EQ(toggle->state, 0);
    click(fixed);
    EXPECT_EQ(fixed->state, 0);
    click(member);
    EXPECT_EQ(member->state, 1);
    click(member);
    EXPECT_EQ(member->state, 1);  // a member of an exclusion set is never switched off by a click
    size_t gadgetEvents = 0;
    for (const SeenEvent &e : seenEvents()) gadgetEvents += e.kind == ZTEV_Gadget;
    // Five clicks give four events: the second click on the member, which is already on, changes
    // nothing and stays silent.
    EXPECT_EQ(gadgetEvents, 4u);

    // Released outside: nothing happens.
    seenEvents().clear();
    // Without the pointer flag the release is taken as outside the gadget, so the press is
    // abandoned.
    zt::gui::callCustom(toggle, ZTCE_MouseDown);
    zt::gui::callCustom(toggle, ZTCE_MouseUp);
    EXPECT_EQ(toggle->state, 0);
    EXPECT_TRUE(seenEvents().empty());
}

TEST_F(GuiTest, CustomFunctionsHearTheirLifecycle) {
    customKinds().clear();
    answerUpdates = 1;
    openPalette();
    ZTItem *c = AddGadgetZT(1, 0, 0, ZTGadgetCustom, ZTSizeThird, "",
                            ZTGA_CustomFunc, reinterpret_cast<unsigned long>(recordingFunction), TagDone);
    // The function is called while the gadget is being added, and Create comes before SizeQuery,
    // so it can prepare what it needs to answer with a size.
    EXPECT_EQ(customKinds(), (std::vector<uint16_t>{ZTCE_Create, ZTCE_SizeQuery}));
    ZTPalette *p = finishAndShow();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(customKinds().back(), ZTCE_Sized);

    customKinds().clear();
    SetGadgetStateZT(c, 4.0);
    // The function hears of the new state first; its answer in followData decides whether an
    // update follows.
    EXPECT_EQ(customKinds(), (std::vector<uint16_t>{ZTCE_SetState, ZTCE_Update}));
    answerUpdates = 0;
    customKinds().clear();
    SetGadgetStateZT(c, 5.0);
    EXPECT_EQ(customKinds(), (std::vector<uint16_t>{ZTCE_SetState}));
    // Answering 0 holds back the update only; the state is stored all the same.
    EXPECT_EQ(c->state, 5);

    customKinds().clear();
    ClosePaletteZT(p);
    // Closing the palette sends one clean-up, the last call in which the function can release what
    // it holds.
    EXPECT_EQ(customKinds(), (std::vector<uint16_t>{ZTCE_CleanUp}));
}

TEST_F(GuiTest, GadgetEventsGoToTheMouseFunctionFirst) {
    // The lambda must not capture anything to become a function pointer, so the counter is static,
    // and it is reset for repeated runs.
    static int heard = 0;
    heard = 0;
    openPalette();
    ZTItem *b = AddGadgetZT(1, 0, 0, ZTGadgetButton, ZTSizeThird, "",
                            ZTGA_MouseFunc, reinterpret_cast<unsigned long>(+[](ZTEvent *e) {
                                if (e->kind == ZTEV_Gadget) ++heard;
                            }),
                            TagDone);
    ZTPalette *p = finishAndShow();
    ASSERT_NE(p, nullptr);
    seenEvents().clear();
    zt::gui::raiseEvent(ZTEV_Gadget, reinterpret_cast<unsigned long>(b), b);
    EXPECT_EQ(heard, 1);
    // A gadget with its own mouse function keeps its events: they do not go on to the general
    // handler as well.
    EXPECT_TRUE(seenEvents().empty());
}

TEST_F(GuiTest, AdditionsNeedAnOpenGroup) {
    InitPaletteZT();
    EXPECT_EQ(AddTextZT(1, 0, 0, "x", TagDone), nullptr);
    // The palette is open and the group is missing, yet the same error code is reported.
    EXPECT_EQ(GetErrorZT(), unsigned(ZTERR_NoPalette));
    EXPECT_EQ(AddLineZT(1, 0, 0, ZTSizeThird, 1, TagDone), nullptr);
    EXPECT_EQ(AddImageZT(1, 0, 0, 5, TagDone), nullptr);
    EndGroupZT(1, 0, 0, "", TagDone);  // no open group: nothing happens
    // A palette cannot be ended before it has a group, and the failure comes back as false.
    EXPECT_FALSE(EndPaletteZT(1, "x", TagDone));
}

TEST_F(GuiTest, ItemScreenPositionAddsTheWindowAndOrigins) {
    openPalette();
    AddGadgetZT(1, 0, 0, ZTGadgetButton, ZTSizeThird, "", TagDone);
    ZTItem *b = AddGadgetZT(2, 0x0402, -1, ZTGadgetButton, ZTSizeThird, "", TagDone);
    ZTPalette *p = finishAndShow();
    long x, y;
    GetItemScreenPosZT(b, &x, &y);
    // The window's position, 12 for the palette's origin, 12 for the group's content, and 88 for
    // the first button of 86 and the gap of 2.
    EXPECT_EQ(x, p->window->x + 12 + 12 + 88);
    EXPECT_EQ(y, p->window->y + 12 + 12);
}
