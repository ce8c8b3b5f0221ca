// The wizard on a pane without a window: every transition of its pages with scripted device
// answers, the look of each page, the wait for the rebooting controller, the buttons through
// the pane's mouse routing, the about overlay and the centred message.
#include "UpdateWizardMainWidget.h"

#include "SpinningProgressWheel.h"
#include "UpdaterSymbols.h"
#include "WizardTestSupport.h"

#include "ApplicationTestSupport.h"
#include "gp/Format.h"
#include "vwl/Button.h"
#include "vwl/Label.h"
#include "vwl/MultilineLabel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Vel::Test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Vel::SpinningProgressWheel;
using Vel::UpdateWizardMainWidget;
using Vel::VWL::Bar;
using Vel::VWL::Button;
using Vel::VWL::Label;
using Vel::VWL::MultilineLabel;
using State = Vel::UpdateWizardMainWidget::eState;
namespace UIA = Vel::UIA;

namespace
{

// Builds the expected text of the failure page at run time, since the error number differs by
// case. The placeholders are positional, so one argument fills each repeat of %1% and %3%.
std::string failureMessage(std::int32_t iError)
{
    return Vel::GP::formatText(
        "An error occurred while updating your %1% (error %2%). Please disconnect the %1%, "
        "unpower it and quit the %3%. Then reconnect the %1%, restart %3% and try performing "
        "the update again. Alternatively contact the Vel Technical Support.",
        kProductName, iError, kUpdaterName);
}

/// What every page shows; the failure page's message carries the case's error.
struct tPageLook
{
    const char* pszBackground;
    const char* pszIcon;
    // Null on the failure page only; expectPage then takes the text from failureMessage.
    const char* pszMessage;
    const char* pszAction;
    bool bActionActive;
    bool bQuitActive;
    const char* pszQuit;
    // nullopt demands that the state attribute is absent, as on the first page, where no device
    // has been found yet.
    std::optional<std::string> installedState;
    bool bIconActive;
    // Covers two checks: the wheel is visible and it is running. The table pairs it with a hidden
    // icon, so the Updating page shows the wheel and the other pages show the icon.
    bool bWheel;
    // The focus attributes are compared as the texts "true" and "false", not as booleans. ACTION
    // keeps "true" on the Updating page although the button is inactive there.
    const char* pszActionFocus;
    const char* pszQuitFocus;
};

// Indexed directly by eState, so the rows must stand in the order of the enumerators: no device,
// no update, update available, updating, no update mode, successful, failed. A new or moved state
// needs its row at the same position, or expectPage compares against another page.
const tPageLook kPageLooks[] = {
    {"info", "error", "Please connect your Pelmar Q7 R3 and click RESCAN.", "RESCAN", true, true,
     "QUIT", std::nullopt, true, false, "true", "false"},
    {"ok", "ok", "Currently there is no newer firmware for your Pelmar Q7 R3.", "<disabled>", false,
     true, "QUIT", "success", true, false, "false", "true"},
    {"info", "error",
     "A firmware update is available for your Pelmar Q7 R3. To update the firmware now, close "
     "all internet browser software and click UPDATE. To update the firmware later, click QUIT.",
     "UPDATE", true, true, "QUIT", "fail", true, false, "true", "false"},
    {"info", "error",
     "Please stand by while your Pelmar Q7 R3 is being updated and do not disconnect it from "
     "USB.",
     "<disabled>", false, false, "QUIT", "neutral", false, true, "true", "false"},
    {"error", "error",
     "Your Pelmar Q7 R3 failed to boot into firmware update mode and could not be properly "
     "updated. To boot your Pelmar Q7 R3 into firmware update mode, please power-cycle it and "
     "click RETRY.",
     "RETRY", true, true, "QUIT", "neutral", true, false, "true", "false"},
    {"ok", "ok", "The firmware of your Pelmar Q7 R3 was successfully updated.", "<disabled>", false,
     true, "FINISH", "success", true, false, "false", "true"},
    {"error", "error", nullptr, "<disabled>", false, true, "QUIT", "neutral", true, false, "false",
     "true"},
};

/// One scripted run: the events ("run", "action", "finish" stores the worker's result,
/// "tick" one pane tick, "wait" the 25 ticks of one reboot wait), the device's answers, and
/// where the wizard ends with which calls.
struct tTransitionCase
{
    const char* pszName;
    std::vector<const char*> collEvents;
    // The four scripts hold one letter per call of their callback, 'T' for true. A call past the
    // end answers false, so an empty script suits a callback that the case should not reach or
    // that should fail.
    const char* pszConnectNormal;
    const char* pszReset;
    const char* pszConnectUpdate;
    const char* pszPerform;
    // Installed versions in the order in which reports with a connected device return them; the
    // last one repeats. Empty keeps the default of ScriptedDevice.
    std::vector<std::string> collInstalled;
    // What "finish" stores, and also the error number expected on the failure page.
    // WorkerNotStarted has no "finish": there the scripted perform callback stores the -1 itself.
    std::int32_t iWorkerResult;
    State eExpected;
    // The complete log in order, so an additional call fails the case just as a missing one does.
    std::vector<const char*> collCalls;
    /// What the installed-firmware value label shows at the end.
    const char* pszInstalledShown;
};

// Each log opens with "info", asked before the first scan, and a scan that finds the controller is
// followed by another "info" except during a retry. A retry looks for update mode first and falls
// back to a normal scan plus reset: in RetryScansAndResetsAgain "update:F" leads to "normal:T",
// "reset:T" and "perform:T". In BackAfterOneRebootWait the script "TFT" answers the first scan,
// the scan on the tick after the result, and the one 25 ticks later. The cases that expect ACTION
// to be ignored carry spare 'T' letters, so a wrongly repeated call would succeed and show up.
const tTransitionCase kTransitions[] = {
    {"NoDevice",
     {"run"},
     "F",
     "",
     "",
     "",
     {},
     0,
     State::eStateNoDeviceConnected,
     {"info", "normal:F"},
     "-"},
    {"RescanWithNothingThenWithTheController",
     {"run", "action", "action"},
     "FFT",
     "",
     "",
     "",
     {"0.2.6"},
     0,
     State::eStateUpdateAvailable,
     {"info", "normal:F", "normal:F", "normal:T", "info"},
     "0.2.6"},
    {"UpToDate",
     {"run"},
     "T",
     "",
     "",
     "",
     {"0.2.7"},
     0,
     State::eStateNoUpdateAvailable,
     {"info", "normal:T", "info"},
     "0.2.7"},
    {"UpdateStartsTheWorker",
     {"run", "action"},
     "T",
     "T",
     "",
     "T",
     {"0.2.6"},
     0,
     State::eStateUpdating,
     {"info", "normal:T", "info", "reset:T", "perform:T"},
     "0.2.6"},
    {"DetachFails",
     {"run", "action"},
     "T",
     "F",
     "",
     "",
     {"0.2.6"},
     0,
     State::eStateNoUpdateMode,
     {"info", "normal:T", "info", "reset:F"},
     "0.2.6"},
    {"RetryFindsDFUMode",
     {"run", "action", "action"},
     "T",
     "F",
     "T",
     "T",
     {"0.2.6"},
     0,
     State::eStateUpdating,
     {"info", "normal:T", "info", "reset:F", "update:T", "perform:T"},
     "0.2.6"},
    {"RetryScansAndResetsAgain",
     {"run", "action", "action"},
     "TT",
     "FT",
     "F",
     "T",
     {"0.2.6"},
     0,
     State::eStateUpdating,
     {"info", "normal:T", "info", "reset:F", "update:F", "normal:T", "reset:T", "perform:T"},
     "0.2.6"},
    {"RetryFindsNothing",
     {"run", "action", "action"},
     "TF",
     "F",
     "F",
     "",
     {"0.2.6"},
     0,
     State::eStateNoUpdateMode,
     {"info", "normal:T", "info", "reset:F", "update:F", "normal:F"},
     "0.2.6"},
    {"RetryResetFailsAgain",
     {"run", "action", "action"},
     "TT",
     "FF",
     "F",
     "",
     {"0.2.6"},
     0,
     State::eStateNoUpdateMode,
     {"info", "normal:T", "info", "reset:F", "update:F", "normal:T", "reset:F"},
     "0.2.6"},
    {"WorkerNotStarted",
     {"run", "action"},
     "T",
     "T",
     "",
     "F",
     {"0.2.6"},
     -1,
     State::eStateUpdateFailed,
     {"info", "normal:T", "info", "reset:T", "perform:F"},
     "0.2.6"},
    {"WorkerFoundNoDFUMode",
     {"run", "action", "finish", "tick"},
     "T",
     "T",
     "",
     "T",
     {"0.2.6"},
     -1,
     State::eStateUpdateFailed,
     {"info", "normal:T", "info", "reset:T", "perform:T"},
     "0.2.6"},
    {"TransferFailed",
     {"run", "action", "tick", "tick", "finish", "tick"},
     "T",
     "T",
     "",
     "T",
     {"0.2.6"},
     -2,
     State::eStateUpdateFailed,
     {"info", "normal:T", "info", "reset:T", "perform:T"},
     "0.2.6"},
    {"BackWithTheNewVersion",
     {"run", "action", "finish", "tick"},
     "TT",
     "T",
     "",
     "T",
     {"0.2.6", "0.2.7"},
     1,
     State::eStateUpdateSuccessful,
     {"info", "normal:T", "info", "reset:T", "perform:T", "normal:T", "info"},
     "0.2.7"},
    {"BackWithTheOldVersion",
     {"run", "action", "finish", "tick"},
     "TT",
     "T",
     "",
     "T",
     {"0.2.6", "0.2.6"},
     1,
     State::eStateUpdateFailed,
     {"info", "normal:T", "info", "reset:T", "perform:T", "normal:T", "info"},
     "0.2.6"},
    {"BackAfterOneRebootWait",
     {"run", "action", "finish", "tick", "wait"},
     "TFT",
     "T",
     "",
     "T",
     {"0.2.6", "0.2.7"},
     1,
     State::eStateUpdateSuccessful,
     {"info", "normal:T", "info", "reset:T", "perform:T", "normal:F", "normal:T", "info"},
     "0.2.7"},
    // Found in DFU mode the installed version is unknown and the update is offered.
    {"StartedInDFUMode",
     {"run"},
     "T",
     "",
     "",
     "",
     {"-"},
     0,
     State::eStateUpdateAvailable,
     {"info", "normal:T", "info"},
     "-"},
    {"StartedInDFUModeAndFlashed",
     {"run", "action", "finish", "tick"},
     "TT",
     "T",
     "",
     "T",
     {"-", "0.2.7"},
     1,
     State::eStateUpdateSuccessful,
     {"info", "normal:T", "info", "reset:T", "perform:T", "normal:T", "info"},
     "0.2.7"},
    // Only matching version texts confirm an update: a controller still in DFU mode fails.
    {"StillInDFUModeAfterTheFlash",
     {"run", "action", "finish", "tick"},
     "TT",
     "T",
     "",
     "T",
     {"0.2.6", "-"},
     1,
     State::eStateUpdateFailed,
     {"info", "normal:T", "info", "reset:T", "perform:T", "normal:T", "info"},
     "-"},
    // The final pages and the Updating page ignore ACTION: no second worker.
    {"ActionOnTheUpToDatePage",
     {"run", "action"},
     "TT",
     "T",
     "T",
     "T",
     {"0.2.7"},
     0,
     State::eStateNoUpdateAvailable,
     {"info", "normal:T", "info"},
     "0.2.7"},
    {"ActionWhileUpdating",
     {"run", "action", "action", "tick", "action"},
     "TT",
     "TT",
     "T",
     "TT",
     {"0.2.6"},
     0,
     State::eStateUpdating,
     {"info", "normal:T", "info", "reset:T", "perform:T"},
     "0.2.6"},
    {"ActionOnTheSuccessPage",
     {"run", "action", "finish", "tick", "action"},
     "TTT",
     "TT",
     "T",
     "TT",
     {"0.2.6", "0.2.7"},
     1,
     State::eStateUpdateSuccessful,
     {"info", "normal:T", "info", "reset:T", "perform:T", "normal:T", "info"},
     "0.2.7"},
    {"ActionOnTheFailurePage",
     {"run", "action", "finish", "tick", "action"},
     "TTT",
     "TT",
     "T",
     "TT",
     {"0.2.6"},
     -2,
     State::eStateUpdateFailed,
     {"info", "normal:T", "info", "reset:T", "perform:T"},
     "0.2.6"},
};

// WizardLibrary is already a ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class WizardTransitions : public WizardLibrary,
                          public ::testing::WithParamInterface<tTransitionCase>
{
protected:
    // Plays one row on a fresh wizard, all on the test's own thread: the worker exists only as the
    // result that "finish" stores.
    void play(const tTransitionCase& row)
    {
        // The scripts must be in place before the "run" event, because the wizard makes its first
        // scan within run().
        m_device.strConnectNormal = row.pszConnectNormal;
        m_device.strReset = row.pszReset;
        m_device.strConnectUpdate = row.pszConnectUpdate;
        m_device.strPerform = row.pszPerform;
        // An empty list must not reach the device: its report picks an index up to size() - 1,
        // which would wrap around for an empty vector.
        if (!row.collInstalled.empty())
            m_device.collInstalled = row.collInstalled;
        host(makeWizard());
        // The copy into a std::string makes the comparisons below compare text; the row holds
        // plain char pointers.
        for (const std::string strEvent : row.collEvents)
        {
            // "finish" only stores the result. The wizard notices it when a timer polls, which is
            // why the rows put a "tick" after it.
            if (strEvent == "run")
                m_device.run(*m_pWizard);
            else if (strEvent == "action")
                m_pWizard->onAction();
            else if (strEvent == "finish")
                m_device.finish(row.iWorkerResult);
            else if (strEvent == "tick")
                ticks(1);
            else if (strEvent == "wait")
                ticks(UpdateWizardMainWidget::kRebootWaitTicks);
            // Brings the layout up to date after every event, so the next event and the checks
            // meet the current page.
            update();
        }
    }

    // Compares the widgets with the table row of the state. The error number matters only for the
    // failure page, the one row without a message.
    void expectPage(State eState, std::int32_t iError)
    {
        const tPageLook& look = kPageLooks[eState];
        // The lookups throw when a widget is missing or has another type, so a changed id or style
        // name ends the test here with a message naming it.
        auto& infoPanel = byId<Bar>("FirmwareUpdaterInfoPanel");
        auto& icon = byId<Label>("FirmwareUpdaterInfoPanelIcon");
        auto& message = byId<MultilineLabel>("FirmwareUpdaterInfoPanelLabel");
        auto& action = byId<Button>("FirmwareUpdaterButtonAction");
        auto& quit = byId<Button>("FirmwareUpdaterButtonQuit");
        auto& wheel = byId<SpinningProgressWheel>("FirmwareUpdaterSpinningProgressWheel");
        auto& installed = byStyle<Label>("FirmwareUpdaterInstalledFirmwareRevisionValue");
        EXPECT_EQ(infoPanel.getAttribute(Vel::s_symBackground), look.pszBackground);
        EXPECT_EQ(icon.getAttribute(Vel::s_symIcon), look.pszIcon);
        EXPECT_EQ(message.getText(),
                  look.pszMessage ? std::string(look.pszMessage) : failureMessage(iError));
        EXPECT_EQ(action.getText(), look.pszAction);
        EXPECT_EQ(action.isActive(), look.bActionActive);
        EXPECT_EQ(quit.isActive(), look.bQuitActive);
        EXPECT_EQ(quit.getText(), look.pszQuit);
        EXPECT_EQ(installed.getAttribute(Vel::s_symState), look.installedState);
        EXPECT_EQ(icon.isActive(), look.bIconActive);
        EXPECT_EQ(wheel.isActive(), look.bWheel);
        EXPECT_EQ(wheel.isRunning(), look.bWheel);
        EXPECT_EQ(action.getAttribute(Vel::s_symHasFocus), look.pszActionFocus);
        EXPECT_EQ(quit.getAttribute(Vel::s_symHasFocus), look.pszQuitFocus);
        // Pages 1 and 2 hide the overlay of the device picture for good; every page but the
        // first comes after one of them.
        EXPECT_EQ(byId<Label>("FirmwareUpdaterFirmwarePanelDeviceImageOverlay").isActive(),
                  eState == State::eStateNoDeviceConnected);
    }

    // The wizard's callbacks point into this object. TearDown releases pane and wizard before the
    // fixture's members are destroyed, so the callbacks do not outlive it.
    ScriptedDevice m_device;
};

TEST_P(WizardTransitions, EndsOnItsPageWithItsCalls)
{
    const tTransitionCase& row = GetParam();
    play(row);
    EXPECT_EQ(m_pWizard->getState(), row.eExpected);
    EXPECT_THAT(m_device.collCalls, ElementsAreArray(row.collCalls));
    // For states other than the failure page the worker result passed here has no effect.
    expectPage(row.eExpected, row.iWorkerResult);
    EXPECT_EQ(byStyle<Label>("FirmwareUpdaterInstalledFirmwareRevisionValue").getText(),
              row.pszInstalledShown);
    // The serial number comes only with a report on a connected device. It stays on display when a
    // later scan finds nothing, as in RetryFindsNothing, so the final state alone decides here.
    const bool bFound = row.eExpected != State::eStateNoDeviceConnected;
    EXPECT_EQ(byStyle<Label>("FirmwareUpdaterSerialNumberValue").getText(),
              bFound ? kSerialNumber : "-");
    // Expected even without a device, because the report made before the first scan already
    // delivers the newest version.
    EXPECT_EQ(byStyle<Label>("FirmwareUpdaterNewestFirmwareRevisionValue").getText(), kNewest);
}

// The row's name becomes part of the test name, so it must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Scripted, WizardTransitions, ::testing::ValuesIn(kTransitions),
                         [](const auto& testInfo) { return std::string(testInfo.param.pszName); });

// For tests that drive the wizard step by step instead of from a table. The device's default
// installed version 0.2.6 is older than 0.2.7, so a successful scan offers the update.
class Wizard : public WizardLibrary
{
protected:
    /// Hosted, run, and UPDATE clicked: the worker runs.
    void startUpdate()
    {
        // One letter only: the scan in run() uses it up, and later scans answer false unless a
        // test assigns a longer script.
        m_device.strConnectNormal = "T";
        m_device.strReset = "T";
        m_device.strPerform = "T";
        host(makeWizard());
        m_device.run(*m_pWizard);
        m_pWizard->onAction();
        // A fatal assertion leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        ASSERT_EQ(m_pWizard->getState(), State::eStateUpdating);
    }
    // Matches the whole log entry including its answer: "normal:F" counts failed scans and leaves
    // successful ones out.
    int countCalls(const char* pszCall) const
    {
        return static_cast<int>(
            std::count(m_device.collCalls.begin(), m_device.collCalls.end(), pszCall));
    }
    SpinningProgressWheel& wheel()
    {
        return byId<SpinningProgressWheel>("FirmwareUpdaterSpinningProgressWheel");
    }

    ScriptedDevice m_device;
};

TEST_F(Wizard, ThirtyRebootWaitsOfTwentyFiveTicksThenErrorOne)
{
    ASSERT_NO_FATAL_FAILURE(startUpdate());
    // Result 1 starts the wait for the controller. Nothing changes on the page until the next tick
    // reads it.
    m_device.finish(1);
    const auto& message = byId<MultilineLabel>("FirmwareUpdaterInfoPanelLabel");
    ticks(1);
    // The first tick after the result scans at once, before any waiting. The script is used up, so
    // this and all later scans fail.
    EXPECT_EQ(countCalls("normal:F"), 1);
    EXPECT_EQ(message.getText(), "Update successful, waiting for reboot...");
    for (int iWait = 1; iWait <= UpdateWizardMainWidget::kRebootWaits; ++iWait)
    {
        // 24 ticks of the wait pass without a scan, so the count still stands at its value from
        // before the wait.
        ticks(UpdateWizardMainWidget::kRebootWaitTicks - 1);
        ASSERT_EQ(countCalls("normal:F"), iWait) << "no scan between the waits";
        ASSERT_EQ(m_pWizard->getState(), State::eStateUpdating);
        ASSERT_EQ(message.getText(), "Update successful, waiting for reboot...");
        // The 25th tick scans. With the immediate scan this makes iWait + 1 failures, so 31 after
        // the thirtieth wait, 751 ticks after the result was stored.
        ticks(1);
        ASSERT_EQ(countCalls("normal:F"), iWait + 1);
    }
    EXPECT_EQ(m_pWizard->getState(), State::eStateUpdateFailed);
    // The error shown is 1, the same number the worker stored, although the transfer itself was
    // reported as done.
    EXPECT_EQ(message.getText(), failureMessage(1));
    // 100 ticks would be room for four more waits, so a timer still scanning would raise the count
    // above 31.
    ticks(100);
    EXPECT_EQ(countCalls("normal:F"), UpdateWizardMainWidget::kRebootWaits + 1)
        << "no scan after the failure";
}

TEST_F(Wizard, WhileTheWorkerRunsEveryTickPollsAndEverySecondTurnsTheWheel)
{
    ASSERT_NO_FATAL_FAILURE(startUpdate());
    ticks(1);
    // The wheel advances on every second call, so one tick leaves the step attribute unset.
    EXPECT_EQ(wheel().getAttribute(Vel::s_symStep), std::nullopt);
    ticks(1);
    EXPECT_EQ(wheel().getAttribute(Vel::s_symStep), "S1");
    // 2 + 22 ticks are 24 calls, or twelve steps, which brings the wheel round to S0.
    ticks(22);
    EXPECT_EQ(wheel().getAttribute(Vel::s_symStep), "S0");
    EXPECT_EQ(wheel().getCallCounter(), 24);
    EXPECT_EQ(m_pWizard->getState(), State::eStateUpdating);
    // The one entry is the scan from run(); the ticks only poll the result, which stays 0.
    EXPECT_EQ(countCalls("normal:T"), 1) << "no scan while the worker runs";
}

TEST_F(Wizard, EachUpdateGetsAFreshResultTheWorkerSharesFromTheStart)
{
    ASSERT_NO_FATAL_FAILURE(startUpdate());
    ASSERT_EQ(m_device.collResults.size(), 1u);
    const auto& pShared = m_device.collResults.front();
    // 0 means the worker is still busy; the perform callback stores it when the start succeeds.
    EXPECT_EQ(pShared->load(), 0);
    EXPECT_GE(pShared.use_count(), 2) << "the wizard holds the result the worker was given";
    // The worker reports through the shared atomic alone, and the next tick picks the value up.
    m_device.finish(-2);
    ticks(1);
    EXPECT_EQ(m_pWizard->getState(), State::eStateUpdateFailed);

    // The wizard goes while a worker still holds the result: the worker's share stays valid.
    const std::weak_ptr<Vel::FirmwareUpdaterConfig::tUpdateResult> weak = pShared;
    // The pane has the wizard as its root, so both must be released before the wizard can go.
    // TearDown resets the same pointers again, which does nothing on empty ones.
    m_upPane.reset();
    m_pWizard.reset();
    // A weak pointer owns nothing, so the result is alive only through the shares that the
    // scripted device keeps in the worker's place.
    ASSERT_FALSE(weak.expired());
    m_device.finish(1);
    EXPECT_EQ(weak.lock()->load(), 1);
}

TEST_F(Wizard, ADoubleClickOnUpdateStartsOneWorker)
{
    // The spare letters let a second update succeed. With single letters it would be logged as
    // "reset:F" or "perform:F" and slip past the counts below.
    m_device.strConnectNormal = "TTT";
    m_device.strReset = "TT";
    m_device.strConnectUpdate = "TT";
    m_device.strPerform = "TT";
    host(makeWizard());
    m_device.run(*m_pWizard);
    update();
    Button& action = byId<Button>("FirmwareUpdaterButtonAction");
    // The click position is the button's middle, which means nothing for a button the style sheet
    // gave no size.
    ASSERT_GT(action.getSize().x, 0);
    const Vel::GP::Point at = middleOf(action);
    // The pane sends the second press of a double click as a press again; with the button's
    // double-click option off it clicks once more, with the double flag.
    mouse(at, UIA::eMouseButtonPressed);
    mouse(at, UIA::eMouseButtonReleased);
    update();
    // By now the first click has moved the wizard to the Updating page, where ACTION is inactive.
    // The same position is used again, as in a real double click.
    mouse(at, UIA::eMouseButtonPressedAgain);
    mouse(at, UIA::eMouseButtonReleased);
    update();
    // A second click already on its way to the button reaches the wizard during the update.
    Button::tSignalData doubleClick;
    doubleClick.uDouble = 1;
    // Fires the signal directly, past the button's inactive state, so the wizard itself has to
    // refuse the second start.
    action.m_sigClick(&doubleClick);
    update();
    EXPECT_EQ(m_pWizard->getState(), State::eStateUpdating);
    EXPECT_EQ(countCalls("perform:T"), 1);
    EXPECT_EQ(countCalls("reset:T"), 1);
    EXPECT_EQ(m_device.collResults.size(), 1u);
}

TEST_F(Wizard, ActionAndQuitClicksReachTheWizardThroughThePane)
{
    m_device.strConnectNormal = "FF";
    host(makeWizard());
    m_device.run(*m_pWizard);
    update();
    // On the first page this button is RESCAN. The second scan finds nothing either, so no further
    // "info" follows it.
    click(middleOf(byId<Button>("FirmwareUpdaterButtonAction")));
    EXPECT_THAT(m_device.collCalls, ElementsAre("info", "normal:F", "normal:F"));
}

/// A module with an application of the framework, current for one test: what the QUIT and
/// FINISH buttons ask of it.
class WizardQuit : public Wizard
{
protected:
    // The module is made current before the application is created and attached; the wizard's quit
    // request needs both in place.
    void SetUp() override
    {
        Wizard::SetUp();
        m_upModule = std::make_unique<UIA::Test::RecordingModule>(m_log);
        m_upScope = std::make_unique<UIA::Test::CurrentModuleScope>(m_upModule.get());
        // Kept as a plain pointer for the checks; the fixture does not delete it but leaves its
        // end to the module in TearDown.
        m_pApplication = new UIA::Test::RecordingApplication(m_log);
        ASSERT_TRUE(m_upModule->attachApplication(m_pApplication));
    }
    // Undoes SetUp in reverse: the application goes while its module is still current, and the
    // scope ends before the module it was given is destroyed. Wizard and library follow last.
    void TearDown() override
    {
        m_upModule->destroyApplication();
        m_upScope.reset();
        m_upModule.reset();
        Wizard::TearDown();
    }

    // Declared before the module that receives it, so it is destroyed after it.
    UIA::Test::Log m_log;
    std::unique_ptr<UIA::Test::RecordingModule> m_upModule;
    std::unique_ptr<UIA::Test::CurrentModuleScope> m_upScope;
    UIA::Test::RecordingApplication* m_pApplication = nullptr;
};

TEST_F(WizardQuit, QuitDuringTheUpdateDoesNothing)
{
    ASSERT_NO_FATAL_FAILURE(startUpdate());
    // Called directly because QUIT is inactive on the Updating page and a click would not test the
    // wizard's own refusal.
    m_pWizard->onQuit();
    EXPECT_FALSE(m_pApplication->isQuitPending());
}

TEST_F(WizardQuit, FinishQuitsWithoutTheCloseQuery)
{
    ASSERT_NO_FATAL_FAILURE(startUpdate());
    // The device keeps its place in the scripts, so the replacements are read from their second
    // entry: the scan after the flash gets the second 'T', and its report gets "0.2.7". The first
    // entries only stand for what startUpdate already consumed.
    m_device.strConnectNormal = "TT";
    m_device.collInstalled = {"0.2.6", "0.2.7"};
    m_device.finish(1);
    ticks(1);
    ASSERT_EQ(m_pWizard->getState(), State::eStateUpdateSuccessful);
    update();
    // FINISH is the Quit button under another text, so it is found by the same id.
    click(middleOf(byId<Button>("FirmwareUpdaterButtonQuit")));
    EXPECT_TRUE(m_pApplication->isQuitPending());
    // The quit request must go through without asking the application whether it may close.
    EXPECT_THAT(m_pApplication->m_collEvents,
                ::testing::Not(::testing::Contains(UIA::eEventAppCloseQuery)));
}

TEST_F(WizardQuit, QuitOnTheFirstPageQuits)
{
    m_device.strConnectNormal = "F";
    host(makeWizard());
    m_device.run(*m_pWizard);
    m_pWizard->onQuit();
    EXPECT_TRUE(m_pApplication->isQuitPending());
}

TEST_F(Wizard, AboutCentresA450By274PanelAndAClickOnItsTextClosesIt)
{
    host(makeWizard());
    auto& overlay = byId<Button>("FirmwareUpdaterOverlay");
    EXPECT_FALSE(overlay.isActive());
    m_pWizard->showAbout();
    update();
    EXPECT_TRUE(overlay.isActive());
    EXPECT_EQ(overlay.getPos(), (Vel::GP::Point{0, 0}));
    EXPECT_EQ(overlay.getSize(), kWizardSize);
    // The overlay fills the window and its margins centre the panel. 627 - 450 leaves 177, split
    // into 88 and 89; 335 - 274 leaves 61, split into 30 and 31. The odd pixel goes to the right
    // and to the bottom.
    EXPECT_EQ(overlay.getMargin(), (Vel::VWL::Margin{88, 30, 89, 31}));
    const auto& panel = byId<Bar>("FirmwareUpdaterOverlayPanel");
    EXPECT_EQ(panel.getAbsolutePos(), (Vel::GP::Point{88, 30}));
    EXPECT_EQ(panel.getSize(), (Vel::GP::Point{450, 274}));

    // Opened twice, it is still the one overlay.
    const std::size_t uChildren = m_pWizard->getChildren().size();
    m_pWizard->showAbout();
    update();
    EXPECT_EQ(m_pWizard->getChildren().size(), uChildren);
    // The margins come out the same on a second opening; they are not added to the earlier ones.
    EXPECT_EQ(overlay.getMargin(), (Vel::VWL::Margin{88, 30, 89, 31}));

    const auto& title = byId<Label>("FirmwareUpdaterAboutTitle");
    ASSERT_GT(title.getSize().x, 0);
    // The label covers the overlay button at this point, so the click has to get through the text
    // to close it.
    click(middleOf(title));
    EXPECT_FALSE(overlay.isActive());
}

TEST_F(Wizard, AClickOnAnyTextOfTheAboutPanelClosesIt)
{
    host(makeWizard());
    m_pWizard->showAbout();
    update();
    std::vector<const Label*> collTexts;
    // A std::function rather than a plain lambda, because the body calls itself through the
    // captured name to walk the tree.
    const std::function<void(const Vel::VWL::Widget&)> collect = [&](const Vel::VWL::Widget& widget)
    {
        if (const auto* pLabel = dynamic_cast<const Label*>(&widget))
            collTexts.push_back(pLabel);
        for (const auto& spChild : widget.getChildren())
            collect(*spChild);
    };
    // Starts at the panel, so the labels of the wizard's pages are not collected.
    collect(byId<Bar>("FirmwareUpdaterOverlayPanel"));
    // Title, version, rights, firmware revision and the five contributor lines.
    ASSERT_EQ(collTexts.size(), 9u);
    auto& overlay = byId<Button>("FirmwareUpdaterOverlay");
    // The pointers were taken at the first opening and are used after each later one, which relies
    // on the overlay being hidden and shown again, not rebuilt.
    for (const Label* pText : collTexts)
    {
        // Each successful click closes the overlay, so it is opened anew for the next text.
        m_pWizard->showAbout();
        update();
        ASSERT_TRUE(overlay.isActive());
        ASSERT_GT(pText->getSize().x, 0) << pText->getText();
        click(middleOf(*pText));
        EXPECT_FALSE(overlay.isActive()) << pText->getText();
    }
}

TEST_F(Wizard, TheTitlesAboutButtonOpensTheOverlay)
{
    // No run() is needed: the about overlay works without a device or callbacks.
    host(makeWizard());
    const auto& about = byId<Button>("FirmwareUpdaterTitlePanelAbout");
    ASSERT_GT(about.getSize().x, 0);
    click(middleOf(about));
    EXPECT_TRUE(byId<Button>("FirmwareUpdaterOverlay").isActive());
}

struct tTitleCase
{
    const char* pszName;
    std::string strTitle;
    // nullopt for a title of normal length: the attribute must then be absent, not merely hold
    // another value.
    std::optional<std::string> titleLength;
};

class WizardAboutTitle : public WizardLibrary, public ::testing::WithParamInterface<tTitleCase>
{
};

TEST_P(WizardAboutTitle, OnlyALongTitleIsMarkedLarge)
{
    host(makeWizard(GetParam().strTitle));
    const auto& title = byId<Label>("FirmwareUpdaterAboutTitle");
    // Marking a title as large must not shorten or change its text; the headline of the title
    // panel shows the same text.
    EXPECT_EQ(title.getText(), GetParam().strTitle);
    EXPECT_EQ(title.getAttribute(Vel::s_symTitleLength), GetParam().titleLength);
    EXPECT_EQ(byId<Label>("FirmwareUpdaterTitlePanelHeadline").getText(), GetParam().strTitle);
}

// The limit lies between 36 and 37 bytes: 36 stay unmarked, 37 get "large".
INSTANTIATE_TEST_SUITE_P(
    Lengths, WizardAboutTitle,
    ::testing::Values(tTitleCase{"ThirtySixBytes", std::string(36, 'T'), std::nullopt},
                      tTitleCase{"ThirtySevenBytes", std::string(37, 'T'), "large"},
                      // Counted in bytes of UTF-8: 18 two-byte letters are 36 bytes.
                      tTitleCase{"EighteenTwoByteLetters",
                                 []
                                 {
                                     std::string str;
                                     for (int i = 0; i < 18; ++i)
                                         str += "\u00C9";
                                     return str;
                                 }(),
                                 std::nullopt},
                      tTitleCase{"EighteenTwoByteLettersAndOne",
                                 []
                                 {
                                     // One byte plus 18 times two makes 37 bytes but only 19
                                     // letters, so this case fails if letters are counted instead
                                     // of bytes.
                                     std::string str = "x";
                                     for (int i = 0; i < 18; ++i)
                                         str += "\u00C9";
                                     return str;
                                 }(),
                                 "large"}),
    [](const auto& testInfo) { return std::string(testInfo.param.pszName); });

TEST_F(Wizard, TheMessageIsCentredInTheInfoPanelUnderAMarginTop)
{
    // useSheet replaces the rules, so the layout sheet is repeated in front of the additional one;
    // without it the panel would lose its height.
    useSheet(std::string(kLayoutSheet) +
             "MultilineLabel#FirmwareUpdaterInfoPanelLabel { margin-top: 14; }\n");
    m_device.strConnectNormal = "F";
    host(makeWizard());
    m_device.run(*m_pWizard);
    update();
    update();
    const auto& panel = byId<Bar>("FirmwareUpdaterInfoPanel");
    const auto& label = byId<MultilineLabel>("FirmwareUpdaterInfoPanelLabel");
    ASSERT_EQ(panel.getSize().y, 85);
    // Confirms that the margin rule reached the label; otherwise the centring check would pass
    // without testing it.
    ASSERT_EQ(label.getMargin().top, 14);
    const auto collLines = label.getPaintedLines();
    ASSERT_FALSE(collLines.empty());
    // The line rectangles are relative to the label, so its absolute position is added to compare
    // them with the panel. First top and last bottom span the whole block, however many lines the
    // text wraps into.
    const int iTextTop = label.getAbsolutePos().y + collLines.front().rect.top;
    const int iTextBottom = label.getAbsolutePos().y + collLines.back().rect.bottom;
    const int iAbove = iTextTop - panel.getAbsolutePos().y;
    const int iBelow = panel.getAbsolutePos().y + panel.getSize().y - iTextBottom;
    EXPECT_GT(iAbove, 0);
    // An odd remainder cannot be halved: text 30 high in a panel of 85 leaves 55, so 27 and 28.
    // Ignoring the margin of 14 would shift the text by more than the one pixel allowed.
    EXPECT_LE(std::abs(iAbove - iBelow), 1) << "above " << iAbove << ", below " << iBelow;
}

} // namespace
