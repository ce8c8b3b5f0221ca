// Every product-specific text of the updater and the eight callbacks into its device procedure:
// the seam between the generic application (application object and wizard) and the product.
#pragma once

#include "usb-devices/USBDeviceInfo.h"

#include <boost/function.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Vel::UIA
{
class StandaloneWindow;
} // namespace Vel::UIA

namespace Vel::VWL
{
template <class T>
class Window;
} // namespace Vel::VWL

namespace Vel
{

/// Built once by the module during start-up and only read afterwards; not copied. Main thread.
struct FirmwareUpdaterConfig
{
    /// The flashing thread's result, shared by the wizard and the worker (values: 0 running,
    /// 1 image written, -1 not in DFU mode, -2 transfer failed).
    using tUpdateResult = std::atomic<std::int32_t>;

    using tConnectFunction = boost::function<bool()>;
    using tPerformUpdateFunction = boost::function<bool(const std::shared_ptr<tUpdateResult>&)>;
    using tDeviceInfoFunction =
        boost::function<void(VHL2::USBDeviceInfo& info, std::string& strInstalled,
                             std::string& strNewest, bool& bUpdateAvailable)>;
    using tIsUpdateRunningFunction = boost::function<bool()>;
    using tDebugWindowFunction = boost::function<void(VWL::Window<UIA::StandaloneWindow>*)>;
    using tCloseRequestFunction = boost::function<void()>;

    /// The texts in table order (the thirteenth is the instance name), then the callbacks;
    /// the window title is made from the updater name, then the version is replaced by the
    /// current module's version text when it can be read.
    FirmwareUpdaterConfig(
        std::string strProductName, std::string strProductCode, std::string strSecondProductCode,
        std::string strUpdaterName, std::string strApplicationTitle, std::string strRightsNotice,
        std::string strVersion, std::string strCredit1, std::string strCredit2,
        std::string strCredit3, std::string strCredit4, std::string strEmpty,
        std::string strInstanceName, tConnectFunction fnConnectInNormalMode,
        tConnectFunction fnResetIntoUpdateMode, tConnectFunction fnConnectInUpdateMode,
        tPerformUpdateFunction fnPerformUpdate, tDeviceInfoFunction fnGetDeviceInfo,
        tIsUpdateRunningFunction fnIsUpdateRunning, tDebugWindowFunction fnCreateDebugWindow,
        tCloseRequestFunction fnApplicationCloseRequest);
    ~FirmwareUpdaterConfig();
    FirmwareUpdaterConfig(const FirmwareUpdaterConfig&) = delete;
    FirmwareUpdaterConfig& operator=(const FirmwareUpdaterConfig&) = delete;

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
    std::string m_strWindowTitle;
    std::string m_strInstanceName;

    tConnectFunction m_fnConnectInNormalMode;
    tConnectFunction m_fnResetIntoUpdateMode;
    tConnectFunction m_fnConnectInUpdateMode;
    tPerformUpdateFunction m_fnPerformUpdate;
    tDeviceInfoFunction m_fnGetDeviceInfo;
    tIsUpdateRunningFunction m_fnIsUpdateRunning;
    tDebugWindowFunction m_fnCreateDebugWindow;
    tCloseRequestFunction m_fnApplicationCloseRequest;
};

} // namespace Vel
