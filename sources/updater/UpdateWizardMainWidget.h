// The updater's one window content: a fixed widget tree whose pages guide the user through
// finding the controller and updating its firmware, and the about overlay laid over it.
#pragma once

#include "FirmwareUpdaterConfig.h"
#include "vwl/Bar.h"

#include <boost/signals2/connection.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vel::VWL
{
class Button;
class Label;
class MultilineLabel;
} // namespace Vel::VWL

namespace Vel
{

class SpinningProgressWheel;

/// Held by a shared pointer (the window's pane and the application's about callback share
/// it); the tree is complete when the constructor returns. The procedure runs through the
/// five callbacks given to `run`; only the update result is shared with the flashing thread,
/// and each update gets a fresh one, so a worker that outlives the wizard keeps its own.
/// Main thread only.
class UpdateWizardMainWidget : public VWL::Bar
{
public:
    /// The page shown.
    enum eState : std::uint32_t
    {
        eStateNoDeviceConnected = 0,
        eStateNoUpdateAvailable = 1,
        eStateUpdateAvailable = 2,
        eStateUpdating = 3,
        eStateNoUpdateMode = 4,
        eStateUpdateSuccessful = 5,
        eStateUpdateFailed = 6,
    };

    /// Waits of 25 ticks for the rebooting controller before the update counts as failed.
    static constexpr std::int32_t kRebootWaits = 30;
    static constexpr std::int32_t kRebootWaitTicks = 25;
    /// The about panel's size inside the overlay.
    static constexpr std::int32_t kAboutWidth = 450;
    static constexpr std::int32_t kAboutHeight = 274;
    /// Longer application titles (UTF-8 bytes) get the about title's "titleLength" "large".
    static constexpr std::size_t kAboutTitleLengthMax = 36;

    UpdateWizardMainWidget(const std::string& productName, std::string productCode,
                           std::string secondProductCode, std::string updaterName,
                           std::string applicationTitle, std::string rightsNotice,
                           std::string version, std::string credit1, std::string credit2,
                           std::string credit3, std::string credit4, std::string empty);
    ~UpdateWizardMainWidget() override;

    /// Keeps the callbacks, shows page NoDeviceConnected and scans once for the controller,
    /// synchronously. Called once.
    void run(FirmwareUpdaterConfig::tConnectFunction connectInNormalMode,
             FirmwareUpdaterConfig::tConnectFunction resetIntoUpdateMode,
             FirmwareUpdaterConfig::tConnectFunction connectInUpdateMode,
             FirmwareUpdaterConfig::tPerformUpdateFunction performUpdate,
             FirmwareUpdaterConfig::tDeviceInfoFunction getDeviceInfo);

    /// Lays the overlay over the whole wizard with the about panel centred, and shows it.
    void showAbout();
    void hideAbout();

    eState getState() const noexcept { return m_eState; }

    /// The ACTION button: the next step of the page (RESCAN, UPDATE, RETRY). Blocks while
    /// the controller switches into DFU mode.
    void onAction();
    /// The QUIT (FINISH) button: quits without the close query, except during an update.
    void onQuit();
    /// Polls the flashing thread's result while updating, then waits for the controller.
    void onTimer() override;
    /// Keeps the message label vertically centred in the info panel.
    void onChildsAligned() override;

private:
    void createTitle();
    void createBody();
    void createFirmwarePanel();
    void createInfoPanel();
    void createButtonPanel();
    void createAboutOverlay();
    void addContributorLine(std::shared_ptr<VWL::Bar> bar, const std::string& text);

    /// The state-3 step on the way into Updating: a fresh result and the worker's start.
    void startUpdate();
    /// Scans for the controller and, when it is there, fills the value labels from its info;
    /// false when it is not there.
    bool readDevice(bool& bUpdateAvailable);

    void showPageNoDeviceConnected();
    void showPageNoUpdateAvailable();
    void showPageUpdateAvailable();
    void showPageUpdating();
    void showPageNoUpdateMode();
    void showPageUpdateSuccessful();
    void showPageUpdateFailed();

    void setInfoPanelInfo(const std::string& strMessage);
    void setInfoPanelSuccess(const std::string& strMessage);
    void setInfoPanelFailure(const std::string& strMessage);
    void setInfoPanel(const char* pszBackground, const char* pszIcon,
                      const std::string& strMessage);
    void setFocusOnButton(std::shared_ptr<VWL::Button> spButton);
    void resetFirmwareRevisionsAndSerialNumber();
    /// The ACTION button's text and activity, QUIT's activity, the info icon's activity.
    void setButtons(const char* pszAction, bool bActionActive, bool bQuitActive);
    void setWheelRunning(bool bRunning);

    std::string m_strProductName;
    std::string m_strProductCode;
    std::string m_strSecondProductCode;
    std::string m_strUpdaterName;
    std::string m_strApplicationTitle;
    std::string m_strRightsNotice;
    std::string m_strVersion;
    std::string m_strCredit1;
    std::string m_strCredit2;
    std::string m_strCredit3;
    std::string m_strCredit4;
    std::string m_strEmpty;

    std::shared_ptr<VWL::Bar> m_pTitlePanel;
    std::shared_ptr<VWL::Button> m_pAboutButton;
    std::shared_ptr<VWL::Bar> m_pBodyPanel;
    std::shared_ptr<VWL::Bar> m_pFirmwarePanel;
    std::shared_ptr<VWL::Bar> m_pDeviceImage;
    std::shared_ptr<VWL::Label> m_pDeviceImageOverlay;
    std::shared_ptr<VWL::Label> m_pNewestFirmwareValue;
    std::shared_ptr<VWL::Label> m_pInstalledFirmwareValue;
    std::shared_ptr<VWL::Label> m_pSerialNumberValue;
    std::shared_ptr<VWL::Bar> m_pInfoPanel;
    std::shared_ptr<VWL::Label> m_pInfoIcon;
    std::shared_ptr<VWL::MultilineLabel> m_pMessageLabel;
    std::shared_ptr<VWL::Bar> m_pButtonPanel;
    std::shared_ptr<VWL::Button> m_pActionButton;
    std::shared_ptr<VWL::Button> m_pQuitButton;
    std::shared_ptr<VWL::Button> m_pAboutOverlay;
    std::shared_ptr<VWL::Bar> m_pOverlayPanel;
    std::shared_ptr<VWL::Bar> m_pAboutInfos;
    std::shared_ptr<VWL::Label> m_pAboutTitle;
    std::shared_ptr<VWL::Label> m_pAboutVersion;
    std::shared_ptr<VWL::Label> m_pAboutRights;
    std::shared_ptr<VWL::Label> m_pAboutFirmwareRevision;
    std::shared_ptr<SpinningProgressWheel> m_pProgressWheel;

    FirmwareUpdaterConfig::tConnectFunction m_fnConnectInNormalMode;
    FirmwareUpdaterConfig::tConnectFunction m_fnResetIntoUpdateMode;
    FirmwareUpdaterConfig::tConnectFunction m_fnConnectInUpdateMode;
    FirmwareUpdaterConfig::tPerformUpdateFunction m_fnPerformUpdate;
    FirmwareUpdaterConfig::tDeviceInfoFunction m_fnGetDeviceInfo;
    eState m_eState = eStateNoDeviceConnected;
    /// The current update's result; replaced, never reset, by each update.
    std::shared_ptr<FirmwareUpdaterConfig::tUpdateResult> m_pUpdateResult;
    std::int32_t m_iReconnectCounter = 0;

    /// Dropped before the buttons they point into.
    std::vector<boost::signals2::scoped_connection> m_collConnections;
};

} // namespace Vel
