// Running and driving the updater in an Xvfb of the case's own.
#include "e2e/harness/UpdaterSession.h"

#include "e2e/harness/UpdaterLayout.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace Vel::Test
{

namespace
{
using namespace std::chrono_literals;

/// Generous: the sanitizer build is slow, and the program freezes for seconds while the
/// controller switches modes.
constexpr auto kPageLimit = 120s;
// Shared by the waits for the main window, the first frame, a second window and the question's
// disappearance; the page loops use kPageLimit instead.
constexpr auto kWindowLimit = 60s;
constexpr auto kToolLimit = 30s;
/// Pixels a page may differ from its reference by, outside the wheel.
constexpr std::size_t kAllowedDifferences = 4;
/// In update mode: how long a new picture must hold still to count as the page.
constexpr auto kSettleTime = 600ms;
// Pause between two grabs in the page loops. Against kSettleTime this means at most about 30 grabs
// (600 / 20) have to agree before a new reference is taken.
constexpr auto kPollPeriod = 20ms;

// waitForWindow puts this between ^ and $ in a regular expression, so a title with characters
// special to one would need escaping there.
const char* const kMainTitle = "PQ7R3 Updater";

// A file that cannot be opened reads as an empty string, so getLog and getReport see empty text
// rather than an error.
std::string readFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<tPixelRect> masks()
{
    return {UpdaterLayout::kWheel};
}

/// Pages named "about..." are the about overlay: only its panel is theirs.
std::optional<tPixelRect> regionOf(const std::string& strPage)
{
    // The prefix alone decides, so a page's name is part of the contract: both its comparison and
    // the saving of its new reference are cut to the panel.
    if (strPage.starts_with("about"))
        return UpdaterLayout::kAboutPanel;
    return std::nullopt;
}

/// What a comparison of strPage leaves out: the wheel, unless only a region counts.
std::vector<tPixelRect> masksFor(const std::string& strPage)
{
    // The wheel's rectangle is in window pixels and lies left of the panel (x 26 to 77, the panel
    // starts at 100). Applied to a picture cropped to the panel, it would hide a part of the panel
    // instead.
    return regionOf(strPage) ? std::vector<tPixelRect>{} : masks();
}

// An empty shot stays empty, so callers need only one test after grabbing and cropping. The shot
// is taken by value: waitForOneOf passes the same whole picture for each candidate page and still
// has it afterwards.
std::optional<Screenshot> inRegion(std::optional<Screenshot> shot, const std::string& strPage)
{
    const std::optional<tPixelRect> region = regionOf(strPage);
    if (shot && region)
        return shot->cropped(*region);
    return shot;
}
} // namespace

// Only prepares folders and variables; nothing runs until startDisplay. Errors are not reported
// here: a missing scratch folder shows later as an empty m_strScratch, which startDisplay turns
// into a failure.
UpdaterSession::UpdaterSession(const std::string& strCase)
    : m_strCase(strCase)
{
    m_strOutput = std::string(VEL_E2E_OUTPUT_DIR) + "/" + strCase;
    std::error_code error;
    // Starts from an empty folder, so the numbered pictures are all from this run. Two sessions
    // with the same case name would delete each other's output.
    std::filesystem::remove_all(m_strOutput, error);
    std::filesystem::create_directories(m_strOutput, error);
    m_strReport = m_strOutput + "/report.txt";
    m_strLog = m_strOutput + "/program.log";
    // Sockets and the single-instance lock live here: short, private, the case's own, so
    // that parallel cases do not see each other's program.
    char szScratch[] = "/tmp/pq7r3-e2e-XXXXXX";
    // mkdtemp replaces the X's in place, hence the writable array, and makes the folder accessible
    // to this user only.
    if (::mkdtemp(szScratch))
        m_strScratch = szScratch;
    // Forcing x11 and dropping WAYLAND_DISPLAY keeps the program off the desktop the tests are
    // started from, and the XDG folders keep the user's own settings and cache out of the run.
    // DISPLAY is missing here because its value is known only once startDisplay has a server.
    m_environment.set("GDK_BACKEND", "x11")
        .set("NO_AT_BRIDGE", "1")
        .remove("WAYLAND_DISPLAY")
        .set("XDG_RUNTIME_DIR", m_strScratch)
        .set("XDG_CACHE_HOME", m_strScratch + "/cache")
        .set("XDG_CONFIG_HOME", m_strScratch + "/config")
        .set("XDG_DATA_HOME", m_strScratch + "/data")
        // No session bus, and no autolaunched one either.
        .set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_strScratch + "/no-bus")
        .set("GSETTINGS_BACKEND", "memory")
        .set("GIO_USE_VFS", "local")
        .remove("UMOCKDEV_DIR")
        .remove("LD_PRELOAD");
}

// The order matters: the program goes first, then our own X connection, then the server. Xlib ends
// the process when it finds its server gone, so the grabber must be closed while the display still
// runs. The scratch folder is removed last, since the program's files are in it; the output folder
// stays.
UpdaterSession::~UpdaterSession()
{
    m_pProgram.reset();
    m_grabber.close();
    m_display.stop();
    if (!m_strScratch.empty())
    {
        std::error_code error;
        std::filesystem::remove_all(m_strScratch, error);
    }
}

std::string UpdaterSession::testProgram()
{
    return VEL_E2E_TEST_PROGRAM;
}

std::string UpdaterSession::realProgram()
{
    return VEL_E2E_REAL_PROGRAM;
}

// Four differing pixels still count as the same page, five do not. The pictures are compared
// whole, without the cropping that about pages get in waitForOneOf.
bool UpdaterSession::showsPage(const Screenshot& shot, const Screenshot& reference)
{
    return shot.countDifferences(reference, masks()) <= kAllowedDifferences;
}

std::string UpdaterSession::referencePath(const std::string& strPage)
{
    return std::string(VEL_E2E_REFERENCE_DIR) + "/" + strPage + ".png";
}

// Only the exact value 1 turns writing on; an unset variable or any other text leaves it off.
bool UpdaterSession::isUpdatingReferences()
{
    const char* pszUpdate = std::getenv("PQ7R3_E2E_UPDATE");
    return pszUpdate && std::string(pszUpdate) == "1";
}

// Returns false so that a caller can record the reason and leave in one statement, also as the
// right side of ||. A later success does not clear the text, so getError has meaning only right
// after a failure.
bool UpdaterSession::fail(const std::string& strWhy)
{
    m_strError = strWhy;
    return false;
}

// The counterpart of fail for functions that return an optional: nullopt_t converts to an optional
// of any type, so one helper serves times, page names and window ids.
std::nullopt_t UpdaterSession::failed(const std::string& strWhy)
{
    m_strError = strWhy;
    return std::nullopt;
}

// Each step needs the one before: the grabber connects to the running server, and the program and
// xdotool find that server through the DISPLAY set at the end. Call this before any of the start
// functions.
bool UpdaterSession::startDisplay()
{
    if (m_strScratch.empty())
        return fail("no scratch folder in /tmp");
    if (!m_display.start())
        return fail(m_display.getError());
    if (!m_grabber.open(m_display.getDisplayName()))
        return fail("cannot connect to " + m_display.getDisplayName());
    m_environment.set("DISPLAY", m_display.getDisplayName());
    return true;
}

bool UpdaterSession::startCommand(const std::vector<std::string>& collCommand)
{
    // Without a display name, DISPLAY has not been set for this case yet, and the program could
    // inherit one from outside.
    if (m_display.getDisplayName().empty())
        return fail("the display is not started");
    m_pProgram = std::make_unique<ChildProgram>(collCommand, m_environment, m_strLog);
    if (!m_pProgram->isStarted())
        return fail("cannot start " + collCommand.front());
    return true;
}

bool UpdaterSession::startUnderSimulator(const std::vector<std::string>& collOptions,
                                         const std::string& strProgram)
{
    std::vector<std::string> collCommand = {VEL_E2E_SIMULATOR, "--report", m_strReport};
    collCommand.insert(collCommand.end(), collOptions.begin(), collOptions.end());
    collCommand.push_back("--");
    collCommand.push_back(strProgram);
    return startCommand(collCommand);
}

bool UpdaterSession::startAlone(const std::string& strProgram)
{
    return startCommand({strProgram});
}

// Runs with the program's environment, so its DISPLAY sends clicks and keys to the case's own
// Xvfb. Blocks until the tool ends or kToolLimit is over.
ChildProgram::tResult UpdaterSession::xdotool(const std::vector<std::string>& collArguments) const
{
    std::vector<std::string> collCommand = {"xdotool"};
    collCommand.insert(collCommand.end(), collArguments.begin(), collArguments.end());
    return ChildProgram::run(collCommand, m_environment, kToolLimit);
}

// A zero limit makes waitForExit a mere poll. With no program started the answer is false, so the
// waiting loops then run on to their time limit.
bool UpdaterSession::programEnded()
{
    return m_pProgram && m_pProgram->waitForExit(0ms).has_value();
}

bool UpdaterSession::waitForWindow()
{
    const auto end = std::chrono::steady_clock::now() + kWindowLimit;
    while (std::chrono::steady_clock::now() < end)
    {
        // The anchors keep out windows whose title merely contains the text.
        const ChildProgram::tResult result =
            xdotool({"search", "--onlyvisible", "--name", std::string("^") + kMainTitle + "$"});
        // xdotool prints one id per line and the first is taken. With no match there is nothing to
        // read, the extraction fails and the loop goes on.
        std::istringstream words(result.strOutput);
        if (words >> m_uWindow)
            return true;
        if (programEnded())
            return fail("the program ended before its window was shown");
        std::this_thread::sleep_for(50ms);
    }
    return fail("no window \"PQ7R3 Updater\" within the time-out");
}

std::optional<std::chrono::steady_clock::time_point>
UpdaterSession::waitForFirstFrame(const std::string& strName,
                                  const std::function<bool(const Screenshot&)>& fnPainted)
{
    const auto end = std::chrono::steady_clock::now() + kWindowLimit;
    while (std::chrono::steady_clock::now() < end)
    {
        // The lookup by name is repeated only until it succeeds; 0 stands for no window, as in X
        // itself. An id already set by waitForWindow is kept, and strName is then not looked up.
        if (m_uWindow == 0)
            m_uWindow = m_grabber.findWindow(strName).value_or(0);
        if (m_uWindow != 0)
        {
            std::optional<Screenshot> shot = m_grabber.grab(m_uWindow);
            // Taken right after the grab and before fnPainted runs, so the time spent judging the
            // picture is not counted in the result.
            const auto seen = std::chrono::steady_clock::now();
            if (shot && fnPainted(*shot))
            {
                // Becomes the picture that takeNewReference must see a change from.
                m_lastPage = std::move(shot);
                return seen;
            }
        }
        if (programEnded())
            return failed("the program ended before its first frame");
        std::this_thread::sleep_for(1ms);
    }
    return failed("no painted window " + strName + " within the time-out");
}

// The number is raised before use: the first picture is 01-<page>.png, and a third one with a
// suffix could be 03-<page>-wheel.png. Names sort in the order taken up to 99.
std::string UpdaterSession::nextShotPath(const std::string& strPage, const char* pszSuffix)
{
    char szNumber[16];
    std::snprintf(szNumber, sizeof szNumber, "%02d", ++m_iShot);
    return m_strOutput + "/" + szNumber + "-" + strPage + pszSuffix + ".png";
}

bool UpdaterSession::waitForPage(const std::string& strPage)
{
    std::optional<Screenshot> reference = Screenshot::load(referencePath(strPage));
    // Only a missing reference is taken from the screen; an existing one is compared even while
    // references are being updated.
    if (!reference && isUpdatingReferences())
        return takeNewReference(strPage);
    if (!reference)
        return fail("no reference picture " + referencePath(strPage) +
                    " (PQ7R3_E2E_UPDATE=1 makes it)");
    return waitForOneOf({strPage}).has_value();
}

// The pages are tried in the order given and the first within the tolerance wins, so the order
// matters if two references look alike.
std::optional<std::string> UpdaterSession::waitForOneOf(const std::vector<std::string>& collPages)
{
    if (m_uWindow == 0)
        return failed("no window");
    std::vector<Screenshot> collReferences;
    // All references are loaded before the polling, so a missing one fails at once instead of
    // after kPageLimit. No reference is written on this path, even in update mode.
    for (const std::string& strPage : collPages)
    {
        std::optional<Screenshot> reference = Screenshot::load(referencePath(strPage));
        if (!reference)
            return failed("no reference picture " + referencePath(strPage) +
                          " (PQ7R3_E2E_UPDATE=1 makes it)");
        collReferences.push_back(std::move(*reference));
    }
    const auto end = std::chrono::steady_clock::now() + kPageLimit;
    std::optional<Screenshot> last;
    // The largest possible value, so the first comparison replaces it.
    std::size_t uFewest = std::size_t(-1);
    while (std::chrono::steady_clock::now() < end)
    {
        // One grab is held against every candidate, so all are judged on the same moment. A failed
        // grab is skipped and tried again.
        if (std::optional<Screenshot> whole = m_grabber.grab(m_uWindow))
        {
            for (std::size_t u = 0; u < collPages.size(); ++u)
            {
                std::optional<Screenshot> shot = inRegion(whole, collPages[u]);
                const std::size_t uDifferences =
                    shot->countDifferences(collReferences[u], masksFor(collPages[u]));
                uFewest = std::min(uFewest, uDifferences);
                if (uDifferences <= kAllowedDifferences)
                {
                    shot->save(nextShotPath(collPages[u]));
                    m_lastPage = std::move(shot);
                    return collPages[u];
                }
            }
            last = std::move(whole);
        }
        if (programEnded())
            break;
        std::this_thread::sleep_for(kPollPeriod);
    }
    // Reads like "page A or B not shown within the time-out; closest picture 57 pixels off; last
    // picture <path>". The count is the lowest of the whole wait, so it need not belong to the
    // picture that is saved.
    std::ostringstream why;
    for (const std::string& strPage : collPages)
        why << (&strPage == &collPages.front() ? "page " : " or ") << strPage;
    why << " not shown" << (programEnded() ? " (the program ended)" : " within the time-out");
    if (last)
    {
        const std::string strSaved = nextShotPath(collPages.front(), "-not-reached");
        last->save(strSaved);
        why << "; closest picture " << uFewest << " pixels off; last picture " << strSaved;
    }
    return failed(why.str());
}

// Two tests with different strictness: a picture is new when it differs from m_lastPage in more
// than kAllowedDifferences pixels, but it has settled only if not a single pixel outside the mask
// changes. Without a previous page, any picture is new.
bool UpdaterSession::takeNewReference(const std::string& strPage)
{
    if (m_uWindow == 0)
        return fail("no window");
    const auto end = std::chrono::steady_clock::now() + kPageLimit;
    std::optional<Screenshot> candidate;
    auto candidateSince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end)
    {
        std::optional<Screenshot> shot = inRegion(m_grabber.grab(m_uWindow), strPage);
        const bool bNew =
            shot && (!m_lastPage ||
                     shot->countDifferences(*m_lastPage, masksFor(strPage)) > kAllowedDifferences);
        // Falling back to the previous page, or a failed grab, drops the candidate, so the settle
        // time starts over.
        if (!bNew)
            candidate.reset();
        else if (!candidate || shot->countDifferences(*candidate, masksFor(strPage)) > 0)
        {
            // Later grabs are compared with this first one, not with their predecessor, so a slow
            // fade cannot pass as still. If a pixel changes after 400 ms, the full 600 ms begin
            // again.
            candidate = std::move(shot);
            candidateSince = std::chrono::steady_clock::now();
        }
        else if (std::chrono::steady_clock::now() - candidateSince >= kSettleTime)
        {
            // The error is not looked at here because the save below fails if the folder is not
            // there.
            std::error_code error;
            std::filesystem::create_directories(VEL_E2E_REFERENCE_DIR, error);
            if (!candidate->save(referencePath(strPage)))
                return fail("cannot write " + referencePath(strPage));
            candidate->save(nextShotPath(strPage, "-new-reference"));
            m_lastPage = std::move(candidate);
            return true;
        }
        if (programEnded())
            break;
        std::this_thread::sleep_for(kPollPeriod);
    }
    return fail("no new page to take as " + strPage);
}

bool UpdaterSession::waitForWheelTurn(const std::string& strPage)
{
    if (!waitForPage(strPage))
        return false;
    // A successful waitForPage has set m_lastPage on both of its paths, by comparison or by a new
    // reference. The copy stays as the fixed starting position of the wheel.
    const Screenshot first = *m_lastPage;
    const auto end = std::chrono::steady_clock::now() + kPageLimit;
    while (std::chrono::steady_clock::now() < end)
    {
        std::optional<Screenshot> shot = m_grabber.grab(m_uWindow);
        // Both must hold in the same grab: a change of page also alters the wheel's area, and only
        // the unchanged rest shows that the wheel itself turned.
        if (shot && shot->countDifferences(first, masks()) <= kAllowedDifferences &&
            shot->differsInside(first, UpdaterLayout::kWheel))
        {
            shot->save(nextShotPath(strPage, "-wheel"));
            return true;
        }
        if (shot && shot->countDifferences(first, masks()) > kAllowedDifferences)
            return fail("page " + strPage + " left before its wheel turned");
        if (programEnded())
            return fail("the program ended on page " + strPage);
        std::this_thread::sleep_for(kPollPeriod);
    }
    return fail("the wheel of page " + strPage + " did not turn");
}

bool UpdaterSession::click(tWindowPoint point)
{
    return clickTimes(point, 1);
}

bool UpdaterSession::doubleClick(tWindowPoint point)
{
    return clickTimes(point, 2);
}

bool UpdaterSession::clickTimes(tWindowPoint point, int iTimes)
{
    // The pointer rests by screen position: a click that ends the program takes the window.
    const std::optional<tPixelRect> window = m_grabber.getGeometry(m_uWindow);
    if (!window)
        return fail("the window is gone");
    // Window pixels become screen pixels by adding the window's corner: with the window at 100,50
    // a click on kAction goes to 655,377 and the pointer then rests at 300,90. Button 1 is the
    // left one, and 60 ms between repeats is short enough for a double click.
    const ChildProgram::tResult result = xdotool(
        {"mousemove", std::to_string(window->iLeft + point.iX),
         std::to_string(window->iTop + point.iY), "click", "--repeat", std::to_string(iTimes),
         "--delay", "60", "1", "mousemove", std::to_string(window->iLeft + UpdaterLayout::kRest.iX),
         std::to_string(window->iTop + UpdaterLayout::kRest.iY)});
    return result.iExit == 0 || fail("xdotool could not click");
}

// The point is used as it is, without the window's offset, and the pointer stays there afterwards.
bool UpdaterSession::clickOnScreen(tWindowPoint point)
{
    const ChildProgram::tResult result =
        xdotool({"mousemove", std::to_string(point.iX), std::to_string(point.iY), "click", "1"});
    return result.iExit == 0 || fail("xdotool could not click");
}

std::optional<tPixelRect> UpdaterSession::getWindowGeometry()
{
    return m_grabber.getGeometry(m_uWindow);
}

std::optional<unsigned long> UpdaterSession::waitForSecondWindow(const std::string& strWhat)
{
    const auto end = std::chrono::steady_clock::now() + kWindowLimit;
    unsigned long uSecond = 0;
    // A window is taken once it is painted and holds still: a key or click that arrives
    // before GTK has set it up is lost.
    std::optional<Screenshot> previous;
    while (std::chrono::steady_clock::now() < end)
    {
        // X lists windows from the bottom of the stack to the top, and the last match wins, so the
        // uppermost of several is taken. Its id is then kept for the rest of the wait.
        if (uSecond == 0)
            for (unsigned long uWindow : m_grabber.shownWindows())
                if (uWindow != m_uWindow)
                    uSecond = uWindow;
        if (uSecond != 0)
        {
            // Needs two grabs in a row, about 50 ms apart, that are equal in every pixel and not
            // of one colour. A failed grab empties previous, so the pair starts over.
            std::optional<Screenshot> shot = m_grabber.grab(uSecond);
            if (shot && previous && !shot->isUniform() &&
                shot->countDifferences(*previous, {}) == 0)
            {
                // strWhat chooses the file name as well as the error text; anything but exactly
                // "popup menu" is saved as a question.
                shot->save(nextShotPath(strWhat == "popup menu" ? "popup" : "question"));
                return uSecond;
            }
            previous = std::move(shot);
        }
        if (programEnded())
            return failed("the program ended instead of showing a " + strWhat);
        std::this_thread::sleep_for(50ms);
    }
    return failed("no " + strWhat + " shown");
}

bool UpdaterSession::answerQuestion(const std::string& strKeys)
{
    const std::optional<unsigned long> uQuestion = waitForSecondWindow("question");
    if (!uQuestion)
        return false;
    // No window manager: the focus follows the pointer.
    if (xdotool({"mousemove", "--window", std::to_string(*uQuestion), "20", "20"}).iExit != 0)
        return fail("xdotool could not point into the question");
    // "Tab Return" becomes "key --delay 100 Tab Return": one run of xdotool types the whole
    // sequence with pauses between the keys.
    std::vector<std::string> collArguments = {"key", "--delay", "100"};
    std::istringstream keys(strKeys);
    std::string strKey;
    while (keys >> strKey)
        collArguments.push_back(strKey);
    return xdotool(collArguments).iExit == 0 || fail("xdotool could not type");
}

bool UpdaterSession::waitForQuestionGone()
{
    const auto end = std::chrono::steady_clock::now() + kWindowLimit;
    while (std::chrono::steady_clock::now() < end)
    {
        const std::vector<unsigned long> collWindows = m_grabber.shownWindows();
        // The size is tested first because front() needs a non-empty list. An empty list, as after
        // a failed query, does not count as the question being gone.
        if (collWindows.size() == 1 && collWindows.front() == m_uWindow)
            return true;
        if (programEnded())
            return fail("the program ended");
        std::this_thread::sleep_for(50ms);
    }
    return fail("the question stayed");
}

// Success means that the tool did its work, not that the program has ended; waitForExit tells
// that.
bool UpdaterSession::closeWindow()
{
    const ChildProgram::tResult result = ChildProgram::run(
        {VEL_E2E_WM_DELETE, std::to_string(m_uWindow)}, m_environment, kToolLimit);
    return result.iExit == 0 || fail("e2e_wm_delete failed");
}

// Empty if no program was started as well as if it is still running when the limit is over.
std::optional<int> UpdaterSession::waitForExit(std::chrono::milliseconds limit)
{
    if (!m_pProgram)
        return std::nullopt;
    return m_pProgram->waitForExit(limit);
}

std::optional<SimulatorReport> UpdaterSession::getReport() const
{
    return SimulatorReport::parse(readFile(m_strReport));
}

std::string UpdaterSession::getLog() const
{
    return readFile(m_strLog);
}

} // namespace Vel::Test
