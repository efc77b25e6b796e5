// Dependency rules and exclusion sets: tables of rules with the states they
// leave, chains, the hide rule with collapsing labels, and one layout pass
// per action however many rules fire.
#include <vector>

#include "gui/layout/deferred_layout.h"
#include "support/headless_library.h"

namespace {

constexpr unsigned short PaletteId = 30;

// Tests call build, add rules, change a state by call and read the items directly. No event loop
// runs here, so everything a rule does must be finished when the call that set the state returns.
class Dependencies : public HeadlessLibraryTest {
protected:
    // A shown palette: toggles 10-14, check box 20, integer field 30 (0-100)
    // labelled, scroller 40 (0-100), real field 50, text field 60, cycle 70.
    void build() {
        // A failed ASSERT leaves build only; the test that called it goes on.
        ASSERT_NE(InitPaletteZT(), nullptr);
        InitGroupZT();
        for (unsigned short id = 10; id <= 14; ++id)
            AddGadgetZT(id, id == 10 ? 0 : 0x0002, -1, ZTGadgetToggle, ZTSizeSixth, "T", TagDone);
        AddGadgetZT(20, 0x0204, 10, ZTGadgetCheckBox, ZTSizeStandard, "Check", TagDone);
        // The maximum of 100 is what the copy test clamps against, and the collapse tag is what
        // lets the hide test win back the row.
        AddGadgetZT(30, 0x0204, -1, ZTGadgetInteger, ZTSizeStandard, "Count", ZTGA_Min, 0UL, ZTGA_Max, 100UL,
                    ZTGA_Collapse, 1UL, TagDone);
        AddGadgetZT(40, 0x0204, -1, ZTGadgetHScroller, ZTSizeStandard, "", ZTGA_Min, 0UL, ZTGA_Max, 100UL,
                    TagDone);
        AddGadgetZT(50, 0x0204, -1, ZTGadgetReal, ZTSizeStandard, "Rate", TagDone);
        AddGadgetZT(60, 0x0204, -1, ZTGadgetText, ZTSizeStandard, "Name", TagDone);
        AddGadgetZT(70, 0x0204, -1, ZTGadgetCycle, ZTSizeStandard, "", ZTGA_Choices,
                    reinterpret_cast<unsigned long>("Red,Green,Blue"), TagDone);
        EndGroupZT(1, 0, 0, "", TagDone);
        // Group 2 holds button 80 alone, so that a rule can hide a whole group by its id.
        InitGroupZT();
        AddGadgetZT(80, 0, 0, ZTGadgetButton, ZTSizeStandard, "Late", TagDone);
        EndGroupZT(2, 0x0200, 1, "", ZTGR_Collapse, 1UL, TagDone);
        ASSERT_TRUE(EndPaletteZT(PaletteId, "Rules", TagDone));
        SetCurrentPaletteZT(PaletteId);
        ASSERT_TRUE(DisplayPaletteZT(ZTPA_NoPrefs, 1UL, TagDone));
        // The tests name gadgets by id without a palette, so the current palette is set once more
        // after showing.
        SetCurrentPaletteZT(PaletteId);
    }
    // The helpers below use the result unchecked, so they take only ids that build has added.
    static ZTItem *item(unsigned short id) { return FindItem2ZT(FindPaletteZT(PaletteId), id); }
    static bool enabled(unsigned short id) { return !(item(id)->flags & ZTIF_Disabled); }
    static bool hidden(unsigned short id) { return item(id)->flags & ZTIF_Hidden; }
};

TEST_F(Dependencies, ExclusionRangeKeepsOneMemberOn) {
    build();
    // Both ends belong to the range: 10, 11 and 12 are marked, 13 is not.
    SetItemExclusionRangeZT(10, 12);
    for (unsigned short id = 10; id <= 12; ++id) EXPECT_TRUE(item(id)->flags & ZTIF_Exclusive) << id;
    EXPECT_FALSE(item(13)->flags & ZTIF_Exclusive);
    SetGadgetStateZT(10UL, 1.0);
    SetGadgetStateZT(11UL, 1.0);  // the state set by a press
    EXPECT_EQ(item(10)->state, 0);
    EXPECT_EQ(item(11)->state, 1);
    SetGadgetStateZT(11UL, 1.0);  // pressed again: stays on
    EXPECT_EQ(item(11)->state, 1);
    SetGadgetStateZT(12UL, 1.0);
    EXPECT_EQ(item(11)->state, 0);
    EXPECT_EQ(item(12)->state, 1);
    // Members clear their shared rule in any order without freeing it twice.
    ClearGadgetDependenciesZT(10);
    // With 10 out of the set, 11 and 12 still exclude each other, so 11 going on puts 12 off.
    SetGadgetStateZT(11UL, 1.0);
    EXPECT_EQ(item(12)->state, 0);
    ClearGadgetDependenciesZT(11);
    ClearGadgetDependenciesZT(12);
    SetItemExclusionRangeZT(12, 11);  // first > last: nothing
    // Neither gadget has a rule left, so 12 goes on and 11 keeps the state it got above.
    SetGadgetStateZT(12UL, 1.0);
    EXPECT_EQ(item(11)->state, 1);
}

TEST_F(Dependencies, ListedExclusionSkipsMissingIds) {
    build();
    // The list ends at 0. Id 999 does not exist, and the ids on both sides of it still form a set.
    SetItemExclusionZT(10UL, 999UL, 13UL, 0UL);
    SetGadgetStateZT(10UL, 1.0);
    SetGadgetStateZT(13UL, 1.0);
    EXPECT_EQ(item(10)->state, 0);
    EXPECT_EQ(item(13)->state, 1);
}

TEST_F(Dependencies, EnableWhileOn) {
    build();
    // A rule does not undo itself when its condition ends, so enabling and disabling need one rule
    // each.
    AddGadgetDependencyZT(20, ZTDE_IfOn, 0UL, ZTDE_Enable, 30UL, TagDone);
    AddGadgetDependencyZT(20, ZTDE_IfOff, 0UL, ZTDE_Disable, 30UL, TagDone);
    // Two rounds show that the rules fire again after they have fired once.
    for (int on : {1, 0, 1, 0}) {
        SetGadgetStateZT(20UL, double(on));
        EXPECT_EQ(enabled(30), on == 1);
        EXPECT_EQ(!(item(30)->leftLabel->flags & ZTIF_Disabled), on == 1) << "the label follows";
    }
}

// One rule on field 30 and the values to try: each pair holds a value and whether the rule must
// switch toggle 14 on at it.
struct ComparisonCase {
    unsigned long condition;
    long threshold;
    std::vector<std::pair<int, bool>> valueFires;
};

TEST_F(Dependencies, ComparisonsOnAnIntegerField) {
    build();
    const ComparisonCase cases[] = {
        {ZTDE_IfLess, 5, {{4, true}, {5, false}, {6, false}}},
        {ZTDE_IfGreater, 5, {{4, false}, {5, false}, {6, true}}},
        {ZTDE_IfNotGreater, 5, {{4, true}, {5, true}, {6, false}}},
        {ZTDE_IfNotLess, 5, {{4, false}, {5, true}, {6, true}}},
        {ZTDE_IfEqual, 5, {{4, false}, {5, true}}},
        {ZTDE_IfNotEqual, 5, {{4, true}, {5, false}}},
        {ZTDE_IfLess, -3, {{-4, true}, {-3, false}}},  // the data is a signed 32-bit value
    };
    for (const ComparisonCase &c : cases) {
        // Rules add up on a gadget. One left from the case before could switch 14 on and hide a
        // failure.
        ClearGadgetDependenciesZT(30);
        // The threshold goes in without sign extension: -3 becomes 0xFFFFFFFD, which in a 64-bit
        // unsigned long is a large positive number. The rule has to read the low 32 bits as signed
        // to get -3 back.
        AddGadgetDependencyZT(30, c.condition, (unsigned long)(uint32_t)int32_t(c.threshold), ZTDE_SetOn, 14UL,
                              TagDone);
        for (auto [value, fires] : c.valueFires) {
            SetGadgetStateZT(30UL, value + 1000.0);  // a change away first
            // Put off after the change away, because that change can fire the rule too: 1004 is
            // greater than 5. Only the next call may decide the state that is checked.
            SetGadgetStateZT(14UL, 0.0);
            SetGadgetStateZT(30UL, double(value));
            EXPECT_EQ(item(14)->state != 0, fires) << c.condition << " " << c.threshold << " at " << value;
        }
    }
}

TEST_F(Dependencies, RealFieldsCompareWithATextNumber) {
    build();
    // The threshold is passed as text, since an integer tag value could not carry the fraction of
    // 2.5.
    AddGadgetDependencyZT(50, ZTDE_IfGreater, reinterpret_cast<unsigned long>("2.5"), ZTDE_SetOn, 14UL, TagDone);
    SetGadgetStateZT(50UL, 2.4);
    EXPECT_EQ(item(14)->state, 0);
    SetGadgetStateZT(50UL, 2.6);
    EXPECT_EQ(item(14)->state, 1);
}

TEST_F(Dependencies, ChainsRunTheTargetsRules) {
    build();
    AddGadgetDependencyZT(10, ZTDE_IfOn, 0UL, ZTDE_SetOn, 11UL, TagDone);
    AddGadgetDependencyZT(11, ZTDE_IfOn, 0UL, ZTDE_SetOn, 12UL, ZTDE_Disable, 13UL, TagDone);
    AddGadgetDependencyZT(12, ZTDE_IfOn, 0UL, ZTDE_SetOn, 10UL, TagDone);  // a loop ends: 10 is on
    AddGadgetDependencyZT(12, ZTDE_IfOff, 0UL, ZTDE_SetOff, 11UL, TagDone);
    // 10 switches 11 on, 11 switches 12 on and disables 13, and 12 asks for 10, which has not
    // changed, so the chain stops.
    SetGadgetStateZT(10UL, 1.0);
    EXPECT_EQ(item(11)->state, 1);
    EXPECT_EQ(item(12)->state, 1);
    EXPECT_FALSE(enabled(13));
    // The off rule of 12 puts 11 off. 11 has no rule for going off, so 10 stays on.
    SetGadgetStateZT(12UL, 0.0);
    EXPECT_EQ(item(11)->state, 0);
    EXPECT_EQ(item(10)->state, 1);
}

TEST_F(Dependencies, SliderLinkShowsTheOthersValue) {
    build();
    // One call links both ways: 40 set on the scroller shows in the field, and 70 set in the field
    // moves the scroller.
    SetSliderLinkZT(40, 30);
    SetGadgetStateZT(40UL, 40.0);
    EXPECT_EQ(item(30)->state, 40);
    SetGadgetStateZT(30UL, 70.0);
    EXPECT_EQ(item(40)->state, 70);
}

TEST_F(Dependencies, CopyValueByTargetType) {
    build();
    AddGadgetDependencyZT(50, ZTDE_Always, 0UL, ZTDE_CopyValue, 60UL, ZTDE_CopyValue, 30UL, ZTDE_CopyValue, 20UL,
                          TagDone);
    // The same value arrives in three forms: text 60 gets all of 250.25, integer 30 is held to its
    // limit, and check box 20 turns any value but zero seen here into on.
    SetGadgetStateZT(50UL, 250.25);
    EXPECT_STREQ(item(60)->textBuffer, "250.25");
    EXPECT_EQ(item(30)->state, 100) << "clamped to the field's maximum";
    EXPECT_EQ(item(20)->state, 1);
    AddGadgetDependencyZT(70, ZTDE_Always, 0UL, ZTDE_CopyValue, 60UL, ZTDE_CopyValue, 50UL, TagDone);
    // From a cycle gadget a text field takes the name of the choice, while a real field takes its
    // number.
    SetGadgetStateZT(70UL, 3.0);
    EXPECT_STREQ(item(60)->textBuffer, "Blue");
    EXPECT_DOUBLE_EQ(item(50)->realValue, 3.0);
    AddGadgetDependencyZT(30, ZTDE_Always, 0UL, ZTDE_CopyValue, 60UL, TagDone);
    SetGadgetStateZT(30UL, 42.0);
    EXPECT_STREQ(item(60)->textBuffer, "42");
}

TEST_F(Dependencies, EntryConditionsFollowTheQualifiers) {
    build();
    AddGadgetDependencyZT(60, ZTDE_IfChanged, 0UL, ZTDE_SetOn, 11UL, TagDone);
    AddGadgetDependencyZT(60, ZTDE_IfOff, 0UL, ZTDE_SetOn, 12UL, TagDone);
    // Of the two rules only the second fires, so a text set by call does not by itself satisfy
    // ZTDE_IfChanged.
    SetTextGadgetStateZT(60UL, "x");  // a plain change: the state is 0
    EXPECT_EQ(item(11)->state, 0);
    EXPECT_EQ(item(12)->state, 1);
}

TEST_F(Dependencies, RemovingNeedsTheIdenticalList) {
    build();
    AddGadgetDependencyZT(20, ZTDE_IfOn, 0UL, ZTDE_SetOn, 11UL, TagDone);
    // Differs from the added rule only in its target, 12 instead of 11, and so removes nothing.
    RemoveGadgetDependencyZT(20, ZTDE_IfOn, 0UL, ZTDE_SetOn, 12UL, TagDone);
    SetGadgetStateZT(20UL, 1.0);
    EXPECT_EQ(item(11)->state, 1);
    SetGadgetStateZT(20UL, 0.0);
    // No rule puts 11 off when 20 goes off, so it is reset by hand; otherwise the last check would
    // see the old state.
    SetGadgetStateZT(11UL, 0.0);
    RemoveGadgetDependencyZT(20, ZTDE_IfOn, 0UL, ZTDE_SetOn, 11UL, TagDone);
    SetGadgetStateZT(20UL, 1.0);
    EXPECT_EQ(item(11)->state, 0);
    AddGadgetDependencyZT(999, ZTDE_IfOn, 0UL, ZTDE_SetOn, 11UL, TagDone);  // no such gadget: nothing
    AddGadgetDependencyZT(20, ZTDE_SetOn, 11UL, TagDone);                   // no condition: skipped
    // Off and on again gives a rule on 20 a real change to fire on, had one been left or added by
    // the calls above.
    SetGadgetStateZT(20UL, 0.0);
    SetGadgetStateZT(20UL, 1.0);
    EXPECT_EQ(item(11)->state, 0);
}

TEST_F(Dependencies, HideCollapsesTheLabelsWithOneLayoutPass) {
    build();
    ZTItem *field = item(30);
    ZTItem *label = field->leftLabel;
    ASSERT_NE(label, nullptr);
    // Kept from before the change, to measure the move up and the exact return.
    int32_t belowY = item(40)->y;
    // The actions run in order and contradict each other on purpose: 30 is hidden, shown and
    // hidden again, and must end hidden. With the group that makes four visibility changes;
    // disabling 11 is not one.
    AddGadgetDependencyZT(20, ZTDE_IfOn, 0UL, ZTDE_Hide, 30UL, ZTDE_HideGroup, 2UL, ZTDE_Disable, 11UL,
                          ZTDE_Show, 30UL, ZTDE_Hide, 30UL, TagDone);
    AddGadgetDependencyZT(20, ZTDE_IfOff, 0UL, ZTDE_Show, 30UL, ZTDE_ShowGroup, 2UL, TagDone);
    // The counter runs on through the whole program, so only its difference across one action
    // means anything.
    uint64_t before = zt::gui::deferredLayoutPasses();
    SetGadgetStateZT(20UL, 1.0);
    EXPECT_EQ(zt::gui::deferredLayoutPasses() - before, 1u) << "four visibility changes, one layout";
    EXPECT_TRUE(hidden(30));
    EXPECT_TRUE(label->flags & ZTIF_Hidden);
    EXPECT_LT(item(40)->y, belowY) << "the collapsed row gave up its room";
    EXPECT_TRUE(FindItem2ZT(FindPaletteZT(PaletteId), 80)->group->flags & ZTGF_Hidden);
    before = zt::gui::deferredLayoutPasses();
    SetGadgetStateZT(20UL, 0.0);
    EXPECT_EQ(zt::gui::deferredLayoutPasses() - before, 1u);
    EXPECT_FALSE(hidden(30));
    EXPECT_EQ(item(40)->y, belowY);
}

TEST_F(Dependencies, ClosingThePaletteFreesSharedRules) {
    build();
    // Five gadgets share this rule and the palette closes with all of them in the set. The shared
    // rule must be freed once, not once for each member.
    SetItemExclusionRangeZT(10, 14);
    AddGadgetDependencyZT(20, ZTDE_IfOn, 0UL, ZTDE_Enable, 30UL, TagDone);
    ClosePaletteZT(uint16_t(PaletteId));
    EXPECT_EQ(FindPaletteZT(uint16_t(PaletteId)), nullptr);
}

}  // namespace
