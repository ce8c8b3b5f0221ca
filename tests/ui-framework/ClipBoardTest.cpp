// The clipboard over the fake platform's clipboard.
#include "ui-framework/ClipBoard.h"
#include "fake/FakeClipBoardPlatform.h"
#include "ui-framework/FileListClipBoardFormat.h"
#include "ui-framework/TextClipBoardFormat.h"

#include <gtest/gtest.h>

using namespace Vel::UIA;
using Vel::UIA::Fake::ClipBoardPlatform;

namespace
{
// Writes and reads formats through ClipBoard while static fake contents play the system clipboard.
// Contents and read hook outlive a test, so TearDown empties both. The hook runs in the middle of
// a platform read, which lets a test start a second read while the first is still open.
class ClipBoardTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ClipBoardPlatform::s_fnDuringRead = nullptr;
        ClipBoardPlatform::contents().clear();
    }
};
} // namespace

TEST_F(ClipBoardTest, TextWrittenIsReadBackAndOnlyAsText)
{
    TextClipBoardFormat text;
    text.setValue("copied");
    ASSERT_TRUE(ClipBoard::setFormat(text));
    TextClipBoardFormat readBack;
    ASSERT_TRUE(ClipBoard::getFormat(readBack));
    EXPECT_EQ(readBack.getValue(), "copied");
    // The contents hold text alone, so asking for another format must fail instead of converting.
    FileListClipBoardFormat files;
    EXPECT_FALSE(ClipBoard::getFormat(files));
}

TEST_F(ClipBoardTest, AReadFromInsideTheNestedWaitAnswersFalse)
{
    ClipBoardPlatform::contents().setFrom(TextClipBoardFormat(u"outer"));
    // Both start values are ones the checks reject, so a hook that does not run fails the test.
    bool bInner = true;
    int iInnerReads = -1;
    ClipBoardPlatform::s_fnDuringRead = [&]
    {
        ClipBoardPlatform::s_fnDuringRead = nullptr;
        const int iBefore = ClipBoardPlatform::s_iReads;
        TextClipBoardFormat inner;
        bInner = ClipBoard::getFormat(inner);
        iInnerReads = ClipBoardPlatform::s_iReads - iBefore;
    };
    TextClipBoardFormat outer;
    EXPECT_TRUE(ClipBoard::getFormat(outer));
    EXPECT_EQ(outer.getValue(), "outer");
    EXPECT_FALSE(bInner);
    EXPECT_EQ(iInnerReads, 0) << "the platform is not asked again";

    // A guard left set by the outer read would make this one answer false.
    TextClipBoardFormat after;
    EXPECT_TRUE(ClipBoard::getFormat(after)) << "the guard ends with the outer read";
}
