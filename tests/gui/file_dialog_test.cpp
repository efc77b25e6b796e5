// The file and folder dialogs driven headless by input injected through SDL's
// queue, over a scratch folder tree: typed names and paths, clicks and double
// clicks in the list, the keyboard alone, the type filters, saving with the
// overwrite question, an unreadable folder and looping links.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gui/dialogs/file_dialog.h"
#include "gui/dialogs/file_filters.h"
#include "gui/dialogs/folder_view.h"
#include "gui/loop/input_state.h"
#include "gui/windows/window_layer.h"
#include "real_gui_fixture.h"
#include "support/temp_folder.h"
#include "zt_files.h"
#include "zt_media.h"

namespace {

using zt::dialogs::FD_Accept;
using zt::dialogs::FD_Hidden;
using zt::dialogs::FD_List;
using zt::dialogs::FD_Name;
using zt::dialogs::FD_Type;
using zt::dialogs::FD_Up;
using zt::test::TempFolder;

// Steps run one per tick of the dialog, so what a step injected is delivered before the next.
std::vector<std::function<void(ZTPalette *)>> &steps() {
    // A function-local static, so the observer and the tests share one list. The steps capture
    // nothing, which is why the tests keep what a step reads or records in static variables.
    static std::vector<std::function<void(ZTPalette *)>> all;
    return all;
}
// Index of the next step to run. A test that opens a second dialog sets it back to 0 along with
// the new list; once it reaches the list's size, further ticks do nothing.
size_t stepAt = 0;
size_t ticksSeen = 0;

// Called for the dialog's events but acts on ticks alone. The index moves on before the step's
// body runs, so a tick arriving while a step is still working would start the following step, not
// the same one again.
void drive(ZTPalette *dialog, ZTEvent *e) {
    if (e->kind != ZTEV_Tick) return;
    ++ticksSeen;
    if (stepAt < steps().size()) steps()[stepAt++](dialog);
}

class FileDialog : public RealGui {
protected:
    void SetUp() override {
        RealGui::SetUp();
        zt::gui::input().maxModalTicks = 300;  // a dialog nothing closes gives up
        // The list and its index outlive a test, so leftovers from the previous one would
        // otherwise be played into this dialog.
        steps().clear();
        stepAt = 0;
        ticksSeen = 0;
        zt::dialogs::setDialogObserver(drive);
        // The path ends in a slash; the tests append names to it directly and compare the results
        // as whole strings.
        root_ = tree_.path();
        tree_.folder("photos");
        // Mixed case and one- and two-digit numbers tell natural order from plain byte order, and
        // a.TXT is the one visible name that a tga filter has to drop.
        for (const char *n : {"shot10.tga", "shot2.tga", "shot1.tga", "a.TXT", "Shot3.TGA"}) tree_.write(std::string("photos/") + n, "x");
        tree_.write("photos/.hidden.tga", "x");
        tree_.folder("Ärger ünicode");
        tree_.write("Ärger ünicode/naïve ☃.tga", "x");
        // Numbered without padding, so in natural order the row index equals the number: f99.txt
        // is row 99. Plain text order would put f10 before f2.
        for (int i = 0; i < 1000; ++i) tree_.write("many/f" + std::to_string(i) + ".txt", "");
        tree_.folder("Zebra");
        tree_.write("readme", "x");
        // Link targets are relative to the link's own folder, so self leads back to the tree's
        // root and self/self/readme is a valid path to readme.
        symlink(".", (root_ + "self").c_str());
        // These two links point at each other, so following either one never reaches a file and
        // opening it fails.
        symlink("loopB", (root_ + "loopA").c_str());
        symlink("loopA", (root_ + "loopB").c_str());
        // Lets typed paths beginning with ~ resolve inside the scratch tree instead of the real
        // home folder.
        setenv("HOME", root_.c_str(), 1);
    }
    void TearDown() override {
        // Unhooked before the base class tears down, so no step can run against a dialog during
        // shutdown.
        zt::dialogs::setDialogObserver(nullptr);
        RealGui::TearDown();
    }

    static ZTItem *at(ZTPalette *d, unsigned short id) { return FindItem2ZT(d, id); }
    // Injected events need a target window; the one holding the name field is the dialog's own.
    static zt::platform::Window *win(ZTPalette *d) { return nativeOfItem(at(d, FD_Name)); }
    static void type(ZTPalette *d, const char *text) { zt::test::pushText(win(d), text); }
    static void key(ZTPalette *d, SDL_Keycode k, uint16_t mod = 0) {
        zt::test::pushKey(win(d), k, mod, true);
        zt::test::pushKey(win(d), k, mod, false);
    }
    // Replaces the name field's text by typing, as a user would after selecting all of it.
    static void retype(ZTPalette *d, const char *text) {
        click(at(d, FD_Name), 5, 5);
        key(d, SDLK_a, KMOD_CTRL);
        key(d, SDLK_BACKSPACE);
        type(d, text);
    }
    // The rows of the list as shown.
    static std::vector<std::string> rows(ZTPalette *d) {
        std::vector<std::string> names;
        ZTItem *list = at(d, FD_List);
        // The list ends in a sentinel node whose succ is null, and that node carries no name. An
        // empty list has the sentinel as its head, so the result is empty.
        for (Node *n = list->choices.head; n->succ; n = n->succ) names.push_back(n->name);
        return names;
    }
    // Counts rows from 0 and aims at the middle of the row. With a cell height of 16 a row is 18
    // high, so row 1 is hit at y = 2 + 18 + 9 = 29. It does not scroll, so the row has to be in
    // view already.
    static void doubleClickRow(ZTPalette *d, int row) {
        ZTItem *list = at(d, FD_List);
        long rowHeight = zt::wl::fontMetrics(zt::wl::UIFont::Standard).cellHeight + 2;
        long y = 2 + rowHeight * row + rowHeight / 2;
        moveTo(list, 20, y);
        press(list, 20, y, true);
        press(list, 20, y, false);
        // The second press carries a click count of 2. Injected events do not pass through SDL's
        // own double-click timing, so the count has to be given explicitly.
        press(list, 20, y, true, SDL_BUTTON_LEFT, 2);
        press(list, 20, y, false, SDL_BUTTON_LEFT, 2);
    }

    // Blocks until the dialog closes, with the queued steps running inside the call. A cancelled
    // dialog returns null, which becomes an empty string; otherwise the path is copied before the
    // spec is freed.
    std::string run(TagItem *tags) {
        char *spec = AskFileNameZT(tags);
        std::string path = spec ? spec : "";
        FreeFileSpecZT(spec);
        return path;
    }

    TempFolder tree_;
    std::string root_;
};

// Walks one dialog through three views: photos under the tga filter, photos with every file and
// hidden names shown, then the parent folder. It ends with Escape to check that browsing and
// filter changes leave the caller's variables alone.
TEST_F(FileDialog, ListsFoldersFirstInNaturalOrderThroughTheFilter) {
    static std::vector<std::string> seenRoot, seenPhotos, seenHidden;
    // The row with null pointers ends the table.
    ZTFileTypeDescriptor types[] = {{"Targa", "tga", 0}, {nullptr, nullptr, 0}};
    ZTFileTypeDescriptor *chosenType = &types[0];
    char folder[1024];
    std::strcpy(folder, (root_ + "photos/").c_str());
    steps() = {
        [](ZTPalette *d) { seenPhotos = rows(d); },
        // All files, chosen from the keyboard: Tab past the list to the type list, the next choice.
        [](ZTPalette *d) {
            key(d, SDLK_TAB);
            key(d, SDLK_TAB);
        },
        [](ZTPalette *d) { key(d, SDLK_DOWN); },
        [](ZTPalette *d) { click(at(d, FD_Hidden), 4, 4); },
        [](ZTPalette *d) { seenHidden = rows(d); },
        [](ZTPalette *d) { click(at(d, FD_Up), 4, 4); },
        [](ZTPalette *d) { seenRoot = rows(d); },
        [](ZTPalette *d) { key(d, SDLK_ESCAPE); },
    };
    TagItem tags[] = {{ZTFD_Folder, (unsigned long)folder},
                      {ZTFD_FileTypes, (unsigned long)types},
                      {ZTFD_FileType, (unsigned long)&chosenType},
                      {TagDone, 0}};
    EXPECT_EQ(run(tags), "");
    EXPECT_EQ(seenPhotos, (std::vector<std::string>{"shot1.tga", "shot2.tga", "Shot3.TGA", "shot10.tga"}));
    // Cancelled: the caller's folder and type stay as they were.
    EXPECT_EQ(std::string(folder), root_ + "photos/");
    EXPECT_EQ(chosenType, &types[0]);
    // The hidden name appearing proves the checkbox worked, and a.TXT appearing proves the
    // keyboard moved the filter from Targa to all files.
    EXPECT_NE(std::find(seenHidden.begin(), seenHidden.end(), ".hidden.tga"), seenHidden.end());
    EXPECT_NE(std::find(seenHidden.begin(), seenHidden.end(), "a.TXT"), seenHidden.end());
    std::vector<std::string> rootRows = seenRoot;
    // Stops here on a short list, since the next comparison takes an iterator five places past the
    // beginning.
    ASSERT_GE(rootRows.size(), 6u);
    // self/ counts as a folder because its link resolves to one. Case is ignored, which puts
    // Zebra/ after self/, and the non-ASCII initial sorts behind the ASCII letters.
    EXPECT_EQ(std::vector<std::string>(rootRows.begin(), rootRows.begin() + 5),
              (std::vector<std::string>{"many/", "photos/", "self/", "Zebra/", "Ärger ünicode/"}));
    // The looping links are shown as the files they seem to be.
    EXPECT_NE(std::find(rootRows.begin(), rootRows.end(), "loopA"), rootRows.end());
    EXPECT_NE(std::find(rootRows.begin(), rootRows.end(), "readme"), rootRows.end());
}

// Each case types a name and presses Return. An accepted name closes the dialog before the third
// step, so stayed remains false; a refused one leaves it open for that step to record the message
// and for Escape to cancel.
TEST_F(FileDialog, TypedNamesAndPathsOpenFiles) {
    struct Case {
        const char *start;  // folder under the tree
        const char *typed;
        const char *expected;  // path under the tree; null: the dialog stays, then cancels
    } cases[] = {
        {"photos/", "shot10.tga", "photos/shot10.tga"},
        {"photos/", "../many/f7.txt", "many/f7.txt"},
        {"many/", "~/photos/a.TXT", "photos/a.TXT"},
        {"", "Ärger ünicode/naïve ☃.tga", "Ärger ünicode/naïve ☃.tga"},
        {"", "self/self/self/readme", "self/self/self/readme"},
        {"", "missing.tga", nullptr},
        {"", "loopA", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        static std::string typed, message;
        static bool stayed;
        // Assigned on every pass, not initialised at the declaration, because a static's
        // initialiser runs only once and later cases would see the first case's values.
        typed = c.typed;
        stayed = false;
        message.clear();
        stepAt = 0;
        steps() = {
            [](ZTPalette *d) { type(d, typed.c_str()); },
            [](ZTPalette *d) { key(d, SDLK_RETURN); },
            [](ZTPalette *) {
                stayed = true;
                message = zt::dialogs::shownMessage();
            },
            [](ZTPalette *d) { key(d, SDLK_ESCAPE); },
        };
        // A writable buffer, as the dialog both starts from this folder and writes the accepted
        // one back into it.
        char folder[1024];
        std::strcpy(folder, (root_ + c.start).c_str());
        TagItem tags[] = {{ZTFD_Folder, (unsigned long)folder}, {TagDone, 0}};
        std::string got = run(tags);
        if (c.expected) {
            EXPECT_EQ(got, root_ + c.expected);
            EXPECT_FALSE(stayed);
            // The folder written back is that of the chosen file, not the starting one: from
            // many/, typing ~/photos/a.TXT leaves photos/ here. Links are kept as typed, so the
            // self/self/self/ case is not shortened.
            EXPECT_EQ(std::string(folder), zt::dialogs::folderOf(root_ + c.expected));
        } else {
            EXPECT_EQ(got, "");
            EXPECT_TRUE(stayed);
            // The message has to name what was typed, so a general failure text would not pass.
            EXPECT_NE(message.find(c.typed), std::string::npos) << message;
        }
    }
}

// The first double click enters a folder and keeps the dialog open; the second lands on a file and
// accepts it, so no step is needed to close the dialog.
TEST_F(FileDialog, ClicksAndDoubleClicksGoIntoFoldersAndChooseFiles) {
    static std::string inPhotos;
    steps() = {
        // Row 1 is "photos/".
        [](ZTPalette *d) { doubleClickRow(d, 1); },
        [](ZTPalette *) { inPhotos = zt::dialogs::shownFolder(); },
        // Row 2 is "Shot3.TGA" (all files shown: a.TXT comes first).
        [](ZTPalette *d) { doubleClickRow(d, 2); },
    };
    char folder[1024];
    std::strcpy(folder, root_.c_str());
    TagItem tags[] = {{ZTFD_Folder, (unsigned long)folder}, {TagDone, 0}};
    std::string got = run(tags);
    EXPECT_EQ(inPhotos, root_ + "photos/");
    // Without a filter, photos lists a.TXT, shot1.tga, shot2.tga, Shot3.TGA and shot10.tga, so row
    // 2, counted from 0, is shot2.tga.
    EXPECT_EQ(got, root_ + "photos/shot2.tga");
}

TEST_F(FileDialog, KeyboardAloneWithTypeAheadOverAThousandFiles) {
    // Starts at -1, which is no row, so a step that never ran cannot pass for a selection.
    static int afterTyping = -1;
    steps() = {
        [](ZTPalette *d) { type(d, "f99"); },
        [](ZTPalette *d) { afterTyping = at(d, FD_List)->state; },
        [](ZTPalette *d) {
            key(d, SDLK_DOWN);
            key(d, SDLK_DOWN);
            key(d, SDLK_UP);
        },
        [](ZTPalette *d) { key(d, SDLK_RETURN); },
    };
    char folder[1024];
    // Given without a trailing slash; the remembered folder checked further down comes back with
    // one.
    std::strcpy(folder, (root_ + "many").c_str());
    TagItem tags[] = {{ZTFD_Folder, (unsigned long)folder}, {TagDone, 0}};
    std::string got = run(tags);
    // The prefix f99 also fits f990 to f999, but the first match in list order is wanted, and that
    // is row 99.
    EXPECT_EQ(afterTyping, 99);  // f0 ... f99 in numeric order
    // From row 99, two Downs and one Up end on row 100, so the arrow keys move the list's
    // selection while the name field is being typed in.
    EXPECT_EQ(got, root_ + "many/f100.txt");

    // The next dialog of the same purpose starts where this one ended.
    static std::string startedIn;
    stepAt = 0;
    steps() = {[](ZTPalette *) { startedIn = zt::dialogs::shownFolder(); },
               [](ZTPalette *d) { key(d, SDLK_ESCAPE); }};
    // With no tags at all there is no folder to start from, so the dialog falls back on the
    // remembered one.
    EXPECT_EQ(run(nullptr), "");
    EXPECT_EQ(startedIn, root_ + "many/");

    // With an error mode set the dialog answers unseen, as a user who cancels.
    SetErrorModeZT(1);
    EXPECT_EQ(run(nullptr), "");
    EXPECT_EQ(AskDirectoryZT(nullptr), nullptr);
    // The mode outlasts the calls above; left set, it would make later dialogs answer without
    // being shown.
    SetErrorModeZT(0);
}

// Two rows give four choices, numbered from 1: both types combined, Targa, Text, all files. Filter
// 2 therefore adds .tga to a bare name, while 4 adds nothing. Typing shot1 becomes shot1.tga,
// which exists and raises the replace question; new.tga does not exist and raises none.
TEST_F(FileDialog, SavingAddsTheExtensionAndAsksBeforeReplacing) {
    ZTFileTypeDescriptor types[] = {{"Targa", "tga", 0}, {"Text", "txt", 0}, {nullptr, nullptr, 0}};
    struct Case {
        const char *typed;
        unsigned long answerMode;  // how the replace question is answered
        int filter;                // choice id of the type filter
        const char *expected;      // null: still open after Return
    } cases[] = {
        {"new", 0, 2, "photos/new.tga"},
        {"shot1", 1, 2, "photos/shot1.tga"},
        {"shot1", 2, 2, nullptr},
        {"shot", 0, 4, "photos/shot"},        // all files: no extension
        {"shot.old", 0, 2, "photos/shot.old"},
        {"nowhere/x", 0, 2, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        static std::string typed;
        static int filter;
        static bool stayed;
        typed = c.typed;
        filter = c.filter;
        stayed = false;
        stepAt = 0;
        static unsigned long answerMode;
        answerMode = c.answerMode;
        steps() = {
            [](ZTPalette *d) {
                // Has to happen in a step: with the mode set before the call, the dialog itself
                // would be answered unseen and no step would run.
                SetErrorModeZT(answerMode);  // answers the replace question; the dialog is already shown
                SetGadgetStateZT(at(d, FD_Type), filter);
                // The dialog hears of the choice as from the drop-down.
                ZTEvent e{};
                e.kind = ZTEV_Gadget;
                e.data = (unsigned long)at(d, FD_Type);
                e.palette = d;
                d->callback(&e);
                type(d, typed.c_str());
            },
            [](ZTPalette *d) { key(d, SDLK_RETURN); },
            [](ZTPalette *) { stayed = true; },
            [](ZTPalette *d) { key(d, SDLK_ESCAPE); },
        };
        ZTFileTypeDescriptor *chosen = nullptr;
        char folder[1024];
        std::strcpy(folder, (root_ + "photos/").c_str());
        TagItem tags[] = {{ZTFD_Folder, (unsigned long)folder}, {ZTFD_Save, 1}, {ZTFD_FileTypes, (unsigned long)types},
                          {ZTFD_FileType, (unsigned long)&chosen}, {TagDone, 0}};
        std::string got = run(tags);
        // Put back before the next case, whose dialog must open visibly.
        SetErrorModeZT(0);
        if (c.expected) {
            EXPECT_EQ(got, root_ + c.expected);
            EXPECT_FALSE(stayed);
            // The all-files choice belongs to no row of the table, so it is reported as null.
            EXPECT_EQ(chosen, c.filter == 2 ? &types[0] : nullptr);
        } else {
            EXPECT_EQ(got, "");
            EXPECT_TRUE(stayed);
            EXPECT_EQ(chosen, nullptr);  // cancelled: untouched
        }
    }
}

TEST_F(FileDialog, AnUnreadableFolderShowsItsErrorInTheDialog) {
    std::string locked = tree_.folder("locked");
    tree_.write("locked/inside.txt", "x");
    // Takes away every permission, so neither the owner nor others can list the folder.
    chmod(locked.c_str(), 0);
    // Root reads every folder; the check runs with an ordinary user's file rights.
    bool asRoot = geteuid() == 0;
    if (asRoot) {
        // The borrowed identity must still be able to pass through the tree's root; otherwise the
        // failure would come from there and not from the locked folder.
        chmod(root_.c_str(), 0755);
        // Linux keeps a separate user id for file access. Changing it alone drops root's right to
        // bypass permissions while the process stays root otherwise, and it can be set back.
        setfsuid(65534);
        // Tries the folder directly first. If it still opens, the environment does not enforce the
        // permissions and the test could prove nothing, so it skips.
        int probe = open(locked.c_str(), O_RDONLY | O_DIRECTORY);
        if (probe >= 0) {
            close(probe);
            // Root's identity returns before the chmod, because an ordinary user may not change
            // the mode of a folder owned by root.
            setfsuid(0);
            chmod(locked.c_str(), 0755);
            GTEST_SKIP() << "no file-rights identity makes the folder unreadable here";
        }
    }
    static std::string message;
    static size_t rowCount;
    steps() = {[](ZTPalette *d) {
                   message = zt::dialogs::shownMessage();
                   rowCount = rows(d).size();
                   key(d, SDLK_ESCAPE);
               }};
    char folder[1024];
    std::strcpy(folder, locked.c_str());
    TagItem tags[] = {{ZTFD_Folder, (unsigned long)folder}, {TagDone, 0}};
    std::string got = run(tags);
    // Undone in the same order as on the skip path, and before the checks, so the tree can be
    // removed even when one of them fails.
    if (asRoot) setfsuid(0);
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(got, "");
    // The folder does contain inside.txt, so zero rows means the listing failed.
    EXPECT_EQ(rowCount, 0u);
    EXPECT_NE(message.find(std::strerror(EACCES)), std::string::npos) << message;
    EXPECT_EQ(std::string(folder), locked);
}

TEST_F(FileDialog, FolderDialogReturnsTheFolderEntered) {
    static std::vector<std::string> listed;
    steps() = {
        [](ZTPalette *d) {
            listed = rows(d);
            doubleClickRow(d, 1);  // photos/
        },
        [](ZTPalette *d) { key(d, SDLK_RETURN); },
    };
    char folder[1024];
    std::strcpy(folder, root_.c_str());
    // The variadic form takes the tag pairs inline, ended by TagDone, in place of an array.
    char *spec = AskDirectoryZT(ZTFD_Folder, (unsigned long)folder, TagDone);
    // Stops on null, since building a string from a null pointer is undefined.
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(std::string(spec), root_ + "photos/");
    EXPECT_EQ(std::string(folder), root_ + "photos/");
    FreeFileSpecZT(spec);
    for (const std::string &r : listed) EXPECT_EQ(r.back(), '/') << r;  // folders only
}

// A sixth of the grid is narrower than "Cancel" on a small screen.
TEST_F(FileDialog, ButtonsHoldTheirLabels) {
    static std::vector<std::string> problems;
    // The static list keeps its contents when the test is repeated in one process.
    problems.clear();
    steps() = {
        [](ZTPalette *d) {
            using zt::dialogs::FD_Cancel;
            for (unsigned short id : {FD_Up, FD_Cancel, FD_Accept}) {
                ZTItem *b = at(d, id);
                // Space left over once the label is drawn; under 8 pixels in total counts as too
                // tight.
                long room = b->width - zt::wl::textWidth(zt::wl::UIFont::Standard, b->text);
                if (room < 8) problems.push_back(std::string(b->text) + " has " + std::to_string(room) + " px beside it");
            }
            ZTItem *cancel = at(d, FD_Cancel), *accept = at(d, FD_Accept);
            if (cancel->width != accept->width) problems.push_back("Cancel and the accept button differ in width");
            // Two spans overlap when each begins before the other ends, whichever is on the left.
            // Cancel at 100 with width 60 and accept at 150 overlap, as 150 < 160; accept at 160
            // only touches it.
            if (accept->x < cancel->x + cancel->width && cancel->x < accept->x + accept->width)
                problems.push_back("the accept button overlaps Cancel");
            key(d, SDLK_ESCAPE);
        },
    };
    TagItem tags[] = {{TagDone, 0}};
    EXPECT_EQ(run(tags), "");
    // Proves the measuring step ran; had it not, the empty problem list would pass unnoticed.
    EXPECT_EQ(stepAt, 1u);
    for (const std::string &p : problems) ADD_FAILURE() << p;
}

unsigned long readsTiff(ZTFormatDesc *) { return ZTFP_Read; }

TEST_F(FileDialog, TheChosenFilterNamesItsFormatModule) {
    tree_.write("photos/scan.tif", "x");
    static uint32_t tif[] = {0x74696600u};
    ZTFormatDesc tiff{};
    tiff.importProperties = readsTiff;
    tiff.extensions = tif;
    tiff.extCount = 1;
    // The list links to a node on this function's stack, so the module has to be removed before
    // the function returns.
    AddTail(&ZTEnv->formatModuleList, &tiff.node);
    struct Case {
        ZTFormatDesc *start;     // the module whose filter is selected first
        int selected;            // the choice shown first
        ZTFormatDesc *returned;  // the module reported for the chosen filter
    } cases[] = {{nullptr, 1, nullptr}, {&tiff, 2, &tiff}};
    for (const Case &c : cases) {
        static int shownChoice;
        stepAt = 0;
        steps() = {[](ZTPalette *d) {
                       shownChoice = at(d, FD_Type)->state;
                       type(d, "scan.tif");
                   },
                   [](ZTPalette *d) { key(d, SDLK_RETURN); }};
        // Used both ways: it selects the first filter and receives the module of the final one.
        ZTFormatDesc *format = c.start;
        char folder[1024];
        std::strcpy(folder, (root_ + "photos/").c_str());
        TagItem tags[] = {{ZTFD_Folder, (unsigned long)folder}, {ZTFD_FormatModules, 1},
                          {ZTFD_Format, (unsigned long)&format}, {TagDone, 0}};
        EXPECT_EQ(run(tags), root_ + "photos/scan.tif");
        EXPECT_EQ(shownChoice, c.selected);  // 1: the combined filter
        EXPECT_EQ(format, c.returned);
    }
    Remove(&tiff.node);
}

// ---------------------------------------------------------------------------
// Filters

unsigned long readsOnly(ZTFormatDesc *) { return ZTFP_Read; }
// Can read and write, yet the in-memory flag keeps it out of the filters for opening and for
// saving alike.
unsigned long readsInMemory(ZTFormatDesc *) { return ZTFP_Read | ZTFP_Write | ZTFP_InMemory; }
unsigned long writes(ZTFormatDesc *) { return ZTFP_Write; }

class Filters : public RealGui {};

// Checks the filter list in its variants: a single row gets no combined entry (2 filters), two
// rows do (4), and modules join only if they can do what the dialog is for.
TEST_F(Filters, BuiltFromRowsAndModules) {
    using zt::dialogs::buildFilters;
    ZTFileTypeDescriptor one[] = {{"Targa", "tga", 0}, {nullptr, nullptr, 0}};
    ZTFileTypeDescriptor two[] = {{"Targa", "tga", 0}, {"Text", "txt", 0}, {nullptr, nullptr, 0}};
    auto a = buildFilters(one, false, false);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].description, "Targa (*.tga)");
    EXPECT_EQ(a[0].patterns, std::vector<std::string>{"*.tga"});
    EXPECT_EQ(a[1].patterns, std::vector<std::string>{"*.*"});
    auto b = buildFilters(two, false, false);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].patterns, (std::vector<std::string>{"*.tga", "*.txt"}));
    EXPECT_NE(b[0].description.find("(*.tga;*.txt)"), std::string::npos);

    uint32_t tif[] = {0x74696600u, 0x74696666u}, mem[] = {0x6D656D00u};
    ZTFormatDesc reader{}, memory{}, writer{};
    reader.importProperties = readsOnly;
    reader.extensions = tif;
    reader.extCount = 2;
    AddName(&reader.node, "TIFF");
    memory.importProperties = readsInMemory;
    memory.extensions = mem;
    memory.extCount = 1;
    // Shares its extension with the in-memory module, so only their properties can tell them apart
    // in the results below.
    writer.importProperties = writes;
    writer.extensions = mem;
    writer.extCount = 1;
    AddTail(&ZTEnv->formatModuleList, &reader.node);
    AddTail(&ZTEnv->formatModuleList, &memory.node);
    AddTail(&ZTEnv->formatModuleList, &writer.node);
    // Opening leaves out the writer because it cannot read.
    auto c = buildFilters(one, true, false);
    ASSERT_EQ(c.size(), 4u);  // combined, the row, TIFF (the memory module never), all files
    EXPECT_EQ(c[2].description, "TIFF (*.tif;*.tif)");
    EXPECT_EQ(c[2].source, &reader);
    // The combined filter strings together the patterns of the row and the module in order, one
    // per extension, without merging repeats.
    EXPECT_EQ(c[0].patterns, (std::vector<std::string>{"*.tga", "*.tif", "*.tif"}));
    auto s = buildFilters(nullptr, true, true);
    ASSERT_EQ(s.size(), 3u);  // saving: only the writer
    EXPECT_EQ(s[1].source, &writer);
    Remove(&reader.node);
    Remove(&memory.node);
    Remove(&writer.node);
    // AddName allocated this name, and unlinking the node does not release it.
    FreeMemoryZT(reader.node.name);

    // Three characters packed from the high byte down, 0x74 t, 0x67 g, 0x61 a, with the zero byte
    // dropped.
    EXPECT_EQ(zt::dialogs::extensionOfWord(0x74676100u), "tga");
    EXPECT_EQ(zt::dialogs::defaultExtension(a[0]), ".tga");
    // A wildcard for everything offers no extension to add, which is why saving under all files
    // keeps the name as typed.
    EXPECT_EQ(zt::dialogs::defaultExtension(a[1]), "");
    EXPECT_TRUE(zt::dialogs::matchesFilter(a[0], "SHOT.TGA"));
    // The pattern has to match through to the end of the name, so a longer extension is refused.
    EXPECT_FALSE(zt::dialogs::matchesFilter(a[0], "shot.tgax"));
}

TEST(FolderView, NaturalOrderAndTypedPaths) {
    using zt::dialogs::absolutePath;
    using zt::dialogs::naturalLess;
    std::vector<std::string> names{"b10", "B2", "a", "b1", "img007", "img7", "img010", "Ärger", "zeta"};
    std::sort(names.begin(), names.end(), naturalLess);
    // Digit runs compare by value, so b10 follows B2. Equal values fall back on the zeros: img007
    // and img7 are both 7, the padded one goes first, and img010 follows as 10.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b1", "B2", "b10", "img007", "img7", "img010", "zeta", "Ärger"}));
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(absolutePath("/a/b/", "c"), "/a/b/c");
    // The base gives /a/b, the two dots drop b, the single dot vanishes, and c/d is appended.
    EXPECT_EQ(absolutePath("/a/b/", "../c/./d"), "/a/c/d");
    // A path that ends by naming a folder through dots or a bare ~ keeps its trailing slash.
    EXPECT_EQ(absolutePath("/a/b/", ".."), "/a/");
    EXPECT_EQ(absolutePath("/a/b/", "~"), "/home/u/");
    EXPECT_EQ(absolutePath("/a/b/", "~/x"), "/home/u/x");
    // A leading slash discards the base folder, and going up from the root stays at the root.
    EXPECT_EQ(absolutePath("/a/b/", "/../../etc"), "/etc");
    // The tilde stands for home only when alone or followed by a slash; here it is part of an
    // ordinary name.
    EXPECT_EQ(absolutePath("/a/b/", "~x"), "/a/b/~x");
}

}  // namespace
