// The updater's device procedure: finding the controller, its versions, DFU mode and the
// flashing thread that writes the embedded firmware.
#pragma once

#include "usb-devices/DFUDevice.h"
#include "usb-devices/USBDeviceFilter.h"
#include "usb-devices/USBDeviceInfo.h"
#include "usb-devices/USBDeviceOSHandle.h"

#include <boost/thread/thread.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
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

/// Everything the wizard asks of the controller. One object per program, made and destroyed
/// on the main thread, which runs every operation except `flashFirmwares`, the body of the
/// flashing thread (the program's only worker).
///
/// Ownership: the device handle and the caller's update result are shared with the worker.
/// The worker holds its own references to both until it has stored its result, and it never
/// touches the logic, so destroying the logic (which detaches a running worker and never
/// joins it) or dropping the caller's result leaves the worker with live objects. The image
/// is static data of the program. While the result is 0 the main thread leaves the device
/// alone.
class PQ7R3UpdaterUpgradeLogic
{
public:
    /// The update result: stored once by the worker with release order and read by the main
    /// thread with acquire loads.
    using Result = std::atomic<std::int32_t>;

    /// Values of the update result.
    enum eResult : std::int32_t
    {
        eResultRunning = 0,        ///< no result yet
        eResultImageWritten = 1,   ///< the controller took the image
        eResultNotInDFUMode = -1,  ///< the device was not connected in DFU mode
        eResultTransferFailed = -2 ///< writing the image failed
    };

    /// The updater's own firmware version (not read from the image) and the same as a
    /// bcdDevice release number.
    static constexpr int kFirmwareVersionMajor = 0;
    static constexpr int kFirmwareVersionMinor = 2;
    static constexpr int kFirmwareVersionPatch = 7;
    static constexpr std::uint16_t kFirmwareRelease =
        (kFirmwareVersionMajor << 8) | (kFirmwareVersionMinor << 4) | kFirmwareVersionPatch;

    PQ7R3UpdaterUpgradeLogic();
    /// Detaches a running worker; the device goes when the worker lets it go.
    ~PQ7R3UpdaterUpgradeLogic();
    PQ7R3UpdaterUpgradeLogic(const PQ7R3UpdaterUpgradeLogic&) = delete;
    PQ7R3UpdaterUpgradeLogic& operator=(const PQ7R3UpdaterUpgradeLogic&) = delete;

    /// Scans once for the controller in application mode (2E4A:4B60) and, when it is not
    /// found, once in DFU mode (2E4A:4B62); answers whether the device is connected. Blocks
    /// for the scans and the connect.
    bool connectInNormalMode();
    /// Device-added callback of the scans: connects the device to the found one.
    void onDeviceFound(const VHL2::USBDeviceOSHandle& handle, const VHL2::USBDeviceFilter& filter);
    /// Sets newestVersion to "0.2.7". With a connected device: its identity into info, its
    /// release as "major.minor.patch" (high byte, then the two nibbles of the low byte) into
    /// installedVersion, and whether the release is below 0x0027; connected in DFU mode,
    /// installedVersion "-" and an update always offered. Without one: only info's release
    /// (0) and updateAvailable (false) change.
    void getDeviceInfo(VHL2::USBDeviceInfo& info, std::string& installedVersion,
                       std::string& newestVersion, bool& updateAvailable) const;
    /// Switches the connected device into DFU mode; true at once when it is already there.
    /// Blocks for seconds (the device's re-enumeration).
    bool resetIntoUpdateMode();
    /// Makes sure the device is connected in DFU mode; blocks like `resetIntoUpdateMode`.
    bool connectInUpdateMode();
    /// Starts the flashing thread and answers at once. Without the device connected in DFU
    /// mode, or when no thread can be started, the result becomes -1 and the answer is false;
    /// else the result is 0 until the worker stores its own. The worker keeps pResult alive.
    bool performUpdate(const std::shared_ptr<Result>& pResult);
    /// The flashing thread: writes the image (on failure DFU abort), asks the device back
    /// into application mode and disconnects it, pauses 5 s, then stores 1, -2, or -1 when
    /// the device was not connected in DFU mode. The final pause is its only interruption
    /// point: interrupted there, it ends without storing a result.
    static void flashFirmwares(VHL2::DFUDevice& device, Result& result);
    /// True while a started worker still runs after waiting up to 500 ms for it; a worker
    /// that ended is joined.
    bool isUpdateRunning();
    /// Waits up to 500 ms for the worker, then asks it to stop and waits until it has: it
    /// stops at its final pause, so a transfer under way runs to its end first (the program
    /// quits next, which would otherwise cut it short). Gives up after two minutes.
    void applicationCloseRequest();
    /// Does nothing.
    void createDebugWindow(VWL::Window<UIA::StandaloneWindow>* pWindow);

private:
    std::shared_ptr<VHL2::DFUDevice> m_device;
    boost::thread m_flashingThread;
};

namespace DETAIL
{

/// The worker's pause between disconnecting the device and storing its result: time for the
/// controller to reboot before the main thread looks for it. Tests shorten it; change it only
/// while no worker runs.
extern std::atomic<std::chrono::milliseconds> s_flashingResultPause;

/// Starts a thread running fnBody; boost::thread's constructor by default, which throws
/// boost::thread_resource_error when no thread can be made. Tests replace it.
using StartThreadFunction = boost::thread (*)(std::function<void()> fnBody);
extern std::atomic<StartThreadFunction> s_pfnStartFlashingThread;

boost::thread defaultStartThread(std::function<void()> fnBody);

} // namespace DETAIL

} // namespace Vel
