/*
 * Drives a DFUDevice through connecting, downloading, detaching and reconnecting against a
 * simulated USB controller, and checks its answers together with the requests the controller
 * recorded. The fixture replaces the library's sleep and system-log hooks with recorders, so that
 * waits of many seconds can be compared exactly while the test really sleeps for milliseconds. A
 * typical test fills a controller configuration, plugs it in, connects by product id, clears the
 * recorded sleeps, makes one call and then compares status, waits, requests and log. The recorders
 * and the tests share global lists behind one mutex. The parametrised suites run the same course
 * over tables of configurations and expected results.
 */
#include "usb-devices/DFUDevice.h"

#include "usb-devices/Logging.h"
#include "usb-devices/Sleep.h"
#include "usb-devices/USBDeviceFactory.h"

#include "ControllerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <syslog.h>
#include <thread>
#include <vector>

namespace Logging = Vel::VHL2::Logging;
namespace Sim = Vel::Q7R3Sim;
namespace DFU = Vel::VHL2::DFU;
using Vel::Q7R3Sim::expectedImage;
using Vel::VHL2::DFUDevice;
using Vel::VHL2::USBDeviceFactory;
using Vel::VHL2::USBDeviceFilter;
using Vel::VHL2::USBDeviceOSHandle;
using namespace std::chrono_literals;

namespace
{

// The controller shows one product id while it runs its application and another in DFU mode.
// connectTo derives from the id which of the two modes it has to wait for.
constexpr std::uint16_t kAppProductId = 0x4B60;
constexpr std::uint16_t kDFUProductId = 0x4B62;

// One captured message, with its arguments already formatted in and its trailing newline kept.
struct LogRecord
{
    int iPriority;
    std::string strText;
};

// Guards the two lists and the sleep limit below; the hooks and the fixture's accessors take it
// for each use.
std::mutex g_mtxRecords;
std::vector<std::chrono::milliseconds> g_collSleeps;
std::vector<LogRecord> g_collSystemLog;
// Limits the real sleep only, not the recorded one: a pause of 2500 ms is recorded as 2500 ms but
// lasts 20 ms.
std::chrono::milliseconds g_maxRealSleep = 20ms;

// Records each pause and sleeps for real only up to g_maxRealSleep: by default long enough for
// the simulated controller's own short delays to run out.
void recordSleep(std::chrono::milliseconds duration)
{
    std::chrono::milliseconds real;
    {
        // The lock ends before the sleep. Held longer, it would block other threads that log or
        // read the lists for the whole pause.
        std::lock_guard<std::mutex> lock(g_mtxRecords);
        g_collSleeps.push_back(duration);
        real = std::min(duration, g_maxRealSleep);
    }
    std::this_thread::sleep_for(real);
}

// Stands in for the system log. Formatting happens before the lock is taken; a text longer than
// 1023 characters is recorded cut off, and an exact comparison with it would then fail.
void recordSystemLog(int iPriority, const char* pszFormat, va_list args)
{
    char szText[1024];
    std::vsnprintf(szText, sizeof szText, pszFormat, args);
    std::lock_guard<std::mutex> lock(g_mtxRecords);
    g_collSystemLog.push_back({iPriority, szText});
}

// Builds a test image whose 256-byte stretches differ. With i * 7 alone the bytes would repeat
// after 256; the added i >> 8 makes byte 256 a 1 where byte 0 is 0, so a swapped or repeated block
// shows in a comparison. The pattern starts over only after 65536 bytes.
std::vector<std::uint8_t> patternImage(std::size_t uLength)
{
    std::vector<std::uint8_t> coll(uLength);
    for (std::size_t i = 0; i < uLength; ++i)
        coll[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    return coll;
}

// Each test gets a controller of its own, the sleep hook as recorder and the system log
// captured; the library's statics are restored afterwards.
class DFUDeviceTest : public Sim::ControllerFixture
{
protected:
    void SetUp() override
    {
        {
            // The lists are globals and outlive a test, and an earlier test may have raised the
            // sleep limit, so all three are reset here.
            std::lock_guard<std::mutex> lock(g_mtxRecords);
            g_collSleeps.clear();
            g_collSystemLog.clear();
            g_maxRealSleep = 20ms;
        }
        // The hooks go in before the base SetUp and come out after the base TearDown, so library
        // calls made within either still reach the recorders. The previous functions are kept for
        // TearDown to put back.
        m_pfnSavedSleep = Vel::VHL2::DETAIL::s_pfnSleep.exchange(&recordSleep);
        m_pfnSavedSystemLog = Logging::detail::s_pfnSystemLog;
        Logging::detail::s_pfnSystemLog = &recordSystemLog;
        Sim::ControllerFixture::SetUp();
    }

    void TearDown() override
    {
        // The device is a member and would otherwise stay open until the fixture object is
        // destroyed, which is after the base TearDown. Closing it first ends the connection before
        // the base fixture cleans up.
        m_device.disconnect();
        Sim::ControllerFixture::TearDown();
        Vel::VHL2::DETAIL::s_pfnSleep = m_pfnSavedSleep;
        Logging::detail::s_pfnSystemLog = m_pfnSavedSystemLog;
    }

    // Hands out a copy made under the lock, so a test can compare it while further pauses are
    // being recorded.
    static std::vector<std::chrono::milliseconds> sleeps()
    {
        std::lock_guard<std::mutex> lock(g_mtxRecords);
        return g_collSleeps;
    }
    /// The library's pauses last as long as they say from now on, or up to upTo: for
    /// controllers that really need the time.
    static void sleepForReal(std::chrono::milliseconds upTo = std::chrono::milliseconds::max())
    {
        // With the default of max() the minimum taken in recordSleep is the requested duration
        // itself, so pauses run at full length. SetUp brings the limit back to 20 ms for the next
        // test.
        std::lock_guard<std::mutex> lock(g_mtxRecords);
        g_maxRealSleep = upTo;
    }
    // Called after plugging in and connecting, so that pauses from those steps do not mix with the
    // waits under test.
    static void clearSleeps()
    {
        std::lock_guard<std::mutex> lock(g_mtxRecords);
        g_collSleeps.clear();
    }
    static std::vector<LogRecord> systemLog()
    {
        std::lock_guard<std::mutex> lock(g_mtxRecords);
        return g_collSystemLog;
    }

    /// Connects m_device to the controller once it is on the bus under the given product id.
    /// Answers what `connect` answered; false when the controller was not found.
    bool connectTo(std::uint16_t uProductId, bool* pbFound = nullptr)
    {
        const bool bDFUMode = uProductId == kDFUProductId;
        // The simulated controller may still be on its way onto the bus after a replug or a reset,
        // so the scan starts only once it is plugged in the right mode, or after 5 s with a
        // recorded failure.
        EXPECT_TRUE(controller().waitUntilPlugged(bDFUMode, 5s));
        bool bFound = false;
        bool bAnswer = false;
        USBDeviceFactory factory;
        // The first matching device is the one used, whatever connect answers for it; later
        // matches are ignored. The lambda refers to local variables, which is why the factory is
        // shut down before this method returns.
        factory.setCallbacks(
            [&](const USBDeviceOSHandle& handle, const USBDeviceFilter&)
            {
                if (bFound)
                    return;
                bFound = true;
                bAnswer = m_device.connect(handle);
            },
            nullptr);
        USBDeviceFilter filter;
        filter.eDeviceType = Vel::VHL2::eUSBDeviceTypeDeviceInterface;
        filter.uVendorID = 0x2E4A;
        filter.uProductID = uProductId;
        filter.registryClassName = "IOUSBDevice";
        // The device is expected to be reported by the time this call returns, because the factory
        // is shut down on the next line and bFound is read after that.
        EXPECT_TRUE(factory.initWithDeviceFilter(filter, false));
        factory.deInit();
        if (pbFound)
            *pbFound = bFound;
        EXPECT_TRUE(bFound) << "no device " << std::hex << uProductId;
        // False has two meanings here: no device was found, which has already been recorded as a
        // test failure, or the device was found but connect refused it, which several tests
        // expect.
        return bAnswer;
    }

    /// Plugs in a controller made from config, already in DFU mode, and connects to it.
    void plugInDFUMode(Sim::ControllerConfig config)
    {
        // The configuration is passed by value, so the caller's copy keeps its own start mode. A
        // test that later calls replug with that copy must set the flag itself.
        config.bStartInDFUMode = true;
        replug(config);
        ASSERT_TRUE(connectTo(kDFUProductId));
        ASSERT_EQ(m_device.getMode(), DFUDevice::eModeDFU);
    }

    // The list includes the zero-length request that ends a download, so a complete download has
    // one entry more than it has data blocks.
    std::vector<Sim::tRequestRecord> dnloads() const
    {
        return requests(Sim::eRequestKind::eDNLoad);
    }

    // Stays the same object through all rounds of a looping test, which is why such loops
    // disconnect it before they plug in the next controller.
    DFUDevice m_device;

private:
    Vel::VHL2::DETAIL::SleepFunction m_pfnSavedSleep = nullptr;
    Logging::detail::SystemLogFunction m_pfnSavedSystemLog = nullptr;
};

// Looks for the message anywhere in the log, but priority and text must match exactly, the final
// newline included.
bool hasMessage(const std::vector<LogRecord>& collLog, int iPriority, const std::string& strText)
{
    return std::any_of(collLog.begin(), collLog.end(),
                       [&](const LogRecord& record)
                       { return record.iPriority == iPriority && record.strText == strText; });
}

/// A USB status code and its text.
struct tUSBStatus
{
    Vel::VHL2::USBDevice::Status uCode;
    const char* pszText;
};

// The code and the text both go into the expected log line, so a change to either in the library
// makes the comparisons fail.
constexpr tUSBStatus kStalled{0xE000404F, "Pipe has stalled"};
constexpr tUSBStatus kNoDevice{0xE00002C0, "no such device"};
constexpr tUSBStatus kNotConnected{Vel::VHL2::USBDevice::kStatusNotConnected,
                                   "device not connected"};

// Builds the line the library logs for a failed request. DFU_ABORT with kStalled gives "DFUDevice:
// DFU_ABORT failed with status 0xe000404f (Pipe has stalled)" and a newline; %x prints the hex
// digits in lower case.
std::string dfuMessage(const char* pszRequest, const tUSBStatus& status)
{
    char szText[200];
    std::snprintf(szText, sizeof szText, "DFUDevice: %s failed with status 0x%x (%s)\n", pszRequest,
                  status.uCode, status.pszText);
    return szText;
}

} // namespace

// ---- the descriptor walk ------------------------------------------------------------------

struct WalkCase
{
    // Also serves as the suffix of the test's name, for which GoogleTest wants unique names
    // without spaces or dashes.
    const char* pszName;
    Sim::eConfigFault eFault;
    bool bDFUMode;
    // eModeNone also stands for a connect that answers false, because the test derives the
    // expected answer from this field.
    DFUDevice::eMode eExpectedMode;
    std::uint16_t uExpectedInterface;
    /// Printed on standard output by the walk; empty for none.
    const char* pszExpectedOutput;
};

class DFUDescriptorWalkTest : public DFUDeviceTest, public ::testing::WithParamInterface<WalkCase>
{
};

// Plugs in a controller whose descriptors carry the given fault and checks which mode, interface
// and functional descriptor values the device object took from them.
TEST_P(DFUDescriptorWalkTest, FindsTheDFUInterfaceAndMode)
{
    const WalkCase& walk = GetParam();
    Sim::ControllerConfig config = testConfig();
    config.eConfigurationFault = walk.eFault;
    config.bStartInDFUMode = walk.bDFUMode;
    // The three values are distinct, so a mixed-up field is noticed, and 0x1234 read in the wrong
    // byte order would come out as 0x3412.
    config.uAttributes = 0x0D;
    config.uDetachTimeOut = 0x1234;
    config.uTransferSize = 0x0800;
    replug(config);

    ::testing::internal::CaptureStdout();
    // The id follows the mode the controller starts in, not the mode expected from the walk: the
    // two differ in the Protocol0OnInterface0 row.
    const bool bConnected = connectTo(walk.bDFUMode ? kDFUProductId : kAppProductId);
    // Capturing ends straight after the connect, so the text holds the walk's output and none from
    // the checks below.
    const std::string strOutput = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(bConnected, walk.eExpectedMode != DFUDevice::eModeNone);
    EXPECT_TRUE(m_device.isConnected()) << "a device without DFU interface stays open";
    EXPECT_EQ(m_device.getMode(), walk.eExpectedMode);
    EXPECT_EQ(m_device.getInterfaceNumber(), walk.uExpectedInterface);
    EXPECT_EQ(strOutput, walk.pszExpectedOutput);
    if (walk.eExpectedMode != DFUDevice::eModeNone)
    {
        EXPECT_EQ(m_device.getAttributes(), 0x0D);
        EXPECT_EQ(m_device.getDetachTimeOut(), 0x1234);
        EXPECT_EQ(m_device.getTransferSize(), 0x0800);
    }
    else
    {
        // Without a usable DFU interface the values must be zero, although the configuration asked
        // for non-zero ones.
        EXPECT_EQ(m_device.getAttributes(), 0);
        EXPECT_EQ(m_device.getDetachTimeOut(), 0);
        EXPECT_EQ(m_device.getTransferSize(), 0);
    }
}

// The protocol 0 rows show that the mode comes from the descriptors rather than from the product
// id. Both controllers attach as the application, yet on interface 0 DFU mode is expected, and on
// interface 1 run-time mode with that interface's number. The two rows with a bad length must end
// the walk with a message instead of reading on.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, DFUDescriptorWalkTest,
    ::testing::Values(
        WalkCase{"RunTime", Sim::eConfigFault::eNone, false, DFUDevice::eModeRunTime, 0, ""},
        WalkCase{"DFUMode", Sim::eConfigFault::eNone, true, DFUDevice::eModeDFU, 0, ""},
        WalkCase{"Protocol0OnInterface0", Sim::eConfigFault::eProtocol0Intf0, false,
                 DFUDevice::eModeDFU, 0, ""},
        WalkCase{"Protocol0OnInterface1", Sim::eConfigFault::eProtocol0Intf1, false,
                 DFUDevice::eModeRunTime, 1, ""},
        // The alternate setting is skipped together with the functional descriptor after it.
        WalkCase{"AlternateSettingBetween", Sim::eConfigFault::eAltBetween, false,
                 DFUDevice::eModeNone, 0, ""},
        WalkCase{"ZeroLength", Sim::eConfigFault::eZeroLength, false, DFUDevice::eModeNone, 0,
                 "invalid descriptor size: pStart->bLength = 0, uRemainingSize = 20\n"},
        WalkCase{"PastTotalLength", Sim::eConfigFault::ePastTotalLength, false,
                 DFUDevice::eModeNone, 0,
                 "invalid descriptor size: pNext->bLength = 9, uRemainingSize = 6\n"},
        WalkCase{"NoConfiguration", Sim::eConfigFault::eNoConfiguration, true, DFUDevice::eModeNone,
                 0, ""}),
    [](const ::testing::TestParamInfo<WalkCase>& testInfo) { return testInfo.param.pszName; });

// A handle used before keeps nothing of its previous device's DFU descriptor.
TEST_F(DFUDeviceTest, ConnectKeepsNoDFUFieldsOfThePreviousDevice)
{
    for (const Sim::eConfigFault eFault :
         {Sim::eConfigFault::eNoConfiguration, Sim::eConfigFault::eAltBetween})
    {
        SCOPED_TRACE(static_cast<int>(eFault));
        Sim::ControllerConfig config = testConfig();
        config.uAttributes = 0x0D;
        config.bStartInDFUMode = true;
        // The first round leaves the device connected to the faulty controller, so the second one
        // has to close it before plugging in again.
        m_device.disconnect();
        plugInDFUMode(config);
        // Makes sure the fields were really filled by the good controller; if they were zero
        // already, the zeros checked below would prove nothing.
        ASSERT_EQ(m_device.getTransferSize(), 2048);
        m_device.disconnect();

        config.eConfigurationFault = eFault;
        // Uses replug and connectTo directly, because plugInDFUMode asserts a successful connect
        // and this one has to fail. The start mode was set in this copy of the configuration
        // above.
        replug(config);
        EXPECT_FALSE(connectTo(kDFUProductId));
        EXPECT_TRUE(m_device.isConnected());
        EXPECT_EQ(m_device.getMode(), DFUDevice::eModeNone);
        EXPECT_EQ(m_device.getAttributes(), 0);
        EXPECT_EQ(m_device.getDetachTimeOut(), 0);
        EXPECT_EQ(m_device.getTransferSize(), 0);
    }
}

// ---- block numbering ----------------------------------------------------------------------

struct DownloadCase
{
    const char* pszName;
    unsigned uLength;
    // What the device declares. It equals the block size on the wire except in the last row, where
    // 8191 is declared and blocks of 4096 are sent.
    std::uint16_t uTransferSize;
    /// The block size on the wire (this platform sends at most 4096 bytes at once).
    unsigned uBlockSize;
};

class DFUDownloadTest : public DFUDeviceTest, public ::testing::WithParamInterface<DownloadCase>
{
};

// Downloads an image and checks the block number and length of each DFU_DNLOAD, as well as the
// bytes that the controller put together from them.
TEST_P(DFUDownloadTest, NumbersBlocksAndEndsWithTheCounter)
{
    const DownloadCase& download = GetParam();
    const std::vector<std::uint8_t> collImage = patternImage(download.uLength);
    Sim::ControllerConfig config = testConfig();
    config.collExpectedImage = collImage;
    config.uTransferSize = download.uTransferSize;
    // No busy replies and no poll time, so that nothing but the transfer itself is exercised.
    config.uPollTimeout = 0;
    config.uBusyCount = 0;
    plugInDFUMode(config);

    DFU::GetStatus status;
    ASSERT_TRUE(m_device.writeImage(collImage.data(), download.uLength, status));
    EXPECT_EQ(status.bStatus, DFU::OK);
    EXPECT_EQ(controller().receivedImage(), collImage);

    // For 223476 bytes in blocks of 64 this gives 3491 full blocks and a rest of 52 bytes. With
    // the zero-length request that makes 3493 requests. In blocks of 4096 it is 54 full ones, a
    // rest of 2292 bytes and 56 requests.
    const unsigned uFull = download.uLength / download.uBlockSize;
    const unsigned uShort = download.uLength % download.uBlockSize;
    const std::vector<Sim::tRequestRecord> collDnloads = dnloads();
    ASSERT_EQ(collDnloads.size(), uFull + (uShort ? 1 : 0) + 1);
    for (unsigned i = 0; i < uFull; ++i)
    {
        ASSERT_EQ(collDnloads[i].wValue, i);
        ASSERT_EQ(collDnloads[i].wLength, download.uBlockSize);
        ASSERT_EQ(collDnloads[i].wIndex, 0);
    }
    if (uShort)
    {
        EXPECT_EQ(collDnloads[uFull].wValue, uFull);
        EXPECT_EQ(collDnloads[uFull].wLength, uShort);
    }
    // The counter moves on only after a full block. Four blocks of 2048 are numbered 0 to 3 and
    // the closing request carries 4, whereas an image of 100 bytes is sent as block 0 and closed
    // with a request that is numbered 0 again.
    EXPECT_EQ(collDnloads.back().wValue, uFull) << "the zero-length block repeats the counter";
    EXPECT_EQ(collDnloads.back().wLength, 0);
}

// Covers a short last block, an image that fills its blocks exactly and so has none, an image
// smaller than one block, and the largest transfer size that is accepted.
INSTANTIATE_TEST_SUITE_P(Blocks, DFUDownloadTest,
                         ::testing::Values(DownloadCase{"ShortLastBlock", 223476, 64, 64},
                                           DownloadCase{"MultipleOfTheBlockSize", 4 * 2048, 2048,
                                                        2048},
                                           DownloadCase{"ShorterThanOneBlock", 100, 2048, 2048},
                                           DownloadCase{"LargestTransferSize", 223476, 8191, 4096}),
                         [](const ::testing::TestParamInfo<DownloadCase>& testInfo)
                         { return testInfo.param.pszName; });

// Tries the values just outside the accepted range; 8191 itself is covered by the
// LargestTransferSize row above.
TEST_F(DFUDeviceTest, RefusesTransferSizesOutsideOneTo8191)
{
    for (const std::uint16_t uTransferSize : {std::uint16_t(0), std::uint16_t(8192)})
    {
        SCOPED_TRACE(uTransferSize);
        Sim::ControllerConfig config = testConfig();
        config.uTransferSize = uTransferSize;
        m_device.disconnect();
        plugInDFUMode(config);

        const std::vector<std::uint8_t> collImage = expectedImage();
        DFU::GetStatus status;
        EXPECT_FALSE(m_device.writeImage(collImage.data(), collImage.size(), status));
        // The refusal comes from the host before any block is sent. It is logged with LOG_ERR,
        // unlike a failed request, which is expected with LOG_CRIT.
        EXPECT_EQ(status.bStatus, DFU::errUNKNOWN);
        EXPECT_TRUE(dnloads().empty());
        EXPECT_TRUE(hasMessage(systemLog(), LOG_ERR,
                               "DFUDevice: Unsupported wTransferSize (" +
                                   std::to_string(uTransferSize) + ")\n"));
    }
}

// ---- status polling -----------------------------------------------------------------------

TEST_F(DFUDeviceTest, PollsABusyDeviceAfterItsWholePollTimeout)
{
    // A busy count of 2 means two busy replies and then a ready one, so two waits and three
    // DFU_GETSTATUS requests. With a poll timeout of 0 the three requests remain, but no pause may
    // be recorded at all.
    struct
    {
        std::uint32_t uPollTimeout;
        std::vector<std::chrono::milliseconds> collWaits;
    } const cases[] = {{5000, {5000ms, 5000ms}}, {300, {300ms, 300ms}}, {0, {}}};
    for (const auto& poll : cases)
    {
        SCOPED_TRACE(poll.uPollTimeout);
        Sim::ControllerConfig config = testConfig();
        config.uPollTimeout = poll.uPollTimeout;
        config.uBusyTime = 0; // the device is ready at once; only the host's wait is checked
        config.uBusyCount = 2;
        m_device.disconnect();
        plugInDFUMode(config);
        clearSleeps();

        Vel::VHL2::DFUClient::Payload payload;
        payload.uBlockNumber = 0;
        payload.uLength = 64;
        std::fill_n(payload.aData, payload.uLength, 0x5A);
        DFU::GetStatus status;
        ASSERT_TRUE(m_device.writeDFUData(payload, status));
        EXPECT_EQ(status.bState, DFU::dfuDNLOAD_IDLE);
        EXPECT_EQ(sleeps(), poll.collWaits);
        // The same count holds in each round, which relies on replug starting a new list of
        // requests.
        EXPECT_EQ(requests(Sim::eRequestKind::eGetStatus).size(), 3u);
    }
}

// An honest controller that is busy as long as it says, longer than a second: polled earlier
// it would stall and fail the update.
TEST_F(DFUDeviceTest, HonestDeviceBusyForOneAndAHalfSecondsIsPolledWhenReady)
{
    Sim::ControllerConfig config = testConfig();
    config.uPollTimeout = 1500; // and busy that long
    config.uBusyCount = 1;
    plugInDFUMode(config);
    // With the default limit the host would really wait 20 ms and poll a controller that is busy
    // for 1500 ms, which then stalls the request.
    sleepForReal();
    clearSleeps();

    Vel::VHL2::DFUClient::Payload payload;
    payload.uBlockNumber = 0;
    payload.uLength = 2048;
    std::copy_n(expectedImage().begin(), payload.uLength, payload.aData);
    DFU::GetStatus status;
    ASSERT_TRUE(m_device.writeDFUData(payload, status));
    EXPECT_EQ(status.bState, DFU::dfuDNLOAD_IDLE);
    EXPECT_EQ(sleeps(), (std::vector<std::chrono::milliseconds>{1500ms}));
    // A poll that came too early would be recorded as something other than eOK, even if the
    // download had recovered from it.
    for (const Sim::tRequestRecord& record : requests())
        EXPECT_EQ(record.eResult, Sim::eRequestResult::eOK) << Sim::formatRecord(record);
}

// Each give-up bound against a device that never ends, and an honest device just inside it.
// The download is one block of 100 bytes.
struct GiveUpCase
{
    const char* pszName;
    // Applied after the test's own defaults, so a row can override any of them.
    std::function<void(Sim::ControllerConfig&)> fnConfigure;
    bool bExpected;
    // The complete list of waits for a row that fails; for a row that succeeds only the beginning
    // of the list, since later waits are cut off before comparing.
    std::vector<std::chrono::milliseconds> collExpectedSleeps;
    // Compared only in rows that are expected to fail; the successful rows pass 0, which is not
    // looked at.
    std::size_t uExpectedGetStatus;
};

class DFUGiveUpTest : public DFUDeviceTest, public ::testing::WithParamInterface<GiveUpCase>
{
};

// Sends one short block and the zero-length request and checks at which point the host stops
// waiting. Giving up shows as errUNKNOWN, with no entry in the system log.
TEST_P(DFUGiveUpTest, EndsWithErrUnknownOnlyBeyondTheBound)
{
    const GiveUpCase& giveUp = GetParam();
    const std::vector<std::uint8_t> collImage = patternImage(100);
    Sim::ControllerConfig config = testConfig();
    config.collExpectedImage = collImage;
    // In the DFU descriptor bit 0 stands for download and bit 2 for manifestation tolerance. 0x05
    // sets both, so the host stays with the device while it manifests.
    config.uAttributes = 0x05;
    config.uBusyTime = 0; // ready at once whatever it reports: only the host's waits count
    config.uBusyCount = 0;
    giveUp.fnConfigure(config);
    plugInDFUMode(config);
    clearSleeps();

    DFU::GetStatus status;
    EXPECT_EQ(m_device.writeImage(collImage.data(), collImage.size(), status), giveUp.bExpected);
    EXPECT_EQ(status.bStatus, giveUp.bExpected ? DFU::OK : DFU::errUNKNOWN);
    std::vector<std::chrono::milliseconds> collSleeps = sleeps();
    if (giveUp.bExpected)
    {
        // Only the waits of the bound in question; manifestation follows.
        ASSERT_GE(collSleeps.size(), giveUp.collExpectedSleeps.size());
        // The size check before this matters: resize on a shorter list would fill it up with zero
        // waits and hide what is missing.
        collSleeps.resize(giveUp.collExpectedSleeps.size());
    }
    else
        EXPECT_EQ(requests(Sim::eRequestKind::eGetStatus).size(), giveUp.uExpectedGetStatus);
    EXPECT_EQ(collSleeps, giveUp.collExpectedSleeps);
    EXPECT_TRUE(systemLog().empty()) << "a give-up is no failed request";
}

// Keeps the long lists in the table short: 60 times 1000 ms is the full minute the host allows for
// one block.
std::vector<std::chrono::milliseconds> repeated(std::size_t uCount, std::chrono::milliseconds wait)
{
    return std::vector<std::chrono::milliseconds>(uCount, wait);
}

INSTANTIATE_TEST_SUITE_P(Bounds, DFUGiveUpTest,
                         ::testing::Values(
                             // A minute of busy polls for one block.
                             GiveUpCase{"BusyForAMinute",
                                        [](Sim::ControllerConfig& c)
                                        {
                                            // Sixty busy replies of 1000 ms add up to exactly 60
                                            // s, which is still within the bound, so the download
                                            // goes on and succeeds.
                                            c.uPollTimeout = 1000;
                                            c.uBusyCount = 60;
                                        },
                                        true, repeated(60, 1000ms), 0},
                             GiveUpCase{"BusyForEver",
                                        [](Sim::ControllerConfig& c)
                                        {
                                            // The device is still busy at the 61st status. Another
                                            // second would pass the 60 s, so the host stops after
                                            // 60 waits and 61 requests.
                                            c.uPollTimeout = 1000;
                                            c.uBusyCount = 1000000;
                                        },
                                        false, repeated(60, 1000ms), 61},
                             GiveUpCase{"BusyLongerThanTheBoundAtOnce",
                                        [](Sim::ControllerConfig& c)
                                        {
                                            // One millisecond above the bound: the host gives up
                                            // on the first status without waiting at all.
                                            c.uPollTimeout = 60001;
                                            c.uBusyCount = 1;
                                        },
                                        false,
                                        {},
                                        1},
                             // Tolerant manifestation: wDetachTimeOut (2) taken as seconds.
                             GiveUpCase{"ManifestingForEver",
                                        [](Sim::ControllerConfig& c)
                                        {
                                            // One DFU_GETSTATUS belongs to the block and one to
                                            // the zero-length request; three more follow in the
                                            // rounds of waiting, where a time-out of 0 allows just
                                            // one. The first wait of 900 ms is the reported
                                            // manifestation time. The five pauses really take
                                            // about 100 ms, so the controller is still manifesting
                                            // at the end.
                                            c.uDetachTimeOut = 2;
                                            c.uManifestTime =
                                                900; // real time; the recorded pauses are short
                                        },
                                        false,
                                        {900ms, 1000ms, 1000ms, 1000ms, 1000ms},
                                        1 + 1 + 3},
                             // A bound of 0 s still leaves one round, as without tolerance:
                             // an honest device is done by then.
                             GiveUpCase{"ManifestedWithoutDetachTimeOut",
                                        [](Sim::ControllerConfig& c)
                                        {
                                            // The real pauses are 5 ms and 20 ms, which together
                                            // outlast the 5 ms the controller needs, so the single
                                            // round finds it finished.
                                            c.uDetachTimeOut = 0;
                                            c.uManifestTime = 5;
                                        },
                                        true,
                                        {5ms, 1000ms},
                                        0},
                             GiveUpCase{"ManifestingForEverWithoutDetachTimeOut",
                                        [](Sim::ControllerConfig& c)
                                        {
                                            // Same bound, but the three pauses really last about
                                            // 60 ms of the 900 ms needed, so the one round ends
                                            // without success.
                                            c.uDetachTimeOut = 0;
                                            c.uManifestTime = 900;
                                        },
                                        false,
                                        {900ms, 1000ms, 1000ms},
                                        1 + 1 + 1},
                             // Longer than any round of manifestation may be (10 s).
                             GiveUpCase{"ManifestingLongerThanTheBoundAtOnce",
                                        [](Sim::ControllerConfig& c)
                                        {
                                            // 10001 ms is just above the longest wait accepted
                                            // here, so no pause is recorded. The two status
                                            // requests are those of the block and of the
                                            // zero-length request.
                                            c.uDetachTimeOut = 2;
                                            c.uManifestTime = 10001;
                                        },
                                        false,
                                        {},
                                        1 + 1}),
                         [](const ::testing::TestParamInfo<GiveUpCase>& testInfo)
                         { return testInfo.param.pszName; });

// ---- detach and return --------------------------------------------------------------------

TEST_F(DFUDeviceTest, DetachAndReturnUseDetachOrTheVendorRequests)
{
    // Bit 3 of the attributes decides. 0x0D has it set and leads to DFU_DETACH in both directions;
    // 0x05 lacks it and leads to the vendor requests.
    struct
    {
        std::uint8_t uAttributes;
        Sim::eRequestKind eDetachKind;
        Sim::eRequestKind eReturnKind;
    } const cases[] = {
        {0x0D, Sim::eRequestKind::eDetach, Sim::eRequestKind::eDetach},
        {0x05, Sim::eRequestKind::eResetIntoDFU, Sim::eRequestKind::eResetFromDFU},
    };
    for (const auto& detach : cases)
    {
        SCOPED_TRACE(int(detach.uAttributes));
        Sim::ControllerConfig config = testConfig();
        config.uAttributes = detach.uAttributes;
        // A value easy to recognise, because DFU_DETACH has to carry the time-out in wValue, while
        // the vendor request is expected to carry 0.
        config.uDetachTimeOut = 700;
        m_device.disconnect();
        replug(config);
        ASSERT_TRUE(connectTo(kAppProductId));
        ASSERT_EQ(m_device.getMode(), DFUDevice::eModeRunTime);

        // In run-time mode the device is already where returnToAPPMode would take it.
        const std::size_t uBefore = requests().size();
        EXPECT_TRUE(m_device.returnToAPPMode());
        EXPECT_EQ(requests().size(), uBefore);

        EXPECT_TRUE(m_device.sendDFUDetach());
        const Sim::tRequestRecord sent = requests().back();
        EXPECT_EQ(sent.eKind, detach.eDetachKind);
        // Host to device, class request, addressed to the interface. The vendor requests are
        // expected with this same type.
        EXPECT_EQ(sent.bmRequestType, 0x21);
        EXPECT_EQ(sent.wValue, detach.eDetachKind == Sim::eRequestKind::eDetach ? 700 : 0);
        // Detaching only makes the controller leave the bus and return in DFU mode; the device
        // object has to be connected anew before its mode changes.
        EXPECT_TRUE(m_device.reconnectInDFUMode());
        ASSERT_EQ(m_device.getMode(), DFUDevice::eModeDFU);

        // DFU 1.1 knows no DFU_DETACH in DFU mode: the controller stalls it and the host
        // reports the failure; the vendor request takes it back to the application.
        const bool bReturned = m_device.returnToAPPMode();
        EXPECT_EQ(requests().back().eKind, detach.eReturnKind);
        if (detach.eReturnKind == Sim::eRequestKind::eDetach)
        {
            EXPECT_FALSE(bReturned);
            EXPECT_TRUE(hasMessage(systemLog(), LOG_CRIT, dfuMessage("DFU_DETACH", kStalled)));
        }
        else
        {
            EXPECT_TRUE(bReturned);
            // Waits until the controller is back as the application before the test goes on. After
            // the stalled DFU_DETACH there is nothing to wait for.
            EXPECT_TRUE(controller().waitUntilPlugged(false, 5s));
        }
    }
}

TEST_F(DFUDeviceTest, SingleRequestFailuresAreLoggedAtLevel3)
{
    Sim::ControllerConfig config = testConfig();
    config.uAttributes = 0x05;
    // The number counts requests of that kind from 1, so the very first attempt to enter DFU mode
    // is stalled.
    config.collRequestFaults = {
        {Sim::eRequestKind::eResetIntoDFU, 1, Sim::eRequestFaultAction::eStall}};
    replug(config);
    ASSERT_TRUE(connectTo(kAppProductId));
    // The stalled request leaves the controller in application mode, which is the state the abort
    // below needs.
    EXPECT_FALSE(m_device.sendDFUDetach());
    EXPECT_TRUE(hasMessage(systemLog(), LOG_CRIT, dfuMessage("XMOS_DFU_RESETINTODFU", kStalled)));

    // DFU_ABORT in run-time mode is no request the application takes.
    EXPECT_FALSE(m_device.sendDFUAbort());
    EXPECT_TRUE(hasMessage(systemLog(), LOG_CRIT, dfuMessage("DFU_ABORT", kStalled)));

    // Without a connection the request cannot reach a device, but it must still be logged like one
    // that failed on the bus, with the status for not connected.
    m_device.disconnect();
    EXPECT_FALSE(m_device.sendDFUAbort());
    EXPECT_TRUE(hasMessage(systemLog(), LOG_CRIT, dfuMessage("DFU_ABORT", kNotConnected)));
}

// ---- reconnection in DFU mode -------------------------------------------------------------

TEST_F(DFUDeviceTest, ReconnectInDFUModeWaitsForTheSameSerialNumber)
{
    struct
    {
        const char* pszName;
        bool bDisconnectFirst;
        std::optional<std::string> strSerialNumber;
        // The serial number the controller reports after its reset; without a value it comes back
        // with the one it had before.
        std::optional<std::string> strReturnSerialNumber;
        bool bExpected;
    } const cases[] = {
        {"same serial", false, "Q7R3-000123", std::nullopt, true},
        {"not connected", true, "Q7R3-000123", std::nullopt, true},
        {"other serial", false, "Q7R3-000123", std::string("Q7R3-999999"), false},
        // Without a serial number of its own it takes the first DFU-mode device it sees.
        {"empty serial", false, std::nullopt, std::string("Q7R3-999999"), true},
    };
    for (const auto& back : cases)
    {
        SCOPED_TRACE(back.pszName);
        Sim::ControllerConfig config = testConfig();
        config.strSerialNumber = back.strSerialNumber;
        config.strReturnSerialNumber = back.strReturnSerialNumber;
        m_device.disconnect();
        replug(config);
        ASSERT_TRUE(connectTo(kAppProductId));
        ASSERT_TRUE(m_device.sendDFUDetach());
        // Closed only after the detach was sent, since the request itself needs the open
        // connection.
        if (back.bDisconnectFirst)
            m_device.disconnect();
        clearSleeps();

        ASSERT_EQ(m_device.reconnectInDFUMode(), back.bExpected);
        // While still connected, the host first pauses 2500 ms and then 1000 ms per attempt.
        // Without a connection the long pause is left out and the first entry is already 1000 ms.
        std::vector<std::chrono::milliseconds> collSleeps = sleeps();
        ASSERT_FALSE(collSleeps.empty());
        if (back.bDisconnectFirst)
            EXPECT_EQ(collSleeps.front(), 1000ms) << "no 2.5 s pause without a connection";
        else
        {
            EXPECT_EQ(collSleeps.front(), 2500ms);
            // Removes the checked first pause, so that the remaining ones can all be compared with
            // 1000 ms and counted.
            collSleeps.erase(collSleeps.begin());
        }
        EXPECT_TRUE(std::all_of(collSleeps.begin(), collSleeps.end(),
                                [](auto duration) { return duration == 1000ms; }));
        if (!back.bExpected)
        {
            // The search ends after 15 pauses of a second, which the recorder shortens to about
            // 0.3 s of real time.
            EXPECT_EQ(collSleeps.size(), 15u);
            EXPECT_FALSE(m_device.isConnected());
            // Nothing is connected after a failed search, so the checks that follow do not apply.
            continue;
        }
        EXPECT_TRUE(m_device.isConnected());
        EXPECT_EQ(m_device.getMode(), DFUDevice::eModeDFU);
        EXPECT_EQ(m_device.getDeviceInfo().uProductID, kDFUProductId);
        // A controller without a serial number of its own gives nothing to compare with; there any
        // device in DFU mode is accepted.
        if (back.strSerialNumber)
        {
            EXPECT_EQ(m_device.getDeviceInfo().strSerialNumber, *back.strSerialNumber);
        }

        // Already there: true at once, without a pause or a request.
        clearSleeps();
        const std::size_t uBefore = requests().size();
        EXPECT_TRUE(m_device.reconnectInDFUMode());
        EXPECT_TRUE(sleeps().empty());
        EXPECT_EQ(requests().size(), uBefore);
    }
}

// ---- manifestation and failures -----------------------------------------------------------

TEST_F(DFUDeviceTest, TolerantDeviceEndsInDFUIdleWithOneMoreStatus)
{
    Sim::ControllerConfig config = testConfig();
    config.uAttributes = 0x05;
    config.uPollTimeout = 0;
    config.uBusyCount = 0;
    plugInDFUMode(config);
    clearSleeps();

    const std::vector<std::uint8_t> collImage = expectedImage();
    DFU::GetStatus status;
    ASSERT_TRUE(m_device.writeImage(collImage.data(), collImage.size(), status));
    EXPECT_EQ(status.bStatus, DFU::OK);
    EXPECT_EQ(status.bState, DFU::dfuIDLE);
    EXPECT_TRUE(controller().imageAccepted());
    const std::vector<Sim::tRequestRecord> collRequests = requests();
    // The last request must be the status that takes the controller back to dfuIDLE; without it
    // the controller would not be ready for a new download.
    EXPECT_EQ(collRequests.back().eKind, Sim::eRequestKind::eGetStatus);
    EXPECT_EQ(collRequests.back().eStateAfter, Sim::eDFUState::eDFUIdle);
    // First the manifestation's own bwPollTimeout (2 ms) before DFU_GETSTATE, then the
    // pauses of a second.
    const std::vector<std::chrono::milliseconds> collSleeps = sleeps();
    // At least two pauses are needed, because the check below skips the first one and would pass
    // on an empty rest.
    ASSERT_GE(collSleeps.size(), 2u);
    EXPECT_EQ(collSleeps.front(), 2ms);
    EXPECT_TRUE(std::all_of(collSleeps.begin() + 1, collSleeps.end(),
                            [](auto duration) { return duration == 1000ms; }));

    // Still on the DFU-mode device, so returning sends the vendor request.
    EXPECT_TRUE(m_device.returnToAPPMode());
    EXPECT_EQ(requests().back().eKind, Sim::eRequestKind::eResetFromDFU);
}

// Without tolerance the device resets itself after the last block. The host must look for it on
// the bus and connect to the application that comes up.
TEST_F(DFUDeviceTest, NonTolerantDeviceIsFollowedBackToApplicationMode)
{
    Sim::ControllerConfig config = testConfig();
    // Download only: the bit for manifestation tolerance is clear.
    config.uAttributes = 0x01;
    config.uPollTimeout = 0;
    config.uBusyCount = 0;
    plugInDFUMode(config);
    clearSleeps();

    const std::vector<std::uint8_t> collImage = expectedImage();
    DFU::GetStatus status;
    ASSERT_TRUE(m_device.writeImage(collImage.data(), collImage.size(), status));
    EXPECT_EQ(status.bStatus, DFU::OK);
    // The status still holds the last state of the DFU device, although the object is by now
    // connected to the application and in run-time mode.
    EXPECT_EQ(status.bState, DFU::dfuMANIFEST_WAIT_RESET);
    EXPECT_TRUE(m_device.isConnected());
    EXPECT_EQ(m_device.getDeviceInfo().uProductID, kAppProductId);
    EXPECT_EQ(m_device.getDeviceInfo().uReleaseNumber, 0x0027);
    EXPECT_EQ(m_device.getDeviceInfo().strSerialNumber, "Q7R3-000123");
    EXPECT_EQ(m_device.getMode(), DFUDevice::eModeRunTime);
    const std::vector<std::chrono::milliseconds> collSleeps = sleeps();
    EXPECT_FALSE(collSleeps.empty());
    // Between looks at the bus the host pauses 10 s at a time, unlike the one-second pauses used
    // for a tolerant device.
    EXPECT_TRUE(std::all_of(collSleeps.begin(), collSleeps.end(),
                            [](auto duration) { return duration == 10000ms; }));

    // The final block went out bare: no DFU_GETSTATUS between it and DFU_GETSTATE.
    const std::vector<Sim::tRequestRecord> collRequests = requests();
    // Searches from the end, since the closing request is the last DFU_DNLOAD. On a reverse
    // iterator itLast - 1 is the request sent after it, so at least one must have followed.
    const auto itLast = std::find_if(collRequests.rbegin(), collRequests.rend(),
                                     [](auto& r) { return r.eKind == Sim::eRequestKind::eDNLoad; });
    ASSERT_NE(itLast, collRequests.rend());
    EXPECT_EQ(itLast->wLength, 0);
    EXPECT_EQ((itLast - 1)->eKind, Sim::eRequestKind::eGetState);

    // The device already runs its application, so returning succeeds without any request.
    const std::size_t uBefore = requests().size();
    EXPECT_TRUE(m_device.returnToAPPMode());
    EXPECT_EQ(requests().size(), uBefore);
}

TEST_F(DFUDeviceTest, NonTolerantWaitGivesUpAfterTheDetachTimeOutInSeconds)
{
    Sim::ControllerConfig config = testConfig();
    config.uAttributes = 0x01;
    // Even with a time-out of 0 the host makes two pauses of 10 s before it gives up.
    config.uDetachTimeOut = 0;
    config.uPollTimeout = 0;
    config.uBusyCount = 0;
    // The two recorded pauses really last about 40 ms, far less than this second, so the
    // controller is still in DFU mode when the host stops looking.
    config.uSelfResetDelay = 1000; // resets long after the host has given up
    plugInDFUMode(config);
    clearSleeps();

    const std::vector<std::uint8_t> collImage = expectedImage();
    DFU::GetStatus status;
    EXPECT_FALSE(m_device.writeImage(collImage.data(), collImage.size(), status));
    EXPECT_EQ(status.bStatus, DFU::errUNKNOWN);
    EXPECT_EQ(sleeps(), (std::vector<std::chrono::milliseconds>{10000ms, 10000ms}));
    // The object still describes the DFU-mode device, because the application had not appeared
    // when the wait ended.
    EXPECT_EQ(m_device.getDeviceInfo().uProductID, kDFUProductId);
    // Let the controller finish its own reset before it is pulled out.
    EXPECT_TRUE(controller().waitUntilPlugged(false, 10s));
}

// A controller that answers nothing while it manifests, for as long as its dfuMANIFEST reply
// said: the host waits that long before its next request.
TEST_F(DFUDeviceTest, SilentManifestationIsWaitedOutBeforeTheNextRequest)
{
    const std::vector<std::uint8_t> collImage = patternImage(4096);
    Sim::ControllerConfig config = testConfig();
    config.collExpectedImage = collImage;
    config.uAttributes = 0x05;
    // The controller reports this time in its reply and then stays silent for as long.
    config.uManifestTime = 300;
    config.bSilentManifestation = true;
    plugInDFUMode(config);
    // The pauses must have their full length here: after only 20 ms the next request would meet a
    // controller that does not answer yet.
    sleepForReal();
    clearSleeps();

    DFU::GetStatus status;
    ASSERT_TRUE(m_device.writeImage(collImage.data(), collImage.size(), status));
    EXPECT_EQ(status.bState, DFU::dfuIDLE);
    EXPECT_TRUE(controller().imageAccepted());
    for (const Sim::tRequestRecord& record : requests())
        EXPECT_EQ(record.eResult, Sim::eRequestResult::eOK) << Sim::formatRecord(record);
    EXPECT_TRUE(systemLog().empty());
    const std::vector<std::chrono::milliseconds> collSleeps = sleeps();
    // Only the presence of the 300 ms wait is checked, as pauses for other reasons may surround
    // it. That it came at the right moment follows from the requests, none of which failed.
    EXPECT_NE(std::find(collSleeps.begin(), collSleeps.end(), 300ms), collSleeps.end());
}

// The controller comes back with the right ids and serial number, but its new firmware has
// no usable DFU interface: it does not count as back, and the wait ends at its bound.
TEST_F(DFUDeviceTest, ReattachCountsOnlyADeviceThatConnects)
{
    for (const Sim::eConfigFault eFault :
         {Sim::eConfigFault::eAltBetween, Sim::eConfigFault::eNoConfiguration})
    {
        SCOPED_TRACE(static_cast<int>(eFault));
        Sim::ControllerConfig config = testConfig();
        config.uAttributes = 0x01;
        config.uDetachTimeOut = 0;
        config.uPollTimeout = 0;
        config.uBusyCount = 0;
        // The fault applies to the configuration shown after the update, so connecting in DFU mode
        // and downloading still work and only the return is affected.
        config.eUpdatedConfigurationFault = eFault;
        m_device.disconnect();
        plugInDFUMode(config);
        // Each pause lasts long enough for the controller's own reset and re-enumeration,
        // so that the first scan finds it back even on a loaded machine.
        sleepForReal(500ms);
        clearSleeps();

        const std::vector<std::uint8_t> collImage = expectedImage();
        DFU::GetStatus status;
        EXPECT_FALSE(m_device.writeImage(collImage.data(), collImage.size(), status));
        EXPECT_EQ(status.bStatus, DFU::errUNKNOWN);
        // The same two pauses as for a controller that does not come back at all: a device that
        // cannot be connected does not shorten the wait.
        EXPECT_EQ(sleeps(), (std::vector<std::chrono::milliseconds>{10000ms, 10000ms}));
        // The image itself was taken, so the failure reported above is about the return alone.
        EXPECT_TRUE(controller().imageAccepted());
        EXPECT_EQ(m_device.getDeviceInfo().uProductID, kAppProductId) << "it was found";
        // The application device was opened, as its product id shows, but the walk found no usable
        // DFU interface in it.
        EXPECT_EQ(m_device.getMode(), DFUDevice::eModeNone);
    }
}

struct FailureCase
{
    const char* pszName;
    std::function<void(Sim::ControllerConfig&)> fnConfigure;
    // May be DFU::OK although the download fails: a stalled request or an unexpected state is no
    // error status from the device. A caller therefore has to look at the answer of writeImage as
    // well.
    std::uint8_t uExpectedStatus;
    /// Request name of the expected level-3 message and its status; null for no message.
    const char* pszRequest;
    tUSBStatus status;
};

class DFUFailureTest : public DFUDeviceTest, public ::testing::WithParamInterface<FailureCase>
{
};

// A download of 4 blocks of 2048 bytes (an image the controller accepts), tolerant unless
// the case says otherwise, without busy polls: DNLOAD n and GETSTATUS n belong to block n-1,
// the fifth of each to the zero-length block.
TEST_P(DFUFailureTest, FailsWithItsStatusAndMessage)
{
    const FailureCase& failure = GetParam();
    const std::vector<std::uint8_t> collImage = patternImage(4 * 2048);
    Sim::ControllerConfig config = testConfig();
    config.collExpectedImage = collImage;
    config.uAttributes = 0x05;
    config.uPollTimeout = 0;
    config.uBusyCount = 0;
    failure.fnConfigure(config);
    plugInDFUMode(config);

    DFU::GetStatus status;
    // No row expects this value, so a failure that left the status untouched would be noticed.
    status.bStatus = 0x77;
    EXPECT_FALSE(m_device.writeImage(collImage.data(), collImage.size(), status));
    EXPECT_EQ(status.bStatus, failure.uExpectedStatus);
    const std::vector<LogRecord> collLog = systemLog();
    // Without a request name the log has to stay empty: the device or the host ended the download,
    // but each request went through.
    if (failure.pszRequest)
        EXPECT_TRUE(hasMessage(collLog, LOG_CRIT, dfuMessage(failure.pszRequest, failure.status)))
            << (collLog.empty() ? std::string("no message") : collLog.front().strText);
    else
        EXPECT_TRUE(collLog.empty()) << collLog.front().strText;
}

// The ordinal counts requests of one kind from 1. stall(eDNLoad, 3) therefore hits block 2, which
// holds bytes 4096 to 6143 of the image.
Sim::tRequestFault stall(Sim::eRequestKind eKind, unsigned uOrdinal)
{
    return {eKind, uOrdinal, Sim::eRequestFaultAction::eStall};
}

// The rows go through the download in the order of its steps: errors reported during the blocks,
// then failed requests, then the closing request, DFU_GETSTATE and the status during
// manifestation. From the closing request on, a failed request is expected as errUNKNOWN instead
// of DFU::OK.
INSTANTIATE_TEST_SUITE_P(
    Download, DFUFailureTest,
    ::testing::Values(
        FailureCase{"DeviceStatusDuringDownload",
                    [](Sim::ControllerConfig& c)
                    {
                        c.uErrorAtBlock = 2;
                        // The controller reports this error in its status reply, and the host is
                        // expected to pass it on as errPROG without logging anything.
                        c.eBlockErrorStatus = Sim::eDFUStatus::eErrProg;
                    },
                    DFU::errPROG,
                    nullptr,
                    {}},
        FailureCase{"UnexpectedStateDuringDownload",
                    [](Sim::ControllerConfig& c) { c.uIdleAtBlock = 1; },
                    DFU::OK,
                    nullptr,
                    {}},
        FailureCase{"WrongImage",
                    [](Sim::ControllerConfig& c) { c.collExpectedImage = patternImage(100); },
                    DFU::errFILE,
                    nullptr,
                    {}},
        FailureCase{"BlockDnloadStalls",
                    [](Sim::ControllerConfig& c)
                    { c.collRequestFaults = {stall(Sim::eRequestKind::eDNLoad, 3)}; },
                    DFU::OK, "DFU_DNLOAD", kStalled},
        FailureCase{"BlockGetStatusStalls",
                    [](Sim::ControllerConfig& c)
                    { c.collRequestFaults = {stall(Sim::eRequestKind::eGetStatus, 2)}; },
                    DFU::OK, "DFU_GETSTATUS", kStalled},
        FailureCase{"UnplugDuringDownload", [](Sim::ControllerConfig& c) { c.uUnplugAtBlock = 2; },
                    DFU::OK, "DFU_DNLOAD", kNoDevice},
        FailureCase{"BareFinalDnloadFails",
                    [](Sim::ControllerConfig& c)
                    {
                        // Without tolerance the closing request goes out without a status request
                        // after it. Four blocks come first, so it is the fifth DFU_DNLOAD.
                        c.uAttributes = 0x01;
                        c.collRequestFaults = {stall(Sim::eRequestKind::eDNLoad, 5)};
                    },
                    DFU::errUNKNOWN, "DFU_DNLOAD", kStalled},
        FailureCase{"GetStateFails",
                    [](Sim::ControllerConfig& c)
                    { c.collRequestFaults = {stall(Sim::eRequestKind::eGetState, 1)}; },
                    DFU::errUNKNOWN, "DFU_GETSTATE", kStalled},
        FailureCase{"ManifestationStatusFails",
                    [](Sim::ControllerConfig& c)
                    {
                        c.uManifestTime = 600000; // stays in dfuMANIFEST
                        // The blocks use up the first four status requests and the zero-length
                        // request the fifth, so the sixth is the first one sent during
                        // manifestation.
                        c.collRequestFaults = {stall(Sim::eRequestKind::eGetStatus, 6)};
                    },
                    DFU::errUNKNOWN, "DFU_GETSTATUS", kStalled}),
    [](const ::testing::TestParamInfo<FailureCase>& testInfo) { return testInfo.param.pszName; });

// A null image and a length of zero are refused with errTARGET even though no device is connected
// yet, so the arguments are judged before the mode.
TEST_F(DFUDeviceTest, RefusesWithoutImageOrOutsideDFUMode)
{
    const std::vector<std::uint8_t> collImage = expectedImage();
    DFU::GetStatus status;
    EXPECT_FALSE(m_device.writeImage(nullptr, 100, status));
    EXPECT_EQ(status.bStatus, DFU::errTARGET);
    EXPECT_FALSE(m_device.writeImage(collImage.data(), 0, status));
    EXPECT_EQ(status.bStatus, DFU::errTARGET);

    // With a good image but a device in run-time mode the answer changes to errWRITE.
    ASSERT_TRUE(connectTo(kAppProductId));
    EXPECT_FALSE(m_device.writeImage(collImage.data(), collImage.size(), status));
    EXPECT_EQ(status.bStatus, DFU::errWRITE);
    // Each refusal happens on the host: no block goes out and, unlike for an unsupported transfer
    // size, nothing is logged.
    EXPECT_TRUE(dnloads().empty());
    EXPECT_TRUE(systemLog().empty());
}
