// The wizard's pages and the steps between them: the scans, the switch into DFU mode, the
// polling of the flashing thread's result and the wait for the rebooting controller.
#include "SpinningProgressWheel.h"
#include "UpdateWizardMainWidget.h"
#include "UpdaterSymbols.h"
#include "gp/Format.h"
#include "ui-framework/Application.h"
#include "usb-devices/USBDeviceInfo.h"
#include "vwl/Button.h"
#include "vwl/Label.h"
#include "vwl/MultilineLabel.h"

#include <utility>

namespace Vel
{

// Control enters the wizard here. The callbacks must be stored before the first page is shown,
// because that page already asks m_fnGetDeviceInfo for the newest revision.
void UpdateWizardMainWidget::run(FirmwareUpdaterConfig::tConnectFunction connectInNormalMode,
                                 FirmwareUpdaterConfig::tConnectFunction resetIntoUpdateMode,
                                 FirmwareUpdaterConfig::tConnectFunction connectInUpdateMode,
                                 FirmwareUpdaterConfig::tPerformUpdateFunction performUpdate,
                                 FirmwareUpdaterConfig::tDeviceInfoFunction getDeviceInfo)
{
    m_fnConnectInNormalMode = std::move(connectInNormalMode);
    m_fnResetIntoUpdateMode = std::move(resetIntoUpdateMode);
    m_fnConnectInUpdateMode = std::move(connectInUpdateMode);
    m_fnPerformUpdate = std::move(performUpdate);
    m_fnGetDeviceInfo = std::move(getDeviceInfo);
    showPageNoDeviceConnected();
    // onAction switches on this state, so it has to be set before the call below, which then acts
    // as a first RESCAN without a click. If no controller answers, the page just stays.
    m_eState = eStateNoDeviceConnected;
    onAction();
}

// bUpdateAvailable is written only when the controller answers; on false it and the three labels
// keep their earlier content. onTimer relies on the labels being filled here, as it compares their
// texts afterwards.
bool UpdateWizardMainWidget::readDevice(bool& bUpdateAvailable)
{
    if (!m_fnConnectInNormalMode())
        return false;
    VHL2::USBDeviceInfo info;
    std::string strInstalled;
    std::string strNewest;
    m_fnGetDeviceInfo(info, strInstalled, strNewest, bUpdateAvailable);
    m_pSerialNumberValue->setText(info.strSerialNumber);
    m_pInstalledFirmwareValue->setText(strInstalled);
    m_pNewestFirmwareValue->setText(strNewest);
    return true;
}

// Each case handles one page's button. A step that fails either stays on its page, so the user can
// click again, or moves to a page that says what to do.
void UpdateWizardMainWidget::onAction()
{
    switch (m_eState)
    {
    case eStateNoDeviceConnected:
    {
        bool bUpdateAvailable = false;
        if (!readDevice(bUpdateAvailable))
            return;
        if (bUpdateAvailable)
        {
            showPageUpdateAvailable();
            m_eState = eStateUpdateAvailable;
        }
        else
        {
            showPageNoUpdateAvailable();
            m_eState = eStateNoUpdateAvailable;
        }
        return;
    }
    // startUpdate sets the page and state itself, so only the refusal is handled here. From
    // NoUpdateMode the user can retry without scanning again.
    case eStateUpdateAvailable:
        if (m_fnResetIntoUpdateMode())
            startUpdate();
        else
        {
            showPageNoUpdateMode();
            m_eState = eStateNoUpdateMode;
        }
        return;
    case eStateNoUpdateMode:
        // The order matters: a controller that is already in update mode after the power cycle is
        // taken as it is. Only otherwise is it looked for in normal mode and, if found there,
        // switched over. When both ways fail, the RETRY page stays unchanged.
        if (m_fnConnectInUpdateMode() || (m_fnConnectInNormalMode() && m_fnResetIntoUpdateMode()))
            startUpdate();
        return;
    case eStateUpdating:
        // The worker was started on the way in; a second click (a double press on UPDATE)
        // must not start another one on the same device.
    case eStateNoUpdateAvailable:
    case eStateUpdateSuccessful:
    case eStateUpdateFailed:
        return;
    }
}

void UpdateWizardMainWidget::startUpdate()
{
    // The page and state change before the worker starts, so ACTION and QUIT are already inactive
    // and onQuit already refuses while the flashing begins.
    showPageUpdating();
    m_eState = eStateUpdating;
    // A fresh result per update: a worker still holding the previous one keeps its own.
    m_pUpdateResult = std::make_shared<FirmwareUpdaterConfig::tUpdateResult>(0);
    m_iReconnectCounter = 0;
    // The worker gets a shared pointer to the result, and the timer starts only if the worker did.
    // On a refused start the result is still 0, so the failure page reports error 0.
    if (m_fnPerformUpdate(m_pUpdateResult))
        setTimer(1);
    else
    {
        showPageUpdateFailed();
        m_eState = eStateUpdateFailed;
    }
}

void UpdateWizardMainWidget::onQuit()
{
    if (m_eState == eStateUpdating)
        return;
    if (UIA::Application* pApplication = UIA::Application::getApplication())
        pApplication->postQuit();
}

// Runs in two phases, told apart by the result: 0 means the worker is still busy, a negative value
// is its error, and a positive one means the image is written and the controller has to come back.
// Each branch that goes on waiting sets the timer again; the branches that show a final page
// don't, which ends the polling.
void UpdateWizardMainWidget::onTimer()
{
    if (m_eState != eStateUpdating)
        return;
    // The acquire load pairs with a release store in the worker, so that what it wrote before
    // publishing the result is visible here.
    const std::int32_t iResult = m_pUpdateResult->load(std::memory_order_acquire);
    if (iResult == 0)
    {
        m_pProgressWheel->onTimer();
        setTimer(1);
        return;
    }
    if (iResult < 0)
    {
        showPageUpdateFailed();
        m_eState = eStateUpdateFailed;
        return;
    }
    bool bUpdateAvailable = false;
    if (readDevice(bUpdateAvailable))
    {
        // Success is judged by the revision the rebooted controller reports, not by the worker's
        // result alone. readDevice has just refreshed both labels, so "1.2" against "1.2"
        // succeeds, while a controller still reporting "1.1" counts as failed.
        if (m_pInstalledFirmwareValue->getText() == m_pNewestFirmwareValue->getText())
        {
            showPageUpdateSuccessful();
            m_eState = eStateUpdateSuccessful;
        }
        else
        {
            showPageUpdateFailed();
            m_eState = eStateUpdateFailed;
        }
        return;
    }
    // The counter goes up once per unanswered scan. With 30 waits of 25 ticks the controller gets
    // about 750 ticks and 31 scans, the first of them before any wait; then the update counts as
    // failed.
    if (m_iReconnectCounter < kRebootWaits)
    {
        // The message changes only on the first wait; later waits leave it alone and just turn the
        // wheel.
        if (m_iReconnectCounter == 0)
            setInfoPanelInfo("Update successful, waiting for reboot...");
        ++m_iReconnectCounter;
        m_pProgressWheel->onTimer();
        setTimer(kRebootWaitTicks);
        return;
    }
    showPageUpdateFailed();
    m_eState = eStateUpdateFailed;
}

void UpdateWizardMainWidget::showPageNoDeviceConnected()
{
    resetFirmwareRevisionsAndSerialNumber();
    setInfoPanelInfo(GP::formatText("Please connect your %1% and click RESCAN.", m_strProductName));
    setButtons("RESCAN", true, true);
    setWheelRunning(false);
    setFocusOnButton(m_pActionButton);
}

void UpdateWizardMainWidget::showPageNoUpdateAvailable()
{
    setInfoPanelSuccess(
        GP::formatText("Currently there is no newer firmware for your %1%.", m_strProductName));
    setButtons("<disabled>", false, true);
    m_pInstalledFirmwareValue->setAttribute(s_symState, "success");
    setWheelRunning(false);
    setFocusOnButton(m_pQuitButton);
    m_pDeviceImageOverlay->setActive(false);
}

void UpdateWizardMainWidget::showPageUpdateAvailable()
{
    setInfoPanelInfo(GP::formatText(
        "A firmware update is available for your %1%. To update the firmware now, close all "
        "internet browser software and click UPDATE. To update the firmware later, click QUIT.",
        m_strProductName));
    setButtons("UPDATE", true, true);
    m_pInstalledFirmwareValue->setAttribute(s_symState, "fail");
    setWheelRunning(false);
    setFocusOnButton(m_pActionButton);
    m_pDeviceImageOverlay->setActive(false);
}

void UpdateWizardMainWidget::showPageUpdating()
{
    setInfoPanelInfo(GP::formatText("Please stand by while your %1% is being updated and do not "
                                    "disconnect it from USB.",
                                    m_strProductName));
    // QUIT is inactive too, matching onQuit, which ignores clicks in this state.
    setButtons("<disabled>", false, false);
    m_pInstalledFirmwareValue->setAttribute(s_symState, "neutral");
    // Must follow setButtons, which switches the info icon on for every page; the running wheel is
    // shown instead.
    m_pInfoIcon->setActive(false);
    setWheelRunning(true);
}

void UpdateWizardMainWidget::showPageNoUpdateMode()
{
    setInfoPanelFailure(GP::formatText(
        "Your %1% failed to boot into firmware update mode and could not be properly updated. "
        "To boot your %1% into firmware update mode, please power-cycle it and click RETRY.",
        m_strProductName));
    setButtons("RETRY", true, true);
    m_pInstalledFirmwareValue->setAttribute(s_symState, "neutral");
    setWheelRunning(false);
    setFocusOnButton(m_pActionButton);
}

void UpdateWizardMainWidget::showPageUpdateSuccessful()
{
    setInfoPanelSuccess(
        GP::formatText("The firmware of your %1% was successfully updated.", m_strProductName));
    setButtons("<disabled>", false, true);
    // setButtons never touches QUIT's text, so the new caption stays. That is fine because no step
    // leads away from this page.
    m_pQuitButton->setText("FINISH");
    m_pInstalledFirmwareValue->setAttribute(s_symState, "success");
    setWheelRunning(false);
    setFocusOnButton(m_pQuitButton);
}

// Needs m_pUpdateResult, so it may be shown only once startUpdate has created it. The error number
// is the raw result: negative from the worker, 0 if the worker didn't start, and positive if the
// image was written but the controller didn't return or reported another revision.
void UpdateWizardMainWidget::showPageUpdateFailed()
{
    setInfoPanelFailure(GP::formatText(
        "An error occurred while updating your %1% (error %2%). Please disconnect the %1%, "
        "unpower it and quit the %3%. Then reconnect the %1%, restart %3% and try performing "
        "the update again. Alternatively contact the Vel Technical Support.",
        m_strProductName, m_pUpdateResult->load(std::memory_order_acquire), m_strUpdaterName));
    setButtons("<disabled>", false, true);
    setWheelRunning(false);
    setFocusOnButton(m_pQuitButton);
}

// Each page calls this first and then makes its own exceptions, since it also turns the info icon
// back on.
void UpdateWizardMainWidget::setButtons(const char* pszAction, bool bActionActive, bool bQuitActive)
{
    m_pActionButton->setText(pszAction);
    m_pActionButton->setActive(bActionActive);
    m_pQuitButton->setActive(bQuitActive);
    m_pInfoIcon->setActive(true);
}

void UpdateWizardMainWidget::setWheelRunning(bool bRunning)
{
    m_pProgressWheel->setActive(bRunning);
    m_pProgressWheel->setRunning(bRunning);
}

void UpdateWizardMainWidget::setInfoPanelInfo(const std::string& strMessage)
{
    // Shares its icon with the failure panel; only the background tells the two apart.
    setInfoPanel("info", "error", strMessage);
}

void UpdateWizardMainWidget::setInfoPanelSuccess(const std::string& strMessage)
{
    setInfoPanel("ok", "ok", strMessage);
}

void UpdateWizardMainWidget::setInfoPanelFailure(const std::string& strMessage)
{
    setInfoPanel("error", "error", strMessage);
}

void UpdateWizardMainWidget::setInfoPanel(const char* pszBackground, const char* pszIcon,
                                          const std::string& strMessage)
{
    m_pInfoPanel->setAttribute(s_symBackground, pszBackground);
    m_pInfoIcon->setAttribute(s_symIcon, pszIcon);
    m_pMessageLabel->setText(strMessage);
}

// Sets both attributes every time, so at most one button is marked. A pointer to any other button
// would clear both marks.
void UpdateWizardMainWidget::setFocusOnButton(std::shared_ptr<VWL::Button> spButton)
{
    const bool bAction = spButton == m_pActionButton;
    const bool bQuit = spButton == m_pQuitButton;
    m_pActionButton->setAttribute(s_symHasFocus, bAction ? "true" : "false");
    m_pQuitButton->setAttribute(s_symHasFocus, bQuit ? "true" : "false");
}

// Called without a connected controller: the query is made only for the newest revision, and the
// other values it returns are dropped in favour of dashes.
void UpdateWizardMainWidget::resetFirmwareRevisionsAndSerialNumber()
{
    VHL2::USBDeviceInfo info;
    std::string strInstalled;
    std::string strNewest;
    bool bUpdateAvailable = false;
    m_fnGetDeviceInfo(info, strInstalled, strNewest, bUpdateAvailable);
    m_pInstalledFirmwareValue->setText("-");
    m_pSerialNumberValue->setText("-");
    m_pNewestFirmwareValue->setText(strNewest);
}

} // namespace Vel
