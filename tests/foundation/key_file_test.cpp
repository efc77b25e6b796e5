// Key files read into key sections, look-ups, dispatch and menu labels.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <utility>
#include <vector>

#include "foundation/key_file_parser.h"
#include "foundation/key_names.h"
#include "foundation/key_sections.h"
#include "support/library_fixture.h"

namespace {

// Big lies above 65535 on purpose: it is a known action name whose number does not fit a key
// entry.
enum Action : uint32_t { Save = 1, Undo, Select, Open, Close, Play, Stop, Zoom, Big = 70000 };

const ZTKeyActionName MainActions[] = {{"Save", Save},   {"Undo", Undo}, {"Select", Select},
                                       {"Open", Open},   {"Close", Close}, {"Big", Big},
                                       {nullptr, 0}};
// Close stands in this table and in MainActions, so one action can be bound in two sections.
const ZTKeyActionName ViewerActions[] = {{"Play", Play}, {"Stop", Stop}, {"Zoom", Zoom}, {"Close", Close}, {nullptr, 0}};

// String ids the test's string lookup knows.
constexpr unsigned long ToolsNameId = 900, ZoomTextId = 901, StopTextId = 902;
// These actions have ids instead of names; the parser gets their texts from the lookup function it
// is handed.
const ZTKeyActionId ToolActions[] = {{ZoomTextId, Zoom}, {StopTextId, Stop}, {0, 0}};

// Stands in for the library's string tables, so the parser can be tested without string files.
// Unknown ids give an empty text.
const char *testText(unsigned long id) {
    switch (id) {
    case ToolsNameId: return "Tools";
    case ZoomTextId: return "Zoom";
    case StopTextId: return "Stop";
    default: return "";
    }
}

// Collects what the parser reports, as message id and subject, in order. It lives outside the
// fixture because recordReport is a plain function with no access to the test object, so SetUp has
// to empty it.
std::vector<std::pair<unsigned long, std::string>> reports;
void recordReport(unsigned long id, const char *subject) { reports.emplace_back(id, subject); }

// Links three sections, main_ to viewer_ to tools_, and parses key text from memory into them.
// Look-ups that start at main_ therefore search all three, and those that start at viewer_ skip
// the first. TearDown releases only what is reachable from main_; a test that reads into another
// chain has to release it itself.
class KeyFiles : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        reports.clear();
        main_.name = "Main";
        main_.actionNames = MainActions;
        main_.next = &viewer_;
        viewer_.name = "Viewer";
        viewer_.actionNames = ViewerActions;
        viewer_.next = &tools_;
        tools_.nameId = ToolsNameId;
        tools_.actionIds = ToolActions;
    }
    void TearDown() override {
        CleanupKeySectionZT(&main_);
        LibraryTest::TearDown();
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test continues with its own
    // checks.
    void read(const std::string &text) {
        ASSERT_TRUE(zt::keys::parseKeyText(text.data(), text.size(), &main_, {testText, recordReport}));
    }
    unsigned long action(ZTKeySection *chain, long key, unsigned long modifiers = 0) {
        return GetKeyActionZT(chain, key, modifiers);
    }
    // Copies a section's entries up to the one with key 0, which ends the array. A section without
    // entries has a null keys pointer and gives an empty list.
    std::vector<ZTKeyEntry> entries(const ZTKeySection &section) {
        std::vector<ZTKeyEntry> v;
        if (section.keys)
            for (const ZTKeyEntry *e = section.keys; e->key; ++e) v.push_back(*e);
        return v;
    }

    ZTKeySection main_{}, viewer_{}, tools_{};
};

TEST_F(KeyFiles, EntryLinesBindKeysWithModifiers) {
    struct Case {
        const char *line;
        long key;
        unsigned long modifiers;
        unsigned long action;
    };
    // COMMAND and CONTROL set the same modifier, as do OPTION and ALT. A capital letter stands for
    // the small one with Shift, so "A" is 'a' with ZTQ_Shift. "enter" means ZTKEY_Return and
    // "RETURN" means ZTKEY_KeypadEnter. The last line holds a two-byte UTF-8 character: C3 A9
    // decodes to 0xE9.
    const Case cases[] = {
        {"CONTROL SHIFT f1 Save", ZTKEY_F1, 0x600, Save},
        {"COMMAND z Undo", 'z', ZTQ_Control, Undo},
        {"A Select", 'a', ZTQ_Shift, Select},
        {"option alt o Open", 'o', ZTQ_Alt, Open},
        {"Control space Close", ZTKEY_Space, ZTQ_Control, Close},
        {"shift F15 Save", ZTKEY_F15, ZTQ_Shift, Save},
        {"PageDown Open", ZTKEY_PageDown, 0, Open},
        {"enter Undo", ZTKEY_Return, 0, Undo},
        {"RETURN Select", ZTKEY_KeypadEnter, 0, Select},
        {"ALT 7 Close", '7', ZTQ_Alt, Close},
        {"\xC3\xA9 Save", 0xE9, 0, Save},  // a character beyond ASCII
    };
    for (const Case &c : cases) {
        CleanupKeySectionZT(&main_);
        read(std::string("Section Main\n") + c.line + "\n");
        EXPECT_EQ(action(&main_, c.key, c.modifiers), c.action) << c.line;
        // Modifiers must match exactly. Flipping Shift adds it to most cases and removes it from
        // those that have it, and neither form may find the binding.
        EXPECT_EQ(action(&main_, c.key, c.modifiers ^ ZTQ_Shift), 0u) << c.line;
        EXPECT_TRUE(reports.empty()) << c.line;
    }
}

TEST_F(KeyFiles, KeywordsNamesAndLineEndsAreForgiving) {
    // Mixes "\r\n", a lone "\r" and "\n" as line ends, with tabs, repeated blanks, indented lines
    // and comments. Keywords, section names and action names match in any case, but the case of a
    // key letter counts: S and Z bring Shift with them.
    read("// shortcuts\r\n"
         "   \t\r\n"
         "section  main\r"
         "\tcontrol\tS\tsave\r\n"
         "  // a comment inside\n"
         "COMMAND   Z   UNDO\n");
    EXPECT_EQ(action(&main_, 's', ZTQ_Control | ZTQ_Shift), Save);
    EXPECT_EQ(action(&main_, 'z', ZTQ_Control | ZTQ_Shift), Undo);
    EXPECT_TRUE(reports.empty());
}

TEST_F(KeyFiles, ExtraNumberIsKept) {
    // A number after the action is stored with the entry. It is 0 when missing or, like "x9", not
    // a number, and neither case drops the binding. 70000 keeps its low 16 bits: 70000 - 65536 =
    // 4464.
    read("Section Main\nCONTROL s Save 12\nCONTROL o Open -3\nCONTROL u Undo\nCONTROL c Close x9\n"
         "CONTROL a Select 70000\n");
    auto e = entries(main_);
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].extra, 12);
    EXPECT_EQ(e[1].extra, -3);
    EXPECT_EQ(e[2].extra, 0);
    EXPECT_EQ(e[3].extra, 0);
    EXPECT_EQ(e[4].extra, int16_t(70000 - 65536));  // kept in 16 bits
}

TEST_F(KeyFiles, LookupsIgnoreQualifiersThatAreNotModifiers) {
    read("Section Main\nCONTROL s Save\n");
    // Mouse buttons, caps lock, repeat and similar bits are masked out before comparing, so they
    // neither block nor cause a match. Control, Shift and Alt do count: without Control the same
    // key finds nothing.
    unsigned long noise = ZTQ_LeftButton | ZTQ_CapsLock | ZTQ_Repeat | ZTQ_Released | ZTQ_ContextPending;
    EXPECT_EQ(action(&main_, 's', ZTQ_Control | noise), Save);
    EXPECT_EQ(action(&main_, 's', 0), 0u);
    EXPECT_EQ(action(nullptr, 's', ZTQ_Control), 0u);
    EXPECT_EQ(action(&main_, 0, 0), 0u);
    EXPECT_EQ(action(&main_, -5, 0), 0u);
    EXPECT_EQ(action(&main_, 0x10073, 0), 0u);  // beyond 16 bits: no wrap-around to 's'
}

TEST_F(KeyFiles, SecondBindingInOneSectionIsReportedAndIgnored) {
    // The third binding repeats both the key and the modifiers of the first, so it is dropped and
    // takes up no entry. Its report names the key in display form, "Ctrl+S", not as the file
    // spells it.
    read("Section Main\nCONTROL s Save\ncontrol S Open\nCONTROL s Open\n"
         "Section Viewer\nCONTROL s Play\n");
    EXPECT_EQ(action(&main_, 's', ZTQ_Control), Save);
    EXPECT_EQ(action(&main_, 's', ZTQ_Control | ZTQ_Shift), Open);  // S is s with shift
    EXPECT_EQ(action(&viewer_, 's', ZTQ_Control), Play);  // the same key in another section
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (std::pair<unsigned long, std::string>{503002, "Ctrl+S"}));
    EXPECT_EQ(entries(main_).size(), 2u);
}

TEST_F(KeyFiles, FirstSectionOfTheChainWins) {
    // The order of the chain decides, not that of the file: Viewer is read first, yet a look-up
    // from main_ finds Main's Ctrl+W. Starting at viewer_ gives Viewer's own binding.
    read("Section Viewer\nCONTROL w Close\nF1 Zoom\nSection Main\nCONTROL w Open\n");
    EXPECT_EQ(action(&main_, 'w', ZTQ_Control), Open);
    EXPECT_EQ(action(&viewer_, 'w', ZTQ_Control), Close);
    EXPECT_EQ(action(&main_, ZTKEY_F1), Zoom);  // found further down the chain
}

TEST_F(KeyFiles, ConditionalsSelectWindowsLines) {
    // "Windows" and "Windows95" hold, while "Mac" and "Win" do not; IF and IFDEF work alike, in
    // any case. Skipped lines are not bound and cause no reports.
    read("Section Main\n"
         "if Mac\nCONTROL s Save\nendif\n"
         "IF Windows\nCONTROL o Open\nELSE\nCONTROL u Undo\nENDIF\n"
         "ifdef Windows95\nCONTROL c Close\nelse\nCONTROL a Select\nendif\n"
         "if Win\nF2 Save\nendif\n"
         "F3 Undo\n");
    EXPECT_EQ(action(&main_, 's', ZTQ_Control), 0u);
    EXPECT_EQ(action(&main_, 'o', ZTQ_Control), Open);
    EXPECT_EQ(action(&main_, 'u', ZTQ_Control), 0u);
    EXPECT_EQ(action(&main_, 'c', ZTQ_Control), Close);
    EXPECT_EQ(action(&main_, 'a', ZTQ_Control), 0u);
    EXPECT_EQ(action(&main_, ZTKEY_F1 + 1), 0u);
    EXPECT_EQ(action(&main_, ZTKEY_F1 + 2), Undo);
    EXPECT_TRUE(reports.empty());
}

TEST_F(KeyFiles, ConditionalsAlsoSelectSectionLines) {
    // The skipped Section line must not count as a use of Main. Otherwise the second one would be
    // reported as a repeated section and its entries lost.
    read("if Mac\nSection Main\nCOMMAND q Close\nelse\nSection Main\nCONTROL w Close\nendif\n");
    EXPECT_EQ(action(&main_, 'w', ZTQ_Control), Close);
    EXPECT_EQ(action(&main_, 'q', ZTQ_Control), 0u);
    EXPECT_TRUE(reports.empty());
}

TEST_F(KeyFiles, UnknownNamesAreReported) {
    read("Section Main\nCONTROL s Frobnicate\nCONTROL NOSUCHKEY Save\nSHIFT CONTROL\nF16 Save\n"
         "CONTROL b Big\nCONTROL o\nCONTROL u Undo\n");
    EXPECT_EQ(action(&main_, 's', ZTQ_Control), 0u);  // bound to nothing
    EXPECT_EQ(action(&main_, 'b', ZTQ_Control), 0u);  // does not fit a 16-bit entry
    EXPECT_EQ(action(&main_, 'o', ZTQ_Control), 0u);
    EXPECT_EQ(action(&main_, 'u', ZTQ_Control), Undo);
    // One report for each faulty line, in file order. The subject is the word that was not
    // understood; a line of modifiers alone is reported whole, and a missing action gives an empty
    // subject. Big is known, but 70000 exceeds the 65535 an entry can hold.
    std::vector<std::pair<unsigned long, std::string>> expected = {
        {503001, "Frobnicate"}, {503001, "NOSUCHKEY"}, {503001, "SHIFT CONTROL"},
        {503001, "F16"},        {503001, "Big"},       {503001, ""}};
    EXPECT_EQ(reports, expected);
    // The unbound entries still hold their keys: binding them again is a duplicate.
    reports.clear();
    CleanupKeySectionZT(&main_);
    read("Section Main\nCONTROL s Frobnicate\nCONTROL s Save\n");
    EXPECT_EQ(action(&main_, 's', ZTQ_Control), 0u);
    EXPECT_EQ(reports.back().first, 503002u);
}

TEST_F(KeyFiles, LinesOutsideKnownSectionsAreKeptNowhere) {
    // Entries before the first Section line, under an unknown name or under no name are dropped
    // without a report. An unknown section also ends the one before it, so its lines do not fall
    // into that one.
    read("CONTROL s Save\nSection Nowhere\nCONTROL o Open\nSection\nCONTROL u Undo\n"
         "Section Main\nCONTROL c Close\n");
    EXPECT_EQ(action(&main_, 's', ZTQ_Control), 0u);
    EXPECT_EQ(action(&main_, 'o', ZTQ_Control), 0u);
    EXPECT_EQ(action(&main_, 'u', ZTQ_Control), 0u);
    EXPECT_EQ(action(&main_, 'c', ZTQ_Control), Close);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(entries(viewer_).size(), 0u);
    EXPECT_EQ(viewer_.keys, nullptr);
}

TEST_F(KeyFiles, SectionNamedTwiceKeepsItsFirstEntries) {
    // The third Section line matches Main again in another case. Its lines are skipped, and the
    // report gives the name as spelled there.
    read("Section Main\nCONTROL s Save\nSection Viewer\nF1 Play\nSection MAIN\nCONTROL o Open\n");
    EXPECT_EQ(action(&main_, 's', ZTQ_Control), Save);
    EXPECT_EQ(action(&main_, 'o', ZTQ_Control), 0u);
    EXPECT_EQ(reports, (std::vector<std::pair<unsigned long, std::string>>{{503004, "MAIN"}}));
}

TEST_F(KeyFiles, SectionsAndActionsNamedByStringIds) {
    // Only the section's own action table is searched. Play exists in ViewerActions, but
    // ToolActions lacks it, so F6 is reported and stays unbound.
    read("Section tools\nF4 zoom\nF5 Stop\nF6 Play\n");
    EXPECT_EQ(action(&tools_, ZTKEY_F1 + 3), Zoom);
    EXPECT_EQ(action(&tools_, ZTKEY_F1 + 4), Stop);
    EXPECT_EQ(action(&tools_, ZTKEY_F1 + 5), 0u);  // Play is not one of its actions
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(KeyFiles, SectionNamesMayHoldBlanks) {
    ZTKeySection clip{};
    clip.name = "Clip Editor";
    clip.actionNames = MainActions;
    // Takes viewer_ and tools_ out, leaving a chain of main_ and the local section only.
    viewer_.next = nullptr;
    tools_.next = nullptr;
    main_.next = &clip;
    // The whole rest of the line is tried as a name, which finds "Clip Editor". "Main  trailing
    // words" matches no section as a whole, so its first word decides.
    read("Section Clip Editor\nF1 Open\nSection Main  trailing words\nF2 Save\n");
    EXPECT_EQ(action(&clip, ZTKEY_F1), Open);
    EXPECT_EQ(action(&main_, ZTKEY_F1 + 1), Save);  // the first word names it
    // Release first and unlink after: the clean-up follows next to reach clip. TearDown walks the
    // chain again when clip is gone, so main_ may no longer point to it.
    CleanupKeySectionZT(&main_);
    main_.next = nullptr;  // the local section goes before the fixture's clean-up
}

TEST_F(KeyFiles, EmptyTextLeavesTheChainWithoutEntries) {
    // Text without bindings allocates nothing: both pointers stay null, and look-ups treat that as
    // an empty section.
    for (std::string text : {"", "\n\n   \r\n", "// only\n  // comments\n"}) {
        read(text);
        EXPECT_EQ(main_.block, nullptr);
        EXPECT_EQ(main_.keys, nullptr);
        EXPECT_EQ(action(&main_, 's', ZTQ_Control), 0u);
    }
}

TEST_F(KeyFiles, CleanupReleasesEveryEntry) {
    read("Section Main\nCONTROL s Save\nSection Viewer\nF1 Play\n");
    ASSERT_NE(main_.block, nullptr);
    // One block holds the entries of the whole chain. Clean-up therefore has to start at the
    // section that was first when the text was read.
    EXPECT_EQ(viewer_.block, nullptr);  // the first section owns the block
    CleanupKeySectionZT(&main_);
    for (ZTKeySection *s : {&main_, &viewer_, &tools_}) {
        EXPECT_EQ(s->keys, nullptr);
        EXPECT_EQ(s->block, nullptr);
    }
    EXPECT_EQ(action(&main_, 's', ZTQ_Control), 0u);
    CleanupKeySectionZT(nullptr);
    // Reading again replaces what was read.
    read("Section Main\nCONTROL s Save\n");
    read("Section Main\nCONTROL o Open\n");
    EXPECT_EQ(action(&main_, 's', ZTQ_Control), 0u);
    EXPECT_EQ(action(&main_, 'o', ZTQ_Control), Open);
}

TEST_F(KeyFiles, KeyForActionFindsTheFirstBinding) {
    read("Section Main\nCONTROL s Save\nF2 Save\nSection Viewer\nshift F1 Zoom\n");
    // The result packs key code and modifiers into one number: 's' with Control is 0x73 | 0x200 =
    // 0x273. Of Save's two bindings the earlier one in the file is given. Zoom is bound only in
    // Viewer, so the search goes on down the chain. An unbound action and action 0 both give 0.
    EXPECT_EQ(zt::keys::keyForAction(&main_, Save), uint32_t('s' | ZTQ_Control));
    EXPECT_EQ(zt::keys::keyForAction(&main_, Zoom), uint32_t(ZTKEY_F1 | ZTQ_Shift));
    EXPECT_EQ(zt::keys::keyForAction(&main_, Undo), 0u);
    EXPECT_EQ(zt::keys::keyForAction(&main_, 0), 0u);
}

TEST_F(KeyFiles, ProcessKeyEventAnswersWhetherAShortcutWasFound) {
    read("Section Main\nCONTROL s Save\n");
    EXPECT_EQ(ProcessKeyEventZT(&main_, 's', ZTQ_Control), 1);
    // The release of a key triggers nothing. The check has to happen here, because the look-up
    // itself ignores ZTQ_Released.
    EXPECT_EQ(ProcessKeyEventZT(&main_, 's', ZTQ_Control | ZTQ_Released), 0);
    EXPECT_EQ(ProcessKeyEventZT(&main_, 'o', ZTQ_Control), 0);
    EXPECT_EQ(ProcessKeyEventZT(nullptr, 's', ZTQ_Control), 0);
}

TEST_F(KeyFiles, DispatchPrefersThePaletteChainUnlessModal) {
    read("Section Main\nCONTROL s Save\nCONTROL o Open\n");
    ZTKeySection palette{};
    palette.name = "Palette";
    palette.actionNames = ViewerActions;
    const std::string text = "Section Palette\nCONTROL s Play\n";
    // The palette is parsed as a chain of its own, so it owns a separate block and leaves main_'s
    // entries alone.
    ASSERT_TRUE(zt::keys::parseKeyText(text.data(), text.size(), &palette, {testText, recordReport}));
    // dispatchKeyPress takes the application's chain from the environment; only the palette chain
    // is passed in.
    env->keySection = &main_;

    EXPECT_EQ(zt::keys::dispatchKeyPress(&palette, false, 's', ZTQ_Control), 1);
    EXPECT_EQ(zt::keys::dispatchKeyPress(&palette, false, 'o', ZTQ_Control), 1);  // the application's
    EXPECT_EQ(zt::keys::dispatchKeyPress(&palette, true, 'o', ZTQ_Control), 0);   // modal: only its own
    EXPECT_EQ(zt::keys::dispatchKeyPress(&palette, true, 's', ZTQ_Control), 1);
    EXPECT_EQ(zt::keys::dispatchKeyPress(nullptr, false, 'o', ZTQ_Control), 1);
    EXPECT_EQ(zt::keys::dispatchKeyPress(nullptr, false, 'o', ZTQ_Control | ZTQ_Released), 0);
    EXPECT_EQ(zt::keys::dispatchKeyPress(nullptr, false, 'x', ZTQ_Control), 0);

    env->keySection = nullptr;  // the fixture's chain is released by the fixture
    // TearDown does not reach the palette, so its entries are released before it leaves scope.
    CleanupKeySectionZT(&palette);
}

TEST(KeyNames, FileNamesGiveTheirCodes) {
    struct Case {
        const char *word;
        uint32_t code;
    };
    // Function keys run from 288 without gaps, so Fn is 287 + n: F10 gives 297 and F15 gives 302.
    // F0, F16 and the zero-padded F01 are refused with 0. "Z" gives 'z' | 0x400, the small letter
    // with the Shift bit. Single characters must be printable and fit one byte: U+0085 is a
    // control character, U+0120 and U+20AC are too large, and a lone C3 is an incomplete sequence.
    const Case cases[] = {
        {"F1", 288},         {"f9", 296},         {"F10", 297},       {"F15", 302},
        {"LEFTARROW", 303},  {"rightarrow", 304}, {"UpArrow", 305},   {"DOWNARROW", 306},
        {"HELP", 307},       {"DELETE", 308},     {"BACKSPACE", 309}, {"ENTER", 310},
        {"HOME", 311},       {"END", 312},        {"TAB", 313},       {"PAGEUP", 314},
        {"PAGEDOWN", 315},   {"ESC", 316},        {"RETURN", 317},    {"CAPSLOCK", 318},
        {"space", 32},       {"SPACE", 32},       {"a", 'a'},         {"Z", 'z' | 0x400},
        {"/", '/'},          {"F0", 0},           {"F16", 0},         {"F01", 0},
        {"Fx", 0},           {"", 0},             {"LEFT", 0},        {"\x01", 0},
        {"\xC2\x85", 0},     {"\xC4\xA0", 0},     {"\xE2\x82\xAC", 0}, {"\xC3", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(zt::keys::keyFromWord(c.word), c.code) << c.word;
}

class MenuLabels : public LibraryTest {};

TEST_F(MenuLabels, KeysFollowTheTextAfterATab) {
    struct Case {
        const char *text;
        uint32_t key;
        const char *label;
    };
    // Modifiers appear in the fixed order Ctrl, Shift, Alt, and ASCII letters are shown as
    // capitals. Caps lock has no display name, so only "Ctrl+" remains. Key 0 adds neither a tab
    // nor a key, and 0xE9 is written back as its two UTF-8 bytes.
    const Case cases[] = {
        {"Open", ZTKEY_F1 | ZTQ_Control | ZTQ_Shift, "Open\tCtrl+Shift+F1"},
        {"Undo", 'z' | ZTQ_Control, "Undo\tCtrl+Z"},
        {"Play", ZTKEY_Space, "Play\tSpace"},
        {"All", 'a' | ZTQ_Control | ZTQ_Shift | ZTQ_Alt, "All\tCtrl+Shift+Alt+A"},
        {"Back", ZTKEY_Left | ZTQ_Alt, "Back\tAlt+Left Arrow"},
        {"Erase", ZTKEY_Delete, "Erase\tDel"},
        {"Confirm", ZTKEY_KeypadEnter, "Confirm\tEnter"},
        {"Caps", ZTKEY_CapsLock | ZTQ_Control, "Caps\tCtrl+"},
        {"Plain", 0, "Plain"},
        {"Accent", 0xE9, "Accent\t\xC3\xA9"},
    };
    for (const Case &c : cases) {
        char out[128];
        size_t length = zt::keys::menuLabel(c.text, false, c.key, out, sizeof out);
        EXPECT_STREQ(out, c.label);
        // The returned length counts bytes without the terminating null.
        EXPECT_EQ(length, std::strlen(c.label));
    }
}

TEST_F(MenuLabels, TextIsCutAtFiftyCharacters) {
    std::string text(60, 'x');
    text.replace(45, 2, "\xC3\xA9");  // one character of two bytes
    char out[128];
    zt::keys::menuLabel(text.c_str(), false, 'q' | ZTQ_Control, out, sizeof out);
    // The cut counts characters, not bytes: 45 letters, the two-byte character and 4 more letters
    // make 50 characters in 45 + 2 + 4 = 51 bytes. The key is added after the cut and is never
    // shortened by it.
    std::string expected = text.substr(0, 51) + "\tCtrl+Q";
    EXPECT_EQ(std::string(out), expected);
}

TEST_F(MenuLabels, SmallBuffersAreNeverOverrun) {
    char out[8];
    std::memset(out, '#', sizeof out);
    // With size 6, five characters and the terminating null fit, giving "Open ". The return value
    // is still the full length of 17, so a caller can tell that the label was cut. The '#' behind
    // the sixth byte shows that nothing was written there.
    size_t length = zt::keys::menuLabel("Open File", false, ZTKEY_F1 | ZTQ_Control, out, 6);
    EXPECT_EQ(length, std::strlen("Open File\tCtrl+F1"));
    EXPECT_STREQ(out, "Open ");
    EXPECT_EQ(out[6], '#');
    // A null buffer of size 0 only measures the label.
    EXPECT_EQ(zt::keys::menuLabel("Open", false, 0, nullptr, 0), 4u);
}

}  // namespace
