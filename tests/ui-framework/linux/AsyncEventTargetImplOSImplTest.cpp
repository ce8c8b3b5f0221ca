/*
 * Checks that codes posted from a worker thread wait for the main loop and reach their target on
 * the main thread in order, while a post from the main thread arrives before the call returns. The
 * fixture empties the default main context, starts the dispatcher and registers a recording
 * target, whose registration gives the id to post to. The worker is joined before anything is
 * checked, so its posts are queued but not delivered until the test runs the loop. Tests that
 * restart the dispatcher must register the target again.
 */
#include "ui-framework/AsyncEventTargetImpl.h"

#include "support/VirtualDisplay.h"
#include "ui-framework/EventData.h"
#include "ui-framework/EventTarget.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace Vel::UIA;
using namespace std::chrono_literals;
using Vel::Test::VirtualDisplay;

namespace
{

/// Records the codes it receives and the threads they arrive on.
class CodeTarget : public EventTarget
{
public:
    bool onEvent(std::uint32_t uId, EventData*) override
    {
        // No lock guards the two lists: deliveries are expected on the main thread, which is also
        // the one that reads them.
        collCodes.push_back(uId);
        collThreads.push_back(std::this_thread::get_id());
        return true;
    }

    std::vector<std::uint32_t> collCodes;
    std::vector<std::thread::id> collThreads;
};

/// Runs the default main context until it has nothing ready; false after 10 s of work.
bool drainMainContext()
{
    // A null context means the default one, which earlier tests in the same process may have left
    // with work.
    return VirtualDisplay::pumpUntil([] { return !g_main_context_pending(nullptr); }, 10s);
}

class AsyncDispatcherGtk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(drainMainContext());
        ASSERT_TRUE(AsyncEventTargetImpl::init(false));
        m_registration = AsyncEventTargetImpl::registerTarget(m_target);
        ASSERT_TRUE(m_registration);
    }
    void TearDown() override
    {
        // The registration is given up while the dispatcher it belongs to is still running.
        m_registration.reset();
        AsyncEventTargetImpl::deInit();
    }

    /// Posts the codes from a thread of its own, which has ended on return.
    void postFromWorker(std::vector<std::uint32_t> collCodes)
    {
        // Joining at once means that all posts are made, and the main loop has not run, when this
        // returns.
        std::thread(
            [this, collCodes]
            {
                for (std::uint32_t uCode : collCodes)
                    EXPECT_TRUE(AsyncEventTargetImpl::post(uCode, m_registration.getId()));
            })
            .join();
    }

    CodeTarget m_target;
    AsyncEventTargetImpl::Registration m_registration;
};

} // namespace

TEST_F(AsyncDispatcherGtk, WorkerPostsLandOnTheMainThreadInOrder)
{
    postFromWorker({5, 6, 7});
    EXPECT_TRUE(m_target.collCodes.empty()) << "deferred to the main loop";
    EXPECT_TRUE(VirtualDisplay::pumpUntil([&] { return m_target.collCodes.size() == 3; }, 10s));
    EXPECT_EQ(m_target.collCodes, (std::vector<std::uint32_t>{5, 6, 7}));
    for (const std::thread::id& id : m_target.collThreads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(AsyncDispatcherGtk, MainThreadPostDispatchesAtOnce)
{
    EXPECT_TRUE(AsyncEventTargetImpl::post(9, m_registration.getId()));
    EXPECT_EQ(m_target.collCodes, std::vector<std::uint32_t>{9});
    // The result says only that the post was accepted; the size check below shows that nobody
    // received it.
    EXPECT_TRUE(AsyncEventTargetImpl::post(10, m_registration.getId() + 1))
        << "an unknown id is the registry's business, not the dispatcher's";
    EXPECT_EQ(m_target.collCodes.size(), 1u);
}

TEST_F(AsyncDispatcherGtk, PostsQueuedAtDeInitAreDroppedAndNoneAfterwards)
{
    postFromWorker({1, 2});
    AsyncEventTargetImpl::deInit();
    EXPECT_FALSE(AsyncEventTargetImpl::post(3, m_registration.getId()));
    // A new run with a new registry, the target registered again: the old posts stay lost.
    ASSERT_TRUE(AsyncEventTargetImpl::init(false));
    m_registration = AsyncEventTargetImpl::registerTarget(m_target);
    // Gives any post left over from the first run the chance to arrive, so that the empty list
    // means something.
    ASSERT_TRUE(drainMainContext());
    EXPECT_TRUE(m_target.collCodes.empty());

    postFromWorker({4});
    EXPECT_TRUE(VirtualDisplay::pumpUntil([&] { return !m_target.collCodes.empty(); }, 10s));
    EXPECT_EQ(m_target.collCodes, std::vector<std::uint32_t>{4});
}

TEST_F(AsyncDispatcherGtk, WithoutThePlatformNothingIsPosted)
{
    AsyncEventTargetImpl::deInit();
    ASSERT_TRUE(AsyncEventTargetImpl::init(true));
    m_registration = AsyncEventTargetImpl::registerTarget(m_target);
    // Refused even on the main thread, whereas dispatchEvent below still reaches the target
    // directly.
    EXPECT_FALSE(AsyncEventTargetImpl::post(1, m_registration.getId()));
    EXPECT_TRUE(AsyncEventTargetImpl::dispatchEvent(2, m_registration.getId()));
    EXPECT_EQ(m_target.collCodes, std::vector<std::uint32_t>{2});
}
