// Layout of palettes that change after display (resizing, hiding, conforming)
// and of nested palettes and floaters, checked against hand-computed values.
#include <string>
#include <vector>

#include "gui/palettes/palette_internal.h"
#include "gui/windows/window_layer.h"
#include "gui_fixture.h"

namespace {

// Adds a button of an exact size to the open group. The title is empty, so only the given width
// and height count. By default moreTag is TagDone, which ends the tag list there, and the values
// after it are not read; a caller can pass one extra tag with its data instead.
ZTItem *button(unsigned short id, unsigned short placement, short relativeTo, long w, long h,
               unsigned long moreTag = TagDone, unsigned long moreData = 0) {
    return AddGadgetZT(id, placement, relativeTo, ZTGadgetButton, ZTSizeStandard, "", ZTGA_Width, w, ZTGA_Height,
                       h, moreTag, moreData, TagDone);
}

// Ends the palette being built under the given id, makes it current and displays it. It acts on
// whichever palette is current, so a test that has just ended a nested one must select the parent
// first. Unused tag pairs stay at TagDone, which ends the list early. The display check is an
// EXPECT because ASSERT cannot be used in a function that returns a value.
ZTPalette *show(unsigned short id, unsigned long tag1 = TagDone, unsigned long data1 = 0,
                unsigned long tag2 = TagDone, unsigned long data2 = 0, unsigned long tag3 = TagDone,
                unsigned long data3 = 0) {
    EndPaletteZT(id, "Test", TagDone);
    SetCurrentPaletteZT(id);
    EXPECT_TRUE(DisplayPaletteZT(tag1, data1, tag2, data2, tag3, data3, TagDone));
    return FindPaletteZT(id);
}

}  // namespace

// A resizable palette whose one group fills it and whose button takes all
// the spare width of the group.
TEST_F(GuiTest, ResizablePaletteAtSeveralSizes) {
    InitPaletteZT();
    InitGroupZT();
    button(1, 0, 0, 50, 20, ZTGA_StretchWidth, 100);
    EndGroupZT(1, 0, 0, "", ZTGR_FillWidth, 1, ZTGR_FillHeight, 1, TagDone);
    ZTPalette *p = show(7, ZTPA_Flags, ZTPF_Resizable, ZTPA_Width, 300, ZTPA_Height, 200);
    ASSERT_NE(p, nullptr);
    ZTItem *b = FindItem2ZT(p, 1);

    struct Size {
        long w, h;
        Rect group, item;
        int32_t paletteW, paletteH;
    };
    // Each row takes off a margin of 12 on both sides, twice: a palette 300 wide leaves 300 - 24 =
    // 276 for the group, and the group leaves 276 - 24 = 252 for the button. Heights lose the same
    // amounts, but the button keeps its 20 because it stretches in width only.
    const Size sizes[] = {
        {300, 200, {0, 0, 276, 176}, {0, 0, 252, 20}, 300, 200},
        {400, 250, {0, 0, 376, 226}, {0, 0, 352, 20}, 400, 250},
        {100, 100, {0, 0, 76, 76}, {0, 0, 52, 20}, 100, 100},
        // Below the minimum (natural size plus margins) the palette keeps its minimum.
        {60, 60, {0, 0, 74, 44}, {0, 0, 50, 20}, 98, 68},
    };
    // The same palette goes through all sizes in turn, so each row also checks that nothing is
    // left over from the one before, growing and shrinking alike.
    for (const Size &s : sizes) {
        SCOPED_TRACE(s.w);
        ResizePaletteZT(p, s.w, s.h);
        EXPECT_EQ(rectOf(groupOf(p, 1)), s.group);
        EXPECT_EQ(rectOf(b), s.item);
        EXPECT_EQ(p->width, s.paletteW);
        EXPECT_EQ(p->height, s.paletteH);
        // This palette has no tab strip, so the window is exactly as large as the palette.
        EXPECT_EQ(p->window->width, s.paletteW);
        EXPECT_EQ(p->window->height, s.paletteH);
    }
    // The minimum comes from the button's own size, 50 + 24 + 24 = 98 and 20 + 24 + 24 = 68, and
    // the resizes above must not have changed it.
    EXPECT_EQ(p->minWidth, 98);
    EXPECT_EQ(p->minHeight, 68);
}

TEST_F(GuiTest, MinimumSizeTagsHoldThePaletteOpen) {
    InitPaletteZT();
    InitGroupZT();
    button(1, 0, 0, 50, 20);
    EndGroupZT(1, 0, 0, "", TagDone);
    // The tags give the room inside the palette's margins, so 200 becomes 200 + 24 = 224 and 80
    // becomes 80 + 24 = 104. The content alone would need just 98 by 68.
    ZTPalette *p = show(7, ZTPA_MinWidth, 200, ZTPA_MinHeight, 80);
    EXPECT_EQ(p->minWidth, 224);
    EXPECT_EQ(p->minHeight, 104);
    EXPECT_EQ(p->width, 224);
    EXPECT_EQ(p->height, 104);
}

TEST_F(GuiTest, HiddenCollapsingItemGivesUpItsPlaceOnRebuild) {
    InitPaletteZT();
    InitGroupZT();
    button(1, 0, 0, 50, 20);
    button(2, 0x0402, -1, 50, 20, ZTGA_Collapse, 1);
    button(3, 0x0402, -1, 50, 20);
    EndGroupZT(1, 0, 0, "", TagDone);
    ZTPalette *p = show(7);
    // Buttons in a row are 2 apart, so the third starts at 50 + 2 + 50 + 2 = 104 and the row ends
    // at 154.
    EXPECT_EQ(rectOf(FindItem2ZT(p, 3)), (Rect{104, 0, 50, 20}));
    EXPECT_EQ(groupOf(p, 1)->naturalWidth, 154);

    ItemVisibleZT(static_cast<unsigned short>(2), 0);
    EXPECT_TRUE(FindItem2ZT(p, 2)->flags & ZTIF_Hidden);
    EXPECT_EQ(rectOf(FindItem2ZT(p, 3)), (Rect{104, 0, 50, 20}));  // no layout until rebuilt
    RebuildPaletteZT(p);
    // The hidden button gives up its width and one gap, so the third moves to 50 + 2 = 52. The row
    // is then 102 wide and the palette 102 + 24 + 24 = 150.
    EXPECT_EQ(rectOf(FindItem2ZT(p, 3)), (Rect{52, 0, 50, 20}));
    EXPECT_EQ(groupOf(p, 1)->naturalWidth, 102);
    EXPECT_EQ(p->width, 150);

    ItemVisibleZT(static_cast<unsigned short>(2), 1);
    RebuildPaletteZT(p);
    EXPECT_EQ(rectOf(FindItem2ZT(p, 3)), (Rect{104, 0, 50, 20}));
}

TEST_F(GuiTest, RelayoutFlagsOnlyWhatMoved) {
    ZTPalette *p = InitPaletteZT();
    InitGroupZT();
    button(1, 0, 0, 50, 20);
    button(2, 0x0204, -1, 50, 20, ZTGA_StretchWidth, 100);
    EndGroupZT(1, 0, 0, "", ZTGR_FillWidth, 1, TagDone);
    InitGroupZT();
    button(3, 0, 0, 50, 20);
    EndGroupZT(2, 0x0204, -1, "", TagDone);
    EndPaletteZT(7, "Test", TagDone);

    // Calls the layout directly, without displaying the palette, so the flags read below are those
    // the layout itself set.
    zt::gui::layoutPalette(p, 200, -1);
    auto clear = [p] {
        // Flags left by the first layout would hide what the next one does, so they are cleared
        // before the same width is laid out again, which must flag nothing.
        for (unsigned short id : {1, 2, 3}) FindItem2ZT(p, id)->flags &= ~ZTIF_Recreate;
        for (unsigned short id : {1, 2}) groupOf(p, id)->flags &= ~ZTGF_Recreate;
    };
    clear();
    zt::gui::layoutPalette(p, 200, -1);
    for (unsigned short id : {1, 2, 3}) EXPECT_FALSE(FindItem2ZT(p, id)->flags & ZTIF_Recreate) << id;
    for (unsigned short id : {1, 2}) EXPECT_FALSE(groupOf(p, id)->flags & ZTGF_Recreate) << id;

    zt::gui::layoutPalette(p, 250, -1);
    // At 250 the group is 226 wide and the button 226 - 24 = 202; its top is 20 + 2 = 22. Group 1
    // changes in width but not in height, so group 2 below it stays where it was and is not
    // flagged.
    EXPECT_EQ(rectOf(FindItem2ZT(p, 2)), (Rect{0, 22, 202, 20}));
    EXPECT_FALSE(FindItem2ZT(p, 1)->flags & ZTIF_Recreate);
    EXPECT_TRUE(FindItem2ZT(p, 2)->flags & ZTIF_Recreate);
    EXPECT_FALSE(FindItem2ZT(p, 3)->flags & ZTIF_Recreate);
    EXPECT_TRUE(groupOf(p, 1)->flags & ZTGF_Recreate);
    EXPECT_FALSE(groupOf(p, 2)->flags & ZTGF_Recreate);
    ClosePaletteZT(p);
}

TEST_F(GuiTest, ConformGivesGroupsTheLargestWidth) {
    InitPaletteZT();
    // With margins of 12 on each side the groups come out 80, 120 and 100 wide, so all three must
    // end at 120 and the palette at 144. The largest is in the middle, so taking the first or the
    // last group's width would fail.
    const long widths[] = {56, 96, 76};
    for (int k = 0; k < 3; ++k) {
        InitGroupZT();
        button(uint16_t(k + 1), 0, 0, widths[k], 20);
        EndGroupZT(short(k + 1), k ? 0x0204 : 0, k ? -1 : 0, "", TagDone);
    }
    // The first argument picks the rule, here the largest width for each group listed; the next
    // test passes 2 for a span. A zero ends the list of group ids.
    ConformGroupWidthZT(1, 1ul, 2ul, 3ul, 0ul);
    ZTPalette *p = show(7);
    for (unsigned short id : {1, 2, 3}) {
        EXPECT_EQ(groupOf(p, id)->explicitWidth, 120);
        EXPECT_EQ(groupOf(p, id)->rect.width, 120);
    }
    EXPECT_EQ(p->width, 144);
}

TEST_F(GuiTest, ConformSpanGivesTheFirstGroupTheWidthOfTheOthers) {
    InitPaletteZT();
    InitGroupZT();
    button(1, 0, 0, 50, 20);
    EndGroupZT(1, 0, 0, "", TagDone);
    InitGroupZT();
    button(2, 0, 0, 50, 20);
    EndGroupZT(2, 0x0402, -1, "", TagDone);
    InitGroupZT();
    button(3, 0, 0, 30, 20);
    EndGroupZT(3, 0x0204, 1, "", TagDone);
    // Group 3 (54 wide) spans groups 1 and 2: from 0 to 74 + 12 + 74.
    ConformGroupWidthZT(2, 3ul, 1ul, 2ul, 0ul);
    ZTPalette *p = show(7);
    EXPECT_EQ(groupOf(p, 3)->rect.width, 160);
    // All three groups are already 44 high, so the rectangles could not show any effect; the
    // explicit height does.
    ConformGroupHeightZT(1, 1ul, 3ul, 0ul);
    EXPECT_EQ(groupOf(p, 3)->explicitHeight, 44);
}

// A nested palette lies beside its parent's group; both are laid out together.
TEST_F(GuiTest, NestedPaletteIsLaidOutWithItsParent) {
    ZTPalette *parent = InitPaletteZT();
    InitGroupZT();
    button(1, 0, 0, 50, 20);
    EndGroupZT(1, 0, 0, "", TagDone);
    // Started while the parent is still open, so it becomes the parent's child.
    ZTPalette *child = InitPaletteZT();
    EXPECT_EQ(child->parent, parent);
    InitGroupZT();
    button(2, 0, 0, 50, 20);
    EndGroupZT(5, 0, 0, "", TagDone);
    // The x of 86 is the parent's group, 74 wide, plus a gap of 12.
    EXPECT_TRUE(EndPaletteZT(8, "Child", ZTPA_X, 86, ZTPA_Y, 0, TagDone));
    EXPECT_EQ(GetCurrentPaletteZT(), 8);
    // Ending the child left it current; without this, show would end and display the child instead
    // of the parent.
    SetCurrentPaletteZT(parent);
    ZTPalette *p = show(7);
    ASSERT_EQ(p, parent);

    EXPECT_EQ(rectOf(groupOf(p, 1)), (Rect{0, 0, 74, 44}));
    EXPECT_EQ((Rect{child->x, child->y, child->width, child->height}), (Rect{86, 0, 98, 68}));
    // The child reaches from 86 to 86 + 98 = 184, and the parent adds its margins: 184 + 24 = 208.
    // The child is also the taller part, so the height is 68 + 24 = 92.
    EXPECT_EQ(p->width, 208);
    EXPECT_EQ(p->height, 92);
    EXPECT_EQ(child->window, p->window);
    // An origin is where a palette's content starts in the shared window, so the child's own
    // margin of 12 is added to its position.
    EXPECT_EQ(child->originX, p->originX + 86 + 12);
    EXPECT_EQ(child->originY, p->originY + 12);
    long x, y;
    GetItemScreenPosZT(FindItem2ZT(child, 2), &x, &y);
    EXPECT_EQ(x, p->window->x + child->originX + 12);
    EXPECT_EQ(y, p->window->y + child->originY + 12);
    EXPECT_EQ(FindPaletteZT(static_cast<unsigned short>(8)), child);
    EXPECT_EQ(kindsFor(8), (std::vector<uint16_t>{ZTEV_Opened, ZTEV_Shown, ZTEV_Activated}));
    // Closing the parent closes the child too, and the child still gets its own closing events.
    ClosePaletteZT(p);
    EXPECT_EQ(FindPaletteZT(static_cast<unsigned short>(8)), nullptr);
    EXPECT_EQ(kindsFor(8), (std::vector<uint16_t>{ZTEV_Opened, ZTEV_Shown, ZTEV_Activated, ZTEV_DocDeactivated,
                                                  ZTEV_Closed}));
}

// A floater's content starts below its tab strip, which spans the palette's top.
TEST_F(GuiTest, FloaterLaysOutBelowItsTabStrip) {
    InitPaletteZT();
    InitGroupZT();
    button(1, 0, 0, 50, 20);
    EndGroupZT(1, 0, 0, "", TagDone);
    ZTPalette *p = show(7, ZTPA_Mode, ZTModeFloater);
    int32_t tab = zt::wl::tabStripHeight();
    EXPECT_EQ(tab, 18);
    EXPECT_EQ(p->width, 98);
    // The palette's height leaves out the strip while the window's includes it: 68 against 68 + 18
    // = 86.
    EXPECT_EQ(p->height, 68);
    EXPECT_EQ(p->originX, 12);
    EXPECT_EQ(p->originY, 12 + tab);
    EXPECT_EQ(p->window->height, 68 + tab);
    ZTGroup *strip = nullptr;
    // The strip is a group the test did not create, so it is found by its flag. The walk stops at
    // the list's end node, whose succ is null and which is not a group.
    for (Node *n = p->groups.head; n->succ; n = n->succ)
        if (reinterpret_cast<ZTGroup *>(n)->flags & ZTGF_TabStrip) strip = reinterpret_cast<ZTGroup *>(n);
    ASSERT_NE(strip, nullptr);
    // Group positions count from the content origin at (12, 30), so the window's top left corner
    // is (-12, -30).
    EXPECT_EQ(rectOf(strip), (Rect{-12, -30, 98, 18}));

    // A requested height includes the tab strip.
    ResizePaletteZT(p, 200, 118);
    // Of the 118 requested, 18 go to the strip, which leaves 100 for the palette.
    EXPECT_EQ(p->height, 100);
    EXPECT_EQ(p->window->height, 118);
}

// Resizing a palette whose second group moves and grows with the width: the
// items of each kind of group keep following their group on screen, are
// flagged exactly when their rectangle on screen changed, and end as a fresh
// layout at the last width puts them, whatever sizes came before.
TEST_F(GuiTest, ItemsFollowTheirGroupThroughResizes) {
    struct Kind {
        const char *name;
        // Adds the kind's items to whichever group is open, so it may be called only between
        // InitGroupZT and EndGroupZT.
        void (*items)();
        bool dependsOnSpare;  // the items' places inside the group change with its width
        // False when the second item refers to an item that does not exist; its position on screen
        // is then not compared with its group's.
        bool placed;
    };
    const Kind kinds[] = {
        {"plain", [] {
             button(10, 0, 0, 40, 20);
             button(11, 0x0402, -1, 40, 20);
             button(12, 0x0204, -2, 40, 20);
         }, false, true},
        {"labelled", [] {
             AddGadgetZT(10, 0, 0, ZTGadgetInteger, ZTSizeQuarter, "Value", TagDone);
             AddGadgetZT(11, 0x0402, -1, ZTGadgetButton, ZTSizeQuarter, "Go", TagDone);
         }, false, true},
        {"collapsing", [] {
             button(10, 0, 0, 40, 20);
             button(11, 0x0402, -1, 40, 20, ZTGA_Collapse, 1);
             button(12, 0x0402, -1, 40, 20);
         }, false, true},
        {"stretching", [] {
             button(10, 0, 0, 40, 20);
             button(11, 0x0402, -1, 40, 20, ZTGA_StretchWidth, 100);
             button(12, 0x0402, -1, 40, 20);
         }, true, true},
        {"gap share", [] {
             button(10, 0, 0, 40, 20);
             button(11, 0x0402, -1, 40, 20, ZTLA_GapPercent, 20);
         }, true, true},
        {"spread", [] {
             button(10, 0, 0, 40, 20);
             button(11, 0x0402, -1, 40, 20, ZTLA_SpreadStd, 0);
             button(12, 0x0402, -1, 40, 20, ZTLA_SpreadStd, 0);
         }, true, true},
        {"centred in the group", [] {
             button(10, 0, 0, 40, 20);
             button(11, 0x0203, -1, 40, 20);
         }, true, true},
        {"missing reference", [] {
             button(10, 0, 0, 40, 20);
             button(11, 0x0402, 99, 40, 20);
         }, false, false},
    };
    // Builds a palette of the kind without displaying it. Both groups stretch, so a wider palette
    // widens the first one and pushes the second along. The collapsing kind hides its middle item
    // before any layout, in the fresh palettes as well.
    auto build = [](const Kind &k) {
        ZTPalette *p = InitPaletteZT();
        InitGroupZT();
        button(1, 0, 0, 50, 20);
        EndGroupZT(1, 0, 0, "", ZTGR_StretchWidth, 1, TagDone);
        InitGroupZT();
        k.items();
        EndGroupZT(2, 0x0402, -1, "", ZTGR_StretchWidth, 1, TagDone);
        EndPaletteZT(7, "Test", TagDone);
        if (std::string(k.name) == "collapsing") FindItem2ZT(p, 11)->flags |= ZTIF_Hidden;
        return p;
    };
    // Lists the items group by group in list order, so equal indexes in two palettes of one kind
    // mean the same item.
    auto itemsOf = [](ZTPalette *p) {
        std::vector<ZTItem *> all;
        for (unsigned short id : {1, 2})
            for (Node *n = groupOf(p, id)->items.head; n->succ; n = n->succ) all.push_back(reinterpret_cast<ZTItem *>(n));
        return all;
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        ZTPalette *p = build(k);
        std::vector<ZTItem *> items = itemsOf(p);
        std::vector<Rect> inGroupAt400;
        // The first round lays out from scratch, the second grows, the third returns to a width
        // already seen, and the last changes it by a single unit.
        for (long width : {400L, 520L, 400L, 401L}) {
            SCOPED_TRACE(width);
            std::vector<Rect> before;
            for (ZTItem *i : items) {
                // The previous rectangle is where the last layout put the item in the window, so
                // it has to be copied before the next layout overwrites it.
                before.push_back({i->previous.x, i->previous.y, i->previous.width, i->previous.height});
                i->flags &= ~ZTIF_Recreate;
            }
            zt::gui::layoutPalette(p, width, -1);
            for (size_t n = 0; n < items.size(); ++n) {
                ZTItem *i = items[n];
                Rect shown{i->previous.x, i->previous.y, i->previous.width, i->previous.height};
                // Checks both directions: a moved item without the flag fails, and so does a
                // flagged item that stayed in place.
                EXPECT_EQ(bool(i->flags & ZTIF_Recreate), shown != before[n]) << zt::gui::itemId(i);
                if (k.placed) {
                    EXPECT_EQ(shown, (Rect{p->originX + i->group->content.x + i->x,
                                           p->originY + i->group->content.y + i->y, i->width, i->height}))
                        << zt::gui::itemId(i);
                }
            }

            // This palette shares id 7 with the one under test while both are open, so lookups go
            // through the pointers and not the id.
            ZTPalette *fresh = build(k);
            zt::gui::layoutPalette(fresh, width, -1);
            std::vector<ZTItem *> freshItems = itemsOf(fresh);
            // The loop below indexes both lists together, so different lengths must stop the test.
            ASSERT_EQ(freshItems.size(), items.size());
            for (size_t n = 0; n < items.size(); ++n) {
                EXPECT_EQ(rectOf(items[n]), rectOf(freshItems[n])) << zt::gui::itemId(items[n]);
                EXPECT_EQ(items[n]->previous.x, freshItems[n]->previous.x) << zt::gui::itemId(items[n]);
                EXPECT_EQ(items[n]->previous.y, freshItems[n]->previous.y) << zt::gui::itemId(items[n]);
                EXPECT_EQ(items[n]->previous.width, freshItems[n]->previous.width) << zt::gui::itemId(items[n]);
            }
            for (unsigned short id : {1, 2}) EXPECT_EQ(rectOf(groupOf(p, id)), rectOf(groupOf(fresh, id))) << id;
            ClosePaletteZT(fresh);

            // Stored in the first round only. The width of 520 must come after a 400 in the list,
            // or the comparison below would index an empty vector.
            if (width == 400 && inGroupAt400.empty())
                for (ZTItem *i : items) inGroupAt400.push_back(rectOf(i));
            if (width == 520) {
                bool moved = false;
                for (size_t n = 0; n < items.size(); ++n) moved |= rectOf(items[n]) != inGroupAt400[n];
                // Compares places inside the group, not on screen: a plain row keeps them although
                // the whole group moves, while a stretching or centred item must not.
                EXPECT_EQ(moved, k.dependsOnSpare);
                // the second group was pushed along by the first one's growth
                if (k.placed) {
                    EXPECT_TRUE(FindItem2ZT(p, 10)->flags & ZTIF_Recreate);
                }
            }
        }
        ClosePaletteZT(p);
    }
}
