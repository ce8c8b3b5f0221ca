// The product's texts and callbacks.
#include "FirmwareUpdaterConfig.h"

#include "ui-framework/AppModule.h"

#include <utility>

namespace Vel
{

// Takes every text and callback by value and moves it into its member, so the caller's arguments
// are copied at most once. The window title is a plain copy of the updater name; it reads the
// member because the parameter has already been moved from, which works only while
// m_strUpdaterName is declared before m_strWindowTitle, as members are initialised in declaration
// order. The body then prefers the module's own version text to the one passed in.
FirmwareUpdaterConfig::FirmwareUpdaterConfig(
    std::string strProductName, std::string strProductCode, std::string strSecondProductCode,
    std::string strUpdaterName, std::string strApplicationTitle, std::string strRightsNotice,
    std::string strVersion, std::string strCredit1, std::string strCredit2, std::string strCredit3,
    std::string strCredit4, std::string strEmpty, std::string strInstanceName,
    tConnectFunction fnConnectInNormalMode, tConnectFunction fnResetIntoUpdateMode,
    tConnectFunction fnConnectInUpdateMode, tPerformUpdateFunction fnPerformUpdate,
    tDeviceInfoFunction fnGetDeviceInfo, tIsUpdateRunningFunction fnIsUpdateRunning,
    tDebugWindowFunction fnCreateDebugWindow, tCloseRequestFunction fnApplicationCloseRequest)
    : m_strProductName(std::move(strProductName))
    , m_strProductCode(std::move(strProductCode))
    , m_strSecondProductCode(std::move(strSecondProductCode))
    , m_strUpdaterName(std::move(strUpdaterName))
    , m_strApplicationTitle(std::move(strApplicationTitle))
    , m_strRightsNotice(std::move(strRightsNotice))
    , m_strVersion(std::move(strVersion))
    , m_strCredit1(std::move(strCredit1))
    , m_strCredit2(std::move(strCredit2))
    , m_strCredit3(std::move(strCredit3))
    , m_strCredit4(std::move(strCredit4))
    , m_strEmpty(std::move(strEmpty))
    , m_strWindowTitle(std::string() + m_strUpdaterName)
    , m_strInstanceName(std::move(strInstanceName))
    , m_fnConnectInNormalMode(std::move(fnConnectInNormalMode))
    , m_fnResetIntoUpdateMode(std::move(fnResetIntoUpdateMode))
    , m_fnConnectInUpdateMode(std::move(fnConnectInUpdateMode))
    , m_fnPerformUpdate(std::move(fnPerformUpdate))
    , m_fnGetDeviceInfo(std::move(fnGetDeviceInfo))
    , m_fnIsUpdateRunning(std::move(fnIsUpdateRunning))
    , m_fnCreateDebugWindow(std::move(fnCreateDebugWindow))
    , m_fnApplicationCloseRequest(std::move(fnApplicationCloseRequest))
{
    // Without a current module (a test without one) the given version stays, as it does when
    // the module has no version text.
    UIA::AppModule* pModule = UIA::AppModule::getCurrentModule();
    // Read into a separate string, so a lookup that fails cannot disturb the version given by the
    // caller.
    std::string strModuleVersion;
    // The null test has to come first, as it guards the call. The replacement happens during
    // construction, so readers such as the wizard set up in the application's init see just the
    // final version.
    if (pModule && pModule->getVersionInfo(strModuleVersion))
        m_strVersion = std::move(strModuleVersion);
}

FirmwareUpdaterConfig::~FirmwareUpdaterConfig() = default;

} // namespace Vel
