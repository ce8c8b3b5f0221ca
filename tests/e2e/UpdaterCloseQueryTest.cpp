// The window's close box while the image is being written: the question, and what each
// answer does to the update.
#include "UpdaterFixture.h"

namespace Vel::Test
{
namespace
{

using namespace UpdaterLayout;

/// Slow blocks, so that the question is up and answered while the transfer still runs.
const std::vector<std::string> kSlowTransfer = {"--poll-timeout", "50"};

TEST_F(UpdaterEndToEnd, NoToTheQuestionKeepsTheUpdateGoing)
{
    ASSERT_STEP(session().startUnderSimulator(kSlowTransfer));
    ASSERT_STEP(session().waitForWindow());
    ASSERT_STEP(session().waitForPage("page2"));
    ASSERT_STEP(session().click(kAction));
    ASSERT_STEP(session().waitForPage("page3"));
    ASSERT_STEP(session().closeWindow());
    // No is the default button.
    ASSERT_STEP(session().answerQuestion("Return"));
    ASSERT_STEP(session().waitForQuestionGone());
    ASSERT_STEP(session().waitForPage("page5"));
    ASSERT_STEP(session().click(kQuitAlone));
    ASSERT_NO_FATAL_FAILURE(expectCleanExit(0));
    const std::optional<SimulatorReport> report = session().getReport();
    ASSERT_TRUE(report) << session().getLog();
    expectUpdated(*report);
}

TEST_F(UpdaterEndToEnd, YesToTheQuestionQuitsOnlyAfterTheTransfer)
{
    ASSERT_STEP(session().startUnderSimulator(kSlowTransfer));
    ASSERT_STEP(session().waitForWindow());
    ASSERT_STEP(session().waitForPage("page2"));
    ASSERT_STEP(session().click(kAction));
    ASSERT_STEP(session().waitForPage("page3"));
    ASSERT_STEP(session().closeWindow());
    // Yes is left of the focused No.
    ASSERT_STEP(session().answerQuestion("shift+Tab space"));
    ASSERT_NO_FATAL_FAILURE(expectCleanExit(0));
    // Quitting must not cut the transfer short: the controller got the whole image and
    // was sent back to its application, which runs the new firmware.
    const std::optional<SimulatorReport> report = session().getReport();
    ASSERT_TRUE(report) << session().getLog();
    expectUpdated(*report);
    EXPECT_EQ(report->countDownloads(), 1u);
}

} // namespace
} // namespace Vel::Test
