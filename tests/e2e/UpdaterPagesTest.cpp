// The wizard's pages in the real window against the simulated controller: what the user sees
// and what the controller saw.
#include "UpdaterFixture.h"

#include <string>
#include <vector>

namespace Vel::Test
{
namespace
{

using namespace UpdaterLayout;

// The straight path: the wheel must be seen turning on page 3, and page 5 must follow. What the
// user saw counts only together with the report, which has to show the whole image and the new
// release.
TEST_F(UpdaterEndToEnd, UpdatesTheControllerAndFinishes)
{
    ASSERT_STEP(session().startUnderSimulator({}));
    ASSERT_STEP(session().waitForWindow());
    ASSERT_STEP(session().waitForPage("page2"));
    ASSERT_STEP(session().click(kAction));
    ASSERT_STEP(session().waitForWheelTurn("page3"));
    ASSERT_STEP(session().waitForPage("page5"));
    ASSERT_STEP(session().click(kQuitAlone));
    // A fatal assertion in a helper returns from the helper alone. The macro ends the case too, so
    // that the report isn't read from a program that still runs.
    ASSERT_NO_FATAL_FAILURE(expectCleanExit(0));
    const std::optional<SimulatorReport> report = session().getReport();
    // Guards the dereference below: the report is none when its text lacks the image, expected or
    // final line.
    ASSERT_TRUE(report) << session().getLog();
    expectUpdated(*report);
    // One transfer counts once however many blocks it has, as countDownloads() takes just block 0
    // with data.
    EXPECT_EQ(report->countDownloads(), 1u);
}

// A second click that got through would start a second update. It would show in the counts at the
// end, as another block 0 or another request to enter DFU mode.
TEST_F(UpdaterEndToEnd, DoubleClickOnUpdateDownloadsOnce)
{
    ASSERT_STEP(session().startUnderSimulator({}));
    ASSERT_STEP(session().waitForWindow());
    ASSERT_STEP(session().waitForPage("page2"));
    ASSERT_STEP(session().doubleClick(kAction));
    ASSERT_STEP(session().waitForPage("page3"));
    ASSERT_STEP(session().waitForPage("page5"));
    ASSERT_STEP(session().closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectCleanExit(0));
    const std::optional<SimulatorReport> report = session().getReport();
    ASSERT_TRUE(report) << session().getLog();
    expectUpdated(*report);
    EXPECT_EQ(report->countDownloads(), 1u);
    // Either request counts as the way into DFU mode, so the sum is checked: 1 + 0 and 0 + 1 pass,
    // 1 + 1 fails.
    EXPECT_EQ(report->countRequests("DFU_DETACH") + report->countRequests("RESETINTODFU"), 1u);
}

// Each rescan is followed by opening and closing the about overlay. This shows that the click was
// handled before the page is judged; without it, the old page 0 could pass for the rescan's
// result.
TEST_F(UpdaterEndToEnd, ControllerPluggedInLaterIsFoundByALaterRescan)
{
    // Long enough that the first RESCAN comes before the controller, even in the
    // sanitizer build.
    ASSERT_STEP(session().startUnderSimulator({"--plug-delay", "20000"}));
    ASSERT_STEP(session().waitForWindow());
    ASSERT_STEP(session().waitForPage("page0"));
    ASSERT_STEP(session().click(kAction));
    ASSERT_NO_FATAL_FAILURE(expectPageStays("page0"));
    // Until the controller is there, each RESCAN leaves page 0.
    std::optional<std::string> strPage;
    // Ends when page 2 shows. A failed step returns from the case, which also ends the loop.
    do
    {
        ASSERT_STEP(session().click(kAction));
        ASSERT_STEP(session().click(kAbout));
        ASSERT_STEP(session().waitForOneOf({"about"}));
        ASSERT_STEP(session().click(kOverlay));
        // Both pages are right here, depending on whether the controller was there at this rescan.
        strPage = session().waitForOneOf({"page0", "page2"});
        // Checked before the loop condition dereferences strPage.
        ASSERT_TRUE(strPage) << session().getError();
    } while (*strPage == "page0");
    // Closed on page 2 without a click on its action, so the update isn't started.
    ASSERT_STEP(session().closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectCleanExit(0));
    const std::optional<SimulatorReport> report = session().getReport();
    ASSERT_TRUE(report) << session().getLog();
    // Finding the controller, however many rescans it took, must not send it a DFU request.
    EXPECT_EQ(report->countDFURequests(), 0u);
}

// The update stops between leaving the application and the download: page 4 instead of page 5, and
// no block 0 in the report.
TEST_F(UpdaterEndToEnd, ControllerThatDoesNotReturnInDFUModeLeavesRetry)
{
    ASSERT_STEP(session().startUnderSimulator({"--no-return"}));
    ASSERT_STEP(session().waitForWindow());
    ASSERT_STEP(session().waitForPage("page2"));
    ASSERT_STEP(session().click(kAction));
    ASSERT_STEP(session().waitForPage("page4"));
    // Here the same button retries. With the controller still gone, page 4 has to show again after
    // the click was handled.
    ASSERT_STEP(session().click(kAction));
    ASSERT_NO_FATAL_FAILURE(expectPageStays("page4"));
    ASSERT_STEP(session().closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectCleanExit(0));
    const std::optional<SimulatorReport> report = session().getReport();
    ASSERT_TRUE(report) << session().getLog();
    EXPECT_EQ(report->countDownloads(), 0u);
}

// Page 3 has two looks in this case, and the waits must meet them in this order: updating, then
// waiting, then page 5. The delayed return makes the second look last long enough to be seen.
TEST_F(UpdaterEndToEnd, SlowRebootShowsTheWaitTextThenSuccess)
{
    ASSERT_STEP(session().startUnderSimulator({"--return-delay", "3000"}));
    ASSERT_STEP(session().waitForWindow());
    ASSERT_STEP(session().waitForPage("page2"));
    ASSERT_STEP(session().click(kAction));
    ASSERT_STEP(session().waitForPage("page3"));
    // "Update successful, waiting for reboot..." while the controller is not back yet.
    ASSERT_STEP(session().waitForPage("page3-waiting"));
    ASSERT_STEP(session().waitForPage("page5"));
    ASSERT_STEP(session().closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectCleanExit(0));
    const std::optional<SimulatorReport> report = session().getReport();
    ASSERT_TRUE(report) << session().getLog();
    // The slow return must not change the outcome: same image, ids and release as in a quick
    // update.
    expectUpdated(*report);
}

/// A controller that needs no update: page 1, and nothing of DFU is asked of it.
struct tNoUpdateCase
{
    // Becomes the last part of the test's name, where gtest takes letters, digits and underscores.
    const char* pszName;
    // Hex digits without a prefix, used twice: as the simulator's option and, parsed, as the
    // release expected at the end.
    const char* pszRelease;
    const char* pszPage;
};

// TEST_P needs a base with a parameter, so this class can't derive from UpdaterEndToEnd. The
// session comes from UpdaterFixture in both.
class UpdaterNoUpdate : public ::testing::TestWithParam<tNoUpdateCase>, protected UpdaterFixture
{
protected:
    // A skip or fatal failure in startSession() keeps gtest from running the case's body, so
    // session() isn't used without a started display.
    void SetUp() override { startSession(); }
};

TEST_P(UpdaterNoUpdate, OffersNoUpdateAndAsksNothingOfDFU)
{
    ASSERT_STEP(session().startUnderSimulator({"--release", GetParam().pszRelease}));
    ASSERT_STEP(session().waitForWindow());
    ASSERT_STEP(session().waitForPage(GetParam().pszPage));
    ASSERT_STEP(session().closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectCleanExit(0));
    const std::optional<SimulatorReport> report = session().getReport();
    ASSERT_TRUE(report) << session().getLog();
    EXPECT_EQ(report->countDFURequests(), 0u);
    // Base 16, as in the report: "0100" gives 256. The release must be the one the controller
    // started with.
    EXPECT_EQ(report->getFinalRelease(), std::stoul(GetParam().pszRelease, nullptr, 16));
}

// 0027 is the release an update ends with, 0100 a higher one. Each has its own reference page.
const tNoUpdateCase kNoUpdateCases[] = {
    {"Release0027", "0027", "page1-0027"},
    {"Release0100", "0100", "page1-0100"},
};

// Gives names such as Releases/UpdaterNoUpdate.OffersNoUpdateAndAsksNothingOfDFU/Release0027.
// startSession() turns both slashes into dashes for the session's name.
INSTANTIATE_TEST_SUITE_P(Releases, UpdaterNoUpdate, ::testing::ValuesIn(kNoUpdateCases),
                         [](const ::testing::TestParamInfo<tNoUpdateCase>& testInfo)
                         { return std::string(testInfo.param.pszName); });

/// An update that goes wrong: page 6 with the failure's code.
struct tFailureCase
{
    const char* pszName;
    // Handed to the simulator as they stand, one word per entry.
    std::vector<std::string> collOptions;
    const char* pszFirstPage;
    /// The last look of page 3 before the failure: the wait text when the controller is
    /// looked for after the image.
    const char* pszUpdatingPage;
    const char* pszFailurePage;
};

class UpdaterFailure : public ::testing::TestWithParam<tFailureCase>, protected UpdaterFixture
{
protected:
    void SetUp() override { startSession(); }
};

// Both looks are awaited in turn, so a failure page that came without the expected updating page
// before it fails the case.
TEST_P(UpdaterFailure, EndsOnTheFailurePageWithItsCode)
{
    ASSERT_STEP(session().startUnderSimulator(GetParam().collOptions));
    ASSERT_STEP(session().waitForWindow());
    ASSERT_STEP(session().waitForPage(GetParam().pszFirstPage));
    ASSERT_STEP(session().click(kAction));
    ASSERT_STEP(session().waitForPage(GetParam().pszUpdatingPage));
    ASSERT_STEP(session().waitForPage(GetParam().pszFailurePage));
    ASSERT_STEP(session().click(kQuitAlone));
    ASSERT_NO_FATAL_FAILURE(expectCleanExit(0));
    // A complete report is enough here: what the controller received differs from fault to fault.
    ASSERT_TRUE(session().getReport()) << session().getLog();
}

// The three faults at block 40 end with error-2, the later rows with error1. The last row starts
// in DFU mode, so its pages are the -dfu looks.
const tFailureCase kFailureCases[] = {
    {"ErrorAtBlock", {"--error-at-block", "40"}, "page2", "page3", "page6-error-2"},
    {"UnplugAtBlock", {"--unplug-at-block", "40"}, "page2", "page3", "page6-error-2"},
    {"IdleAtBlock", {"--idle-at-block", "40"}, "page2", "page3", "page6-error-2"},
    {"ReturnsWithTheOldRelease", {"--updated-release", "0026"}, "page2", "page3", "page6-error1"},
    {"NeverReturns", {"--return-delay", "never"}, "page2", "page3-waiting", "page6-error1"},
    {"StaysInDFUMode",
     {"--start-in-dfu", "--release", "0027", "--no-answer", "RESETFROMDFU:1"},
     "page2-dfu",
     "page3-dfu",
     "page6-error1-dfu"},
};

INSTANTIATE_TEST_SUITE_P(Faults, UpdaterFailure, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<tFailureCase>& testInfo)
                         { return std::string(testInfo.param.pszName); });

/// A controller left in DFU mode by an earlier update: no detach, straight to the download.
class UpdaterStartInDFU : public ::testing::TestWithParam<const char*>, protected UpdaterFixture
{
protected:
    void SetUp() override { startSession(); }
};

// The same release can lead to different pages: 0027 in application mode gets page1-0027 in
// UpdaterNoUpdate, but in DFU mode the update is offered and carried out.
TEST_P(UpdaterStartInDFU, UpdatesWithoutADetachRequest)
{
    ASSERT_STEP(session().startUnderSimulator({"--start-in-dfu", "--release", GetParam()}));
    ASSERT_STEP(session().waitForWindow());
    ASSERT_STEP(session().waitForPage("page2-dfu"));
    ASSERT_STEP(session().click(kAction));
    ASSERT_STEP(session().waitForPage("page3-dfu"));
    ASSERT_STEP(session().waitForPage("page5"));
    ASSERT_STEP(session().click(kQuitAlone));
    ASSERT_NO_FATAL_FAILURE(expectCleanExit(0));
    const std::optional<SimulatorReport> report = session().getReport();
    ASSERT_TRUE(report) << session().getLog();
    expectUpdated(*report);
    // Both ways into DFU mode are checked, since either would be needless for a controller already
    // there.
    EXPECT_EQ(report->countRequests("DFU_DETACH"), 0u);
    EXPECT_EQ(report->countRequests("RESETINTODFU"), 0u);
}

// Names the cases Release0026 and Release0027; without the lambda gtest would number them.
INSTANTIATE_TEST_SUITE_P(Releases, UpdaterStartInDFU, ::testing::Values("0026", "0027"),
                         [](const ::testing::TestParamInfo<const char*>& testInfo)
                         { return std::string("Release") + testInfo.param; });

} // namespace
} // namespace Vel::Test
