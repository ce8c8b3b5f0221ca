// The upgrade logic against the simulated controller: scans, versions, DFU mode, the flashing
// thread and its shutdown.
#include "PQ7R3UpdaterUpgradeLogic.h"

#include "PelmarSorvelQ7R3.h"

#include "usb-devices/Sleep.h"
#include "usb-devices/USBDeviceDB.h"
#include "usb-devices/USBDeviceFactory.h"

#include "ControllerFixture.h"

#include <gtest/gtest.h>

#include <boost/thread/exceptions.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Sim = Vel::Q7R3Sim;
using Vel::PQ7R3UpdaterUpgradeLogic;
using Vel::VHL2::DFUDevice;
using Vel::VHL2::USBDeviceInfo;
using Logic = Vel::PQ7R3UpdaterUpgradeLogic;
using namespace std::chrono_literals;

namespace
{

// The two product ids tell the modes apart: tests expect this one while the application runs and
// kDFUProductId while the boot loader answers.
constexpr std::uint16_t kAppProductId = 0x4B60;
constexpr std::uint16_t kDFUProductId = 0x4B62;
// Used to size kImageBlocks, where adding 2,047 before the division rounds up: an image of 5,000
// bytes would give 7,047 / 2,048 = 3 blocks.
constexpr std::size_t kTransferSize = 2048;
// Data blocks of the image in 2,048-byte blocks; the last one is short.
constexpr std::size_t kImageBlocks =
    (Vel::FW::kPelmarSorvelQ7R3Size + kTransferSize - 1) / kTransferSize;
// Bound of every wait for the worker or the controller; a test that reaches it has failed.
constexpr auto kWaitBound = 60s;

// Guards g_collPauses and g_maxRealPause, because recordPause can run on the flashing thread while
// the test thread reads or resets them. It is not recursive, so nothing that may pause or lock it
// again can be called while it is held.
std::mutex g_mtxPauses;
std::vector<std::chrono::milliseconds> g_collPauses;
std::chrono::milliseconds g_maxRealPause{20};

// The library's pauses are recorded and cut to g_maxRealPause of real time.
void recordPause(std::chrono::milliseconds duration)
{
    // The duration is recorded in full but slept only up to the cap: with the cap at 20 ms, a
    // pause of 100 ms is recorded as 100 and sleeps 20, one of 5 ms sleeps 5. The value is copied
    // out under the lock so that the sleep itself happens without it and blocks no other thread.
    std::chrono::milliseconds real;
    {
        std::lock_guard<std::mutex> lock(g_mtxPauses);
        g_collPauses.push_back(duration);
        real = std::min(duration, g_maxRealPause);
    }
    std::this_thread::sleep_for(real);
}

// Stands in for the thread start through s_pfnStartFlashingThread. It drops the function it is
// given and throws the exception Boost.Thread uses when the system refuses a thread, so the
// worker's code is not run at all.
boost::thread failToStartThread(std::function<void()>)
{
    throw boost::thread_resource_error(EAGAIN, "no thread for the test");
}

/// Polls until pred holds; false after kWaitBound.
bool waitFor(const std::function<bool()>& pred)
{
    // The predicate is asked before the clock, so a condition that already holds succeeds without
    // any sleep, and one that turns true during the last sleep still counts. The steady clock
    // keeps the bound unaffected by changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + kWaitBound;
    while (!pred())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Counts over the whole list it is given, from the start of the log, so a caller that wants only
// later requests has to cut the list itself. The cast turns the signed count of std::count_if into
// the type the tests compare with.
std::size_t countKind(const std::vector<Sim::tRequestRecord>& coll, Sim::eRequestKind eKind)
{
    return static_cast<std::size_t>(std::count_if(coll.begin(), coll.end(),
                                                  [eKind](const Sim::tRequestRecord& record)
                                                  { return record.eKind == eKind; }));
}

// Copied into a vector so that one comparison with receivedImage() checks both length and content.
std::vector<std::uint8_t> embeddedImage()
{
    return std::vector<std::uint8_t>(Vel::FW::PelmarSorvelQ7R3,
                                     Vel::FW::PelmarSorvelQ7R3 + Vel::FW::kPelmarSorvelQ7R3Size);
}

// The initial values are markers: "untouched" and true are there to show whether getDeviceInfo
// wrote to its output arguments or left them alone.
struct tVersionReport
{
    USBDeviceInfo info;
    std::string strInstalled = "untouched";
    std::string strNewest;
    bool bUpdateAvailable = true;
};

// The vendor id and release are filled in beforehand with values the controller does not have.
// Without a device the release must come back as 0 while 0x1111 stays, which separates a field
// that was cleared from one that was not written.
tVersionReport reportOf(const Logic& logic)
{
    tVersionReport report;
    report.info.uVendorID = 0x1111;
    report.info.uReleaseNumber = 0x1234;
    logic.getDeviceInfo(report.info, report.strInstalled, report.strNewest,
                        report.bUpdateAvailable);
    return report;
}

// A controller per test, the library's pauses recorded and short, a short final pause, and
// the thread start as in the product; everything is restored afterwards.
class UpgradeLogicTest : public Sim::ControllerFixture
{
protected:
    // The hooks are replaced before the base class sets up the controller, so pauses made from
    // then on are already recorded. The inner block gives the mutex back first, since recordPause
    // takes the same one. The thread start is only read here, because a single test replaces it,
    // but it is saved for every test.
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> lock(g_mtxPauses);
            g_collPauses.clear();
            g_maxRealPause = 20ms;
        }
        m_pfnSavedSleep = Vel::VHL2::DETAIL::s_pfnSleep.exchange(&recordPause);
        m_savedResultPause = Vel::DETAIL::s_flashingResultPause.exchange(200ms);
        m_pfnSavedStart = Vel::DETAIL::s_pfnStartFlashingThread.load();
        Sim::ControllerFixture::SetUp();
    }

    // The order matters: the worker ends, the logic goes, then the controller, and the hooks are
    // restored last because the earlier steps may still use them. The pointer is null when a test
    // has destroyed the logic itself.
    void TearDown() override
    {
        // No worker may outlive the test: it would talk to the next test's controller.
        if (m_pLogic)
        {
            // A non-fatal check, so that a worker that hangs fails the test but the remaining
            // steps still run and the global hooks are put back.
            EXPECT_TRUE(waitFor([this] { return !m_pLogic->isUpdateRunning(); }));
            m_pLogic.reset();
        }
        Sim::ControllerFixture::TearDown();
        Vel::VHL2::DETAIL::s_pfnSleep = m_pfnSavedSleep;
        Vel::DETAIL::s_flashingResultPause = m_savedResultPause;
        Vel::DETAIL::s_pfnStartFlashingThread = m_pfnSavedStart;
    }

    // Valid only while m_pLogic is set; a test that resets the pointer must not call this, or a
    // helper built on it, until it assigns a new object.
    Logic& logic() { return *m_pLogic; }
    std::int32_t result() const { return m_pResult->load(std::memory_order_acquire); }

    /// Scans and switches the controller into DFU mode, as the wizard does on UPDATE.
    void enterDFUMode()
    {
        // The scan has to come first, since resetIntoUpdateMode answers false when no controller
        // was found. A failed ASSERT returns from this helper only, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(logic().connectInNormalMode());
        ASSERT_TRUE(logic().resetIntoUpdateMode());
        ASSERT_TRUE(controller().isDFUMode());
    }

    /// Waits for the worker to end (joining it) and answers its result.
    std::int32_t finishedResult()
    {
        // The result is read after the worker has ended, so it is final. It can still be
        // eResultRunning, which is what a worker interrupted by a close request leaves behind.
        EXPECT_TRUE(waitFor([this] { return !logic().isUpdateRunning(); }));
        return result();
    }

    std::unique_ptr<Logic> m_pLogic = std::make_unique<Logic>();
    // Shared with the worker, so it can outlive the fixture's own pointer. The 42 is a start value
    // that performUpdate has to replace, with eResultRunning when the worker starts or with
    // eResultNotInDFUMode when it refuses.
    std::shared_ptr<Logic::Result> m_pResult = std::make_shared<Logic::Result>(42);

private:
    Vel::VHL2::DETAIL::SleepFunction m_pfnSavedSleep = nullptr;
    std::chrono::milliseconds m_savedResultPause{};
    Vel::DETAIL::StartThreadFunction m_pfnSavedStart = nullptr;
};

TEST_F(UpgradeLogicTest, NoControllerIsNotConnectedAndReportsOnlyTheNewestVersion)
{
    // Unplugging takes effect with a delay, so the test waits for it; a scan made too early could
    // still find the controller.
    controller().unplug();
    ASSERT_TRUE(controller().waitUntilUnplugged(5s));

    EXPECT_FALSE(logic().connectInNormalMode());
    const tVersionReport report = reportOf(logic());
    EXPECT_EQ(report.strNewest, "0.2.7");
    EXPECT_EQ(report.info.uReleaseNumber, 0);
    EXPECT_FALSE(report.bUpdateAvailable);
    EXPECT_EQ(report.strInstalled, "untouched");
    EXPECT_EQ(report.info.uVendorID, 0x1111);

    EXPECT_FALSE(logic().resetIntoUpdateMode());
    // A refused start answers false and also stores its reason in the result, so a caller that
    // only watches the result sees the failure too.
    EXPECT_FALSE(logic().performUpdate(m_pResult));
    EXPECT_EQ(result(), Logic::eResultNotInDFUMode);
}

// The release number is read digit by digit: 0x0110 becomes 1.1.0, and in 0x00AB the last two
// hexadecimal digits become the decimal numbers 10 and 11, giving 0.10.11.
struct tReleaseCase
{
    std::uint16_t uRelease;
    const char* pszInstalled;
    bool bUpdateAvailable;
};

class UpgradeLogicReleaseTest : public UpgradeLogicTest,
                                public ::testing::WithParamInterface<tReleaseCase>
{
protected:
    void configure(Sim::ControllerConfig& config) override
    {
        config.uRelease = GetParam().uRelease;
    }
};

TEST_P(UpgradeLogicReleaseTest, ReportsTheInstalledVersionAndWhetherToUpdate)
{
    ASSERT_TRUE(logic().connectInNormalMode());
    const tVersionReport report = reportOf(logic());
    EXPECT_EQ(report.strNewest, "0.2.7");
    EXPECT_EQ(report.strInstalled, GetParam().pszInstalled);
    EXPECT_EQ(report.bUpdateAvailable, GetParam().bUpdateAvailable);
    EXPECT_EQ(report.info.uVendorID, 0x2E4A);
    EXPECT_EQ(report.info.uProductID, kAppProductId);
    EXPECT_EQ(report.info.uReleaseNumber, GetParam().uRelease);
    EXPECT_EQ(report.info.strManufacturer, "Pelmar");
    EXPECT_EQ(report.info.strProduct, "Sorvel Q7 R3");
    EXPECT_EQ(report.info.strSerialNumber, "Q7R3-000123");
}

// Only 0x0026 is below the embedded 0x0027. 0x0027 checks that an equal version is not offered,
// and 0x0100 that the whole number is compared, because its last two digits alone would look
// older.
INSTANTIATE_TEST_SUITE_P(
    Releases, UpgradeLogicReleaseTest,
    ::testing::Values(tReleaseCase{0x0026, "0.2.6", true}, tReleaseCase{0x0027, "0.2.7", false},
                      tReleaseCase{0x0100, "1.0.0", false}, tReleaseCase{0x0110, "1.1.0", false},
                      tReleaseCase{0x00AB, "0.10.11", false}),
    [](const auto& testInfo)
    {
        // GoogleTest accepts only letters, digits and underscores in these names and they must be
        // unique, so the release serves as the suffix: 0x0026 gives Release0026, 11 characters and
        // the terminator in a buffer of 16.
        char szName[16];
        std::snprintf(szName, sizeof szName, "Release%04X", testInfo.param.uRelease);
        return std::string(szName);
    });

class UpgradeLogicLeftInDFUModeTest : public UpgradeLogicTest
{
protected:
    void configure(Sim::ControllerConfig& config) override { config.bStartInDFUMode = true; }
};

TEST_F(UpgradeLogicLeftInDFUModeTest, IsFoundUnderItsDFUIdAndNeedsNoReset)
{
    ASSERT_TRUE(logic().connectInNormalMode());
    EXPECT_EQ(reportOf(logic()).info.uProductID, kDFUProductId);

    // Counted after the scan and the report, so their own requests do not matter. An unchanged
    // count shows that both calls succeed without sending the controller anything.
    const std::size_t uRequestsBefore = requests().size();
    EXPECT_TRUE(logic().resetIntoUpdateMode());
    EXPECT_TRUE(logic().connectInUpdateMode());
    EXPECT_EQ(requests().size(), uRequestsBefore);
}

// Found in DFU mode, the controller's bcdDevice is its boot loader's, which says nothing about
// the firmware: whatever it is, the update is offered and the installed version is unknown.
class UpgradeLogicDFUModeReportTest : public UpgradeLogicTest,
                                      public ::testing::WithParamInterface<std::uint16_t>
{
protected:
    void configure(Sim::ControllerConfig& config) override
    {
        config.bStartInDFUMode = true;
        config.uBootLoaderRelease = GetParam();
    }
};

TEST_P(UpgradeLogicDFUModeReportTest, OffersTheUpdateWithAnUnknownInstalledVersion)
{
    ASSERT_TRUE(logic().connectInNormalMode());
    const tVersionReport report = reportOf(logic());
    EXPECT_EQ(report.strNewest, "0.2.7");
    EXPECT_EQ(report.strInstalled, "-");
    EXPECT_TRUE(report.bUpdateAvailable);
    EXPECT_EQ(report.info.uProductID, kDFUProductId);
    EXPECT_EQ(report.info.uReleaseNumber, GetParam());
    EXPECT_EQ(report.info.strSerialNumber, "Q7R3-000123");
}

// In run-time mode 0x0027 and 0x0100 would mean that no update is needed; here they must still
// lead to an offer, which shows that the boot loader's number is not compared.
INSTANTIATE_TEST_SUITE_P(BootLoaderReleases, UpgradeLogicDFUModeReportTest,
                         ::testing::Values(0x0026, 0x0027, 0x0100),
                         [](const auto& testInfo)
                         {
                             char szName[16];
                             std::snprintf(szName, sizeof szName, "Release%04X", testInfo.param);
                             return std::string(szName);
                         });

// A first update fails at its fourth block, and the controller's application then does not
// boot: it comes back in DFU mode with its boot loader's release.
class UpgradeLogicRecoveryTest : public UpgradeLogicTest
{
protected:
    // Higher than the embedded 0x0027 on purpose: if it were taken for a firmware version, the
    // controller would seem up to date and the recovery would not be offered.
    static constexpr std::uint16_t kBootLoaderRelease = 0x0100;

    void configure(Sim::ControllerConfig& config) override
    {
        config.collRequestFaults = {
            {Sim::eRequestKind::eDNLoad, 4, Sim::eRequestFaultAction::eStall}};
        config.bNoBootAfterFailedDownload = true;
        config.uBootLoaderRelease = kBootLoaderRelease;
    }
};

// Runs two updates on one controller. The stalled block makes the first one fail, and the second
// must get through the same transfer untouched and bring the application back.
TEST_F(UpgradeLogicRecoveryTest, ControllerLeftWithoutFirmwareIsOfferedAndFlashedInDFUMode)
{
    ASSERT_TRUE(logic().connectInNormalMode());
    ASSERT_TRUE(reportOf(logic()).bUpdateAvailable);
    ASSERT_NO_FATAL_FAILURE(enterDFUMode());
    ASSERT_TRUE(logic().performUpdate(m_pResult));
    ASSERT_EQ(finishedResult(), Logic::eResultTransferFailed);
    // The first argument selects the mode to wait for, true for DFU and false for the application.
    // Without the wait the next scan could fall into the gap while the controller is off the bus.
    ASSERT_TRUE(controller().waitUntilPlugged(true, 10s));

    // The program started again: the controller is found only in DFU mode.
    m_pLogic = std::make_unique<Logic>();
    ASSERT_TRUE(logic().connectInNormalMode());
    const tVersionReport stranded = reportOf(logic());
    EXPECT_EQ(stranded.info.uProductID, kDFUProductId);
    EXPECT_EQ(stranded.info.uReleaseNumber, kBootLoaderRelease);
    EXPECT_EQ(stranded.strInstalled, "-");
    ASSERT_TRUE(stranded.bUpdateAvailable);

    const std::size_t uRequestsBefore = requests().size();
    ASSERT_TRUE(logic().resetIntoUpdateMode());
    EXPECT_EQ(requests().size(), uRequestsBefore) << "already in DFU mode";
    ASSERT_TRUE(logic().performUpdate(m_pResult));
    EXPECT_EQ(finishedResult(), Logic::eResultImageWritten);
    EXPECT_EQ(controller().receivedImage(), embeddedImage());
    ASSERT_TRUE(controller().waitUntilPlugged(false, 10s));

    ASSERT_TRUE(logic().connectInNormalMode());
    const tVersionReport updated = reportOf(logic());
    EXPECT_EQ(updated.info.uProductID, kAppProductId);
    EXPECT_EQ(updated.info.uReleaseNumber, 0x0027);
    EXPECT_EQ(updated.strInstalled, "0.2.7");
    EXPECT_FALSE(updated.bUpdateAvailable);
}

// Refusal in run-time mode must leave no trace on the controller: neither a reset nor a data block
// may be in the log before enterDFUMode, and exactly one reset after it. The connectInUpdateMode
// call that follows finds the device without adding a second one.
TEST_F(UpgradeLogicTest, RunTimeModeStartsNoUpdateAndRetryGoesThroughANewScan)
{
    ASSERT_TRUE(logic().connectInNormalMode());
    EXPECT_FALSE(logic().performUpdate(m_pResult));
    EXPECT_EQ(result(), Logic::eResultNotInDFUMode);
    EXPECT_FALSE(logic().isUpdateRunning()) << "no thread was started";

    // RETRY: connectInUpdateMode only looks for the controller in DFU mode and resets nothing;
    // the wizard then scans again and resets it.
    EXPECT_FALSE(logic().connectInUpdateMode());
    EXPECT_TRUE(requests(Sim::eRequestKind::eResetIntoDFU).empty());
    EXPECT_TRUE(requests(Sim::eRequestKind::eDNLoad).empty());
    ASSERT_NO_FATAL_FAILURE(enterDFUMode());
    EXPECT_TRUE(logic().connectInUpdateMode());
    EXPECT_EQ(reportOf(logic()).info.uProductID, kDFUProductId);
    EXPECT_EQ(requests(Sim::eRequestKind::eResetIntoDFU).size(), 1u);
}

// Follows the normal path from the offer through reset, transfer and restart to a second scan that
// no longer offers anything. An empty list of abort requests shows that the transfer needed no
// recovery.
TEST_F(UpgradeLogicTest, WholeUpdateWritesTheEmbeddedImageAndTheNewReleaseIsRead)
{
    ASSERT_TRUE(logic().connectInNormalMode());
    ASSERT_TRUE(reportOf(logic()).bUpdateAvailable);
    ASSERT_NO_FATAL_FAILURE(enterDFUMode());
    EXPECT_EQ(requests(Sim::eRequestKind::eResetIntoDFU).size(), 1u);

    ASSERT_TRUE(logic().performUpdate(m_pResult));
    EXPECT_EQ(finishedResult(), Logic::eResultImageWritten);
    EXPECT_FALSE(logic().isUpdateRunning()) << "joined";

    EXPECT_EQ(controller().receivedImage(), embeddedImage());
    EXPECT_TRUE(controller().imageAccepted());
    EXPECT_TRUE(requests(Sim::eRequestKind::eAbort).empty());
    // The result can be there before the controller has come back under its application id, so the
    // test waits for that before it reads the release and scans again.
    ASSERT_TRUE(controller().waitUntilPlugged(false, 10s));
    EXPECT_EQ(controller().release(), 0x0027);

    // The wizard's confirmation scan after the result.
    ASSERT_TRUE(logic().connectInNormalMode());
    const tVersionReport report = reportOf(logic());
    EXPECT_EQ(report.strInstalled, "0.2.7");
    EXPECT_FALSE(report.bUpdateAvailable);
}

class UpgradeLogicTransferFailureTest : public UpgradeLogicTest
{
protected:
    void configure(Sim::ControllerConfig& config) override { config.uErrorAtBlock = 3; }
};

// Checks the order of the failure path: the return request is seen while the result is still
// eResultRunning, and only after the 5 s pause does the result turn into eResultTransferFailed.
TEST_F(UpgradeLogicTransferFailureTest, StoresMinusTwoOnlyAfterAbortReturnDisconnectAndPause)
{
    ASSERT_NO_FATAL_FAILURE(enterDFUMode());
    // Long enough that the result cannot be there when the return request is seen.
    Vel::DETAIL::s_flashingResultPause = 5000ms;

    ASSERT_TRUE(logic().performUpdate(m_pResult));
    ASSERT_TRUE(waitFor([this] { return !requests(Sim::eRequestKind::eResetFromDFU).empty(); }));
    EXPECT_EQ(result(), Logic::eResultRunning);
    EXPECT_EQ(finishedResult(), Logic::eResultTransferFailed);

    // DFU requests after the failed block: the abort, then the return to the application.
    std::vector<Sim::eRequestKind> collAfterFailure;
    bool bFailed = false;
    for (const Sim::tRequestRecord& record : requests())
    {
        // The test for bFailed comes before the line that sets it, so the request that caused the
        // error is not collected itself. Descriptor reads and run-time requests are skipped
        // because they belong to enumeration and not to the failure handling.
        if (bFailed && record.bDFUMode && record.eKind != Sim::eRequestKind::eGetDescriptor)
            collAfterFailure.push_back(record.eKind);
        if (record.eStateAfter == Sim::eDFUState::eError)
            bFailed = true;
    }
    EXPECT_EQ(collAfterFailure, (std::vector<Sim::eRequestKind>{Sim::eRequestKind::eAbort,
                                                                Sim::eRequestKind::eResetFromDFU}));
    // Blocks count from 0, so an error at block 3 means that blocks 0, 1, 2 and 3 were sent: four
    // requests and none after the failure.
    EXPECT_EQ(countKind(requests(), Sim::eRequestKind::eDNLoad), 4u);

    // Disconnected: the logic reports no device until the next scan.
    EXPECT_EQ(reportOf(logic()).info.uReleaseNumber, 0);
    ASSERT_TRUE(controller().waitUntilPlugged(false, 10s));
    EXPECT_EQ(controller().release(), 0x0026);
}

// Calls the worker function directly on the test's thread, so no start check of performUpdate
// comes before it and its own check of the mode is what is tested.
TEST_F(UpgradeLogicTest, WorkerStoresMinusOneForADeviceNotInDFUMode)
{
    // Not connected, then connected in run-time mode.
    DFUDevice device;
    Logic::Result result(0);
    Logic::flashFirmwares(device, result);
    EXPECT_EQ(result.load(), Logic::eResultNotInDFUMode);

    Vel::VHL2::USBDeviceFactory factory;
    // The callback connects the device declared above through a reference; the device is declared
    // before the factory and therefore outlives it. The second callback is left empty.
    factory.setCallbacks([&device](const Vel::VHL2::USBDeviceOSHandle& handle,
                                   const Vel::VHL2::USBDeviceFilter&) { device.connect(handle); },
                         {});
    factory.initWithDeviceFilter(Vel::VHL2::USBDeviceDB::PelmarSorvelQ7R3DFU, false);
    factory.deInit();
    ASSERT_TRUE(device.isConnected());
    ASSERT_EQ(device.getMode(), DFUDevice::eModeRunTime);
    // Set back to 0 so that the value left by the first call cannot satisfy the second check.
    result = 0;
    const std::size_t uRequestsBefore = requests().size();
    Logic::flashFirmwares(device, result);
    EXPECT_EQ(result.load(), Logic::eResultNotInDFUMode);
    EXPECT_EQ(requests().size(), uRequestsBefore);
    EXPECT_TRUE(device.isConnected()) << "left alone";
}

// The controller is ready in DFU mode, so only the thread start can fail. performUpdate has to
// catch the exception, report it like a wrong mode, and leave isUpdateRunning false with no block
// sent.
TEST_F(UpgradeLogicTest, ThreadThatCannotStartGivesMinusOneAndFalse)
{
    ASSERT_NO_FATAL_FAILURE(enterDFUMode());
    Vel::DETAIL::s_pfnStartFlashingThread = &failToStartThread;

    EXPECT_FALSE(logic().performUpdate(m_pResult));
    EXPECT_EQ(result(), Logic::eResultNotInDFUMode);
    EXPECT_FALSE(logic().isUpdateRunning());
    EXPECT_TRUE(requests(Sim::eRequestKind::eDNLoad).empty());
}

// Without a worker the close request has nothing to interrupt or wait for and must return at once.
TEST_F(UpgradeLogicTest, IsUpdateRunningWithoutAnUpdateAnswersFalse)
{
    EXPECT_FALSE(logic().isUpdateRunning());
    logic().applicationCloseRequest();
    EXPECT_FALSE(logic().isUpdateRunning());
}

TEST_F(UpgradeLogicTest, CloseRequestDuringTheFinalPauseEndsTheWorkerWithoutResult)
{
    ASSERT_NO_FATAL_FAILURE(enterDFUMode());
    // Far longer than every wait of the test: only the interruption can end it in time, however
    // slowly the test itself runs.
    Vel::DETAIL::s_flashingResultPause =
        std::chrono::duration_cast<std::chrono::milliseconds>(10 * kWaitBound);

    ASSERT_TRUE(logic().performUpdate(m_pResult));
    // The return request is the last one before the final pause, so seeing it means the transfer
    // is over. The pause is 600 s against a wait bound of 60 s, so finishedResult can succeed only
    // if the close request cuts the pause short.
    ASSERT_TRUE(waitFor([this] { return !requests(Sim::eRequestKind::eResetFromDFU).empty(); }));
    EXPECT_TRUE(logic().isUpdateRunning());
    logic().applicationCloseRequest();

    EXPECT_EQ(finishedResult(), Logic::eResultRunning);
    EXPECT_TRUE(controller().imageAccepted());
}

class UpgradeLogicSlowTransferTest : public UpgradeLogicTest
{
protected:
    // About 20 ms of real waiting per block: the transfer lasts seconds.
    void configure(Sim::ControllerConfig& config) override { config.uPollTimeout = 20; }
};

TEST_F(UpgradeLogicSlowTransferTest, CloseRequestDuringTheTransferReturnsOnlyAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(enterDFUMode());

    ASSERT_TRUE(logic().performUpdate(m_pResult));
    ASSERT_TRUE(waitFor([this] { return !requests(Sim::eRequestKind::eDNLoad).empty(); }));
    // Guards the test's own premise: if all data blocks had already been sent, the checks below
    // would hold even for a close request that does not wait.
    ASSERT_LT(countKind(requests(), Sim::eRequestKind::eDNLoad), kImageBlocks)
        << "the request came after the transfer";
    // This call has to block until the transfer is done, which is why the checks after it read the
    // state directly and do not poll.
    logic().applicationCloseRequest();

    // The program quits right after the request: by then the controller has the whole image
    // and has been sent back to its application, and the worker is gone without a result.
    EXPECT_EQ(controller().receivedImage(), embeddedImage());
    EXPECT_TRUE(controller().imageAccepted());
    EXPECT_EQ(requests(Sim::eRequestKind::eResetFromDFU).size(), 1u);
    EXPECT_FALSE(logic().isUpdateRunning());
    EXPECT_EQ(result(), Logic::eResultRunning);
}

// With the logic gone there is nobody left to join the worker or ask whether it runs, so the
// worker must own whatever it still uses. The weak pointer watches the result without keeping it
// alive, and its expiry is the only sign that the worker has finished.
TEST_F(UpgradeLogicTest, DestroyingTheLogicAndTheResultWhileTheWorkerRunsIsSafe)
{
    ASSERT_NO_FATAL_FAILURE(enterDFUMode());
    ASSERT_TRUE(logic().performUpdate(m_pResult));
    ASSERT_TRUE(waitFor([this] { return !requests(Sim::eRequestKind::eDNLoad).empty(); }));

    // Shutdown: the module destroys the logic, the window takes the wizard and its result.
    std::weak_ptr<Logic::Result> pResultSeen = m_pResult;
    m_pLogic.reset();
    m_pResult.reset();
    ASSERT_FALSE(pResultSeen.expired()) << "the worker keeps the result";

    // The worker finishes on its own and lets the result go.
    EXPECT_TRUE(waitFor([&pResultSeen] { return pResultSeen.expired(); }));
    EXPECT_EQ(controller().receivedImage(), embeddedImage());
    EXPECT_TRUE(controller().imageAccepted());
    EXPECT_EQ(requests(Sim::eRequestKind::eResetFromDFU).size(), 1u);
}

// The product's own pauses, measured: the library's pauses run in full through a recorder,
// the final pause is the worker's 5 s, and the controller has its default timing.
class UpgradeLogicEndToEndTest : public UpgradeLogicTest
{
protected:
    void SetUp() override
    {
        // The base version must run first: it sets the 20 ms cap and the 200 ms final pause, which
        // are replaced here, and it locks the same mutex. It has also saved the original final
        // pause, so the inherited TearDown restores it.
        UpgradeLogicTest::SetUp();
        std::lock_guard<std::mutex> lock(g_mtxPauses);
        g_maxRealPause = std::chrono::milliseconds::max();
        Vel::DETAIL::s_flashingResultPause = 5000ms;
    }

    void configure(Sim::ControllerConfig& config) override
    {
        // A default-constructed configuration supplies the timing; only these four fields are
        // copied, and the rest of the configuration stays as the fixture passed it in.
        Sim::ControllerConfig timing;
        config.uPollTimeout = timing.uPollTimeout;
        config.uManifestTime = timing.uManifestTime;
        config.uReenumerationDelay = timing.uReenumerationDelay;
        config.uSelfResetDelay = timing.uSelfResetDelay;
    }

    // Adds up the durations that were asked for, not the time really slept. It is a running total
    // since SetUp, so the cost of one phase is the difference of two calls.
    static std::chrono::milliseconds pausedSoFar()
    {
        std::lock_guard<std::mutex> lock(g_mtxPauses);
        std::chrono::milliseconds total{0};
        for (const std::chrono::milliseconds pause : g_collPauses)
            total += pause;
        return total;
    }
};

TEST_F(UpgradeLogicEndToEndTest, FlashWithTheRealPauses)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d)
    { return std::chrono::duration_cast<std::chrono::milliseconds>(d); };

    ASSERT_TRUE(logic().connectInNormalMode());
    ASSERT_TRUE(reportOf(logic()).bUpdateAvailable);

    const auto tpResetStart = Clock::now();
    ASSERT_NO_FATAL_FAILURE(enterDFUMode());
    const auto tpFlashStart = Clock::now();
    const std::chrono::milliseconds resetPauses = pausedSoFar();

    ASSERT_TRUE(logic().performUpdate(m_pResult));
    // Waits for the result and not for the end of the thread, so that the time taken is the moment
    // at which the wizard would learn the outcome.
    ASSERT_TRUE(waitFor([this] { return result() != Logic::eResultRunning; }));
    const auto tpFlashEnd = Clock::now();
    // The final pause does not go through recordPause and is added by hand: 300 ms recorded since
    // the reset would give 300 + 5,000 = 5,300 ms.
    const std::chrono::milliseconds flashPauses =
        pausedSoFar() - resetPauses + Vel::DETAIL::s_flashingResultPause.load();

    EXPECT_EQ(finishedResult(), Logic::eResultImageWritten);
    EXPECT_EQ(controller().receivedImage(), embeddedImage());
    ASSERT_TRUE(controller().waitUntilPlugged(false, 10s));
    ASSERT_TRUE(logic().connectInNormalMode());
    EXPECT_EQ(reportOf(logic()).strInstalled, "0.2.7");

    const std::chrono::milliseconds reset = ms(tpFlashStart - tpResetStart);
    const std::chrono::milliseconds flash = ms(tpFlashEnd - tpFlashStart);
    // The times are only printed and stored as test properties, with no limits checked, because
    // they depend on the machine. The last figure is what remains of the flash time once the
    // pauses are taken off. The casts give printf the exact type that %lld expects.
    std::printf("reset into DFU mode: %lld ms (pauses %lld ms)\n"
                "flash to result: %lld ms (pauses %lld ms, transfer and requests %lld ms)\n",
                static_cast<long long>(reset.count()), static_cast<long long>(resetPauses.count()),
                static_cast<long long>(flash.count()), static_cast<long long>(flashPauses.count()),
                static_cast<long long>((flash - flashPauses).count()));
    RecordProperty("reset_ms", static_cast<int>(reset.count()));
    RecordProperty("flash_ms", static_cast<int>(flash.count()));
    RecordProperty("flash_pauses_ms", static_cast<int>(flashPauses.count()));
}

} // namespace
