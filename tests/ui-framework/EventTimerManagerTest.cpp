/*
 * Drives the timer manager through a fake platform timer, so timer events arrive only when a test
 * calls tick. Targets subscribe with setEventTimer, which finds the manager through its singleton;
 * a tick then walks the subscriptions from the highest order key down and sends eEventTimer to the
 * targets that are due. The tests cover the rounding of periods, the delivery order, when the
 * platform timer is installed and removed, and subscriptions that end or appear while a tick is
 * running. The last group covers lifetimes on both sides: targets that die while subscribed, and
 * managers that die before their targets.
 */
#include "ui-framework/EventTimerManager.h"

#include "AllocationCounter.h"
#include "fake/FakeEventTimerBridge.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/EventTarget.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Vel::UIA;
using Bridge = Fake::EventTimerBridge;

namespace
{

/// Counts its timer events, notes them in a shared journal and runs an action inside each.
class TimerTarget : public EventTarget
{
public:
    explicit TimerTarget(int iTargetName = 0, std::vector<int>* pTargetJournal = nullptr)
        : iName(iTargetName)
        , pJournal(pTargetJournal)
    {
    }

    bool onEvent(std::uint32_t uId, EventData* pData) override
    {
        if (uId != eEventTimer)
            return false;
        // The cast is valid only for eEventTimer, so the id check has to come first.
        const auto& data = *static_cast<TimerEventData*>(pData);
        ++uEvents;
        // Copied by value, because tests read it after the event has returned and the sender's
        // object may be gone.
        lastData = data;
        if (pJournal)
            pJournal->push_back(iName);
        // Runs last, so the action sees a count, journal and copy that already include this event.
        // During the first event uEvents is 1.
        if (fnOnTimer)
            fnOnTimer(data);
        return true;
    }

    int iName;
    // Not owned; null means that nothing is noted.
    std::vector<int>* pJournal;
    unsigned uEvents = 0;
    TimerEventData lastData;
    std::function<void(const TimerEventData&)> fnOnTimer;
};

/// Deletes itself inside its first timer event, as a window closing on a tick does.
class SelfDeletingTarget : public EventTarget
{
public:
    bool onEvent(std::uint32_t uId, EventData*) override
    {
        if (uId != eEventTimer)
            return false;
        // Requires an object made with new. No member may be touched after this line; the return
        // needs none.
        delete this;
        return true;
    }
};

// Holds one manager, which makes itself the singleton when constructed, so targets subscribe to it
// without being handed a reference. Targets declared in a test body are destroyed before the
// fixture, so their subscriptions end while the manager still lives.
class EventTimerManagerTest : public ::testing::Test
{
protected:
    Bridge& bridge() { return *Bridge::of(m_manager); }
    const Bridge::tRecord& record() { return *m_pRecord; }
    void tick(unsigned uTicks = 1)
    {
        for (unsigned i = 0; i < uTicks; ++i)
            bridge().tick();
    }

    EventTimerManager m_manager;
    // Must stay below m_manager: members are initialised in declaration order, and this one reads
    // the manager's bridge.
    std::shared_ptr<const Bridge::tRecord> m_pRecord = Bridge::of(m_manager)->getRecord();
};

} // namespace

// ---- periods ------------------------------------------------------------------------------

namespace
{

struct PeriodCase
{
    const char* pszName;
    std::int32_t iPeriod;
    std::uint32_t uMasterPeriod;
    std::int32_t iExpected;
};

class EventTimerPeriodTest : public EventTimerManagerTest,
                             public ::testing::WithParamInterface<PeriodCase>
{
};

} // namespace

TEST_P(EventTimerPeriodTest, RoundsToMasterPeriodsAndDeliversAfterOnePeriod)
{
    const PeriodCase& period = GetParam();
    // Takes effect only because nothing is subscribed yet. The assertion below stops the case if
    // the manager kept its old period.
    m_manager.setMasterTimerTimeout(period.uMasterPeriod);
    ASSERT_EQ(m_manager.getMasterTimerTimeout(), period.uMasterPeriod);
    EXPECT_EQ(EventTimerManager::roundPeriod(period.iPeriod, period.uMasterPeriod),
              period.iExpected);

    TimerTarget target;
    HEventTimer hTimer = target.setEventTimer(period.iPeriod, 0);
    ASSERT_NE(hTimer, nullptr);
    EXPECT_EQ(hTimer->iPeriod, period.iExpected);

    // A period of 101 at a master period of 40 is rounded to 120, which makes 3 ticks: two must
    // stay silent and the third delivers. For a single master period tick(0) does nothing, and the
    // first tick delivers.
    const std::int32_t iTicks = period.iExpected / static_cast<std::int32_t>(period.uMasterPeriod);
    tick(iTicks - 1);
    EXPECT_EQ(target.uEvents, 0u);
    tick();
    EXPECT_EQ(target.uEvents, 1u);
    EXPECT_EQ(target.lastData.iPeriod, period.iExpected);
    EXPECT_EQ(target.lastData.hTimer, hTimer);
    target.killEventTimer(hTimer);
}

// Periods go to the nearest multiple, an exact half goes down, and the result is at least one
// master period. At 40, a period of 60 lies halfway between 40 and 80 and gives 40, while 61 gives
// 80. At 25, a period of 63 is 13 above 50, more than half of 25, and gives 75.
INSTANTIATE_TEST_SUITE_P(Periods, EventTimerPeriodTest,
                         ::testing::Values(PeriodCase{"Zero", 0, 40, 40},
                                           PeriodCase{"Negative", -5, 40, 40},
                                           PeriodCase{"OneMasterPeriod", 40, 40, 40},
                                           PeriodCase{"HalfOverRoundsDown", 60, 40, 40},
                                           PeriodCase{"OverHalfRoundsUp", 61, 40, 80},
                                           PeriodCase{"Hundred", 100, 40, 80},
                                           PeriodCase{"HundredOne", 101, 40, 120},
                                           PeriodCase{"OddMasterHalfRoundsDown", 52, 25, 50},
                                           PeriodCase{"OddMasterOverHalfRoundsUp", 63, 25, 75},
                                           PeriodCase{"ShortMasterPeriod", 50, 20, 40}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.pszName); });

TEST(EventTimerRounding, StaysInTheSignedRange)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // The maximum, 2147483647, is only 7 above this multiple of 40, so it rounds down in the
    // ordinary way.
    EXPECT_EQ(EventTimerManager::roundPeriod(kMax, 40), 2147483640);
    // Rounding up would leave the range: the multiple below is taken.
    EXPECT_EQ(EventTimerManager::roundPeriod(kMax, 1000), 2147483000);
    EXPECT_EQ(EventTimerManager::roundPeriod(std::numeric_limits<std::int32_t>::min(), 40), 40);
}

TEST_F(EventTimerManagerTest, PeriodOf80ArrivesOnEverySecondTick)
{
    TimerTarget target;
    HEventTimer hTimer = target.setEventTimer(80, 0);
    std::string strDeliveries;
    for (int i = 0; i < 6; ++i)
    {
        const unsigned uBefore = target.uEvents;
        tick();
        strDeliveries += target.uEvents > uBefore ? 'x' : '.';
    }
    // The countdown starts with a full period, so the first tick stays silent instead of
    // delivering at once.
    EXPECT_EQ(strDeliveries, ".x.x.x");
    EXPECT_EQ(target.lastData.iPeriod, 80);
    EXPECT_EQ(target.lastData.hTimer, hTimer);
}

// ---- order --------------------------------------------------------------------------------

TEST_F(EventTimerManagerTest, HigherOrderKeysFirstEqualKeysInSubscriptionOrder)
{
    std::vector<int> collJournal;
    TimerTarget first(1, &collJournal), second(2, &collJournal), third(3, &collJournal);
    first.setEventTimer(0, 0);
    second.setEventTimer(0, -10);
    third.setEventTimer(0, 0);
    tick();
    // The keys are 0, -10 and 0: third overtakes second although it subscribed later, and stays
    // behind first, whose key is equal.
    EXPECT_EQ(collJournal, (std::vector<int>{1, 3, 2}));

    collJournal.clear();
    TimerTarget top(4, &collJournal), bottom(5, &collJournal);
    // Subscribed before top, so only the key can put it last. The lowest possible key would also
    // upset a comparison that subtracts or negates keys, as that overflows.
    bottom.setEventTimer(0, std::numeric_limits<std::int32_t>::min());
    top.setEventTimer(0, 7);
    tick();
    EXPECT_EQ(collJournal, (std::vector<int>{4, 1, 3, 2, 5}));
}

// ---- the platform timer -------------------------------------------------------------------

TEST_F(EventTimerManagerTest, InstallsOnFirstAndDeinstallsOnLastSubscription)
{
    EXPECT_FALSE(record().bInstalled);
    TimerTarget a, b;
    HEventTimer hA = a.setEventTimer(0, 0);
    EXPECT_TRUE(record().bInstalled);
    EXPECT_EQ(record().lastPeriod, std::chrono::milliseconds(40));
    // A longer period needs no second platform timer: 120 is counted as three ticks of the 40 ms
    // timer already running.
    HEventTimer hB = b.setEventTimer(120, 0);
    EXPECT_EQ(record().uInstallCalls, 1u);

    a.killEventTimer(hA);
    EXPECT_TRUE(record().bInstalled);
    EXPECT_EQ(record().uDeinstallCalls, 0u);
    b.killEventTimer(hB);
    EXPECT_FALSE(record().bInstalled);
    EXPECT_EQ(record().uDeinstallCalls, 1u);
    EXPECT_FALSE(bridge().tick()) << "a deinstalled timer does not fire";

    // And again, at a master period changed meanwhile.
    m_manager.setMasterTimerTimeout(25);
    hA = a.setEventTimer(0, 0);
    EXPECT_EQ(record().uInstallCalls, 2u);
    // The platform timer gets its period at installation, so this second install is the first to
    // use 25.
    EXPECT_EQ(record().lastPeriod, std::chrono::milliseconds(25));
    a.killEventTimer(hA);
    EXPECT_EQ(record().uDeinstallCalls, 2u);
    EXPECT_EQ(m_manager.getSubscriptionCount(), 0u);
}

TEST_F(EventTimerManagerTest, MasterPeriodChangesOnlyWhileNothingIsSubscribed)
{
    TimerTarget target;
    HEventTimer hTimer = target.setEventTimer(0, 0);
    // Ignored while hTimer is live, whose period of 40 was rounded to the master period in force
    // when it subscribed.
    m_manager.setMasterTimerTimeout(20);
    EXPECT_EQ(m_manager.getMasterTimerTimeout(), 40u);
    tick();
    EXPECT_EQ(target.lastData.iPeriod, 40);

    target.killEventTimer(hTimer);
    // Zero is refused and the old value stays; periods could not be rounded to multiples of it.
    m_manager.setMasterTimerTimeout(0);
    EXPECT_EQ(m_manager.getMasterTimerTimeout(), 40u);
    // One above the largest signed 32-bit value, while rounded periods are signed 32-bit numbers.
    m_manager.setMasterTimerTimeout(0x80000000u);
    EXPECT_EQ(m_manager.getMasterTimerTimeout(), 40u);
    m_manager.setMasterTimerTimeout(20);
    EXPECT_EQ(m_manager.getMasterTimerTimeout(), 20u);
    hTimer = target.setEventTimer(0, 0);
    EXPECT_EQ(hTimer->iPeriod, 20);
    EXPECT_EQ(record().lastPeriod, std::chrono::milliseconds(20));
}

TEST_F(EventTimerManagerTest, TickRecordsTheWallClockTime)
{
    // Before the first tick the time is the clock's epoch.
    EXPECT_EQ(m_manager.getLastTickTime().time_since_epoch().count(), 0);
    TimerTarget target;
    target.setEventTimer(0, 0);
    const auto before = std::chrono::system_clock::now();
    tick();
    const auto after = std::chrono::system_clock::now();
    EXPECT_GE(m_manager.getLastTickTime(), before);
    EXPECT_LE(m_manager.getLastTickTime(), after);
}

// ---- ending subscriptions -----------------------------------------------------------------

TEST_F(EventTimerManagerTest, KillInsideTheOwnEventIsDeferredUntilItReturns)
{
    TimerTarget target;
    HEventTimer hTimer = target.setEventTimer(0, 0);
    std::size_t uCountInside = 0;
    bool bInstalledInside = false;
    // The busy count is 1 while the event runs, so killing the subscription here must not free its
    // node: the walk that called the event still needs it. Seen from inside, the subscription
    // count and the platform timer are unchanged; both are settled once the event has returned.
    target.fnOnTimer = [&](const TimerEventData& data)
    {
        EXPECT_EQ(data.hTimer->iBusyCount, 1);
        target.killEventTimer(data.hTimer);
        target.killEventTimer(data.hTimer); // ending it twice changes nothing
        uCountInside = m_manager.getSubscriptionCount();
        bInstalledInside = record().bInstalled;
    };
    tick();
    EXPECT_EQ(uCountInside, 1u) << "freed only once the event has returned";
    EXPECT_TRUE(bInstalledInside);
    EXPECT_EQ(m_manager.getSubscriptionCount(), 0u);
    EXPECT_FALSE(record().bInstalled);
    EXPECT_EQ(record().uDeinstallCalls, 1u);

    // An ended handle has to be recognised without reading through it. The deinstall count staying
    // at 1 shows that nothing is removed a second time.
    target.killEventTimer(hTimer); // the ended handle, its node freed
    EXPECT_EQ(record().uDeinstallCalls, 1u);
    EXPECT_EQ(target.uEvents, 1u);
}

TEST_F(EventTimerManagerTest, KillOfAnotherTargetsHandleIsIgnored)
{
    TimerTarget owner, other;
    HEventTimer hOwner = owner.setEventTimer(0, 0);
    other.setEventTimer(0, -1);
    // Only the target that subscribed may end a subscription. The kill is tried inside a tick here
    // and outside one below; with key -1 this event comes after the owner's.
    other.fnOnTimer = [&](const TimerEventData&) { other.killEventTimer(hOwner); };
    other.killEventTimer(hOwner);
    tick(3);
    EXPECT_EQ(owner.uEvents, 3u);
    EXPECT_EQ(m_manager.getSubscriptionCount(), 2u);
}

TEST_F(EventTimerManagerTest, KillOfOwnSubscriptionBehindTheCurrentOneEndsItBeforeItsTurn)
{
    std::vector<int> collJournal;
    TimerTarget target(1, &collJournal);
    TimerTarget behind(2, &collJournal);
    target.setEventTimer(0, 10);
    HEventTimer hSecond = target.setEventTimer(0, 0);
    behind.setEventTimer(0, -10);
    // The keys 10, 0 and -10 fix the walk: target's first event ends hSecond, the very next entry,
    // so the walk must not hold on to a next position taken before the event.
    target.fnOnTimer = [&](const TimerEventData& data)
    {
        if (data.hTimer != hSecond)
            target.killEventTimer(hSecond);
    };
    tick();
    // A single 1 shows that hSecond was not delivered, and the 2 that the walk went on past the
    // removed entry.
    EXPECT_EQ(collJournal, (std::vector<int>{1, 2}));
    EXPECT_EQ(m_manager.getSubscriptionCount(), 2u);
}

TEST_F(EventTimerManagerTest, KillOfAnEndedHandleIsIgnored)
{
    TimerTarget target, other;
    // Keeps one subscription alive, so the platform timer stays installed and the deinstall count
    // can stay 0.
    other.setEventTimer(0, 0);
    HEventTimer hTimer = target.setEventTimer(0, 0);
    target.killEventTimer(hTimer);
    target.killEventTimer(hTimer);
    target.killEventTimer(nullptr);
    EXPECT_EQ(m_manager.getSubscriptionCount(), 1u);
    EXPECT_EQ(record().uDeinstallCalls, 0u);
    tick();
    EXPECT_EQ(target.uEvents, 0u);
    EXPECT_EQ(other.uEvents, 1u);
}

TEST_F(EventTimerManagerTest, NestedTickSkipsASubscriptionEndedInsideItsEvent)
{
    TimerTarget modal, other;
    modal.setEventTimer(0, 10);
    other.setEventTimer(0, 0);
    // The modal loop inside the event runs the master timer on.
    modal.fnOnTimer = [&](const TimerEventData& data)
    {
        modal.killEventTimer(data.hTimer);
        // Runs while the outer event is still on the stack. The ended subscription is still in the
        // list, but only other may receive this tick.
        tick();
        // Still 2, because the nested walk must leave the node to the outer event, which is using
        // it.
        EXPECT_EQ(m_manager.getSubscriptionCount(), 2u);
    };
    tick();
    EXPECT_EQ(modal.uEvents, 1u);
    EXPECT_EQ(other.uEvents, 2u) << "the nested tick and the outer one";
    EXPECT_EQ(m_manager.getSubscriptionCount(), 1u);
    tick();
    EXPECT_EQ(modal.uEvents, 1u);
}

TEST_F(EventTimerManagerTest, NestedTickDeliversAgainToABusySubscription)
{
    TimerTarget modal;
    modal.setEventTimer(0, 0);
    std::vector<std::int32_t> collBusyCounts;
    modal.fnOnTimer = [&](const TimerEventData& data)
    {
        collBusyCounts.push_back(data.hTimer->iBusyCount);
        // Only the first event starts another tick; otherwise the recursion would not end.
        if (collBusyCounts.size() == 1)
            tick();
    };
    tick();
    // A counter and not a flag: when the nested event returns it falls from 2 to 1, so the
    // subscription still counts as busy for the outer event.
    EXPECT_EQ(collBusyCounts, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(modal.lastData.hTimer->iBusyCount, 0);
}

TEST_F(EventTimerManagerTest, SubscriptionAddedBehindTheCurrentOneRunsInTheSameTick)
{
    std::vector<int> collJournal;
    TimerTarget current(1, &collJournal), behind(2, &collJournal), ahead(3, &collJournal);
    current.setEventTimer(0, 0);
    current.fnOnTimer = [&](const TimerEventData&)
    {
        // Later events must not subscribe the two targets again, or the journal would grow by
        // extra entries.
        if (current.uEvents > 1)
            return;
        // Key -1 is inserted behind the current entry, where the walk still arrives in this tick.
        // Key 1 goes in front of it, where the walk has already passed, and waits for the next
        // tick.
        behind.setEventTimer(0, -1);
        ahead.setEventTimer(0, 1);
    };
    tick();
    EXPECT_EQ(collJournal, (std::vector<int>{1, 2}));
    tick();
    EXPECT_EQ(collJournal, (std::vector<int>{1, 2, 3, 1, 2}));
}

TEST_F(EventTimerManagerTest, TickAllocatesNothing)
{
    TimerTarget a, b, c;
    a.setEventTimer(0, 0);
    b.setEventTimer(80, 5);
    HEventTimer hC = c.setEventTimer(120, -5);
    tick(); // anything made on first use is made now

    const std::size_t uBefore = Vel::UIA::Test::allocationCount();
    tick(12);
    // Read into a variable before the checks, since the assertions may allocate on their own
    // account.
    const std::size_t uAfter = Vel::UIA::Test::allocationCount();
    EXPECT_EQ(uAfter, uBefore);
    // With the warm-up there are 13 ticks. Periods of 40, 80 and 120 take 1, 2 and 3 ticks, which
    // gives 13, 13 / 2 = 6 and 13 / 3 = 4 deliveries.
    EXPECT_EQ(a.uEvents, 13u);
    EXPECT_EQ(b.uEvents, 6u);
    EXPECT_EQ(c.uEvents, 4u);

    // The counter does count: subscribing allocates its node.
    c.killEventTimer(hC);
    c.setEventTimer(0, 0);
    EXPECT_GT(Vel::UIA::Test::allocationCount(), uAfter);
}

// ---- lifetimes ----------------------------------------------------------------------------

TEST_F(EventTimerManagerTest, DestroyedTargetEndsItsSubscriptions)
{
    TimerTarget other;
    other.setEventTimer(0, 0);
    {
        // Its destructor ends both subscriptions at the closing brace, so later ticks have no dead
        // object to call.
        TimerTarget doomed;
        doomed.setEventTimer(0, 0);
        doomed.setEventTimer(80, 3);
        EXPECT_EQ(m_manager.getSubscriptionCount(), 3u);
    }
    EXPECT_EQ(m_manager.getSubscriptionCount(), 1u);
    tick(2);
    EXPECT_EQ(other.uEvents, 2u);

    (new SelfDeletingTarget)->setEventTimer(0, 10);
    EXPECT_EQ(m_manager.getSubscriptionCount(), 2u);
    // The target dies inside its own event, while its subscription is busy. The node is freed
    // after the event returns, without using the target again, and the walk goes on to other,
    // whose key is lower.
    tick();
    EXPECT_EQ(m_manager.getSubscriptionCount(), 1u);
    tick();
    // Two ticks before and two after: the deletion cost other no delivery.
    EXPECT_EQ(other.uEvents, 4u);
}

TEST(EventTimerManagerLifetime, WithoutAManagerNothingSubscribes)
{
    // The singleton is shared by the whole process, so the test depends on no manager being alive
    // when it starts.
    ASSERT_EQ(EventTimerManager::getSingleton(), nullptr);
    TimerTarget target;
    EXPECT_EQ(target.setEventTimer(0, 0), nullptr);

    HEventTimer hTimer = nullptr;
    // Shared ownership keeps the record readable after the manager and its bridge are gone.
    std::shared_ptr<const Bridge::tRecord> pRecord;
    {
        EventTimerManager manager;
        pRecord = Bridge::of(manager)->getRecord();
        hTimer = target.setEventTimer(0, 0);
        ASSERT_NE(hTimer, nullptr);
        Bridge::of(manager)->tick();
        EXPECT_EQ(target.uEvents, 1u);
    }
    // The manager freed the subscription without telling its target.
    EXPECT_TRUE(pRecord->bDestroyed);
    EXPECT_EQ(pRecord->uDeinstallCalls, 1u);
    // The platform timer is deinstalled before the bridge is destroyed, not along with it.
    EXPECT_FALSE(pRecord->bInstalledAtDestruction);
    EXPECT_EQ(target.uEvents, 1u);
    EXPECT_EQ(EventTimerManager::getSingleton(), nullptr);
    // The handle's node went with the manager, so the target must not look into it.
    target.killEventTimer(hTimer);
    EXPECT_EQ(target.setEventTimer(0, 0), nullptr);
}

TEST(EventTimerManagerLifetime, DestructorClearsTheSingletonOnlyWhenItIsItself)
{
    auto pFirst = std::make_unique<EventTimerManager>();
    EXPECT_EQ(EventTimerManager::getSingleton(), pFirst.get());
    // The later constructor takes over the singleton while the first manager lives on.
    auto pSecond = std::make_unique<EventTimerManager>();
    EXPECT_EQ(EventTimerManager::getSingleton(), pSecond.get());

    // If this destructor cleared the singleton without comparing, targets could no longer
    // subscribe although pSecond is alive.
    pFirst.reset();
    EXPECT_EQ(EventTimerManager::getSingleton(), pSecond.get());
    TimerTarget target;
    EXPECT_NE(target.setEventTimer(0, 0), nullptr);
    EXPECT_EQ(pSecond->getSubscriptionCount(), 1u);

    // target outlives this manager, so its own destructor later runs with no manager to turn to.
    pSecond.reset();
    EXPECT_EQ(EventTimerManager::getSingleton(), nullptr);
}
