/*
 * Checks how device information is read through the driver table, with a scripted driver and a
 * pause recorder in place of the real ones, so that retries cost no waiting time. The code under
 * test reaches both through global pointers, which the fixture swaps in before each test and puts
 * back afterwards. Script, call count and recorded pauses are globals too, so a test that runs
 * several scripts resets them itself. The last test goes through the device factory with a device
 * on the simulated bus and needs the umockdev preload.
 */
#include "usb-devices/linux/FX2DeviceOSImpl.h"

#include "DiscoveryTestbed.h"
#include "usb-devices/Logging.h"
#include "usb-devices/Sleep.h"
#include "usb-devices/USBDeviceDB.h"
#include "usb-devices/USBDeviceFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <vector>

using namespace Vel::VHL2;
using Vel::VHL2::Test::DiscoveryTestbed;

namespace
{

// A scripted driver: each call answers the next release number (or fails with kFail);
// past the script it repeats the last answer.
constexpr int kFail = -1;
// Must hold at least one answer: callScripted() takes size() - 1, which would wrap around for an
// empty script.
std::vector<int> g_collScript;
// Both the number of calls and the position in the script, so setting it to 0 also rewinds the
// script.
std::size_t g_uCalls = 0;
std::vector<unsigned> g_collOpened;
std::vector<std::chrono::milliseconds> g_collPauses;

// Accepts any service and hands out a fixed connection, which callScripted() checks to show that
// it was passed on unchanged.
bool openAny(unsigned uService, unsigned& uConnection)
{
    g_collOpened.push_back(uService);
    uConnection = 0x77;
    return true;
}

unsigned callScripted(unsigned uConnection, TolvikUSBDeviceInfo& record)
{
    EXPECT_EQ(uConnection, 0x77u);
    // The index stops at the last answer: with {0, kFail} the second call fails, and so would a
    // third.
    const int iAnswer = g_collScript[std::min(g_uCalls, g_collScript.size() - 1)];
    ++g_uCalls;
    // A nonzero result means failure and leaves the record untouched; the logging test expects
    // this value in its message.
    if (iAnswer == kFail)
        return 0xE00002BC;
    std::memset(&record, 0, sizeof record);
    record.uVendorID = 0x2E4A;
    record.uProductID = 0x4B70;
    std::strcpy(record.szSerialNumber, "AUD-0001");
    std::strcpy(record.szProductName, "Audio Q7");
    // A full field without a terminator is cut at its size.
    std::memset(record.szManufacturer, 'M', sizeof record.szManufacturer);
    // Nonzero, so a manufacturer text that took in this byte would fail the comparison with 33 'M'
    // characters.
    record.uPadding = 'X';
    record.uReleaseNumber = static_cast<std::uint16_t>(iAnswer);
    return 0;
}

void closeAny(unsigned)
{
}

// Lives as long as the program, since the code under test keeps only its address.
constexpr DETAIL::TolvikDriver kScriptedDriver = {&openAny, &callScripted, &closeAny};

// Returns at once; the requested pauses are compared as a list, in order.
void recordPause(std::chrono::milliseconds duration)
{
    g_collPauses.push_back(duration);
}

class FX2DeviceTest : public ::testing::Test
{
protected:
    // The default script {0} stands for a device that never becomes ready. The sleep function,
    // report level and stream are saved for TearDown(); the driver is not, as its default can be
    // fetched again.
    void SetUp() override
    {
        g_collScript = {0};
        g_uCalls = 0;
        g_collOpened.clear();
        g_collPauses.clear();
        m_pfnSleep = DETAIL::s_pfnSleep.exchange(&recordPause);
        DETAIL::s_pTolvikDriver.store(&kScriptedDriver);
        m_uReportLevel = Logging::detail::__reportLevelAsUInt;
        m_pStream = Logging::destinationStream[1];
    }

    // Also takes destinationStream[1] off the local stream of the logging test. The categories are
    // emptied, not restored.
    void TearDown() override
    {
        DETAIL::s_pTolvikDriver.store(&DETAIL::defaultTolvikDriver());
        DETAIL::s_pfnSleep.store(m_pfnSleep);
        Logging::detail::__reportLevelAsUInt = m_uReportLevel;
        Logging::destinationStream[1] = m_pStream;
        Logging::allowedCategories.clear();
    }

    DETAIL::SleepFunction m_pfnSleep = nullptr;
    std::uint32_t m_uReportLevel = 0;
    std::ostream* m_pStream = nullptr;
};

using std::chrono::milliseconds;

TEST_F(FX2DeviceTest, ReleaseZeroIsRetriedThreeTimesWithGrowingPauses)
{
    // Release 0 means not ready yet. "never ready" makes one call and three retries, so the fifth
    // answer, 0x0105, is never reached, and the read still succeeds with release 0. A failed call
    // ends the retries at once: {0, kFail} gives two calls and one pause.
    const struct
    {
        const char* pszName;
        std::vector<int> collScript;
        bool bResult;
        std::uint16_t uRelease;
        std::size_t uCalls;
        std::vector<milliseconds> collPauses;
    } aCases[] = {
        {"ready at once", {0x0105}, true, 0x0105, 1, {}},
        {"ready at the second retry",
         {0, 0, 0x0105},
         true,
         0x0105,
         3,
         {milliseconds(100), milliseconds(200)}},
        {"never ready",
         {0, 0, 0, 0, 0x0105},
         true,
         0,
         4,
         {milliseconds(100), milliseconds(200), milliseconds(300)}},
        {"call fails", {kFail}, false, 0, 1, {}},
        {"retry fails", {0, kFail}, false, 0, 2, {milliseconds(100)}},
    };
    // SetUp() runs once for the whole table, so each row resets script, position and pauses.
    for (const auto& testCase : aCases)
    {
        SCOPED_TRACE(testCase.pszName);
        g_collScript = testCase.collScript;
        g_uCalls = 0;
        g_collPauses.clear();
        TolvikUSBDeviceInfo record{};
        // A preset that no script answers, so the expected release 0 must come from the driver's
        // record.
        record.uReleaseNumber = 0x9999;
        EXPECT_EQ(FX2Device::OSImpl::getTolvikUSBDeviceInfo(0x77, record), testCase.bResult);
        if (testCase.bResult)
        {
            EXPECT_EQ(record.uReleaseNumber, testCase.uRelease);
        }
        EXPECT_EQ(g_uCalls, testCase.uCalls);
        EXPECT_EQ(g_collPauses, testCase.collPauses);
    }
}

// The same never-ready read runs at report levels 2 and 1 without categories and must stay silent;
// only naming the category brings the messages out.
TEST_F(FX2DeviceTest, RetryMessagesAreDetailMessagesOfTheirCategory)
{
    std::ostringstream stream;
    Logging::destinationStream[1] = &stream;
    g_collScript = {0};
    TolvikUSBDeviceInfo record{};

    // This program's settings: report level 2, no categories. Nothing is made.
    Logging::detail::__reportLevelAsUInt = 2;
    EXPECT_TRUE(FX2Device::OSImpl::getTolvikUSBDeviceInfo(0x77, record));
    Logging::detail::__reportLevelAsUInt = 1;
    EXPECT_TRUE(FX2Device::OSImpl::getTolvikUSBDeviceInfo(0x77, record));
    EXPECT_EQ(stream.str(), "");

    Logging::allowedCategories = {"FX2Device"};
    EXPECT_TRUE(FX2Device::OSImpl::getTolvikUSBDeviceInfo(0x77, record));
    // The one-entry script needs no rewinding, because the position is held at its last answer.
    g_collScript = {kFail};
    EXPECT_FALSE(FX2Device::OSImpl::getTolvikUSBDeviceInfo(0x77, record));
    // The first four lines come from the never-ready read, three pauses and the giving up; the
    // last comes from the failing call, which has no pause.
    EXPECT_EQ(stream.str(),
              "FX2Device: IOConnectCallMethod(GetDeviceInfo) timed out -> sleeping for 100 ms\n"
              "FX2Device: IOConnectCallMethod(GetDeviceInfo) timed out -> sleeping for 200 ms\n"
              "FX2Device: IOConnectCallMethod(GetDeviceInfo) timed out -> sleeping for 300 ms\n"
              "FX2Device: IOConnectCallMethod(GetDeviceInfo) timed out 3 times -> gave up\n"
              "FX2Device: IOConnectCallMethod(GetDeviceInfo) failed with 0xe00002bc\n");
}

TEST_F(FX2DeviceTest, RecordFieldsBecomeTheDeviceInfo)
{
    g_collScript = {0x0210};
    USBDeviceInfo info;
    // A marker: with false as the last argument the numbers are filled in but the texts must be
    // left alone.
    info.strProduct = "untouched";
    ASSERT_TRUE(FX2Device::getDeviceInfoForOSHandle(USBDeviceOSHandle{5}, info, false));
    EXPECT_EQ(g_collOpened, std::vector<unsigned>{5});
    EXPECT_EQ(info.uVendorID, 0x2E4A);
    EXPECT_EQ(info.uProductID, 0x4B70);
    EXPECT_EQ(info.uReleaseNumber, 0x0210);
    EXPECT_EQ(info.strProduct, "untouched");

    ASSERT_TRUE(FX2Device::getDeviceInfoForOSHandle(USBDeviceOSHandle{5}, info, true));
    EXPECT_EQ(info.strSerialNumber, "AUD-0001");
    EXPECT_EQ(info.strProduct, "Audio Q7");
    EXPECT_EQ(info.strManufacturer, std::string(33, 'M'));

    // Without a driver there is nothing to open: no call, no pause.
    DETAIL::s_pTolvikDriver.store(&DETAIL::defaultTolvikDriver());
    g_uCalls = 0;
    EXPECT_FALSE(FX2Device::getDeviceInfoForOSHandle(USBDeviceOSHandle{5}, info, true));
    EXPECT_EQ(g_uCalls, 0u);
    // Holds without clearing the list, because the earlier reads got the nonzero release 0x0210 at
    // once and did not pause.
    EXPECT_TRUE(g_collPauses.empty());
}

TEST_F(FX2DeviceTest, DriverDeviceNotReadyIsReportedAfterThePausesWithReleaseZero)
{
    // Checked before shared() is touched, so a run without the preload stops here with a hint.
    ASSERT_TRUE(DiscoveryTestbed::isPreloadActive())
        << "run under umockdev-wrapper (LD_PRELOAD=libumockdev-preload.so.0)";
    DiscoveryTestbed::shared().plug(Vel::VHL2::Test::withIds(0x2E4A, 0x4B70));
    USBDeviceFilter filter = USBDeviceDB::VelDevice43Audio;
    filter.uVendorID = 0x2E4A;
    filter.uProductID = 0x4B70;
    // The filter asks for the plain USB type, yet the callback must see the audio driver type.
    filter.eDeviceType = eUSBDeviceTypeUSB; // the class name decides

    std::vector<USBDeviceInfo> collFound;
    std::vector<milliseconds> collPausesBeforeReport;
    USBDeviceFactory factory;
    factory.setCallbacks(
        [&](const USBDeviceOSHandle& handle, const USBDeviceFilter& reported)
        {
            EXPECT_EQ(reported.eDeviceType, eUSBDeviceTypeAudioDriver);
            // Copied before the callback's own read, which finds release 0 again and adds three
            // more pauses. The copy thus shows what the factory waited before reporting.
            collPausesBeforeReport = g_collPauses;
            USBDeviceInfo info;
            EXPECT_TRUE(reported.getDeviceInfoForOSHandle(handle, info, true));
            collFound.push_back(info);
        },
        {});
    ASSERT_TRUE(factory.initWithDeviceFilter(filter, false));
    // Checked with no main loop in between: the device must be reported during
    // initWithDeviceFilter() itself.
    ASSERT_EQ(collFound.size(), 1u);
    EXPECT_EQ(collPausesBeforeReport,
              (std::vector<milliseconds>{milliseconds(100), milliseconds(200), milliseconds(300)}));
    EXPECT_EQ(collFound[0].uReleaseNumber, 0);
    EXPECT_EQ(collFound[0].strSerialNumber, "AUD-0001");

    // The same filter without the driver finds nothing and waits for nothing.
    DETAIL::s_pTolvikDriver.store(&DETAIL::defaultTolvikDriver());
    // Both lists still hold the first pass's results and must be emptied for the checks below to
    // mean anything.
    collFound.clear();
    g_collPauses.clear();
    ASSERT_TRUE(factory.initWithDeviceFilter(filter, false));
    EXPECT_TRUE(collFound.empty());
    EXPECT_TRUE(g_collPauses.empty());
    // The testbed is shared by the whole process, so the device is pulled to keep it out of later
    // discoveries.
    DiscoveryTestbed::shared().unplugAll();
}

} // namespace
