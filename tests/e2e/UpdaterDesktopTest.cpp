// The updater on the desktop: without the controller's USB stack, its Help menu's web
// pages, the installed tree, and the product program with its real pauses.
#include "UpdaterFixture.h"

#include "FirmwareUpdaterApp.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace Vel::Test
{
namespace
{

using namespace UpdaterLayout;
using namespace std::chrono_literals;

// A file that can't be opened gives an empty string, which waitForOpened needs while the browser
// hasn't written anything yet.
std::string readFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the missing parent folders first, as an output stream won't do that. The flush comes
// before the check so that a failed write is reported, not just a failed open.
bool writeFile(const std::string& strPath, const std::string& strText)
{
    std::filesystem::create_directories(std::filesystem::path(strPath).parent_path());
    std::ofstream out(strPath, std::ios::binary);
    out << strText;
    return bool(out.flush());
}

/// A desktop whose web browser only notes the addresses it is asked to open: a handler of
/// https links in XDG folders of the case's own.
class UpdaterHelpMenu : public UpdaterEndToEnd
{
protected:
    void SetUp() override
    {
        UpdaterEndToEnd::SetUp();
        // A failed assertion or a skip in the base class only returns from its own SetUp, so it
        // has to be checked here before the session is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        m_strFolder = session().getOutputFolder() + "/desktop";
        m_strOpened = m_strFolder + "/opened.txt";
        const std::string strBrowser = m_strFolder + "/browser.sh";
        // The script appends one line per address, so the file keeps the order of the requests and
        // its newlines count them.
        ASSERT_TRUE(
            writeFile(strBrowser, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + m_strOpened + "'\n"));
        // The desktop entry executes the script directly, so it needs the execute permission.
        std::filesystem::permissions(strBrowser, std::filesystem::perms::owner_all);
        ASSERT_TRUE(
            writeFile(m_strFolder + "/data/applications/e2e-browser.desktop",
                      "[Desktop Entry]\nType=Application\nName=E2E Browser\nExec=" + strBrowser +
                          " %u\nMimeType=x-scheme-handler/https;\nNoDisplay=true\n"));
        ASSERT_TRUE(writeFile(m_strFolder + "/config/mimeapps.list",
                              "[Default Applications]\n"
                              "x-scheme-handler/https=e2e-browser.desktop\n"));
        // Both folders are set before a case starts the program, so that the link handler is
        // looked up here and not in the user's own desktop settings.
        session()
            .environment()
            .set("XDG_DATA_HOME", m_strFolder + "/data")
            .set("XDG_CONFIG_HOME", m_strFolder + "/config");
    }

    /// Waits until the browser was asked for iCount addresses; what it was asked.
    std::string waitForOpened(std::size_t iCount)
    {
        // The browser runs in a process of its own, so the file is polled for up to 60 seconds.
        // Only complete lines count: an address without its newline yet is not taken as arrived.
        // On a timeout the text so far is returned, and the caller's comparison fails showing it.
        const auto end = std::chrono::steady_clock::now() + 60s;
        std::string strOpened = readFile(m_strOpened);
        while (std::size_t(std::count(strOpened.begin(), strOpened.end(), '\n')) < iCount &&
               std::chrono::steady_clock::now() < end)
        {
            std::this_thread::sleep_for(50ms);
            strOpened = readFile(m_strOpened);
        }
        return strOpened;
    }

    /// Opens the Help menu and clicks its item number iItem (0 first).
    void chooseHelpItem(int iItem)
    {
        const std::optional<tPixelRect> window = session().getWindowGeometry();
        ASSERT_TRUE(window) << "the window is gone";
        ASSERT_STEP(session().click(kHelpMenu));
        ASSERT_STEP(session().waitForPopup());
        // The menu item is clicked in screen coordinates, so the window's position is added to the
        // offset. Item 0 is at kHelpItem, and item 1 lies one kHelpItemStep below it.
        ASSERT_STEP(session().clickOnScreen(
            {window->iLeft + kHelpItem.iX, window->iTop + kHelpItem.iY + iItem * kHelpItemStep}));
    }

    std::string m_strFolder;
    std::string m_strOpened;
};

TEST_F(UpdaterEndToEnd, WithoutTheSimulatorShowsNoDevice)
{
    // No testbed: libusb sees this machine's own USB, which has no controller (or no usbfs).
    ASSERT_STEP(session().startAlone());
    ASSERT_STEP(session().waitForWindow());
    ASSERT_STEP(session().waitForPage("page0"));
    // The click is a RESCAN that finds nothing, so the wizard has to stay on its first page.
    ASSERT_STEP(session().click(kAction));
    ASSERT_NO_FATAL_FAILURE(expectPageStays("page0"));
    ASSERT_STEP(session().closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectCleanExit(0));
}

TEST_F(UpdaterHelpMenu, ItemsOpenTheMakersPagesInTheBrowser)
{
    ASSERT_STEP(session().startAlone());
    ASSERT_STEP(session().waitForWindow());
    ASSERT_STEP(session().waitForPage("page0"));
    ASSERT_NO_FATAL_FAILURE(chooseHelpItem(0));
    EXPECT_EQ(waitForOpened(1), std::string(FirmwareUpdaterApp::kKnowledgeBaseUrl) + "\n");
    ASSERT_NO_FATAL_FAILURE(chooseHelpItem(1));
    // The file is never cleared between the clicks, so the second wait asks for two lines and
    // expects the first address again before the second.
    EXPECT_EQ(waitForOpened(2), std::string(FirmwareUpdaterApp::kKnowledgeBaseUrl) + "\n" +
                                    FirmwareUpdaterApp::kHomePageUrl + "\n");
    // Opening web pages must leave the wizard where it was.
    ASSERT_STEP(session().waitForPage("page0"));
    ASSERT_STEP(session().closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectCleanExit(0));
}

TEST_F(UpdaterEndToEnd, InstalledTreeRunsWithItsSkin)
{
    const std::string strDestination = session().getOutputFolder() + "/destdir";
    ChildEnvironment environment;
    environment.set("DESTDIR", strDestination);
    // DESTDIR is put in front of the prefix, so the files land under destdir/usr and the machine's
    // own /usr is left alone.
    const ChildProgram::tResult install = ChildProgram::run(
        {VEL_E2E_CMAKE, "--install", VEL_E2E_BUILD_DIR, "--prefix", "/usr"}, environment, 300s);
    ASSERT_EQ(install.iExit, 0) << install.strOutput;
    const std::string strProgram = strDestination + "/usr/bin/pq7r3-updater";
    ASSERT_TRUE(std::filesystem::exists(strProgram)) << install.strOutput;
    ASSERT_STEP(session().startUnderSimulator({}, strProgram));
    ASSERT_STEP(session().waitForWindow());
    // Page 2 appears without a click, because the wizard scans once at its start and the simulated
    // controller has an update to offer.
    ASSERT_STEP(session().waitForPage("page2"));
    ASSERT_STEP(session().closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectCleanExit(0));
}

TEST_F(UpdaterEndToEnd, RealProgramUpdatesWithItsRealPauses)
{
    ASSERT_STEP(session().startUnderSimulator({}, UpdaterSession::realProgram()));
    ASSERT_STEP(session().waitForWindow());
    ASSERT_STEP(session().waitForPage("page2"));
    ASSERT_STEP(session().click(kAction));
    // A turning wheel shows that the window's timer still runs during the transfer, which the page
    // alone wouldn't prove.
    ASSERT_STEP(session().waitForWheelTurn("page3"));
    ASSERT_STEP(session().waitForPage("page5"));
    ASSERT_STEP(session().click(kQuitAlone));
    ASSERT_NO_FATAL_FAILURE(expectCleanExit(0));
    // The report is read after the program has ended, and checks the update from the controller's
    // side rather than by what the window claims.
    const std::optional<SimulatorReport> report = session().getReport();
    ASSERT_TRUE(report) << session().getLog();
    expectUpdated(*report);
}

} // namespace
} // namespace Vel::Test
