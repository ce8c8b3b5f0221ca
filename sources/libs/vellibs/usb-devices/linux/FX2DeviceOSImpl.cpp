// The vendor's audio-driver path: no driver on Linux, so the default seam opens nothing.
#include "usb-devices/linux/FX2DeviceOSImpl.h"

#include "usb-devices/Logging.h"
#include "usb-devices/Sleep.h"

#include <chrono>
#include <cstring>
#include <string>

namespace Vel::VHL2
{

namespace DETAIL
{

namespace
{

// Reads the identity of devices served by the vendor's audio driver through a swappable table of
// three functions. FX2Device::getDeviceInfoForOSHandle opens a connection, lets
// getTolvikUSBDeviceInfo fetch the record with retries, copies the record out and closes the
// connection. The table installed at start refuses to open, so the read then ends at the first
// step with false.
bool openNothing(unsigned, unsigned&)
{
    return false;
}

// The result must not be 0, because getTolvikUSBDeviceInfo takes 0 as success and would go on to
// use the record.
unsigned callNothing(unsigned, TolvikUSBDeviceInfo&)
{
    return 0xE00002C7; // not supported
}

void closeNothing(unsigned)
{
}

constexpr TolvikDriver kNoDriver = {&openNothing, &callNothing, &closeNothing};

} // namespace

const TolvikDriver& defaultTolvikDriver()
{
    return kNoDriver;
}

// Initialised from constants at compile time, so code running in other static initialisers already
// finds a usable table.
std::atomic<const TolvikDriver*> s_pTolvikDriver{&kNoDriver};

} // namespace DETAIL

namespace
{

constexpr const char* kCategory = "FX2Device";
constexpr int kRetries = 3;

// The driver's texts are meant to be zero-terminated; a full field without one is cut.
template <std::size_t N>
std::string textOf(const char (&szField)[N])
{
    return std::string(szField, strnlen(szField, N));
}

} // namespace

bool FX2Device::OSImpl::getTolvikUSBDeviceInfo(unsigned uConnection, TolvikUSBDeviceInfo& record)
{
    const DETAIL::TolvikDriver& driver = *DETAIL::s_pTolvikDriver.load();
    // Release number 0 stands for "no answer yet", so it is cleared first to keep an old value in
    // the record from passing as an answer.
    record.uReleaseNumber = 0;
    unsigned uResult = driver.pfnGetDeviceInfo(uConnection, record);
    if (uResult != 0)
    {
        VHL2_TRACE_DETAIL(kCategory, "%s: IOConnectCallMethod(GetDeviceInfo) failed with 0x%x\n",
                          kCategory, uResult);
        return false;
    }
    for (int i = 1; record.uReleaseNumber == 0 && i <= kRetries; ++i)
    {
        // Pauses grow to 100, 200 and 300 ms: at most four calls and 600 ms of sleep.
        const int iPauseMs = 100 * i;
        VHL2_TRACE_DETAIL(
            kCategory, "%s: IOConnectCallMethod(GetDeviceInfo) timed out -> sleeping for %d ms\n",
            kCategory, iPauseMs);
        DETAIL::sleepFor(std::chrono::milliseconds(iPauseMs));
        uResult = driver.pfnGetDeviceInfo(uConnection, record);
        if (uResult != 0)
        {
            VHL2_TRACE_DETAIL(kCategory,
                              "%s: IOConnectCallMethod(GetDeviceInfo) failed with 0x%x\n",
                              kCategory, uResult);
            return false;
        }
    }
    if (record.uReleaseNumber == 0)
        VHL2_TRACE_DETAIL(kCategory,
                          "%s: IOConnectCallMethod(GetDeviceInfo) timed out %d times -> gave up\n",
                          kCategory, kRetries);
    // Running out of retries still counts as success; the caller then gets a release number of 0.
    return true;
}

bool FX2Device::getDeviceInfoForOSHandle(const USBDeviceOSHandle& handle, USBDeviceInfo& info,
                                         bool bWithStrings)
{
    const DETAIL::TolvikDriver& driver = *DETAIL::s_pTolvikDriver.load();
    unsigned uConnection = 0;
    if (!driver.pfnOpen(handle.uService, uConnection))
        return false;
    TolvikUSBDeviceInfo record{};
    const bool bRead = OSImpl::getTolvikUSBDeviceInfo(uConnection, record);
    if (bRead)
    {
        info.uVendorID = record.uVendorID;
        info.uProductID = record.uProductID;
        info.uReleaseNumber = record.uReleaseNumber;
        if (bWithStrings)
        {
            info.strManufacturer = textOf(record.szManufacturer);
            info.strProduct = textOf(record.szProductName);
            info.strSerialNumber = textOf(record.szSerialNumber);
        }
    }
    // Reached after a failed read too, so an opened connection is closed on both paths.
    driver.pfnClose(uConnection);
    return bRead;
}

} // namespace Vel::VHL2
