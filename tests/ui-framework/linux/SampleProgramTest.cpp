// The sample program run as a program: its picture on the screen, the ways it ends, the
// close query's box under repeated terminate requests, and a second copy.
#include "ProbeProcess.h"
#include "support/VirtualDisplay.h"

#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using ::testing::Contains;
using Vel::Test::VirtualDisplay;
using Vel::UIA::Test::ProbeProcess;
using Vel::UIA::Test::runShell;

namespace
{

// The shell commands below spell this title out again inside their search patterns, so both have
// to change together.
constexpr const char* kTitle = "UIA Sample";

/// Runs the sample on the tests' display with a runtime folder of its own, so that copies
/// in other test processes do not count as running copies.
class SampleProgram : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(VirtualDisplay::start()) << VirtualDisplay::getError();
    }

    SampleProgram()
        : m_strRuntime(g_dir_make_tmp("uia-sample-XXXXXX", nullptr))
    {
    }
    ~SampleProgram() override
    {
        // The tests hold their processes in local variables, which are gone by now, so no program
        // still uses the folder.
        const std::string strCommand = "rm -rf '" + m_strRuntime + "'";
        if (std::system(strCommand.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << m_strRuntime;
    }

    std::unique_ptr<ProbeProcess> start(const std::vector<std::string>& collArguments = {})
    {
        // Copies started within one test share the folder, which is how a second one can notice
        // the first.
        return std::make_unique<ProbeProcess>(
            VEL_UIA_SAMPLE, collArguments,
            ProbeProcess::Environment{{"XDG_RUNTIME_DIR", m_strRuntime.c_str()},
                                      {"NO_AT_BRIDGE", "1"}});
    }

    static bool hasLine(const ProbeProcess& process, const std::string& strLine)
    {
        // Knows only the lines already read by waitForLine or readLine. That a line is missing
        // means something only after a later line has been awaited.
        const auto& collLines = process.getLines();
        return std::find(collLines.begin(), collLines.end(), strLine) != collLines.end();
    }

    static long countLines(const ProbeProcess& process, const std::string& strLine)
    {
        const auto& collLines = process.getLines();
        return std::count(collLines.begin(), collLines.end(), strLine);
    }

    std::string m_strRuntime;
};

/// One way to end the program from outside.
struct tEnding
{
    // Becomes part of the test's name, so only letters, digits and underscores are allowed.
    const char* pszName;
    const char* pszKey; ///< pressed in the window; null: SIGTERM
};

class SampleProgramEnding : public SampleProgram, public ::testing::WithParamInterface<tEnding>
{
};

} // namespace

TEST_F(SampleProgram, ItsWindowShowsThePictureBelowTheMenuBar)
{
    auto pSample = start();
    ASSERT_TRUE(pSample->waitForLine("painted"));
    const std::string strFile = m_strRuntime + "/shot.png";
    // import prints nothing when it succeeds, so "echo ok" gives runShell something to return; an
    // empty result then means that a step failed. --sync waits until the window is there.
    ASSERT_FALSE(
        runShell("W=$(xdotool search --sync --onlyvisible --name '^UIA Sample$' | head -n 1) && "
                 "import -window \"$W\" '" +
                 strFile + "' && echo ok")
            .empty());
    // Width and height, then a pixel of each half near the bottom (the bar sits on top).
    int iWidth = 0;
    int iHeight = 0;
    const std::string strSize = runShell("identify -format '%w %h' '" + strFile + "'");
    // Both numbers must be read, or the pixel positions below would be computed from zeros.
    ASSERT_EQ(std::sscanf(strSize.c_str(), "%d %d", &iWidth, &iHeight), 2) << strSize;
    const auto pixelAt = [&](int iX, int iY)
    {
        return runShell("convert '" + strFile + "' -format '%[pixel:p{" + std::to_string(iX) + "," +
                        std::to_string(iY) + "}]' info:");
    };
    // 20 pixels in from the lower corners: with a width of 627 the columns are 20 and 607, one in
    // each half of the picture.
    const std::string strLeft = pixelAt(20, iHeight - 20);
    const std::string strRight = pixelAt(iWidth - 20, iHeight - 20);
    EXPECT_EQ(iWidth, 627);
    EXPECT_GT(iHeight, 335) << "the menu bar above the content";
    EXPECT_EQ(strLeft, "srgb(255,0,0)");
    EXPECT_EQ(strRight, "srgb(0,0,255)");
    pSample->signal(SIGTERM);
    EXPECT_EQ(pSample->wait(), 0);
}

TEST_P(SampleProgramEnding, EndsWithStatusZeroAfterTheModulesDeInit)
{
    auto pSample = start();
    ASSERT_TRUE(pSample->waitForLine("painted"));
    if (GetParam().pszKey)
        EXPECT_TRUE(VirtualDisplay::pressKeyIn(kTitle, GetParam().pszKey).get());
    else
        pSample->signal(SIGTERM);
    // Reading up to this line also collects every "close query" printed before it, which the count
    // below relies on.
    EXPECT_TRUE(pSample->waitForLine("module deInit"));
    EXPECT_EQ(pSample->wait(), 0);
    EXPECT_EQ(countLines(*pSample, "close query"), 1) << "asked once";
}

// One case for each way out: two keys pressed in the window and, with a null key, the signal. All
// must take the same path through one close query and the module's deInit.
INSTANTIATE_TEST_SUITE_P(Endings, SampleProgramEnding,
                         ::testing::Values(tEnding{"CtrlQ", "ctrl+q"}, tEnding{"CtrlW", "ctrl+w"},
                                           tEnding{"SIGTERM", nullptr}),
                         [](const ::testing::TestParamInfo<tEnding>& testInfo)
                         { return testInfo.param.pszName; });

TEST_F(SampleProgram, TwoTerminateRequestsShowOneBoxAndNoKeepsItRunning)
{
    // With --ask the close query opens a box and waits for an answer, so the program can be caught
    // in the middle of it.
    auto pSample = start({"--ask"});
    ASSERT_TRUE(pSample->waitForLine("painted"));
    pSample->signal(SIGTERM);
    ASSERT_TRUE(pSample->waitForLine("close query"));
    // xdotool --sync waits without limit for a match; timeout turns a box that never appears into
    // a failure after 30 s.
    ASSERT_FALSE(
        runShell("timeout 30 xdotool search --sync --onlyvisible --name '^Quit the sample$'")
            .empty());
    // The second request comes while the box is open: the same request, no second box.
    pSample->signal(SIGTERM);
    // Gives a wrongly opened second box time to appear before the first is closed.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(VirtualDisplay::pressKeyIn("Quit the sample", "Escape").get()) << "No";

    // Still running: a third request asks again.
    EXPECT_EQ(
        runShell("for i in $(seq 100); do xdotool search --onlyvisible --name '^Quit the sample$' "
                 ">/dev/null || { echo gone; exit 0; }; sleep 0.1; done"),
        "gone");
    pSample->signal(SIGTERM);
    ASSERT_TRUE(pSample->waitForLine("close query"));
    // One query each for the first and the third request; the one sent while the box was open
    // added none.
    EXPECT_EQ(countLines(*pSample, "close query"), 2);
    EXPECT_FALSE(hasLine(*pSample, "module deInit"));
    EXPECT_TRUE(VirtualDisplay::pressKeyIn("Quit the sample", "Escape").get());
    // SIGTERM would only ask again, so the program is killed. Its status is then -1 and is not
    // checked.
    pSample->signal(SIGKILL);
    pSample->wait();
}

TEST_F(SampleProgram, ASecondCopyEndsAtOnceWithoutAWindow)
{
    auto pFirst = start();
    ASSERT_TRUE(pFirst->waitForLine("painted"));
    auto pSecond = start();
    // Awaited first, so that the two checks below look at all the output up to the deInit.
    EXPECT_TRUE(pSecond->waitForLine("module deInit"));
    EXPECT_EQ(pSecond->wait(), 0);
    EXPECT_FALSE(hasLine(*pSecond, "painted"));
    EXPECT_EQ(countLines(*pSecond, "close query"), 0) << "nothing to ask: it never started";
    // The first copy must have survived the second and still end normally.
    pFirst->signal(SIGTERM);
    EXPECT_EQ(pFirst->wait(), 0);
}

TEST_F(SampleProgram, ItIsActiveWhileOneOfItsWindowsIs)
{
    auto pSample = start();
    ASSERT_TRUE(pSample->waitForLine("painted"));
    // No window manager: the focus follows the pointer.
    ASSERT_FALSE(
        runShell("W=$(xdotool search --sync --onlyvisible --name '^UIA Sample$' | head -n 1) && "
                 "xdotool mousemove --window \"$W\" 300 200 && echo ok")
            .empty());
    EXPECT_TRUE(pSample->waitForLine("active"));
    // Without --window the position counts from the corner of the screen; it is meant to lie
    // outside the window, so that the focus leaves it.
    ASSERT_FALSE(runShell("xdotool mousemove 1270 1000 && echo ok").empty());
    // waitForLine compares whole lines, so "inactive" cannot be mistaken for "active".
    EXPECT_TRUE(pSample->waitForLine("inactive"));
    pSample->signal(SIGTERM);
    EXPECT_EQ(pSample->wait(), 0);
}

TEST_F(SampleProgram, ATerminateRequestDuringTheWindowsCloseQueryWaitsForItsEnd)
{
    auto pSample = start({"--ask"});
    ASSERT_TRUE(pSample->waitForLine("painted"));
    // The close button's way: the window asks, and its box is open.
    EXPECT_TRUE(VirtualDisplay::pressKeyIn(kTitle, "ctrl+w").get());
    ASSERT_TRUE(pSample->waitForLine("close query"));
    ASSERT_FALSE(
        runShell("timeout 30 xdotool search --sync --onlyvisible --name '^Quit the sample$'")
            .empty());
    pSample->signal(SIGTERM);
    // Time for the signal to be handled while the box is open; a second box would show in the
    // count below.
    std::this_thread::sleep_for(500ms);
    // wc prints a number even when nothing matches, so a box that has vanished gives "0" and not
    // an empty string.
    EXPECT_EQ(runShell("xdotool search --onlyvisible --name '^Quit the sample$' | wc -l"), "1")
        << "no second box inside the first";
    EXPECT_TRUE(VirtualDisplay::pressKeyIn("Quit the sample", "Escape").get()) << "No";
    // Then the request that waited asks the application's close query.
    ASSERT_TRUE(pSample->waitForLine("close query"));
    // The window's own query and that of the delayed request.
    EXPECT_EQ(countLines(*pSample, "close query"), 2);
    EXPECT_TRUE(VirtualDisplay::pressKeyIn("Quit the sample", "Escape").get());
    // Refusing keeps the program running, so it has to be killed here too.
    pSample->signal(SIGKILL);
    pSample->wait();
}
