// Key files read from disk: SetKeyFileZT, the start-up key file and menu labels
// with library texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/key_sections.h"
#include "ztlib.h"

namespace {

// A null name ends the table of named actions; a zero id ends the table below, whose names come
// from string texts.
const ZTKeyActionName Actions[] = {{"Save", 1}, {"Undo", 2}, {nullptr, 0}};
const ZTKeyActionId ToolActions[] = {{910001, 7}, {0, 0}};

// Gives each test a temporary home folder and a chain of two sections. main_ carries its name
// directly, while tools_ has only a string id and can be matched once a string file supplies the
// text for 910000. Tests write their files first and then call start, since InitZT may already
// read the key file.
class KeyFileReading : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ztkeysXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = std::string(pattern) + "/";
        main_.name = "Main";
        main_.actionNames = Actions;
        main_.next = &tools_;
        tools_.nameId = 910000;
        tools_.actionIds = ToolActions;
    }
    void TearDown() override {
        // Both clean-ups may meet a state that is already released, as when the test itself called
        // CleanUpZT. The folder is removed last, when the library has stopped.
        CleanUpZT();
        CleanupKeySectionZT(&main_);
        std::filesystem::remove_all(home_);
    }
    void write(const std::string &name, const std::string &text) {
        // Binary mode keeps "\r\n" exactly as the test spells it. The temporary stream closes at
        // the end of the statement, so the text is on disk before anything reads it.
        std::ofstream(home_ + name, std::ios::binary) << text;
    }
    void start(const char *keyFile = nullptr, bool withSection = false) {
        // The home folder tag lets tests use bare file names. TagIgnore turns the second item into
        // one that is skipped, so one array serves starts with and without a section chain.
        TagItem tags[] = {{ZTI_HomeFolder, (unsigned long)home_.c_str()},
                          {withSection ? ZTI_KeySection : TagIgnore, (unsigned long)&main_},
                          {TagDone, 0}};
        ASSERT_NE(InitZT(nullptr, nullptr, keyFile, nullptr, tags), nullptr);
        SetErrorModeZT(2);  // reports are answered unseen
    }

    std::string home_;
    ZTKeySection main_{}, tools_{};
};

TEST_F(KeyFileReading, SetKeyFileReadsFromTheHomeFolder) {
    write("keys.txt", "Section Main\r\nCOMMAND z Undo\r\nCONTROL SHIFT f1 Save\r\n");
    start();
    SetKeyFileZT("keys.txt", &main_);
    EXPECT_EQ(GetKeyActionZT(&main_, 'z', ZTQ_Control), 2u);
    EXPECT_EQ(GetKeyActionZT(&main_, ZTKEY_F1, ZTQ_Control | ZTQ_Shift), 1u);
    EXPECT_EQ(ZTEnv->keySection, &main_);  // no application chain yet: this one becomes it

    // Reading again releases what was read before.
    write("other.txt", "Section Main\nCONTROL s Save\n");
    SetKeyFileZT("other.txt", &main_);
    EXPECT_EQ(GetKeyActionZT(&main_, 'z', ZTQ_Control), 0u);
    EXPECT_EQ(GetKeyActionZT(&main_, 's', ZTQ_Control), 1u);
}

TEST_F(KeyFileReading, SetKeyFileKeepsAnApplicationChainFromStartUp) {
    write("keys.txt", "Section Main\nCONTROL s Save\n");
    start("keys.txt", true);
    EXPECT_EQ(GetKeyActionZT(&main_, 's', ZTQ_Control), 1u);
    // This section shares the name "Main" with main_ but stands in its own chain. Reading into it
    // fills its entries and leaves the application chain set at start-up in place.
    ZTKeySection palette{};
    palette.name = "Main";
    palette.actionNames = Actions;
    SetKeyFileZT("keys.txt", &palette);
    EXPECT_EQ(ZTEnv->keySection, &main_);
    EXPECT_EQ(GetKeyActionZT(&palette, 's', ZTQ_Control), 1u);
    // The section is local and belongs to no chain the fixture releases, so its entries must go
    // here.
    CleanupKeySectionZT(&palette);
}

TEST_F(KeyFileReading, MissingOrEmptyFileLeavesNoEntries) {
    write("empty.txt", "");
    start();
    SetKeyFileZT("keys.txt", &main_);  // does not exist
    EXPECT_EQ(main_.block, nullptr);
    SetKeyFileZT("empty.txt", &main_);
    EXPECT_EQ(main_.block, nullptr);
    EXPECT_EQ(GetKeyActionZT(&main_, 's', ZTQ_Control), 0u);
    // A null file name or a null chain is accepted and does nothing.
    SetKeyFileZT(nullptr, &main_);
    SetKeyFileZT("empty.txt", nullptr);
}

TEST_F(KeyFileReading, StartUpReadsTheKeyFileAndCleanUpReleasesIt) {
    write("keys.txt", "Section Main\nCONTROL s Save\n");
    start("keys.txt", true);
    EXPECT_EQ(ZTEnv->keySection, &main_);
    EXPECT_NE(main_.block, nullptr);
    // Shutting down releases the entries of the application chain too, although the section
    // objects belong to the test.
    CleanUpZT();
    EXPECT_EQ(main_.block, nullptr);
    EXPECT_EQ(main_.keys, nullptr);
}

// A key file name alone is not enough: without ZTI_KeySection there is no chain to read into, and
// ZTEnv->keySection stays null.
TEST_F(KeyFileReading, StartUpWithoutTheSectionTagReadsNothing) {
    write("keys.txt", "Section Main\nCONTROL s Save\n");
    start("keys.txt", false);
    EXPECT_EQ(ZTEnv->keySection, nullptr);
    EXPECT_EQ(main_.block, nullptr);
}

TEST_F(KeyFileReading, SectionAndActionNamesComeFromStringTables) {
    // The header gives each name a number and the text file gives the same name its text. "Section
    // Tools" is thus matched through 910000 and "Zoom" through 910001, which ToolActions maps to
    // action 7. The string file has to be appended before the key file is read.
    write("app.h", "#define SEC_TOOLS 910000\n#define ACT_ZOOM 910001\n");
    write("app.txt", "#include \"app.h\"\n#define SEC_TOOLS \"Tools\"\n#define ACT_ZOOM \"Zoom\"\n");
    write("keys.txt", "Section Tools\nF4 Zoom\n");
    start();
    ASSERT_EQ(AppendStringFileZT("app.txt"), 1);
    SetKeyFileZT("keys.txt", &main_);
    // Function key codes follow one another, so ZTKEY_F1 + 3 is F4.
    EXPECT_EQ(GetKeyActionZT(&main_, ZTKEY_F1 + 3, 0), 7u);
}

TEST_F(KeyFileReading, MenuLabelSuffixIsALibraryText) {
    write("app.h", "#define MORE 501001\n");
    write("app.txt", "#include \"app.h\"\n#define MORE \"...\"\n");
    start();
    ASSERT_EQ(AppendStringFileZT("app.txt"), 1);
    char label[80];
    zt::keys::menuLabel("Open", true, 'o' | ZTQ_Control, label, sizeof label);
    // The expected label takes its suffix from GetStringZT instead of a literal, so it agrees with
    // whatever text the id yields. The last check makes sure that this text is not empty, as the
    // comparison would otherwise hold without any suffix.
    EXPECT_STREQ(label, (std::string("Open") + GetStringZT(501001) + "\tCtrl+O").c_str());
    EXPECT_NE(std::string(GetStringZT(501001)), "");
}

}  // namespace
