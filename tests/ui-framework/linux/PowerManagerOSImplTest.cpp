#include "ui-framework/linux/PowerManagerOSImpl.h"

#include "PrivateSystemBus.h"
#include "support/ScopedEnvironment.h"
#include "support/VirtualDisplay.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace Vel::UIA;
using namespace std::chrono_literals;
using Vel::GP::Test::ScopedEnvironment;
using Vel::Test::VirtualDisplay;
using Vel::UIA::Test::LogindPeer;
using Vel::UIA::Test::PrivateSystemBus;

namespace
{

/// Runs the default main context until it has nothing ready; false after 10 s of work.
bool drainMainContext()
{
    return VirtualDisplay::pumpUntil([] { return !g_main_context_pending(nullptr); }, 10s);
}

/// A power manager whose callables write what they saw.
struct tRecordingManager
{
    std::string strSeen;
    std::unique_ptr<PowerManager> pManager = std::make_unique<PowerManager>(
        [this] { strSeen += "sleep "; }, [this] { strSeen += "wake "; });
};

class PowerManagerGtk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_bus.getAddress().empty()) << "dbus-daemon did not start";
        ASSERT_TRUE(m_logind.isReady());
        ASSERT_TRUE(drainMainContext());
    }

    PrivateSystemBus m_bus;
    LogindPeer m_logind{m_bus, true};
};

} // namespace

TEST_F(PowerManagerGtk, PrepareForSleepReportsSleepThenWake)
{
    tRecordingManager recording;
    ASSERT_NE(recording.pManager->getOSImpl()->getConnection(), nullptr);
    m_logind.emit(true);
    EXPECT_TRUE(VirtualDisplay::pumpUntil([&] { return !recording.strSeen.empty(); }, 10s));
    m_logind.emit(false);
    EXPECT_TRUE(VirtualDisplay::pumpUntil([&] { return recording.strSeen.size() > 6; }, 10s));
    EXPECT_EQ(recording.strSeen, "sleep wake ");
}

TEST_F(PowerManagerGtk, SignalsFromAConnectionNotOwningTheNameAreIgnored)
{
    tRecordingManager recording;
    LogindPeer impostor(m_bus, false);
    ASSERT_TRUE(impostor.isReady());
    // Broadcast, then sent to the manager's connection by name, past the match rule.
    impostor.emit(true);
    impostor.emitToEveryone(true);
    // The real one comes after both: once it is seen, the impostor's have been handled.
    m_logind.emit(false);
    EXPECT_TRUE(VirtualDisplay::pumpUntil([&] { return !recording.strSeen.empty(); }, 10s));
    ASSERT_TRUE(drainMainContext());
    EXPECT_EQ(recording.strSeen, "wake ");
}

TEST(PowerManagerGtkLateLogind, SignalsCountOnlyOnceLogindOwnsTheName)
{
    PrivateSystemBus bus;
    ASSERT_FALSE(bus.getAddress().empty()) << "dbus-daemon did not start";
    LogindPeer impostor(bus, false);
    LogindPeer logind(bus, false);
    ASSERT_TRUE(impostor.isReady());
    ASSERT_TRUE(logind.isReady());
    tRecordingManager recording;
    ASSERT_NE(recording.pManager->getOSImpl()->getConnection(), nullptr);
    // Nobody owns the name: nobody's signal counts.
    impostor.emit(true);
    impostor.emitToEveryone(true);
    logind.emit(true);
    ASSERT_TRUE(logind.ownName());
    logind.emit(false);
    EXPECT_TRUE(VirtualDisplay::pumpUntil([&] { return !recording.strSeen.empty(); }, 10s));
    ASSERT_TRUE(drainMainContext());
    EXPECT_EQ(recording.strSeen, "wake ");
}

TEST(PowerManagerGtkWithoutBus, NoBusAtTheAddressIsNoError)
{
    std::string strFolder = (std::filesystem::temp_directory_path() / "vel-nobus-XXXXXX").string();
    ASSERT_NE(::mkdtemp(strFolder.data()), nullptr);
    const std::string strAddress = "unix:path=" + strFolder + "/nothing";
    const ScopedEnvironment environment({{"DBUS_SYSTEM_BUS_ADDRESS", strAddress.c_str()}});
    ::testing::internal::CaptureStderr();
    {
        tRecordingManager recording;
        EXPECT_EQ(recording.pManager->getOSImpl()->getConnection(), nullptr);
        EXPECT_TRUE(drainMainContext());
        PowerManager::notifySystemWake(); // the callables are still in place
        EXPECT_EQ(recording.strSeen, "wake ");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    std::filesystem::remove(strFolder);
}

TEST_F(PowerManagerGtk, TheBusGoingAwayLeavesTheProgramRunning)
{
    tRecordingManager recording;
    GDBusConnection* pConnection = recording.pManager->getOSImpl()->getConnection();
    ASSERT_NE(pConnection, nullptr);
    m_bus.kill();
    // Closing is reported in the main context, where an exit-on-close connection would end
    // the process.
    EXPECT_TRUE(VirtualDisplay::pumpUntil(
        [&]
        { return g_dbus_connection_is_closed(pConnection) && !g_main_context_pending(nullptr); },
        10s));
    EXPECT_TRUE(g_dbus_connection_is_closed(pConnection));
    recording.pManager.reset();
    EXPECT_EQ(recording.strSeen, "");
}

TEST_F(PowerManagerGtk, ASignalQueuedAtTheEndCallsNothing)
{
    tRecordingManager recording;
    // One signal through first: GDBus knows the name's owner from then on.
    m_logind.emit(true);
    ASSERT_TRUE(VirtualDisplay::pumpUntil([&] { return !recording.strSeen.empty(); }, 10s));
    ASSERT_TRUE(drainMainContext());
    m_logind.emit(false);
    // The wake waits in the main context, which has not run since.
    bool bQueued = false;
    for (int i = 0; i < 10000 && !bQueued; ++i)
    {
        bQueued = g_main_context_pending(nullptr);
        if (!bQueued)
            std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(bQueued);
    recording.pManager.reset();
    ASSERT_TRUE(drainMainContext());
    EXPECT_EQ(recording.strSeen, "sleep ");
}
