// Messages and questions answered unseen by the error mode, and string-id
// forms whose id is unknown.
#include <gtest/gtest.h>

#include "zt_gui.h"

namespace {

class MessageAnswers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, TagDone), nullptr); }
    void TearDown() override { CleanUpZT(); }
};

TEST_F(MessageAnswers, ErrorModeAnswersQuestions) {
    SetErrorModeZT(1);
    EXPECT_EQ(AskUser2ZT("Yes", "No", "Replace %s?", "a.tif"), 1);
    SetErrorModeZT(3);  // 2 is tested first
    EXPECT_EQ(AskUser2ZT("Yes", "No", "Replace %s?", "a.tif"), 0);
    UserMessageZT("nothing is shown: %d", 1);
    UserMessageZT(500000ul);
}

TEST_F(MessageAnswers, UnknownStringIdsAnswerYesAndShowNothing) {
    SetErrorModeZT(2);
    EXPECT_EQ(AskUser2ZT(1ul, 2ul, 987654ul, "x"), 1);
    UserMessageZT(987654ul, "x");
}

}  // namespace
