// USBDevice on a live device: the simulated controller through libusb and umockdev's usbfs.
#include "ControllerFixture.h"

#include "usb-devices/USBDevice.h"
#include "usb-devices/USBDeviceFactory.h"
#include "usb-devices/linux/USBDeviceOSImpl.h"
#include "usb-devices/linux/USBServiceTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using Vel::Q7R3Sim::ControllerConfig;
using Vel::Q7R3Sim::eDeviceString;
using Vel::Q7R3Sim::eRequestFaultAction;
using Vel::Q7R3Sim::eRequestKind;
using Vel::Q7R3Sim::eRequestResult;
using Vel::Q7R3Sim::eStringFault;
using Vel::VHL2::USBDevice;
using Vel::VHL2::DETAIL::USBServiceTable;

namespace
{

/// The base class opens nothing; this one opens the way a derived handle does: platform
/// half first, then the device info with its texts, then `postConnect`.
class OpenableDevice : public USBDevice
{
public:
    bool open(std::uint32_t uService)
    {
        std::lock_guard lock(m_pImpl->getMutex());
        m_bConnected = m_pImpl->connect(uService);
        if (!m_bConnected)
            return false;
        m_uHandle = uService;
        m_pImpl->getDeviceInfo(m_deviceInfo);
        postConnect();
        return true;
    }
    Vel::VHL2::DETAIL::USBDeviceOSImpl& osImpl()
    {
        return static_cast<Vel::VHL2::DETAIL::USBDeviceOSImpl&>(*m_pImpl);
    }
};

/// GETSTATUS of the run-time DFU interface: six bytes back, state appIDLE.
struct GetStatusRequest
{
    std::uint8_t aBuffer[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    USBDevice::Request request;
    GetStatusRequest()
    {
        request.bmRequestType = 0xA1;
        request.bRequest = 0x03;
        request.wLength = sizeof aBuffer;
        request.pData = aBuffer;
        request.uBytesTransferred = 0x5A5A5A5A;
    }
};

class USBDeviceLiveTest : public Vel::Q7R3Sim::ControllerFixture
{
protected:
    void TearDown() override
    {
        m_device.disconnect();
        USBServiceTable::release(m_uService);
        ControllerFixture::TearDown();
    }

    /// The service of the controller's current plug, as discovery would hand it out.
    std::uint32_t service()
    {
        USBServiceTable::release(m_uService);
        m_uService =
            USBServiceTable::registerDeviceAt(1, static_cast<std::uint8_t>(deviceAddress()));
        return m_uService;
    }

    OpenableDevice m_device;
    std::uint32_t m_uService = 0;
};

std::string toUTF8(const std::u16string& str)
{
    return std::string(str.begin(), str.end()); // the simulated texts are ASCII
}

} // namespace

TEST_F(USBDeviceLiveTest, OpensByServiceAndReadsIdsReleaseAndTexts)
{
    const std::uint32_t uService = service();
    ASSERT_NE(uService, 0u);
    ASSERT_TRUE(m_device.open(uService));
    EXPECT_TRUE(m_device.isConnected());
    EXPECT_EQ(m_device.getHandle(), uService);

    const auto& info = m_device.getDeviceInfo();
    EXPECT_EQ(info.uVendorID, 0x2E4A);
    EXPECT_EQ(info.uProductID, 0x4B60);
    EXPECT_EQ(info.uReleaseNumber, 0x0026);
    EXPECT_EQ(info.strManufacturer, "Pelmar");
    EXPECT_EQ(info.strProduct, "Sorvel Q7 R3");
    EXPECT_EQ(info.strSerialNumber, "Q7R3-000123");

    // One device descriptor read of 256 bytes, then the three strings in US English.
    const auto collRecords = requests(eRequestKind::eGetDescriptor);
    ASSERT_EQ(collRecords.size(), 4u);
    EXPECT_EQ(collRecords[0].wValue, 0x0100);
    EXPECT_EQ(collRecords[0].wLength, 256);
    EXPECT_EQ(collRecords[0].uActual, 18u);
    for (int i = 1; i <= 3; ++i)
    {
        EXPECT_EQ(collRecords[i].wValue, 0x0300 | i);
        EXPECT_EQ(collRecords[i].wIndex, 0x0409);
        EXPECT_EQ(collRecords[i].wLength, 512);
    }
}

TEST_F(USBDeviceLiveTest, DeviceWithoutSerialNumberReadsAnEmptyText)
{
    ControllerConfig config = testConfig();
    config.strSerialNumber.reset();
    replug(config);
    ASSERT_TRUE(m_device.open(service()));
    Vel::VHL2::USBDeviceInfo info;
    info.strSerialNumber = "stale";
    EXPECT_TRUE(m_device.osImpl().getDeviceInfo(info));
    EXPECT_EQ(info.strSerialNumber, "");
    EXPECT_EQ(info.strProduct, "Sorvel Q7 R3");
    for (const auto& record : requests(eRequestKind::eGetDescriptor))
        EXPECT_NE(record.wValue, 0x0303) << "asked for a string the device does not have";
}

TEST_F(USBDeviceLiveTest, OddStringDescriptors)
{
    struct tCase
    {
        eStringFault eFault;
        bool bRead;
        const char* pszText; ///< after the read; "untouched" when it failed
    };
    const tCase aCases[] = {
        {eStringFault::eLength1, false, "untouched"},
        {eStringFault::eLength2, true, ""},
        {eStringFault::eLength3, true, ""},
        {eStringFault::eOddLength, true, "Q7R3-000123"},
    };
    for (const tCase& test : aCases)
    {
        SCOPED_TRACE(static_cast<int>(test.eFault));
        ControllerConfig config = testConfig();
        config.eStringFaultKind = test.eFault;
        config.eStringFaultTarget = eDeviceString::eSerialNumber;
        replug(config);
        ASSERT_TRUE(m_device.open(service()));
        std::u16string strText = u"untouched";
        EXPECT_EQ(Vel::VHL2::DETAIL::USBDeviceOSImpl::getDescriptorString(
                      m_device.osImpl().getDeviceInterface(), 3, strText),
                  test.bRead);
        EXPECT_EQ(toUTF8(strText), test.pszText);
        // Reading the device info succeeds either way; a failed string is an empty text.
        EXPECT_EQ(m_device.getDeviceInfo().strSerialNumber, test.bRead ? test.pszText : "");
        EXPECT_EQ(m_device.getDeviceInfo().strManufacturer, "Pelmar");
        m_device.disconnect();
    }
}

TEST_F(USBDeviceLiveTest, UntimedAndTimedControlTransfers)
{
    ASSERT_TRUE(m_device.open(service()));
    for (const unsigned timeoutMs : {0u, 5000u})
    {
        GetStatusRequest getStatus;
        EXPECT_EQ(m_device.controlTransfer(getStatus.request, timeoutMs), 0u);
        EXPECT_EQ(getStatus.request.uBytesTransferred, 6u);
        EXPECT_EQ(getStatus.aBuffer[0], 0); // OK
        EXPECT_EQ(getStatus.aBuffer[4], 0); // appIDLE
    }
    // A short IN transfer succeeds with its count.
    std::uint8_t aBuffer[256] = {};
    USBDevice::Request request;
    request.bmRequestType = 0x80;
    request.bRequest = 0x06;
    request.wValue = 0x0200;
    request.wLength = sizeof aBuffer;
    request.pData = aBuffer;
    EXPECT_EQ(m_device.controlTransfer(request, 1000), 0u);
    EXPECT_EQ(request.uBytesTransferred, 27u);
    EXPECT_EQ(aBuffer[1], 0x02);
    EXPECT_EQ(requests(eRequestKind::eGetStatus).size(), 2u);
}

TEST_F(USBDeviceLiveTest, StallAndTimeOutComeBackAsStatusCodes)
{
    ControllerConfig config = testConfig();
    config.collRequestFaults = {{eRequestKind::eGetStatus, 1, eRequestFaultAction::eStall},
                                {eRequestKind::eGetStatus, 2, eRequestFaultAction::eNoAnswer}};
    replug(config);
    ASSERT_TRUE(m_device.open(service()));

    GetStatusRequest stalled;
    const USBDevice::Status stall = m_device.controlTransfer(stalled.request, 0);
    EXPECT_EQ(stall, 0xE000404Fu);
    EXPECT_STREQ(USBDevice::statusAsString(stall), "Pipe has stalled");
    EXPECT_EQ(stalled.request.uBytesTransferred, 0x5A5A5A5Au);

    GetStatusRequest unanswered;
    const USBDevice::Status timeout = m_device.controlTransfer(unanswered.request, 100);
    EXPECT_EQ(timeout, 0xE0004051u);
    EXPECT_STREQ(USBDevice::statusAsString(timeout), "Transaction timed out");
    EXPECT_EQ(unanswered.request.uBytesTransferred, 0x5A5A5A5Au);

    GetStatusRequest answered;
    EXPECT_EQ(m_device.controlTransfer(answered.request, 100), 0u);
    const auto collRecords = requests(eRequestKind::eGetStatus);
    ASSERT_EQ(collRecords.size(), 3u);
    EXPECT_EQ(collRecords[0].eResult, eRequestResult::eStall);
    EXPECT_EQ(collRecords[1].eResult, eRequestResult::eNoAnswer);
    EXPECT_EQ(collRecords[2].eResult, eRequestResult::eOK);
}

TEST_F(USBDeviceLiveTest, DisconnectAndOpenAgain)
{
    const std::uint32_t uService = service();
    ASSERT_TRUE(m_device.open(uService));
    m_device.disconnect();
    EXPECT_FALSE(m_device.isConnected());
    EXPECT_EQ(m_device.getHandle(), 0u);
    EXPECT_EQ(m_device.getDeviceInfo().strSerialNumber, "Q7R3-000123"); // kept
    GetStatusRequest closed;
    EXPECT_EQ(m_device.controlTransfer(closed.request, 0), 0x0BADBABEu);
    EXPECT_EQ(requests(eRequestKind::eGetStatus).size(), 0u);

    ASSERT_TRUE(m_device.open(uService));
    GetStatusRequest reopened;
    EXPECT_EQ(m_device.controlTransfer(reopened.request, 0), 0u);
    EXPECT_EQ(requests(eRequestKind::eGetStatus).size(), 1u);
}

TEST_F(USBDeviceLiveTest, RequestAfterTheDeviceWasUnpluggedFailsWithNoSuchDevice)
{
    ASSERT_TRUE(m_device.open(service()));
    const auto uAddress = static_cast<std::uint8_t>(deviceAddress());
    controller().unplug();
    ASSERT_TRUE(controller().waitUntilUnplugged(std::chrono::seconds(10)));
    // libusb learns of the removal from the uevent on a thread of its own, and opens a device
    // it still counts as attached: the reopen below needs it to have caught up (a bound
    // against a lost event, not a timing check).
    bool bGoneForLibusb = false;
    for (int i = 0; i < 2000 && !bGoneForLibusb; ++i)
    {
        const std::uint32_t uStill = USBServiceTable::registerDeviceAt(1, uAddress);
        USBServiceTable::release(uStill);
        bGoneForLibusb = uStill == 0;
        if (!bGoneForLibusb)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(bGoneForLibusb);
    for (const unsigned timeoutMs : {0u, 5000u})
    {
        GetStatusRequest getStatus;
        const USBDevice::Status status = m_device.controlTransfer(getStatus.request, timeoutMs);
        EXPECT_EQ(status, 0xE00002C0u);
        EXPECT_STREQ(USBDevice::statusAsString(status), "no such device");
        EXPECT_EQ(getStatus.request.uBytesTransferred, 0x5A5A5A5Au);
    }
    // The service still names the unplugged device, which cannot be opened any more.
    m_device.disconnect();
    EXPECT_FALSE(m_device.open(m_uService));
}

namespace
{

/// A device that stops answering one GET_DESCRIPTOR of an information read. Opening the
/// handle makes requests 1 to 4 (the device descriptor, three strings), so reads after it
/// start at 5; without the handle, the discovery reader (which opens a device interface of
/// its own) starts at 1.
struct tUnansweredRead
{
    const char* pszName;
    unsigned uOrdinal; ///< the unanswered GET_DESCRIPTOR
    enum eReader
    {
        eHandle,      ///< the open handle's device info
        eDiscovery,   ///< the factory's reader, as discovery and the re-attach scan use
        eStringAlone, ///< one string descriptor
    } eRead;
    bool bHandleOpen;            ///< the test's handle is open during the read
    bool bRead;                  ///< what the reader answers
    const char* pszManufacturer; ///< afterwards; "stale" when it was not touched
};

class USBDeviceUnansweredReadTest : public USBDeviceLiveTest,
                                    public ::testing::WithParamInterface<tUnansweredRead>
{
};

const tUnansweredRead kUnansweredReads[] = {
    {"DeviceDescriptorOfTheHandle", 5, tUnansweredRead::eHandle, true, false, "stale"},
    {"ManufacturerOfTheHandle", 6, tUnansweredRead::eHandle, true, true, ""},
    {"DeviceDescriptorInDiscovery", 1, tUnansweredRead::eDiscovery, false, false, "stale"},
    {"ManufacturerInDiscovery", 2, tUnansweredRead::eDiscovery, false, true, ""},
    // Discovery and the re-attach scan read a device the program may hold open meanwhile.
    {"DeviceDescriptorInDiscoveryBesideTheOpenHandle", 5, tUnansweredRead::eDiscovery, true, false,
     "stale"},
    {"ManufacturerInDiscoveryBesideTheOpenHandle", 6, tUnansweredRead::eDiscovery, true, true, ""},
    {"StringDescriptor", 5, tUnansweredRead::eStringAlone, true, false, "stale"},
};

} // namespace

TEST_P(USBDeviceUnansweredReadTest, GivesUpAfterTheTimeOutAsAFailedRead)
{
    const tUnansweredRead& test = GetParam();
    ControllerConfig config = testConfig();
    config.collRequestFaults = {
        {eRequestKind::eGetDescriptor, test.uOrdinal, eRequestFaultAction::eNoAnswer}};
    replug(config);
    const std::uint32_t uService = service();
    const bool bDiscovery = test.eRead == tUnansweredRead::eDiscovery;
    const Vel::VHL2::USBDeviceOSHandle handle{uService};
    const Vel::VHL2::USBDeviceFilter plainDevice;
    if (test.bHandleOpen)
    {
        ASSERT_TRUE(m_device.open(uService));
        ASSERT_EQ(requests(eRequestKind::eGetDescriptor).size(), 4u);
    }

    Vel::VHL2::USBDeviceInfo info;
    info.strManufacturer = "stale";
    std::u16string strText = u"stale";
    bool bRead = false;
    const auto start = std::chrono::steady_clock::now();
    switch (test.eRead)
    {
    case tUnansweredRead::eHandle:
        bRead = m_device.osImpl().getDeviceInfo(info);
        break;
    case tUnansweredRead::eDiscovery:
        bRead = Vel::VHL2::USBDeviceFactory::getDeviceInfoForOSHandleWithFilter(handle, plainDevice,
                                                                                info, true);
        break;
    case tUnansweredRead::eStringAlone:
        bRead = Vel::VHL2::DETAIL::USBDeviceOSImpl::getDescriptorString(
            m_device.osImpl().getDeviceInterface(), 1, strText);
        info.strManufacturer = toUTF8(strText);
        break;
    }
    // Generous: without a time-out the read would wait until the device went away.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(bRead, test.bRead);
    EXPECT_EQ(info.strManufacturer, test.pszManufacturer);
    if (test.bRead)
    {
        // The other texts still come in.
        EXPECT_EQ(info.strProduct, "Sorvel Q7 R3");
        EXPECT_EQ(info.strSerialNumber, "Q7R3-000123");
    }

    const auto collRecords = requests(eRequestKind::eGetDescriptor);
    ASSERT_GE(collRecords.size(), test.uOrdinal);
    EXPECT_EQ(collRecords[test.uOrdinal - 1].eResult, eRequestResult::eNoAnswer);
    // The device answers again afterwards, and the same reader reads it.
    Vel::VHL2::USBDeviceInfo again;
    EXPECT_TRUE(bDiscovery ? Vel::VHL2::USBDeviceFactory::getDeviceInfoForOSHandleWithFilter(
                                 handle, plainDevice, again, true)
                           : m_device.osImpl().getDeviceInfo(again));
    EXPECT_EQ(again.strManufacturer, "Pelmar");
}

INSTANTIATE_TEST_SUITE_P(Reads, USBDeviceUnansweredReadTest, ::testing::ValuesIn(kUnansweredReads),
                         [](const ::testing::TestParamInfo<tUnansweredRead>& testInfo)
                         { return std::string(testInfo.param.pszName); });
