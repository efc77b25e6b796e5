// Entry editing: key and text sequences against the resulting text, caret,
// selection and notifications.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "tests/platform/control_input.h"
#include "tests/platform/control_painter.h"

using namespace zt::controls;
using zt::test::FixedMeasure;
using zt::test::parseKey;

namespace {

// One editing case: the field's settings, the steps to run and the state expected after the last
// of them. Only that final state is compared, so a script has to end where its point shows.
struct Script {
    // Also becomes the test's name, with everything but letters and digits turned into
    // underscores. Names must still differ after that, because GoogleTest refuses duplicates.
    const char *name;
    EntryKind kind;
    // Counts bytes, not characters: with a limit of 5, three two-byte characters typed together
    // leave two, 4 bytes in all, since the third would make 6.
    size_t maxBytes;
    const char *initial;  // set before the steps; the caret starts at its end
    std::vector<std::string> steps;  // "t:text" typed, "k:Key" pressed, "clip:text" put on the clipboard
    const char *text;
    // A byte offset into text, so it is 4 after a step over one four-byte character.
    size_t caret;
    // The end of the selection that stays put while the caret moves. It equals caret when nothing
    // is selected and is the larger one after selecting leftwards: Shift+Left at the end of "abc"
    // gives caret 2, anchor 3.
    size_t anchor;
    // Zero therefore means that no step reported anything, while a set bit does not tell which
    // step set it or how often.
    uint32_t notes;  // everything the steps reported, ORed
};

// "é" is 2 bytes, "€" 3 and "😀" 4 in UTF-8.
const Script scripts[] = {
    {"typing appends", EntryKind::Text, 255, "", {"t:abc"}, "abc", 3, 3, NoteChanged},
    {"left steps back over a two-byte character", EntryKind::Text, 255, "a\xC3\xA9" "b", {"k:Left", "k:Left"},
     "a\xC3\xA9" "b", 1, 1, 0},
    {"right steps over a four-byte character", EntryKind::Text, 255, "\xF0\x9F\x98\x80x", {"k:Home", "k:Right"},
     "\xF0\x9F\x98\x80x", 4, 4, 0},
    {"left stops at the start", EntryKind::Text, 255, "ab", {"k:Left", "k:Left", "k:Left"}, "ab", 0, 0, 0},
    {"right stops at the end", EntryKind::Text, 255, "ab", {"k:Right"}, "ab", 2, 2, 0},
    {"shift+left selects a character", EntryKind::Text, 255, "abc", {"k:S-Left"}, "abc", 2, 3, 0},
    {"shift+left selects a whole three-byte character", EntryKind::Text, 255, "a\xE2\x82\xAC", {"k:S-Left"},
     "a\xE2\x82\xAC", 1, 4, 0},
    {"shift+home selects to the start", EntryKind::Text, 255, "abc", {"k:S-Home"}, "abc", 0, 3, 0},
    {"shift+end after home selects all", EntryKind::Text, 255, "abc", {"k:Home", "k:S-End"}, "abc", 3, 0, 0},
    {"left collapses a selection to its start", EntryKind::Text, 255, "abcd", {"k:S-Left", "k:S-Left", "k:Left"},
     "abcd", 2, 2, 0},
    {"right collapses a selection to its end", EntryKind::Text, 255, "abcd", {"k:S-Home", "k:Right"}, "abcd", 4, 4, 0},
    {"shift+right shrinks a selection made leftwards", EntryKind::Text, 255, "abcd",
     {"k:S-Left", "k:S-Left", "k:S-Right"}, "abcd", 3, 4, 0},
    {"home and end", EntryKind::Text, 255, "abc", {"k:Home", "k:End", "k:Home"}, "abc", 0, 0, 0},
    {"ctrl+left goes to the word start", EntryKind::Text, 255, "foo bar baz", {"k:C-Left"}, "foo bar baz", 8, 8, 0},
    {"ctrl+left twice", EntryKind::Text, 255, "foo bar baz", {"k:C-Left", "k:C-Left"}, "foo bar baz", 4, 4, 0},
    {"ctrl+left skips blanks first", EntryKind::Text, 255, "foo   ", {"k:C-Left"}, "foo   ", 0, 0, 0},
    {"ctrl+right goes to the next word", EntryKind::Text, 255, "foo bar", {"k:Home", "k:C-Right"}, "foo bar", 4, 4, 0},
    {"ctrl+right treats punctuation as its own word", EntryKind::Text, 255, "a.b", {"k:Home", "k:C-Right"}, "a.b", 1,
     1, 0},
    {"ctrl+shift+left selects a word", EntryKind::Text, 255, "foo bar", {"k:CS-Left"}, "foo bar", 4, 7, 0},
    {"ctrl+left counts accented letters as letters", EntryKind::Text, 255, "x caf\xC3\xA9", {"k:C-Left"},
     "x caf\xC3\xA9", 2, 2, 0},
    {"backspace deletes a two-byte character whole", EntryKind::Text, 255, "a\xC3\xA9", {"k:Backspace"}, "a", 1, 1,
     NoteChanged},
    {"backspace deletes a four-byte character whole", EntryKind::Text, 255, "\xF0\x9F\x98\x80", {"k:Backspace"}, "", 0,
     0, NoteChanged},
    {"backspace at the start changes nothing", EntryKind::Text, 255, "ab", {"k:Home", "k:Backspace"}, "ab", 0, 0, 0},
    {"backspace deletes the selection", EntryKind::Text, 255, "abcd", {"k:S-Left", "k:S-Left", "k:Backspace"}, "ab",
     2, 2, NoteChanged},
    {"delete removes the next character", EntryKind::Text, 255, "abc", {"k:Home", "k:Delete"}, "bc", 0, 0,
     NoteChanged},
    {"delete at the end changes nothing", EntryKind::Text, 255, "abc", {"k:Delete"}, "abc", 3, 3, 0},
    {"ctrl+backspace deletes the word before", EntryKind::Text, 255, "foo bar", {"k:C-Backspace"}, "foo ", 4, 4,
     NoteChanged},
    {"ctrl+delete deletes the word after", EntryKind::Text, 255, "foo bar", {"k:Home", "k:C-Delete"}, "bar", 0, 0,
     NoteChanged},
    {"typing replaces the selection", EntryKind::Text, 255, "hello", {"k:C-a", "t:x"}, "x", 1, 1, NoteChanged},
    {"typing inserts at the caret", EntryKind::Text, 255, "ac", {"k:Left", "t:b"}, "abc", 2, 2, NoteChanged},
    {"typed multi-byte text", EntryKind::Text, 255, "", {"t:\xC3\xA9\xE2\x82\xAC"}, "\xC3\xA9\xE2\x82\xAC", 5, 5,
     NoteChanged},
    {"text fields refuse tab, return and control characters", EntryKind::Text, 255, "", {"t:a\tb\nc\rd\x7F" "e"},
     "abcde", 5, 5, NoteChanged},
    {"bytes that are not UTF-8 are dropped", EntryKind::Text, 255, "", {"t:a\xFF" "b\xC3"}, "ab", 2, 2, NoteChanged},
    {"integer fields take digits and minus", EntryKind::Integer, 255, "", {"t:12a-3.5x"}, "12-35", 5, 5, NoteChanged},
    {"integer fields refuse a letter alone", EntryKind::Integer, 255, "7", {"t:q"}, "7", 1, 1, 0},
    {"integer fields accept minus", EntryKind::Integer, 255, "", {"t:-"}, "-", 1, 1, NoteChanged},
    {"real fields take the decimal point too", EntryKind::Real, 255, "", {"t:-1.5e3,2"}, "-1.532", 6, 6, NoteChanged},
    {"backspace works in integer fields", EntryKind::Integer, 255, "42", {"k:Backspace"}, "4", 1, 1, NoteChanged},
    {"the maximum length stops typing", EntryKind::Text, 3, "", {"t:abcd"}, "abc", 3, 3, NoteChanged},
    {"a full field refuses more", EntryKind::Text, 3, "abc", {"t:d"}, "abc", 3, 3, 0},
    {"typing over a selection may use its room", EntryKind::Text, 3, "abc", {"k:S-Left", "t:xy"}, "abx", 3, 3,
     NoteChanged},
    {"a character that does not fit whole is refused", EntryKind::Text, 3, "ab", {"t:\xC3\xA9"}, "ab", 2, 2, 0},
    {"a refused character keeps the selection", EntryKind::Text, 2, "ab", {"k:S-Left", "t:\xE2\x82\xAC"}, "ab", 1, 2,
     0},
    {"the maximum counts bytes of multi-byte text", EntryKind::Text, 5, "", {"t:\xC3\xA9\xC3\xA9\xC3\xA9"},
     "\xC3\xA9\xC3\xA9", 4, 4, NoteChanged},
    {"backspace always works in a full field", EntryKind::Text, 3, "abc", {"k:Backspace", "t:z"}, "abz", 3, 3,
     NoteChanged},
    {"return commits and gives the focus back", EntryKind::Text, 255, "x", {"k:Return"}, "x", 1, 1,
     NoteCommitted | NoteFocusRelease},
    {"keypad enter commits", EntryKind::Integer, 255, "5", {"k:Enter"}, "5", 1, 1, NoteCommitted | NoteFocusRelease},
    {"tab asks for the next entry", EntryKind::Text, 255, "", {"k:Tab"}, "", 0, 0, NoteFocusNext},
    {"shift+tab asks for the previous entry", EntryKind::Text, 255, "", {"k:S-Tab"}, "", 0, 0, NoteFocusPrevious},
    {"ctrl+a selects all", EntryKind::Text, 255, "abc", {"k:Home", "k:C-a"}, "abc", 3, 0, 0},
    {"cut and paste move a word", EntryKind::Text, 255, "hello world", {"k:CS-Left", "k:C-x", "k:Home", "k:C-v"},
     "worldhello ", 5, 5, NoteChanged},
    {"copy leaves the text", EntryKind::Text, 255, "abc", {"k:S-Home", "k:C-c", "k:End", "k:C-v"}, "abcabc", 6, 6,
     NoteChanged},
    {"copy without a selection keeps the clipboard", EntryKind::Text, 255, "abc", {"clip:zz", "k:C-c", "k:C-v"},
     "abczz", 5, 5, NoteChanged},
    {"shift+delete cuts", EntryKind::Text, 255, "abc", {"k:S-Left", "k:S-Delete", "k:Home", "k:C-v"}, "cab", 1, 1,
     NoteChanged},
    {"paste replaces the selection", EntryKind::Text, 255, "abc", {"clip:XY", "k:C-a", "k:C-v"}, "XY", 2, 2,
     NoteChanged},
    {"paste drops line breaks", EntryKind::Text, 255, "", {"clip:one\r\ntwo", "k:C-v"}, "onetwo", 6, 6, NoteChanged},
    {"paste into an integer field keeps what it accepts", EntryKind::Integer, 255, "", {"clip:4a2\n", "k:C-v"}, "42",
     2, 2, NoteChanged},
    {"paste is cut to the maximum length", EntryKind::Text, 4, "ab", {"clip:cdef", "k:C-v"}, "abcd", 4, 4,
     NoteChanged},
    {"paste of nothing acceptable changes nothing", EntryKind::Integer, 255, "1", {"clip:abc", "k:C-v"}, "1", 1, 1,
     0},
    {"undo takes back a run of typing", EntryKind::Text, 255, "abc", {"t:d", "t:e", "k:C-z"}, "abc", 3, 3,
     NoteChanged},
    {"a second undo redoes", EntryKind::Text, 255, "abc", {"t:d", "t:e", "k:C-z", "k:C-z"}, "abcde", 5, 5,
     NoteChanged},
    {"caret movement ends a typing run", EntryKind::Text, 255, "", {"t:a", "k:Home", "t:b", "k:C-z"}, "a", 0, 0,
     NoteChanged},
    {"undo of a deletion", EntryKind::Text, 255, "abc", {"k:C-a", "k:Delete", "k:C-z"}, "abc", 3, 0, NoteChanged},
    {"undo with nothing done changes nothing", EntryKind::Text, 255, "abc", {"k:C-z"}, "abc", 3, 3, 0},
    {"released keys do nothing", EntryKind::Text, 255, "abc", {"k:^Backspace", "k:^Left"}, "abc", 3, 3, 0},
    {"alt with a letter is not editing", EntryKind::Text, 255, "abc", {"k:A-Left"}, "abc", 3, 3, 0},
};

class EntryScript : public ::testing::TestWithParam<Script> {};

// Plays one script against a fresh entry, sending typed text and keys by separate calls as the
// host would. The clipboard is shared and outlives the entry, so a script that pastes must first
// put something there by a clip step, a copy or a cut.
TEST_P(EntryScript, Runs) {
    const Script &s = GetParam();
    FixedMeasure m;
    Entry e;
    e.bounds = Rect{0, 0, 200, 20};
    e.kind = s.kind;
    // Kind and limit have to be in place before the initial text is set, because setting text cuts
    // it to the limit.
    e.maxBytes = s.maxBytes;
    e.focused = true;
    // Leaves the caret at the end with nothing selected, which the expected offsets in the table
    // count on.
    entrySetText(e, m, s.initial);
    uint32_t notes = 0;
    for (const std::string &step : s.steps) {
        // rfind with position 0 can match only at the very start, so this is a test for a prefix.
        if (step.rfind("t:", 0) == 0) {
            // Skips the two prefix characters and hands over the rest in one call. The entry
            // filters it character by character: "12a-3.5x" in an integer field leaves "12-35".
            notes |= entryText(e, m, step.c_str() + 2).notes;
        } else if (step.rfind("k:", 0) == 0) {
            // Prefixes in the key name give the qualifiers: S- for Shift, C- for Control, CS- for
            // both, A- for Alt and a leading ^ for a release.
            auto k = parseKey(step.substr(2));
            notes |= entryKey(e, m, k.code, k.qualifiers).notes;
        } else if (step.rfind("clip:", 0) == 0) {
            // Adds nothing to notes, since the clipboard is set without going through the entry.
            setClipboardText(step.substr(5));
        } else {
            // FAIL ends the test at once, so a mistyped prefix cannot pass as a step that did
            // nothing.
            FAIL() << "bad step " << step;
        }
    }
    // Cutting and pasting a word shows all four values at work: from "hello world" Ctrl+Shift+Left
    // selects bytes 6 to 11, the cut leaves "hello ", and pasting at the start gives "worldhello "
    // with caret and anchor at 5 and NoteChanged set.
    EXPECT_EQ(e.text, s.text);
    EXPECT_EQ(e.caret, s.caret);
    EXPECT_EQ(e.anchor, s.anchor);
    EXPECT_EQ(notes, s.notes);
}

// Makes a separate test of each table row, so one failing script does not stop the others and can
// be run alone by its name.
INSTANTIATE_TEST_SUITE_P(Editing, EntryScript, ::testing::ValuesIn(scripts),
                         [](const ::testing::TestParamInfo<Script> &info) {
                             std::string n;
                             for (const char *p = info.param.name; *p; ++p)
                                 n += std::isalnum(uint8_t(*p)) ? *p : '_';
                             return n;
                         });

// Which keys an entry keeps and which go on to become key events.
TEST(EntryKeys, KeepsEditingKeysAndPassesTheRest) {
    // Handled is the only result looked at, so one entry serves for all the keys even though some
    // of them edit it. Plain letters are kept, press and release alike, although their text
    // arrives through entryText. Control with a letter is kept only where it is an editing
    // command: C-v is, C-s is not. Tab is kept, but Control+Tab goes on.
    FixedMeasure m;
    Entry e;
    e.bounds = Rect{0, 0, 100, 20};
    struct Case {
        const char *key;
        bool kept;
    } cases[] = {{"a", true},       {"Space", true},   {"^a", true},      {"Left", true},  {"^Left", true},
                 {"Backspace", true}, {"Return", true}, {"Tab", true},     {"C-v", true},   {"C-s", false},
                 {"F5", false},     {"Escape", false}, {"PageUp", false}, {"Up", false},   {"A-f", false},
                 {"C-Tab", false}};
    for (const Case &c : cases) {
        auto k = parseKey(c.key);
        EXPECT_EQ(entryKey(e, m, k.code, k.qualifiers).handled, c.kept) << c.key;
    }
}

TEST(EntryKeys, DisabledEntryTakesNothing) {
    FixedMeasure m;
    Entry e;
    e.enabled = false;
    // Being disabled stops the user's input only; the program can still set the text, as the last
    // check confirms.
    entrySetText(e, m, "abc");
    EXPECT_FALSE(entryText(e, m, "x").handled);
    EXPECT_FALSE(entryKey(e, m, 'a', 0).handled);
    EXPECT_FALSE(entryKey(e, m, key::Backspace, 0).handled);
    EXPECT_EQ(e.text, "abc");
}

TEST(EntryText, SetTextCutsAtACharacterBoundary) {
    FixedMeasure m;
    Entry e;
    e.maxBytes = 4;
    entrySetText(e, m, "ab\xE2\x82\xAC");  // 5 bytes: the euro sign does not fit
    EXPECT_EQ(e.text, "ab");
    // The two invalid bytes are dropped and the text around them is joined.
    entrySetText(e, m, "a\xFF\xFE" "b");
    EXPECT_EQ(e.text, "ab");
    // A null pointer is taken as empty text.
    entrySetText(e, m, nullptr);
    EXPECT_EQ(e.text, "");
}

TEST(EntryText, SettingTheSameTextKeepsTheSelection) {
    FixedMeasure m;
    Entry e;
    entrySetText(e, m, "hello");
    entrySelect(e, m, 1, 3);
    // Setting equal text leaves anchor and caret alone, so a program may write the same value
    // repeatedly without disturbing the user. Different text puts both at its end, 4 for "help".
    entrySetText(e, m, "hello");
    EXPECT_EQ(e.anchor, 1u);
    EXPECT_EQ(e.caret, 3u);
    entrySetText(e, m, "help");
    EXPECT_EQ(e.anchor, 4u);
    EXPECT_EQ(e.caret, 4u);
}

TEST(EntryText, SelectMovesOntoCharacterBoundaries) {
    FixedMeasure m;
    Entry e;
    entrySetText(e, m, "a\xE2\x82\xAC" "b");  // a, euro (bytes 1-3), b
    // Offset 2 lies inside the euro sign and moves back to its start at 1. Offset 99 is past the
    // end and becomes the length, 5.
    entrySelect(e, m, 2, 99);
    EXPECT_EQ(e.anchor, 1u);
    EXPECT_EQ(e.caret, 5u);
    EXPECT_EQ(entrySelectedText(e), "\xE2\x82\xAC" "b");
}

TEST(EntryText, SetTextDoesNotNotifyAndClearsUndo) {
    FixedMeasure m;
    Entry e;
    // Typing leaves something to undo. Setting the text has to discard it, or Control+Z below
    // would bring back a state from before "new" and report a change.
    entryText(e, m, "x");
    entrySetText(e, m, "new");
    Reply r = entryKey(e, m, 'z', qual::Control);
    EXPECT_EQ(r.notes, 0u);
    EXPECT_EQ(e.text, "new");
}

// The filter takes a whole code point, not a byte: 0x20AC is the euro sign, and 0x85 is a control
// character above the ASCII range. It judges each character without its position, so a minus is
// accepted anywhere in a number, and a real number cannot be typed with an exponent.
TEST(EntryAccepts, Filters) {
    EXPECT_TRUE(entryAccepts(EntryKind::Text, ' '));
    EXPECT_TRUE(entryAccepts(EntryKind::Text, 0x20AC));
    EXPECT_FALSE(entryAccepts(EntryKind::Text, '\t'));
    EXPECT_FALSE(entryAccepts(EntryKind::Text, '\r'));
    EXPECT_FALSE(entryAccepts(EntryKind::Text, 0x85));
    EXPECT_TRUE(entryAccepts(EntryKind::Integer, '0'));
    EXPECT_TRUE(entryAccepts(EntryKind::Integer, '-'));
    EXPECT_FALSE(entryAccepts(EntryKind::Integer, '.'));
    EXPECT_FALSE(entryAccepts(EntryKind::Integer, '+'));
    EXPECT_TRUE(entryAccepts(EntryKind::Real, '.'));
    EXPECT_FALSE(entryAccepts(EntryKind::Real, 'e'));
    EXPECT_FALSE(entryAccepts(EntryKind::Real, 0x0663));  // Arabic-Indic three: not an ASCII digit
}

}  // namespace
