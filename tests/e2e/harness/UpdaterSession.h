// One end-to-end case: an Xvfb of its own, the updater on it (under the simulated controller
// or alone), and the hands and eyes of a user: xdotool clicks and keys, screenshots compared
// with each page's reference picture.
#pragma once

#include "e2e/harness/ChildProgram.h"
#include "e2e/harness/Screenshot.h"
#include "e2e/harness/SimulatorReport.h"
#include "e2e/harness/WindowGrabber.h"

#include "support/XvfbServer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vel::Test
{

/// A place in the main window, in window pixels.
struct tWindowPoint
{
    int iX = 0;
    int iY = 0;
};

/// Drives one run of the updater. Every wait is for something on the screen or for the
/// program's end, never a fixed time: the program neither repaints nor takes input while the
/// controller switches modes or during a reboot scan. Main thread.
///
/// References: each page's picture lives in the suite's source folder as <page>.png. With
/// PQ7R3_E2E_UPDATE=1 in the environment `waitForPage` writes a missing one (delete one to
/// make it again): the first picture that differs from the previous page's and then holds
/// still. Every page a case reached is kept in the build tree, numbered in order.
class UpdaterSession
{
public:
    /// strCase names the case's folder of screenshots and logs.
    explicit UpdaterSession(const std::string& strCase);
    ~UpdaterSession();
    UpdaterSession(const UpdaterSession&) = delete;
    UpdaterSession& operator=(const UpdaterSession&) = delete;

    /// The test build (capped USB sleeps), the real program, the simulator.
    static std::string testProgram();
    static std::string realProgram();
    /// Whether reference pictures are being written rather than compared.
    static bool isUpdatingReferences();
    /// Whether shot shows the page of `reference`, the wheel masked.
    static bool showsPage(const Screenshot& shot, const Screenshot& reference);
    /// Where the reference picture of strPage lives.
    static std::string referencePath(const std::string& strPage);

    /// Starts the display; whether it runs (see getError otherwise).
    bool startDisplay();
    /// Variables for the program, set before starting it (the URL handler's folders).
    ChildEnvironment& environment() { return m_environment; }
    /// Starts strProgram under `q7r3-sim --report <file> <collOptions>`.
    bool startUnderSimulator(const std::vector<std::string>& collOptions,
                             const std::string& strProgram = testProgram());
    /// Starts strProgram with no controller plugged in (and no testbed at all).
    bool startAlone(const std::string& strProgram = testProgram());
    /// Starts a command line as it is (argv[0] a path).
    bool startCommand(const std::vector<std::string>& collCommand);
    /// Waits for the main window "PQ7R3 Updater" to be shown.
    bool waitForWindow();

    /// Polls as fast as it can for a shown window named strName whose picture fnPainted
    /// accepts (the window is then also the one the clicks go to); the time it was seen.
    std::optional<std::chrono::steady_clock::time_point>
    waitForFirstFrame(const std::string& strName,
                      const std::function<bool(const Screenshot&)>& fnPainted);

    /// Waits until the window shows strPage (a reference's name), wheel masked.
    bool waitForPage(const std::string& strPage);
    /// Waits until the window shows one of collPages; the one it shows.
    std::optional<std::string> waitForOneOf(const std::vector<std::string>& collPages);
    /// Waits until the wheel has shown two different pictures while strPage stays.
    bool waitForWheelTurn(const std::string& strPage);

    /// Clicks (twice: a double click) at a place of the main window, then parks the pointer
    /// where nothing reacts to it.
    bool click(tWindowPoint point);
    bool doubleClick(tWindowPoint point);
    /// Clicks at a place of the screen (a popup menu outside the window).
    bool clickOnScreen(tWindowPoint point);
    /// The main window's place on the screen.
    std::optional<tPixelRect> getWindowGeometry();
    /// Waits for a second window (the question, a popup menu) to be shown and painted, and
    /// to hold still; its id.
    std::optional<unsigned long> waitForSecondWindow(const std::string& strWhat);
    /// Waits for a popup menu.
    bool waitForPopup() { return waitForSecondWindow("popup menu").has_value(); }
    /// Waits for the question, puts the pointer in it and sends the keys (xdotool names,
    /// separated by spaces).
    bool answerQuestion(const std::string& strKeys);
    /// Waits until no window but the main one is shown.
    bool waitForQuestionGone();
    /// Asks the main window to close, as a window manager's close box does.
    bool closeWindow();

    /// Waits for the program (or the simulator running it) to end; its exit status.
    std::optional<int> waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(120));
    /// The simulator's report once it has ended.
    std::optional<SimulatorReport> getReport() const;
    /// What the program and the simulator wrote on standard output and error.
    std::string getLog() const;
    /// Why the last call failed.
    const std::string& getError() const { return m_strError; }
    /// The case's folder in the build tree.
    const std::string& getOutputFolder() const { return m_strOutput; }

private:
    bool fail(const std::string& strWhy);
    std::nullopt_t failed(const std::string& strWhy);
    bool takeNewReference(const std::string& strPage);
    bool clickTimes(tWindowPoint point, int iTimes);
    ChildProgram::tResult xdotool(const std::vector<std::string>& collArguments) const;
    bool programEnded();
    std::string nextShotPath(const std::string& strPage, const char* pszSuffix = "");

    std::string m_strCase;
    std::string m_strOutput;
    std::string m_strScratch;
    std::string m_strReport;
    std::string m_strLog;
    std::string m_strError;
    int m_iShot = 0;
    XvfbServer m_display;
    WindowGrabber m_grabber;
    ChildEnvironment m_environment;
    std::unique_ptr<ChildProgram> m_pProgram;
    unsigned long m_uWindow = 0;
    std::optional<Screenshot> m_lastPage;
};

} // namespace Vel::Test
