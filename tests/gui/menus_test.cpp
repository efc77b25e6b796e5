// Menu trees, item labels with their shortcuts, delivery of chosen items, and
// the bar and its menus operated with injected pointer and key input.
#include <fstream>
#include <string>

#include "foundation/subsystem_hooks.h"
#include "gui/menus/menu_internal.h"
#include "real_gui_fixture.h"
#include "sample_menu_bar.h"
#include "support/temp_folder.h"

namespace {

namespace menus = zt::menus;

std::vector<std::string> texts(ZTMenu *menu) {
    std::vector<std::string> all;
    for (Node *n = menu->items.head; n->succ; n = n->succ) all.push_back(reinterpret_cast<ZTMenu *>(n)->text);
    return all;
}

std::string label(ZTMenu *menu) {
    char text[128];
    GetMenuLabelZT(menu, text, sizeof text);
    return text;
}

// A headless library with a main window (so the bar has somewhere to be).
class Menus : public RealGui {
protected:
    void SetUp() override {
        TagItem tags[] = {{ZTI_NoFrame, 0}, {TagDone, 0}};
        start(tags);
    }
};

TEST_F(Menus, IdsComeFromTheFreeIdRule) {
    InitMenuZT();
    AddMenuItemZT(0, "New", 1, TagDone);
    AddMenuItemZT(0, "Open...", 2, TagDone);
    InitMenuZT();  // a submenu
    AddMenuItemZT(1000, "Taken", 0, TagDone);  // an id given explicitly is kept, even if used
    ZTMenu *sub = EndMenuZT(0, "Recent", TagDone);
    ZTMenu *file = EndMenuZT(0, "File", TagDone);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->node.id, 1u);    // the first free id from 1
    EXPECT_EQ(file->node.id, 2u);   // 1 is the submenu's now
    EXPECT_EQ(FindMenuZT(1000)->text, std::string("New"));
    EXPECT_EQ(FindMenuZT(1001)->text, std::string("Open..."));
    EXPECT_EQ(sub->parent, file);
    EXPECT_EQ(FindSubMenuZT(&env->menuList, 2, "Open...")->node.id, 1001u);
    EXPECT_EQ(FindSubMenuZT(&env->menuList, 2, "Missing"), nullptr);

    AddMenuItemZT(0, "Orphan", 0, TagDone);  // no menu is open
    EXPECT_EQ(GetErrorZT(), 5ul);

    // Inserting: at the end of the bar, after a node, into one, with a low or high free id.
    ZTMenu *edit = InsertMenuItemZT(10, "Edit", 0, TagDone);
    EXPECT_EQ(edit->parent, nullptr);
    ZTMenu *save = InsertMenuItemZT(0, "Save", 5, ZTMN_After, 1000UL, ZTMN_HighID, 1UL, TagDone);
    EXPECT_EQ(save->parent, file);
    EXPECT_EQ(save->node.id, 1002u);
    EXPECT_EQ(texts(file), (std::vector<std::string>{"New", "Save", "Open...", "Recent"}));
    ZTMenu *cut = InsertMenuItemZT(edit, 0, "Cut", 6, ZTMN_LowID, 1UL, TagDone);
    EXPECT_EQ(cut->parent, edit);
    EXPECT_EQ(cut->node.id, 3u);
    DelMenuZT(1);  // the submenu with its item
    EXPECT_EQ(FindMenuZT(1), nullptr);
    EXPECT_EQ(texts(file), (std::vector<std::string>{"New", "Save", "Open..."}));
    // A literal 0 for the tags means none.
    InitMenuZT();
    AddMenuItemZT(0, "Plain", 9, 0);
    ASSERT_NE(EndMenuZT(40, "Zero", 0), nullptr);
    EXPECT_EQ(FindMenuZT(40)->flags, 0);
    EXPECT_NE(InsertMenuItemZT(41, "Also", 0, 0), nullptr);
    ClearMenuBarZT();
    EXPECT_EQ(FindMenuZT(2), nullptr);
    EXPECT_EQ(GetErrorZT(), 0ul);
}

TEST_F(Menus, ChecksExclusionSetsSortingAndEnabling) {
    InitMenuZT();
    AddMenuItemZT(1, "Small", 0, ZTMN_Checkable, 1UL, ZTMN_Checked, 1UL, TagDone);
    AddMenuItemZT(2, "Medium", 0, ZTMN_Checkable, 1UL, TagDone);
    AddMenuItemZT(3, "Large", 0, ZTMN_Checkable, 1UL, TagDone);
    AddMenuItemZT(4, "Grid", 0, ZTMN_Checkable, 1UL, TagDone);
    AddMenuItemZT(5, "Plain", 0, TagDone);
    ZTMenu *view = EndMenuZT(20, "View", TagDone);
    SetMenuExclusionZT(1ul, 2ul, 3ul, 0ul);
    SelectMenuZT(2, 1);
    EXPECT_FALSE(IsMenuSelectedZT(1));
    EXPECT_TRUE(IsMenuSelectedZT(2));
    EXPECT_FALSE(IsMenuSelectedZT(3));
    SelectMenuZT(2, 0);  // one of a set is not unchecked directly
    EXPECT_TRUE(IsMenuSelectedZT(2));
    SelectMenuZT(5, 1);  // not checkable
    EXPECT_FALSE(IsMenuSelectedZT(5));
    // Choosing a checkable item twice leaves it unchecked.
    menus::choose(FindMenuZT(4));
    EXPECT_TRUE(IsMenuSelectedZT(4));
    menus::choose(FindMenuZT(4));
    EXPECT_FALSE(IsMenuSelectedZT(4));
    // Choosing a member of the set moves the check.
    menus::choose(FindMenuZT(3));
    EXPECT_TRUE(IsMenuSelectedZT(3));
    EXPECT_FALSE(IsMenuSelectedZT(2));

    EnableMenusZT(view, 0);
    for (long id = 1; id <= 5; ++id) EXPECT_TRUE(FindMenuZT(id)->flags & ZTMF_Disabled) << id;
    EnableMenuZT(5, 1);
    EXPECT_FALSE(FindMenuZT(5)->flags & ZTMF_Disabled);
    SetMenuStyleZT(5, 0x1F0);
    EXPECT_EQ(FindMenuZT(5)->flags & 0x1F0, 0xE0);

    InitMenuZT();
    AddMenuItemZT(0, "Open...", 0, TagDone);
    AddMenuItemZT(0, "close", 0, TagDone);
    AddMenuItemZT(0, "New", 0, TagDone);
    InitMenuZT();
    AddMenuItemZT(0, "b", 0, TagDone);
    AddMenuItemZT(0, "A...", 0, TagDone);
    EndMenuZT(0, "More", TagDone);
    ZTMenu *file = EndMenuZT(30, "File", TagDone);
    SortSubMenusZT(&env->menuList, 30);
    EXPECT_EQ(texts(file), (std::vector<std::string>{"close", "More", "New", "Open..."}));
    EXPECT_EQ(texts(FindSubMenuZT(&env->menuList, 30, "More")), (std::vector<std::string>{"A...", "b"}));
    SetMenuTextZT(30, "Files");
    EXPECT_STREQ(FindMenuZT(30)->text, "Files");
}

// Labels of one item bound, in turn, to every combination of the modifiers.
TEST_F(Menus, LabelsShowTheBoundKeyWithEveryModifierCombination) {
    zt::test::TempFolder folder;
    struct Case {
        const char *line;
        const char *label;
    } cases[] = {
        {"s Save", "Save\tS"},
        {"CONTROL s Save", "Save\tCtrl+S"},
        {"SHIFT s Save", "Save\tShift+S"},
        {"ALT s Save", "Save\tAlt+S"},
        {"CONTROL SHIFT s Save", "Save\tCtrl+Shift+S"},
        {"COMMAND OPTION s Save", "Save\tCtrl+Alt+S"},
        {"SHIFT ALT s Save", "Save\tShift+Alt+S"},
        {"ALT SHIFT CONTROL s Save", "Save\tCtrl+Shift+Alt+S"},
        {"S Save", "Save\tShift+S"},
        {"CONTROL SHIFT F1 Save", "Save\tCtrl+Shift+F1"},
        {"space Save", "Save\tSpace"},
        {"SHIFT LEFTARROW Save", "Save\tShift+Left Arrow"},
        {"RETURN Save", "Save\tEnter"},
        {"CAPSLOCK Save", "Save\t"},
        {"// nothing bound", "Save"},
    };
    static const ZTKeyActionName names[] = {{"Save", 7}, {nullptr, 0}};
    static ZTKeySection section{nullptr, "Main", 0, names, nullptr, nullptr, nullptr, nullptr};
    for (const Case &c : cases) {
        folder.write("keys.txt", std::string("Section Main\n") + c.line + "\n");
        std::string relative = "keys.txt";
        std::string home = folder.path();
        FreeMemoryZT(env->homeFolder);
        env->homeFolder = AllocString(home.c_str());
        SetKeyFileZT(relative.data(), &section);
        InitMenuZT();
        AddMenuItemZT(1, "Save", 7, TagDone);
        AddMenuItemZT(2, "Export", 8, ZTMN_More, 1UL, TagDone);
        EndMenuZT(10, "File", ZTMN_KeySection, reinterpret_cast<unsigned long>(&section), TagDone);
        EXPECT_EQ(label(FindMenuZT(1)), c.label) << c.line;
        EXPECT_EQ(label(FindMenuZT(2)), "Export" + std::string(GetStringZT(501001))) << c.line;
        // Reading another key file shows its keys in the menus made before.
        folder.write("keys.txt", "Section Main\nF2 Save\n");
        SetKeyFileZT(relative.data(), &section);
        EXPECT_EQ(label(FindMenuZT(1)), "Save\tF2") << c.line;
        ClearMenuBarZT();
    }
    CleanupKeySectionZT(&section);
}

TEST_F(Menus, AChoiceReachesTheNearestHandlerOnce) {
    static std::vector<std::pair<int, unsigned long>> heard;
    heard.clear();
    auto handler = [](ZTEvent *e) { heard.push_back({1, e->code}); };
    auto sectionCallback = [](ZTEvent *e) { heard.push_back({2, e->code}); };
    static ZTKeySection section{nullptr, "Tools", 0, nullptr, nullptr, nullptr, nullptr, nullptr};
    section.callback = sectionCallback;
    InitMenuZT();
    AddMenuItemZT(1, "Plain", 11, TagDone);
    InitMenuZT();
    AddMenuItemZT(2, "Deep", 12, TagDone);
    EndMenuZT(3, "Handled", ZTMN_Handler, reinterpret_cast<unsigned long>(+handler), TagDone);
    EndMenuZT(4, "File", ZTMN_KeySection, reinterpret_cast<unsigned long>(&section), TagDone);
    InitMenuZT();
    AddMenuItemZT(5, "App", 13, TagDone);
    AddMenuItemZT(6, "Off", 14, ZTMN_Enabled, 0UL, TagDone);
    EndMenuZT(7, "Edit", TagDone);
    seen().clear();
    menus::choose(FindMenuZT(2));
    menus::choose(FindMenuZT(1));
    menus::choose(FindMenuZT(5));
    menus::choose(FindMenuZT(6));  // disabled: nothing
    EXPECT_EQ(heard, (std::vector<std::pair<int, unsigned long>>{{1, 12}, {2, 11}}));
    std::vector<Seen> app = kinds(ZTEV_Menu);
    ASSERT_EQ(app.size(), 1u);
    EXPECT_EQ(app[0].code, 13u);
    EXPECT_EQ(app[0].data, reinterpret_cast<unsigned long>(FindMenuZT(5)));
    // A shortcut whose menu item is disabled is swallowed.
    EXPECT_TRUE(zt::hooks::menuActionDisabled(14));
    EXPECT_FALSE(zt::hooks::menuActionDisabled(13));
}

// ---------------------------------------------------------------------------
// The bar and its menus with injected input.

class MenuBar : public Menus {
protected:
    void SetUp() override {
        Menus::SetUp();
        zt::test::buildSampleMenus([] { AddMenuItemZT(202, "Off", 6, ZTMN_Enabled, 0UL, TagDone); }, false);
        ASSERT_EQ(MakeMenuBarZT(), 1);
        main = zt::gui::nativeOf(zt::gui::mainWindowRecord());
        ASSERT_NE(main, nullptr);
        pump();
    }
    void clickTitle(int index) {
        ZTRectT<long> r = menus::barTitleRect(index);
        ASSERT_GT(r.width, 0);
        zt::test::pushClick(main, r.x + r.width / 2, r.y + r.height / 2);
        pump();
    }
    void pointAtTitle(int index) {
        ZTRectT<long> r = menus::barTitleRect(index);
        zt::test::pushMotion(main, r.x + r.width / 2, r.y + r.height / 2);
        pump();
    }
    void atRow(int level, int row, bool press) {
        ZTRectT<long> r = menus::levelRowRect(level, row);
        ASSERT_GT(r.height, 0);
        zt::platform::Window *w = menus::levelWindow(level);
        zt::test::pushMotion(w, r.x + 10, r.y + r.height / 2);
        if (press) {
            zt::test::pushButton(w, r.x + 10, r.y + r.height / 2, true);
            zt::test::pushButton(w, r.x + 10, r.y + r.height / 2, false);
        }
        pump();
    }
    void key(SDL_Keycode sym, uint16_t mod = 0) {
        zt::test::pushKey(main, sym, mod, true);
        zt::test::pushKey(main, sym, mod, false);
        pump();
    }
    std::vector<uint32_t> chosen() {
        std::vector<uint32_t> codes;
        for (const Seen &s : kinds(ZTEV_Menu)) codes.push_back(s.code);
        return codes;
    }
    zt::platform::Window *main = nullptr;
};

TEST_F(MenuBar, ThePointerOpensTracksAndChooses) {
    clickTitle(0);
    ASSERT_EQ(menus::openLevelCount(), 1);
    EXPECT_EQ(menus::levelMenu(0)->node.id, 1u);
    // With a menu open the pointer moves the open menu along the bar.
    pointAtTitle(1);
    ASSERT_EQ(menus::openLevelCount(), 1);
    EXPECT_EQ(menus::levelMenu(0)->node.id, 2u);
    // Resting on the submenu's row opens it; a click on its item chooses it.
    atRow(0, 1, false);
    ASSERT_EQ(menus::openLevelCount(), 2);
    EXPECT_EQ(menus::levelMenu(1)->node.id, 210u);
    atRow(1, 1, true);
    EXPECT_EQ(menus::openLevelCount(), 0);
    EXPECT_EQ(chosen(), std::vector<uint32_t>{5});
    // A disabled item or a separator chooses nothing and the menu stays.
    clickTitle(1);
    atRow(0, 2, true);
    EXPECT_EQ(menus::openLevelCount(), 1);
    pointAtTitle(0);
    EXPECT_EQ(menus::levelMenu(0)->node.id, 1u);
    atRow(0, 1, true);
    EXPECT_EQ(menus::openLevelCount(), 1);
    // A click outside closes every menu and does nothing else.
    zt::test::pushClick(main, 400, 300);
    pump();
    EXPECT_EQ(menus::openLevelCount(), 0);
    // A click on the open menu's title closes it too.
    clickTitle(2);
    EXPECT_EQ(menus::openLevelCount(), 1);
    clickTitle(2);
    EXPECT_EQ(menus::openLevelCount(), 0);
    EXPECT_EQ(chosen(), std::vector<uint32_t>{5});
}

TEST_F(MenuBar, KeysWalkThroughThreeMenusAndASubmenu) {
    // Alt on its own opens the first menu with its first row.
    zt::test::pushKey(main, SDLK_LALT, KMOD_LALT, true);
    zt::test::pushKey(main, SDLK_LALT, 0, false);
    pump();
    ASSERT_EQ(menus::openLevelCount(), 1);
    EXPECT_EQ(menus::levelMenu(0)->node.id, 1u);
    EXPECT_EQ(menus::levelSelection(0), 0);
    key(SDLK_DOWN);  // over the separator
    EXPECT_EQ(menus::levelSelection(0), 2);
    key(SDLK_DOWN);  // wraps
    EXPECT_EQ(menus::levelSelection(0), 0);
    key(SDLK_LEFT);  // wraps to the last menu
    EXPECT_EQ(menus::levelMenu(0)->node.id, 3u);
    key(SDLK_RIGHT);
    key(SDLK_RIGHT);
    EXPECT_EQ(menus::levelMenu(0)->node.id, 2u);
    key(SDLK_DOWN);
    EXPECT_EQ(menus::levelSelection(0), 1);
    key(SDLK_RIGHT);  // into the submenu
    ASSERT_EQ(menus::openLevelCount(), 2);
    EXPECT_EQ(menus::levelSelection(1), 0);
    key(SDLK_ESCAPE);  // one level
    EXPECT_EQ(menus::openLevelCount(), 1);
    key(SDLK_RETURN);  // Return on a submenu row opens it
    ASSERT_EQ(menus::openLevelCount(), 2);
    key(SDLK_UP);
    EXPECT_EQ(menus::levelSelection(1), 1);
    key(SDLK_LEFT);  // back out of the submenu
    EXPECT_EQ(menus::openLevelCount(), 1);
    key(SDLK_RIGHT);
    key(SDLK_DOWN);
    key(SDLK_RETURN);
    EXPECT_EQ(menus::openLevelCount(), 0);
    EXPECT_EQ(chosen(), std::vector<uint32_t>{5});
    // Keys typed while menus are open go nowhere else.
    EXPECT_TRUE(kinds(ZTEV_Key).empty());
    // Escape on the last level closes the menus; a disabled item is not chosen by Return.
    clickTitle(1);
    key(SDLK_UP);
    EXPECT_EQ(menus::levelSelection(0), 2);
    key(SDLK_RETURN);
    EXPECT_EQ(menus::openLevelCount(), 1);
    key(SDLK_ESCAPE);
    EXPECT_EQ(menus::openLevelCount(), 0);
    EXPECT_EQ(chosen(), std::vector<uint32_t>{5});
}

TEST_F(MenuBar, AContextualMenuOpensAtThePointer) {
    InitMenuZT();
    AddMenuItemZT(401, "Copy", 8, TagDone);
    AddMenuItemZT(402, "Paste", 9, TagDone);
    ZTMenu *context = EndMenuZT(4, "Context", ZTMN_Detached, 1UL, TagDone);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(menus::barMenus().size(), 3u);  // detached: not in the bar
    zt::test::pushMotion(main, 300, 200);
    pump();
    DisplayContextualMenuZT(context);
    ASSERT_EQ(menus::openLevelCount(), 1);
    ZTRectT<long> client;
    zt::platform::windowClientRect(menus::levelWindow(0), &client);
    ZTRectT<long> mainRect;
    zt::platform::windowClientRect(main, &mainRect);
    EXPECT_EQ(client.x, mainRect.x + 300);
    EXPECT_EQ(client.y, mainRect.y + 200);
    atRow(0, 1, true);
    EXPECT_EQ(chosen(), std::vector<uint32_t>{9});
    DelMenuZT(context);
}

TEST_F(MenuBar, APopupGadgetsMenuSetsItsState) {
    InitMenuZT();
    AddMenuItemZT(501, "Red", 0, TagDone);
    AddMenuItemZT(502, "Green", 0, TagDone);
    ZTMenu *colours = EndMenuZT(5, "Colours", ZTMN_Detached, 1UL, TagDone);
    InitPaletteZT();
    InitGroupZT();
    ZTItem *popup = AddGadgetZT(1, 0, 0, ZTGadgetPopup, ZTSizeStandard, "Colour", ZTGA_Menu,
                                reinterpret_cast<unsigned long>(colours), TagDone);
    ASSERT_NE(popup, nullptr);
    EndGroupZT(1, 0, 0, "", TagDone);
    ASSERT_TRUE(EndPaletteZT(9, "Popup", TagDone));
    SetCurrentPaletteZT(9);
    ASSERT_TRUE(DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeFixed, ZTPA_NoPrefs, 1UL, TagDone));
    pump();
    ASSERT_EQ(popup->menu, colours);
    ASSERT_EQ(popup->type, ZTGadgetPopup) << popup->type;
    click(popup, 5, 5);
    pump();
    ASSERT_EQ(menus::openLevelCount(), 1);
    // It opens below the gadget.
    ZTRectT<long> menu;
    zt::platform::windowClientRect(menus::levelWindow(0), &menu);
    long ix = 0, iy = 0;
    GetItemScreenPosZT(popup, &ix, &iy);
    EXPECT_EQ(menu.x, ix);
    EXPECT_EQ(menu.y, iy + popup->height);
    atRow(0, 1, true);
    EXPECT_EQ(menus::openLevelCount(), 0);
    EXPECT_EQ(popup->state, 502);
    std::vector<Seen> gadget = kinds(ZTEV_Gadget);
    ASSERT_EQ(gadget.size(), 1u);
    EXPECT_EQ(gadget[0].data, reinterpret_cast<unsigned long>(popup));
    EXPECT_TRUE(chosen().empty()) << "a popup gadget's choice is no menu event";
    // Closing the palette with its menu open closes the menu.
    click(popup, 5, 5);
    pump();
    ASSERT_EQ(menus::openLevelCount(), 1);
    ClosePaletteZT(uint16_t(9));
    EXPECT_EQ(menus::openLevelCount(), 0);
    DelMenuZT(colours);
}

}  // namespace
