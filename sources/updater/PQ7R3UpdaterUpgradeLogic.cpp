// The updater's device procedure and its flashing thread.
#include "PQ7R3UpdaterUpgradeLogic.h"

#include "PelmarSorvelQ7R3.h"

#include "gp/StringUtil.h"
#include "usb-devices/DFUTypes.h"
#include "usb-devices/USBDeviceDB.h"
#include "usb-devices/USBDeviceFactory.h"

#include <boost/chrono/duration.hpp>
#include <boost/chrono/system_clocks.hpp>

#include <utility>

namespace Vel
{

namespace
{

using VHL2::DFUDevice;

// The installed version of a controller found in DFU mode: its bcdDevice is the boot
// loader's, and whether an application firmware still runs is unknown.
constexpr const char* kUnknownVersion = "-";

constexpr auto kJoinWait = boost::chrono::milliseconds(500);
// How long a quit waits for an interrupted worker to reach its final pause: far beyond any
// transfer of the image, so that only a controller that never answers is cut short.
constexpr auto kInterruptedWorkerWait = boost::chrono::seconds(120);

bool isConnectedInDFUMode(const DFUDevice& device)
{
    return device.isConnected() && device.getMode() == DFUDevice::eModeDFU;
}

} // namespace

namespace DETAIL
{

std::atomic<std::chrono::milliseconds> s_flashingResultPause{std::chrono::milliseconds(5000)};

boost::thread defaultStartThread(std::function<void()> fnBody)
{
    return boost::thread(std::move(fnBody));
}

std::atomic<StartThreadFunction> s_pfnStartFlashingThread{&defaultStartThread};

} // namespace DETAIL

PQ7R3UpdaterUpgradeLogic::PQ7R3UpdaterUpgradeLogic()
    : m_device(std::make_shared<DFUDevice>())
{
}

PQ7R3UpdaterUpgradeLogic::~PQ7R3UpdaterUpgradeLogic()
{
    // Never join here: quitting must not wait for a transfer. The worker holds the device.
    if (m_flashingThread.joinable())
        m_flashingThread.detach();
}

bool PQ7R3UpdaterUpgradeLogic::connectInNormalMode()
{
    VHL2::USBDeviceFactory factory;
    factory.setCallbacks(
        [this](const VHL2::USBDeviceOSHandle& handle, const VHL2::USBDeviceFilter& filter)
        { onDeviceFound(handle, filter); },
        {});

    // A copy: the database's filter stays as it is.
    VHL2::USBDeviceFilter filter = VHL2::USBDeviceDB::PelmarSorvelQ7R3DFU;
    factory.initWithDeviceFilter(filter, false);
    if (!m_device->isConnected())
    {
        // Left in DFU mode, for example by an interrupted update.
        filter.uProductID = DFUDevice::dfuModeProductId(filter.uProductID);
        factory.initWithDeviceFilter(filter, false);
    }
    factory.deInit();
    return m_device->isConnected();
}

void PQ7R3UpdaterUpgradeLogic::onDeviceFound(const VHL2::USBDeviceOSHandle& handle,
                                             const VHL2::USBDeviceFilter&)
{
    m_device->connect(handle);
}

void PQ7R3UpdaterUpgradeLogic::getDeviceInfo(VHL2::USBDeviceInfo& info,
                                             std::string& installedVersion,
                                             std::string& newestVersion,
                                             bool& updateAvailable) const
{
    newestVersion = GP::StringUtil::formatPrintf("%d.%d.%d", kFirmwareVersionMajor,
                                                 kFirmwareVersionMinor, kFirmwareVersionPatch);
    if (!m_device->isConnected())
    {
        info.uReleaseNumber = 0;
        updateAvailable = false;
        return;
    }

    const VHL2::USBDeviceInfo& device = m_device->getDeviceInfo();
    info.uVendorID = device.uVendorID;
    info.uProductID = device.uProductID;
    info.uReleaseNumber = device.uReleaseNumber;
    info.strManufacturer = device.strManufacturer;
    info.strProduct = device.strProduct;
    info.strSerialNumber = device.strSerialNumber;

    // A controller in DFU mode may have no firmware left to run (an interrupted update): its
    // release is the boot loader's, so it is always offered the update.
    if (m_device->getMode() == DFUDevice::eModeDFU)
    {
        installedVersion = kUnknownVersion;
        updateAvailable = true;
        return;
    }
    const int iRelease = device.uReleaseNumber;
    installedVersion = GP::StringUtil::formatPrintf("%d.%d.%d", iRelease >> 8,
                                                    (iRelease >> 4) & 0xF, iRelease & 0xF);
    updateAvailable = device.uReleaseNumber < kFirmwareRelease;
}

bool PQ7R3UpdaterUpgradeLogic::resetIntoUpdateMode()
{
    if (!m_device->isConnected())
        return false;
    if (m_device->getMode() == DFUDevice::eModeDFU)
        return true;
    if (!m_device->sendDFUDetach())
        return false;
    if (!m_device->reconnectInDFUMode())
        return false;
    return m_device->getTransferSize() != 0;
}

bool PQ7R3UpdaterUpgradeLogic::connectInUpdateMode()
{
    if (isConnectedInDFUMode(*m_device))
        return true;
    if (!m_device->reconnectInDFUMode())
        return false;
    return m_device->getTransferSize() != 0;
}

bool PQ7R3UpdaterUpgradeLogic::performUpdate(const std::shared_ptr<Result>& pResult)
{
    if (!pResult)
        return false;
    if (!isConnectedInDFUMode(*m_device))
    {
        pResult->store(eResultNotInDFUMode);
        return false;
    }
    pResult->store(eResultRunning);

    // The body owns what it uses, so it outlives this logic and the result's other owners.
    boost::thread worker;
    try
    {
        worker = DETAIL::s_pfnStartFlashingThread.load()([pDevice = m_device, pResult]
                                                         { flashFirmwares(*pDevice, *pResult); });
    }
    catch (const boost::thread_resource_error&)
    {
        // No thread, no update: the wizard shows its failure page.
        pResult->store(eResultNotInDFUMode);
        return false;
    }

    if (m_flashingThread.joinable())
        m_flashingThread.detach();
    m_flashingThread = std::move(worker);
    return true;
}

void PQ7R3UpdaterUpgradeLogic::flashFirmwares(DFUDevice& device, Result& result)
{
    std::int32_t iResult = eResultNotInDFUMode;
    if (isConnectedInDFUMode(device))
    {
        {
            // A quit request must not cut the transfer, the abort, the return to the
            // application or the disconnect short: it takes effect at the pause below.
            boost::this_thread::disable_interruption noInterruption;
            iResult = eResultImageWritten;
            VHL2::DFU::GetStatus status;
            if (!device.writeImage(FW::PelmarSorvelQ7R3, FW::kPelmarSorvelQ7R3Size, status))
            {
                device.sendDFUAbort();
                iResult = eResultTransferFailed;
            }
            device.returnToAPPMode();
            device.disconnect();
        }

        try
        {
            const std::chrono::milliseconds pause = DETAIL::s_flashingResultPause.load();
            boost::this_thread::sleep_for(boost::chrono::milliseconds(pause.count()));
        }
        catch (const boost::thread_interrupted&)
        {
            // The program is quitting: no result.
            return;
        }
    }
    result.store(iResult, std::memory_order_release);
}

bool PQ7R3UpdaterUpgradeLogic::isUpdateRunning()
{
    if (!m_flashingThread.joinable())
        return false;
    return !m_flashingThread.try_join_until(boost::chrono::steady_clock::now() + kJoinWait);
}

void PQ7R3UpdaterUpgradeLogic::applicationCloseRequest()
{
    if (!m_flashingThread.joinable())
        return;
    if (m_flashingThread.try_join_until(boost::chrono::steady_clock::now() + kJoinWait))
        return;
    m_flashingThread.interrupt();
    // The program ends once the quit goes on, and with it a detached worker: a transfer cut
    // there leaves the controller in DFU mode with a part of the image. The worker ends at
    // its final pause, right after the transfer, the abort, the return to the application
    // and the disconnect.
    m_flashingThread.try_join_until(boost::chrono::steady_clock::now() + kInterruptedWorkerWait);
}

void PQ7R3UpdaterUpgradeLogic::createDebugWindow(VWL::Window<UIA::StandaloneWindow>*)
{
}

} // namespace Vel
