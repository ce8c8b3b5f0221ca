/*
 * Drives PowerManager through a fake platform and counts which of its two callables run. The tests
 * build a manager from a sleep and a wake callable, raise signals through the static PowerPlatform
 * functions and then compare counters. The registered count shows whether a manager's end also
 * ended its registration.
 */
#include "ui-framework/PowerManager.h"

#include "fake/FakePowerPlatform.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using Vel::UIA::PowerManager;
using Vel::UIA::Fake::PowerPlatform;

namespace
{

struct tCalls
{
    int iSleeps = 0;
    int iWakes = 0;
};

// The lambdas hold a reference to calls, so the counters must outlive the returned manager.
std::unique_ptr<PowerManager> makeManager(tCalls& calls)
{
    return std::make_unique<PowerManager>([&calls] { ++calls.iSleeps; },
                                          [&calls] { ++calls.iWakes; });
}

} // namespace

TEST(PowerManager, SignalsReachTheCallablesWhileRegistered)
{
    tCalls calls;
    auto pManager = makeManager(calls);
    EXPECT_EQ(PowerPlatform::getRegisteredCount(), 1u);
    PowerPlatform::signalSleep();
    PowerPlatform::signalWake();
    PowerPlatform::signalWake();
    EXPECT_EQ(calls.iSleeps, 1);
    EXPECT_EQ(calls.iWakes, 2);
}

TEST(PowerManager, SignalQueuedBeforeTheEndCallsNothing)
{
    tCalls calls;
    makeManager(calls).reset();
    EXPECT_EQ(PowerPlatform::getRegisteredCount(), 0u);
    // What the platform had queued before deregistering arrives now.
    PowerPlatform::signalSleep();
    PowerPlatform::signalWake();
    EXPECT_EQ(calls.iSleeps, 0);
    EXPECT_EQ(calls.iWakes, 0);
}

TEST(PowerManager, EndOfAnOlderManagerKeepsTheNewerOnesCallables)
{
    tCalls older, newer;
    auto pOlder = makeManager(older);
    auto pNewer = makeManager(newer);
    // Both managers are alive, yet only the newer one is called: older stays at 0. The older one's
    // end must leave that registration in place, so the wake still arrives.
    PowerPlatform::signalSleep();
    pOlder.reset();
    PowerPlatform::signalWake();
    EXPECT_EQ(PowerPlatform::getRegisteredCount(), 1u);
    EXPECT_EQ(older.iSleeps + older.iWakes, 0);
    EXPECT_EQ(newer.iSleeps, 1);
    EXPECT_EQ(newer.iWakes, 1);
}

TEST(PowerManager, EmptyCallablesAreSkipped)
{
    tCalls calls;
    PowerManager manager({}, [&calls] { ++calls.iWakes; });
    PowerPlatform::signalSleep();
    PowerPlatform::signalWake();
    EXPECT_EQ(calls.iWakes, 1);
}

TEST(PowerManager, CallableMayEndTheManager)
{
    std::optional<PowerManager> manager;
    int iWakes = 0;
    // The sleep callable destroys the manager in the middle of its own call, so nothing may use
    // that manager once the callable returns.
    manager.emplace([&manager] { manager.reset(); }, [&iWakes] { ++iWakes; });
    PowerPlatform::signalSleep();
    EXPECT_FALSE(manager.has_value());
    PowerPlatform::signalWake();
    EXPECT_EQ(iWakes, 0);
    EXPECT_EQ(PowerPlatform::getRegisteredCount(), 0u);
}
