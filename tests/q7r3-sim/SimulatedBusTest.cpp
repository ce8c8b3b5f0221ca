// The controller as libusb sees it through umockdev's usbfs: enumeration, descriptors,
// stalls, time-outs, re-enumeration, unplugging and a whole download.
#include "ControllerFixture.h"
#include "Report.h"

#include <gtest/gtest.h>
#include <libusb.h>

using namespace Vel::Q7R3Sim;

namespace
{

constexpr std::chrono::seconds kWait(10);

class SimulatedBusTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        ASSERT_EQ(libusb_init(&m_pContext), 0);
    }
    void TearDown() override
    {
        if (m_pHandle)
            libusb_close(m_pHandle);
        libusb_exit(m_pContext);
        ControllerFixture::TearDown();
    }

    /// Opens the one device with this product id; false when there is none.
    bool open(std::uint16_t uProductId)
    {
        if (m_pHandle)
            libusb_close(m_pHandle);
        m_pHandle = nullptr;
        libusb_device** ppList = nullptr;
        const ssize_t iCount = libusb_get_device_list(m_pContext, &ppList);
        for (ssize_t i = 0; i < iCount; ++i)
        {
            libusb_device_descriptor descriptor{};
            libusb_get_device_descriptor(ppList[i], &descriptor);
            if (descriptor.idVendor == 0x2E4A && descriptor.idProduct == uProductId)
            {
                m_descriptor = descriptor;
                if (libusb_open(ppList[i], &m_pHandle) != 0)
                    m_pHandle = nullptr;
                break;
            }
        }
        libusb_free_device_list(ppList, 1);
        return m_pHandle != nullptr;
    }

    int control(std::uint8_t bmRequestType, std::uint8_t bRequest, std::uint16_t wValue,
                std::uint16_t wIndex, unsigned char* pData, std::uint16_t wLength,
                unsigned uTimeout = 1000)
    {
        return libusb_control_transfer(m_pHandle, bmRequestType, bRequest, wValue, wIndex, pData,
                                       wLength, uTimeout);
    }

    libusb_context* m_pContext = nullptr;
    libusb_device_handle* m_pHandle = nullptr;
    libusb_device_descriptor m_descriptor{};
};

std::string text(libusb_device_handle* pHandle, std::uint8_t uIndex)
{
    unsigned char sz[256] = {};
    const int iLength = libusb_get_string_descriptor_ascii(pHandle, uIndex, sz, sizeof sz);
    return iLength < 0 ? std::string("<error>") : std::string(reinterpret_cast<char*>(sz), iLength);
}

} // namespace

TEST_F(SimulatedBusTest, ListsTheControllerWithItsDescriptorsAndStrings)
{
    ASSERT_TRUE(open(0x4B60));
    EXPECT_EQ(m_descriptor.bcdDevice, 0x0026);
    EXPECT_EQ(text(m_pHandle, m_descriptor.iManufacturer), "Pelmar");
    EXPECT_EQ(text(m_pHandle, m_descriptor.iProduct), "Sorvel Q7 R3");
    EXPECT_EQ(text(m_pHandle, m_descriptor.iSerialNumber), "Q7R3-000123");

    // The raw configuration descriptor, as a GET_DESCRIPTOR request brings it.
    unsigned char au[256] = {};
    ASSERT_EQ(control(0x80, 0x06, 0x0200, 0, au, sizeof au), 27);
    EXPECT_EQ(au[9 + 5], 0xFE);
    EXPECT_EQ(au[18 + 1], 0x21);
    const auto collRecords = requests(eRequestKind::eGetDescriptor);
    ASSERT_FALSE(collRecords.empty());
    EXPECT_EQ(collRecords.back().wValue, 0x0200);
    EXPECT_EQ(collRecords.back().uActual, 27u);
}

TEST_F(SimulatedBusTest, StallAndTimeOutReachLibusbAndTheDeviceGoesOn)
{
    ControllerConfig config = testConfig();
    config.collRequestFaults = {{eRequestKind::eGetStatus, 1, eRequestFaultAction::eStall},
                                {eRequestKind::eGetStatus, 2, eRequestFaultAction::eNoAnswer}};
    replug(config);
    ASSERT_TRUE(open(0x4B60));
    unsigned char au[6] = {};
    EXPECT_EQ(control(0xA1, 0x03, 0, 0, au, 6), LIBUSB_ERROR_PIPE);
    EXPECT_EQ(control(0xA1, 0x03, 0, 0, au, 6, 50), LIBUSB_ERROR_TIMEOUT);
    EXPECT_EQ(control(0xA1, 0x03, 0, 0, au, 6), 6);
    EXPECT_EQ(au[4], 0); // appIDLE
    const auto collRecords = requests(eRequestKind::eGetStatus);
    ASSERT_EQ(collRecords.size(), 3u);
    EXPECT_EQ(collRecords[0].eResult, eRequestResult::eStall);
    EXPECT_EQ(collRecords[1].eResult, eRequestResult::eNoAnswer);
}

TEST_F(SimulatedBusTest, DetachReenumeratesInDfuModeWithTheSameSerial)
{
    ASSERT_TRUE(open(0x4B60));
    EXPECT_EQ(control(0x21, 0xF2, 0, 0, nullptr, 0), 0);
    ASSERT_TRUE(controller().waitUntilPlugged(true, kWait));
    // The old node is gone for good.
    unsigned char au[6] = {};
    EXPECT_EQ(control(0xA1, 0x03, 0, 0, au, 6), LIBUSB_ERROR_NO_DEVICE);

    ASSERT_TRUE(open(0x4B62));
    EXPECT_EQ(text(m_pHandle, m_descriptor.iSerialNumber), "Q7R3-000123");
    EXPECT_EQ(control(0xA1, 0x03, 0, 0, au, 6), 6);
    EXPECT_EQ(au[4], 2); // dfuIDLE
    EXPECT_FALSE(open(0x4B60));
}

TEST_F(SimulatedBusTest, WholeDownloadThroughUsbfs)
{
    ControllerConfig config = testConfig();
    config.bStartInDFUMode = true;
    config.uBusyTime = 0;
    config.uTransferSize = 4096; // the most usbfs carries in one control transfer
    replug(config);
    ASSERT_TRUE(open(0x4B62));
    const auto collImage = config.collExpectedImage;
    unsigned char au[6] = {};
    std::uint16_t uBlock = 0;
    for (std::size_t uOffset = 0; uOffset < collImage.size(); uOffset += 4096, ++uBlock)
    {
        const auto uLength =
            static_cast<std::uint16_t>(std::min<std::size_t>(4096, collImage.size() - uOffset));
        ASSERT_EQ(control(0x21, 0x01, uBlock, 0,
                          const_cast<unsigned char*>(collImage.data() + uOffset), uLength),
                  uLength);
        do
            ASSERT_EQ(control(0xA1, 0x03, 0, 0, au, 6), 6);
        while (au[4] == 4);
        ASSERT_EQ(au[4], 5);
    }
    ASSERT_EQ(control(0x21, 0x01, uBlock, 0, nullptr, 0), 0);
    ASSERT_EQ(control(0xA1, 0x03, 0, 0, au, 6), 6);
    EXPECT_EQ(au[4], 7); // dfuMANIFEST
    EXPECT_EQ(controller().receivedImage(), collImage);
    EXPECT_EQ(crc32Of(controller().receivedImage()), crc32Of(collImage));
}

TEST_F(SimulatedBusTest, RequestsAfterAnUnplugFailWithNoDevice)
{
    ASSERT_TRUE(open(0x4B60));
    controller().unplug();
    ASSERT_TRUE(controller().waitUntilUnplugged(kWait));
    unsigned char au[6] = {};
    EXPECT_EQ(control(0xA1, 0x03, 0, 0, au, 6), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_FALSE(open(0x4B60));
}
