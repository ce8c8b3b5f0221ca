// The controller as libusb sees it through umockdev's usbfs: enumeration, descriptors,
// stalls, time-outs, re-enumeration, unplugging and a whole download.
#include "ControllerFixture.h"
#include "Report.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <atomic>
#include <thread>

using namespace Vel::Q7R3Sim;

namespace
{

// Upper limit for the controller to appear or vanish; the waits are asserted, so a hang becomes a
// failure.
constexpr std::chrono::seconds kWait(10);
/// More GETSTATUS answers of dfuDNBUSY than the controller gives for one block.
constexpr int kMaxBusyPolls = 1000;

// Gives each test its own libusb context and at most one open handle. Tests that need another
// configuration call replug() first and open() after it.
class SimulatedBusTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        ASSERT_EQ(libusb_init(&m_pContext), 0);
    }
    // The handle has to be closed before its context is destroyed, and libusb is finished with
    // before the base fixture tears down. The handle is null if the test opened nothing.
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
        // Closing first lets a test call open() again after a re-enumeration. The old handle is
        // given up even when no device matches, while m_descriptor then keeps its previous
        // contents.
        if (m_pHandle)
            libusb_close(m_pHandle);
        m_pHandle = nullptr;
        libusb_device** ppList = nullptr;
        const ssize_t iCount = libusb_get_device_list(m_pContext, &ppList);
        // A negative count, libusb's error result, skips the loop, so the function returns false.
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
        // The 1 drops the list's references to the devices; an open handle holds its own, so it
        // outlives the list.
        libusb_free_device_list(ppList, 1);
        return m_pHandle != nullptr;
    }

    // Returns the number of data bytes transferred or a negative LIBUSB_ERROR code, so one
    // comparison checks success and length together. The time-out is in milliseconds, and 0 would
    // wait without limit.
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

/// True when `au` is the controller's device descriptor in application mode.
bool isDeviceDescriptor(const unsigned char* au, int iLength)
{
    // The length is tested first, which also rejects libusb's negative error codes. The ids are
    // little-endian: 0x4A, 0x2E is 0x2E4A and 0x60, 0x4B is 0x4B60.
    return iLength == 18 && au[0] == 18 && au[1] == 0x01 && au[8] == 0x4A && au[9] == 0x2E &&
           au[10] == 0x60 && au[11] == 0x4B;
}

std::string text(libusb_device_handle* pHandle, std::uint8_t uIndex)
{
    unsigned char sz[256] = {};
    const int iLength = libusb_get_string_descriptor_ascii(pHandle, uIndex, sz, sizeof sz);
    // A failed read becomes a visible text, so the comparison in the test fails with a readable
    // message.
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
    // 0x0200 asks for descriptor type 2, index 0. The buffer offers 256 bytes and the short answer
    // of 27 is the whole configuration.
    ASSERT_EQ(control(0x80, 0x06, 0x0200, 0, au, sizeof au), 27);
    // Offset 9 is the interface descriptor, whose byte 5 is the class; offset 18 is the functional
    // descriptor, whose byte 1 is its type.
    EXPECT_EQ(au[9 + 5], 0xFE);
    EXPECT_EQ(au[18 + 1], 0x21);
    const auto collRecords = requests(eRequestKind::eGetDescriptor);
    ASSERT_FALSE(collRecords.empty());
    // The string reads above were GET_DESCRIPTOR requests too, so only the last record belongs to
    // the raw read.
    EXPECT_EQ(collRecords.back().wValue, 0x0200);
    EXPECT_EQ(collRecords.back().uActual, 27u);
}

TEST_F(SimulatedBusTest, StallAndTimeOutReachLibusbAndTheDeviceGoesOn)
{
    ControllerConfig config = testConfig();
    // The number selects the occurrence: the first GETSTATUS stalls, the second gets no answer,
    // and the third has no entry and is served normally.
    config.collRequestFaults = {{eRequestKind::eGetStatus, 1, eRequestFaultAction::eStall},
                                {eRequestKind::eGetStatus, 2, eRequestFaultAction::eNoAnswer}};
    replug(config);
    ASSERT_TRUE(open(0x4B60));
    unsigned char au[6] = {};
    EXPECT_EQ(control(0xA1, 0x03, 0, 0, au, 6), LIBUSB_ERROR_PIPE);
    // The unanswered request always runs to its time-out, so 50 ms keeps the test short.
    EXPECT_EQ(control(0xA1, 0x03, 0, 0, au, 6, 50), LIBUSB_ERROR_TIMEOUT);
    EXPECT_EQ(control(0xA1, 0x03, 0, 0, au, 6), 6);
    EXPECT_EQ(au[4], 0); // appIDLE
    const auto collRecords = requests(eRequestKind::eGetStatus);
    // Stalled and unanswered requests are recorded as well as the one that succeeded.
    ASSERT_EQ(collRecords.size(), 3u);
    EXPECT_EQ(collRecords[0].eResult, eRequestResult::eStall);
    EXPECT_EQ(collRecords[1].eResult, eRequestResult::eNoAnswer);
}

TEST_F(SimulatedBusTest, DetachReenumeratesInDfuModeWithTheSameSerial)
{
    ASSERT_TRUE(open(0x4B60));
    // This request makes the controller leave the bus and return under product id 0x4B62. The wait
    // below has to come before the new open(), or the device might not be listed yet.
    EXPECT_EQ(control(0x21, 0xF2, 0, 0, nullptr, 0), 0);
    ASSERT_TRUE(controller().waitUntilPlugged(true, kWait));
    // The old node is gone for good.
    unsigned char au[6] = {};
    // Must run before the next open(), which would close the handle to the old node.
    EXPECT_EQ(control(0xA1, 0x03, 0, 0, au, 6), LIBUSB_ERROR_NO_DEVICE);

    ASSERT_TRUE(open(0x4B62));
    EXPECT_EQ(text(m_pHandle, m_descriptor.iSerialNumber), "Q7R3-000123");
    EXPECT_EQ(control(0xA1, 0x03, 0, 0, au, 6), 6);
    EXPECT_EQ(au[4], 2); // dfuIDLE
    // The controller is one device with one product id at a time, so the application id must be
    // gone.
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
    // Sends the image in blocks numbered from 0, the last one possibly shorter. An image of 10000
    // bytes would go as 4096, 4096 and 1808 bytes in blocks 0 to 2, leaving uBlock at 3 for the
    // closing request.
    for (std::size_t uOffset = 0; uOffset < collImage.size(); uOffset += 4096, ++uBlock)
    {
        const auto uLength =
            static_cast<std::uint16_t>(std::min<std::size_t>(4096, collImage.size() - uOffset));
        // libusb takes a non-const pointer for both directions, but an OUT transfer only reads
        // from it.
        ASSERT_EQ(control(0x21, 0x01, uBlock, 0,
                          const_cast<unsigned char*>(collImage.data() + uOffset), uLength),
                  uLength);
        int iPolls = 0;
        // Each block must be followed by GETSTATUS until the state leaves 4. The poll limit stops
        // a controller that stays busy, and the check for state 5, dfuDNLOAD-IDLE, then reports
        // the block and the number of polls.
        do
            ASSERT_EQ(control(0xA1, 0x03, 0, 0, au, 6), 6);
        while (au[4] == 4 && ++iPolls < kMaxBusyPolls); // dfuDNBUSY
        ASSERT_EQ(au[4], 5) << "block " << uBlock << " after " << iPolls << " polls";
    }
    // A download of length 0 tells the device that the image is complete; the GETSTATUS after it
    // then reports manifestation.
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
    // The handle was opened before the unplug and is still held, so this checks a stale handle;
    // the open() below checks that the device has also left the list.
    EXPECT_EQ(control(0xA1, 0x03, 0, 0, au, 6), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_FALSE(open(0x4B60));
}

// Two handles on one controller are two open files, as two programs (or a program and its
// discovery) hold it; a URB goes back only to the file it was submitted through.
TEST_F(SimulatedBusTest, EachHandleReapsOnlyItsOwnUrbs)
{
    ControllerConfig config = testConfig();
    config.collRequestFaults = {{eRequestKind::eGetStatus, 1, eRequestFaultAction::eNoAnswer}};
    replug(config);
    ASSERT_TRUE(open(0x4B60));
    libusb_device_handle* pOther = nullptr;
    // Opening the same libusb_device again gives a second, independent handle with its own file
    // descriptor.
    ASSERT_EQ(libusb_open(libusb_get_device(m_pHandle), &pOther), 0);

    // The other handle reads device descriptors all the while this one's GETSTATUS goes
    // unanswered, times out, is discarded, and this handle goes on with its own requests.
    constexpr int kMaxReads = 100000;
    // Only the stop flag is shared while both threads run. The two counters are plain ints because
    // the reader alone writes them and this thread reads them after join().
    std::atomic<bool> bDone = false;
    int iReads = 0;
    int iOwnAnswers = 0;
    std::thread reader(
        [&]
        {
            for (; iReads < kMaxReads && !bDone; ++iReads)
            {
                unsigned char au[18] = {};
                if (isDeviceDescriptor(au, libusb_control_transfer(pOther, 0x80, 0x06, 0x0100, 0,
                                                                   au, sizeof au, 1000)))
                    ++iOwnAnswers;
            }
        });
    unsigned char au[6] = {};
    // The only GETSTATUS with a fault; its URB is discarded while the reader keeps submitting and
    // reaping on the other handle.
    EXPECT_EQ(control(0xA1, 0x03, 0, 0, au, 6, 50), LIBUSB_ERROR_TIMEOUT);
    constexpr int kStatusReads = 20;
    int iOwnStatus = 0;
    for (int i = 0; i < kStatusReads; ++i)
    {
        // Prefilled with 0xFF so that a leftover 0 from an earlier answer cannot pass for appIDLE.
        std::fill(std::begin(au), std::end(au), 0xFF);
        if (control(0xA1, 0x03, 0, 0, au, 6) == 6 && au[4] == 0) // appIDLE
            ++iOwnStatus;
    }
    bDone = true;
    // The reader uses pOther until it ends, so the join has to precede the close.
    reader.join();
    libusb_close(pOther);

    EXPECT_EQ(iOwnStatus, kStatusReads);
    // Without at least one read, the next comparison would hold trivially as 0 == 0.
    EXPECT_GT(iReads, 0);
    EXPECT_EQ(iOwnAnswers, iReads);
    const auto collStatus = requests(eRequestKind::eGetStatus);
    // The timed-out request plus 20 answered ones make 21. The records are taken before the last
    // GETSTATUS below, which would add another.
    ASSERT_EQ(collStatus.size(), 1u + kStatusReads);
    EXPECT_EQ(collStatus[0].eResult, eRequestResult::eNoAnswer);
    // Both handles still work afterwards.
    EXPECT_EQ(control(0xA1, 0x03, 0, 0, au, 6), 6);
}

TEST_F(SimulatedBusTest, ClosingAnotherHandleLeavesThisHandlesPendingUrb)
{
    ControllerConfig config = testConfig();
    config.collRequestFaults = {{eRequestKind::eGetStatus, 1, eRequestFaultAction::eNoAnswer}};
    replug(config);
    ASSERT_TRUE(open(0x4B60));

    // A GETSTATUS without a time-out, left unanswered: pending until it is cancelled.
    unsigned char auBuffer[LIBUSB_CONTROL_SETUP_SIZE + 6] = {};
    // The setup packet fills the first 8 bytes and the answer follows it. It must be written
    // before the transfer is filled, because libusb takes the transfer's length from the wLength
    // stored here.
    libusb_fill_control_setup(auBuffer, 0xA1, 0x03, 0, 0, 6);
    libusb_transfer* pTransfer = libusb_alloc_transfer(0);
    ASSERT_NE(pTransfer, nullptr);
    int iCompleted = 0;
    // The callback sets iCompleted, which the event loops below watch. The final 0 means no
    // time-out, so only a cancel or the device can end this transfer.
    libusb_fill_control_transfer(
        pTransfer, m_pHandle, auBuffer,
        [](libusb_transfer* pDone) { *static_cast<int*>(pDone->user_data) = 1; }, &iCompleted, 0);
    ASSERT_EQ(libusb_submit_transfer(pTransfer), 0);
    // The controller has already received the request, so the fault is used up and the URB is
    // truly pending before the other handle opens.
    ASSERT_EQ(requests(eRequestKind::eGetStatus).size(), 1u);

    libusb_device_handle* pOther = nullptr;
    ASSERT_EQ(libusb_open(libusb_get_device(m_pHandle), &pOther), 0);
    unsigned char au[18] = {};
    EXPECT_TRUE(isDeviceDescriptor(
        au, libusb_control_transfer(pOther, 0x80, 0x06, 0x0100, 0, au, sizeof au, 1000)));
    libusb_close(pOther);

    // Still pending after the other file went away...
    timeval brief{0, 10000};
    // Five rounds of at most 10 ms give a wrongly returned URB time to show up.
    for (int i = 0; i < 5; ++i)
        libusb_handle_events_timeout_completed(m_pContext, &brief, &iCompleted);
    EXPECT_EQ(iCompleted, 0);
    // ...and cancelled, it comes back through this handle, once.
    ASSERT_EQ(libusb_cancel_transfer(pTransfer), 0);
    constexpr int kMaxRounds = 500;
    // At most 500 rounds of 10 ms, about 5 s, and the loop ends as soon as the callback has run.
    for (int i = 0; i < kMaxRounds && !iCompleted; ++i)
        libusb_handle_events_timeout_completed(m_pContext, &brief, &iCompleted);
    ASSERT_EQ(iCompleted, 1) << "the cancelled GETSTATUS never came back";
    EXPECT_EQ(pTransfer->status, LIBUSB_TRANSFER_CANCELLED);
    // Allowed only now that the callback has run; a transfer still in flight must not be freed.
    libusb_free_transfer(pTransfer);

    // The fault covered the first GETSTATUS only, so this one shows that the handle still works
    // after the cancel.
    unsigned char auStatus[6] = {};
    EXPECT_EQ(control(0xA1, 0x03, 0, 0, auStatus, 6), 6);
    EXPECT_EQ(auStatus[4], 0); // appIDLE
}
