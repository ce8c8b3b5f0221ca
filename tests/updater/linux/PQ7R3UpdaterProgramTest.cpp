// The updater run as a program on the tests' display, outside the simulated controller
// (nothing plugged in): its window, its endings, a second copy, the test-image notice and the
// Help menu's pages.
#include "ProbeProcess.h"
#include "UpdaterTestSupport.h"

#include "support/VirtualDisplay.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using Vel::Test::TemporaryFolder;
using Vel::Test::VirtualDisplay;
using Vel::UIA::Test::ProbeProcess;
using Vel::UIA::Test::runShell;

namespace
{

constexpr const char* kTitle = "PQ7R3 Updater";
constexpr const char* kTestImageNotice =
    "PQ7R3 Updater: this build carries a generated TEST firmware image, for the simulated "
    "controller only; never flash it onto a real controller\n";

/// Runs a program with a runtime folder of its own, so that copies in other test processes
/// are not running copies of this one.
class UpdaterProgramTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(VirtualDisplay::start()) << VirtualDisplay::getError();
    }

    std::unique_ptr<ProbeProcess> start(const char* pszProgram,
                                        ProbeProcess::Environment collEnvironment = {})
    {
        collEnvironment.emplace_back("XDG_RUNTIME_DIR", m_runtime.getPath().c_str());
        collEnvironment.emplace_back("NO_AT_BRIDGE", "1");
        return std::make_unique<ProbeProcess>(pszProgram, std::vector<std::string>{},
                                              collEnvironment);
    }

    /// Presses the keys (xdotool names) in the process's window, the pointer in it first:
    /// there is no window manager to give it the focus.
    static bool pressKeys(const ProbeProcess& process, const std::string& strKeys)
    {
        return !runShell("W=$(xdotool search --onlyvisible --pid " +
                         std::to_string(process.getPid()) + " --name '^" + kTitle +
                         "$' | head -n 1) && xdotool mousemove --window \"$W\" 300 200 && " +
                         "xdotool key --delay 100 " + strKeys + " && echo ok")
                    .empty();
    }

    /// Waits up to 30 s for a visible window of the process titled kTitle.
    static bool waitForWindow(const ProbeProcess& process)
    {
        return !runShell("timeout 30 xdotool search --sync --onlyvisible --pid " +
                         std::to_string(process.getPid()) + " --name '^" + kTitle + "$'")
                    .empty();
    }

    static int countWindows()
    {
        const std::string strCount =
            runShell(std::string("xdotool search --onlyvisible --name '^") + kTitle + "$' | wc -l");
        return strCount.empty() ? -1 : std::stoi(strCount);
    }

    TemporaryFolder m_runtime;
    // A program that hangs (a box nobody answers) loses its display and ends: the test
    // fails instead of waiting for ever.
    const VirtualDisplay::Deadline m_deadline{std::chrono::seconds(60)};
};

/// The installed program or the test build.
class UpdaterProgram : public UpdaterProgramTest, public ::testing::WithParamInterface<const char*>
{
protected:
    std::unique_ptr<ProbeProcess> start() { return UpdaterProgramTest::start(GetParam()); }
};

/// One way to end the program from outside while no update runs.
struct tEnding
{
    const char* pszName;
    const char* pszKey; ///< pressed in the window; null: SIGTERM
};

/// A data folder whose one handler of https addresses appends each address it gets to a
/// file, as the only handler known to a program started with `environment()`.
class HandlerFolder
{
public:
    HandlerFolder()
    {
        const std::string& strRoot = m_folder.getPath();
        g_mkdir_with_parents((strRoot + "/data/applications").c_str(), 0700);
        g_mkdir_with_parents((strRoot + "/config").c_str(), 0700);
        const std::string strScript = strRoot + "/handler.sh";
        write(strScript, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + received() + "'\n");
        g_chmod(strScript.c_str(), 0700);
        write(strRoot + "/data/applications/pq7r3-test-handler.desktop",
              "[Desktop Entry]\nType=Application\nName=PQ7R3 test handler\nExec=" + strScript +
                  " %u\nMimeType=x-scheme-handler/https;\nNoDisplay=true\n");
        write(strRoot + "/config/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/https=pq7r3-test-handler.desktop\n");
        m_strData = strRoot + "/data";
        m_strConfig = strRoot + "/config";
    }

    ProbeProcess::Environment environment() const
    {
        return {{"XDG_DATA_HOME", m_strData.c_str()},
                {"XDG_DATA_DIRS", m_strData.c_str()},
                {"XDG_CONFIG_HOME", m_strConfig.c_str()},
                {"XDG_CONFIG_DIRS", m_strConfig.c_str()},
                {"DBUS_SESSION_BUS_ADDRESS", nullptr}};
    }
    std::string received() const { return m_folder.getPath() + "/received"; }
    /// What the handler received so far, one address a line.
    std::string readReceived() const
    {
        std::ifstream file(received());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    static void write(const std::string& strPath, const std::string& strText)
    {
        std::ofstream(strPath) << strText;
    }

    TemporaryFolder m_folder;
    std::string m_strData;
    std::string m_strConfig;
};

class UpdaterProgramEnding : public UpdaterProgramTest,
                             public ::testing::WithParamInterface<tEnding>
{
};

} // namespace

TEST_P(UpdaterProgram, ASecondCopyEndsAtOnceWithoutAWindowAndBothEndCleanly)
{
    auto pFirst = start();
    ASSERT_TRUE(pFirst->isStarted());
    ASSERT_TRUE(waitForWindow(*pFirst));

    auto pSecond = start();
    ASSERT_TRUE(pSecond->isStarted());
    EXPECT_EQ(pSecond->wait(), 0) << "the backend's status for a start that ended at once";
    const std::string strSecondErrors = pSecond->readErrors();
    // It stopped at the single-instance check: not even the style sheet was looked for.
    EXPECT_EQ(strSecondErrors, VEL_FIRMWARE_IMAGE_IS_TEST ? kTestImageNotice : "");
    EXPECT_EQ(countWindows(), 1);

    pFirst->signal(SIGTERM);
    EXPECT_EQ(pFirst->wait(), 0);
}

TEST_P(UpdaterProgram, SaysOnStandardErrorWhenItCarriesTheTestImage)
{
    auto pProgram = start();
    ASSERT_TRUE(pProgram->isStarted());
    ASSERT_TRUE(waitForWindow(*pProgram));
    pProgram->signal(SIGTERM);
    EXPECT_EQ(pProgram->wait(), 0);
    const std::string strErrors = pProgram->readErrors();
    if (VEL_FIRMWARE_IMAGE_IS_TEST)
        EXPECT_EQ(strErrors.rfind(kTestImageNotice, 0), 0u) << strErrors;
    else
        EXPECT_EQ(strErrors.find("TEST firmware"), std::string::npos) << strErrors;
}

INSTANTIATE_TEST_SUITE_P(Programs, UpdaterProgram,
                         ::testing::Values(VEL_UPDATER_PROGRAM, VEL_UPDATER_TEST_PROGRAM),
                         [](const ::testing::TestParamInfo<const char*>& testInfo)
                         { return testInfo.index == 0 ? "Program" : "TestBuild"; });

TEST_P(UpdaterProgramEnding, EndsWithoutAQuestionAndWithStatusZero)
{
    auto pProgram = start(VEL_UPDATER_PROGRAM);
    ASSERT_TRUE(pProgram->isStarted());
    ASSERT_TRUE(waitForWindow(*pProgram));
    if (GetParam().pszKey)
        EXPECT_TRUE(VirtualDisplay::pressKeyIn(kTitle, GetParam().pszKey).get());
    else
        pProgram->signal(SIGTERM);
    EXPECT_EQ(pProgram->wait(), 0);
    const std::string strErrors = pProgram->readErrors();
    EXPECT_EQ(strErrors.find("Sanitizer"), std::string::npos) << strErrors;
    EXPECT_EQ(strErrors.find("runtime error"), std::string::npos) << strErrors;
}

INSTANTIATE_TEST_SUITE_P(Endings, UpdaterProgramEnding,
                         ::testing::Values(tEnding{"SIGTERM", nullptr}, tEnding{"CtrlQ", "ctrl+q"},
                                           tEnding{"CtrlW", "ctrl+w"}),
                         [](const ::testing::TestParamInfo<tEnding>& testInfo)
                         { return testInfo.param.pszName; });

TEST_F(UpdaterProgramTest, TheHelpItemsOpenTheirTwoPagesThroughTheDefaultHandler)
{
    HandlerFolder handler;
    auto pProgram = start(VEL_UPDATER_PROGRAM, handler.environment());
    ASSERT_TRUE(pProgram->isStarted());
    ASSERT_TRUE(waitForWindow(*pProgram));
    // F10 opens the bar's first menu; Right goes to Help, Down to its items. Each item's
    // page is awaited before the next: the handler runs on its own.
    const auto waitForReceived = [&](const std::string& strText)
    {
        for (int i = 0; i < 400 && handler.readReceived().size() < strText.size(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return handler.readReceived();
    };
    const std::string strFirst = "https://support.example.com/pq7r3/knowledge-base\n";
    ASSERT_TRUE(pressKeys(*pProgram, "F10 Right Down Return"));
    EXPECT_EQ(waitForReceived(strFirst), strFirst);
    const std::string strBoth = strFirst + "https://www.example.com/\n";
    ASSERT_TRUE(pressKeys(*pProgram, "F10 Right Down Down Return"));
    EXPECT_EQ(waitForReceived(strBoth), strBoth);
    pProgram->signal(SIGTERM);
    EXPECT_EQ(pProgram->wait(), 0);
}
