/*
 * Checks how events reach a target by numeric id, either at once through dispatchEvent() or queued
 * by post() until the fake dispatcher's deliverQueued() runs on the delivering thread. A
 * Registration ties a target to its id and ends the link when it is reset or destroyed. The
 * registry and the dispatcher are static state, so the fixture starts them before each test and
 * stops them afterwards. Later tests cover restarts, registration from several threads, and
 * unregistering while a delivery runs.
 */
#include "ui-framework/AsyncEventTargetImpl.h"

#include "fake/FakeAsyncDispatcher.h"
#include "ui-framework/EventTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <set>
#include <thread>
#include <vector>

using namespace Vel::UIA;
using Fake::AsyncDispatcher;

namespace
{

/// Records the codes it receives and the threads they arrive on.
class CodeTarget : public EventTarget
{
public:
    // Records first, then runs the hook, then answers, so a hook may end the registration or block
    // and the code is already noted. The lists have no lock: tests that use other threads read
    // them only after joining those threads.
    bool onEvent(std::uint32_t uId, EventData* pData) override
    {
        collCodes.push_back(uId);
        collThreads.push_back(std::this_thread::get_id());
        // Sticks at false once a single event has arrived without data, so one check at the end
        // covers all deliveries.
        bPayload = bPayload && pData != nullptr;
        if (fnOnEvent)
            fnOnEvent();
        return bAnswer;
    }

    bool bAnswer = true;
    bool bPayload = true;
    std::vector<std::uint32_t> collCodes;
    std::vector<std::thread::id> collThreads;
    std::function<void()> fnOnEvent;
};

class AsyncEventTargetImplTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(AsyncEventTargetImpl::init(false)); }
    void TearDown() override { AsyncEventTargetImpl::deInit(); }
};

} // namespace

TEST_F(AsyncEventTargetImplTest, InitSetsUpTheDispatcherThoughNothingPosts)
{
    EXPECT_TRUE(AsyncDispatcher::isRunning());
    EXPECT_EQ(AsyncDispatcher::getQueuedCount(), 0u);
    // The registry is empty, so even a plausible id such as 1 finds no target and the answer is
    // false.
    EXPECT_FALSE(AsyncEventTargetImpl::dispatchEvent(1, 1));
}

TEST_F(AsyncEventTargetImplTest, DispatchReachesTheRegisteredTargetWithItsAnswer)
{
    CodeTarget target;
    AsyncEventTargetImpl::Registration registration = AsyncEventTargetImpl::registerTarget(target);
    ASSERT_TRUE(registration);

    EXPECT_TRUE(AsyncEventTargetImpl::dispatchEvent(7, registration.getId()));
    target.bAnswer = false;
    EXPECT_FALSE(AsyncEventTargetImpl::dispatchEvent(8, registration.getId()));
    EXPECT_EQ(target.collCodes, (std::vector<std::uint32_t>{7, 8}));
    EXPECT_TRUE(target.bPayload);
}

TEST_F(AsyncEventTargetImplTest, DispatchToAnUnknownIdSendsNothing)
{
    CodeTarget target;
    AsyncEventTargetImpl::Registration registration = AsyncEventTargetImpl::registerTarget(target);
    EXPECT_FALSE(AsyncEventTargetImpl::dispatchEvent(7, registration.getId() + 1));
    // 0 is the id that no registration gets, as the test with many threads checks as well.
    EXPECT_FALSE(AsyncEventTargetImpl::dispatchEvent(7, 0));
    EXPECT_TRUE(target.collCodes.empty());
}

TEST_F(AsyncEventTargetImplTest, EndedRegistrationIsNotReached)
{
    CodeTarget target;
    std::uint32_t uId = 0;
    {
        AsyncEventTargetImpl::Registration registration =
            AsyncEventTargetImpl::registerTarget(target);
        // The move hands the id over and leaves the source empty. Only `moved` ends the
        // registration now, and it does so at the close of this block.
        AsyncEventTargetImpl::Registration moved = std::move(registration);
        EXPECT_FALSE(registration);
        uId = moved.getId();
        registration.reset(); // the moved-from one ends nothing
        EXPECT_TRUE(AsyncEventTargetImpl::dispatchEvent(1, uId));
    }
    EXPECT_FALSE(AsyncEventTargetImpl::dispatchEvent(2, uId));

    AsyncEventTargetImpl::Registration again = AsyncEventTargetImpl::registerTarget(target);
    EXPECT_NE(again.getId(), uId) << "ids are not reused";
    again = AsyncEventTargetImpl::Registration();
    EXPECT_FALSE(AsyncEventTargetImpl::dispatchEvent(3, uId));
    EXPECT_EQ(target.collCodes, std::vector<std::uint32_t>{1});
}

TEST_F(AsyncEventTargetImplTest, TargetMayUnregisterInsideItsOwnDelivery)
{
    CodeTarget target;
    AsyncEventTargetImpl::Registration registration = AsyncEventTargetImpl::registerTarget(target);
    const std::uint32_t uId = registration.getId();
    // The reset runs on the delivering thread, inside the delivery. Unregistering waits for a
    // delivery on another thread; if it waited here too, dispatchEvent() would never return.
    target.fnOnEvent = [&] { registration.reset(); };
    EXPECT_TRUE(AsyncEventTargetImpl::dispatchEvent(1, uId));
    EXPECT_FALSE(AsyncEventTargetImpl::dispatchEvent(2, uId));
}

TEST_F(AsyncEventTargetImplTest, PostsFromOtherThreadsArriveOnTheDeliveringThread)
{
    CodeTarget target;
    AsyncEventTargetImpl::Registration registration = AsyncEventTargetImpl::registerTarget(target);
    const std::uint32_t uId = registration.getId();
    // The poster gets the id by value and never touches the registration, which stays with this
    // thread.
    std::thread poster(
        [uId]
        {
            EXPECT_TRUE(AsyncEventTargetImpl::post(5, uId));
            EXPECT_TRUE(AsyncEventTargetImpl::post(6, uId));
        });
    poster.join();
    EXPECT_TRUE(target.collCodes.empty()) << "posting never delivers inside the call";

    EXPECT_EQ(AsyncDispatcher::deliverQueued(), 2u);
    EXPECT_EQ(target.collCodes, (std::vector<std::uint32_t>{5, 6}));
    // Both deliveries carry the id of the thread that called deliverQueued(), not the poster's,
    // and the codes keep the order 5, 6 in which they were posted.
    EXPECT_EQ(target.collThreads, std::vector<std::thread::id>(2, std::this_thread::get_id()));
}

TEST_F(AsyncEventTargetImplTest, WithoutARegistryNothingRegistersOrArrives)
{
    CodeTarget target;
    AsyncEventTargetImpl::Registration early = AsyncEventTargetImpl::registerTarget(target);
    const std::uint32_t uEarlyId = early.getId();
    // Leaves one post in the queue, so that the count of 0 after deInit() shows it was dropped and
    // not merely never made.
    ASSERT_TRUE(AsyncEventTargetImpl::post(1, uEarlyId));
    AsyncEventTargetImpl::deInit();

    EXPECT_FALSE(AsyncDispatcher::isRunning());
    EXPECT_EQ(AsyncDispatcher::getQueuedCount(), 0u) << "queued posts are dropped";
    EXPECT_FALSE(AsyncEventTargetImpl::registerTarget(target));
    EXPECT_FALSE(AsyncEventTargetImpl::dispatchEvent(1, uEarlyId));
    EXPECT_FALSE(AsyncEventTargetImpl::post(1, uEarlyId));

    // A fresh registry: the registration made in the old one reaches nothing and, when it
    // ends, removes nothing of the new one.
    ASSERT_TRUE(AsyncEventTargetImpl::init(false));
    EXPECT_FALSE(AsyncEventTargetImpl::dispatchEvent(1, uEarlyId));
    AsyncEventTargetImpl::Registration late = AsyncEventTargetImpl::registerTarget(target);
    early.reset();
    EXPECT_TRUE(AsyncEventTargetImpl::dispatchEvent(2, late.getId()));
    EXPECT_EQ(target.collCodes, std::vector<std::uint32_t>{2});
}

TEST_F(AsyncEventTargetImplTest, NoPlatformLeavesTheDispatcherStopped)
{
    // SetUp() has already started the dispatcher, so it is stopped first; otherwise init(true)
    // could not be seen to leave it stopped.
    AsyncEventTargetImpl::deInit();
    ASSERT_TRUE(AsyncEventTargetImpl::init(true));
    EXPECT_FALSE(AsyncDispatcher::isRunning());
    EXPECT_FALSE(AsyncEventTargetImpl::post(1, 1));
    CodeTarget target;
    AsyncEventTargetImpl::Registration registration = AsyncEventTargetImpl::registerTarget(target);
    EXPECT_TRUE(AsyncEventTargetImpl::dispatchEvent(3, registration.getId()))
        << "the registry works without the platform";

    // The first init(false) below starts the stopped dispatcher and the second finds it running,
    // so two calls raise the count by one.
    const unsigned uStarts = AsyncDispatcher::getStartCount();
    ASSERT_TRUE(AsyncEventTargetImpl::init(false));
    EXPECT_TRUE(AsyncDispatcher::isRunning());
    EXPECT_FALSE(AsyncEventTargetImpl::dispatchEvent(4, registration.getId()))
        << "init replaces the registry";
    ASSERT_TRUE(AsyncEventTargetImpl::init(false));
    EXPECT_EQ(AsyncDispatcher::getStartCount(), uStarts + 1) << "a running dispatcher is kept";
}

TEST_F(AsyncEventTargetImplTest, RegistrationsFromManyThreadsGetDistinctIds)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    CodeTarget target;
    // Each thread fills its own inner vector, so push_back() needs no lock. The outer vector has
    // its full size from the start, so the references held by the threads stay valid.
    std::vector<std::vector<AsyncEventTargetImpl::Registration>> collPerThread(kThreads);
    std::vector<std::thread> collThreads;
    for (int i = 0; i < kThreads; ++i)
        collThreads.emplace_back(
            [&target, &collRegistrations = collPerThread[i]]
            {
                for (int j = 0; j < kPerThread; ++j)
                    collRegistrations.push_back(AsyncEventTargetImpl::registerTarget(target));
            });
    for (std::thread& thread : collThreads)
        thread.join();

    std::set<std::uint32_t> collIds;
    for (const auto& collRegistrations : collPerThread)
        for (const AsyncEventTargetImpl::Registration& registration : collRegistrations)
            collIds.insert(registration.getId());
    // 4 threads with 200 registrations each must give 800 different ids; a duplicate would make
    // the set smaller. The registrations are all still alive here.
    EXPECT_EQ(collIds.size(), static_cast<std::size_t>(kThreads * kPerThread));
    EXPECT_EQ(collIds.count(0), 0u);
}

TEST_F(AsyncEventTargetImplTest, UnregisteringFromAnotherThreadWaitsForARunningDelivery)
{
    CodeTarget target;
    AsyncEventTargetImpl::Registration registration = AsyncEventTargetImpl::registerTarget(target);
    const std::uint32_t uId = registration.getId();

    // `entered` tells this thread that the handler is running, and `release` lets the handler
    // return. Between the two the delivery is held open for as long as the test needs.
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    target.fnOnEvent = [&]
    {
        entered.set_value();
        released.wait();
    };
    std::thread delivering([uId] { AsyncEventTargetImpl::dispatchEvent(9, uId); });
    entered.get_future().wait();

    std::atomic<bool> bUnregistering{false};
    std::atomic<bool> bUnregistered{false};
    std::thread unregistering(
        [&]
        {
            bUnregistering = true;
            registration.reset();
            bUnregistered = true;
        });
    // Waits until the other thread is about to call reset(), so that the sleep is not spent before
    // that thread has even started.
    while (!bUnregistering)
        std::this_thread::yield();
    // Room for an unregistration that did not wait to finish; one that waits passes anyway.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The flag has to be read before the release, since afterwards the unregistration completes in
    // any case. It is checked only after both joins, when no thread is left running.
    const bool bEndedDuringDelivery = bUnregistered;
    release.set_value();
    delivering.join();
    unregistering.join();

    EXPECT_FALSE(bEndedDuringDelivery);
    EXPECT_TRUE(bUnregistered);
    EXPECT_FALSE(AsyncEventTargetImpl::dispatchEvent(10, uId));
    EXPECT_EQ(target.collCodes, std::vector<std::uint32_t>{9});
}
