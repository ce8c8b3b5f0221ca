// The application's deferred and delayed calls on the GLib main loop.
#include "ui-framework/linux/ImplApplication.h"

#include "gp/linux/GLibRef.h"
#include "support/VirtualDisplay.h"
#include "ui-framework/Application.h"

#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Vel::UIA;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Vel::GP::DETAIL::UniqueGSource;
using Vel::Test::VirtualDisplay;

namespace
{

/// An application of its own (no module needed) and its GLib half.
class ImplApplicationGtk : public ::testing::Test
{
protected:
    // The reference form of dynamic_cast throws std::bad_cast if getImpl() returns another
    // implementation, so a test fails there rather than on a null pointer. It needs a live
    // m_pApplication and must not be called after reset().
    GTK::ImplApplication& impl()
    {
        return dynamic_cast<GTK::ImplApplication&>(m_pApplication->getImpl());
    }

    /// Runs the main context until `fnCondition` holds; false after 10 s.
    static bool pumpUntil(const std::function<bool()>& fnCondition)
    {
        return VirtualDisplay::pumpUntil(fnCondition, 10s);
    }

    // GoogleTest builds a new fixture for each test, so every test gets its own application, and
    // its timer handles start again at 0.
    std::unique_ptr<Application> m_pApplication = std::make_unique<Application>();
};

} // namespace

TEST_F(ImplApplicationGtk, HandlesCountFromZeroAndACancelledCallNeverRuns)
{
    std::vector<int> collRan;
    // Each function pushes the handle number it is expected to get, so collRan shows which handles
    // ran and in what order.
    EXPECT_EQ(m_pApplication->executeAfter(1ms, [&] { collRan.push_back(0); }), 0u);
    EXPECT_EQ(m_pApplication->executeAfter(2ms, [&] { collRan.push_back(1); }), 1u);
    m_pApplication->cancelTimer(0);
    // Checked before anything is pumped: the entry goes at the moment of cancelling, not when its
    // time comes.
    EXPECT_EQ(impl().getPendingCount(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return !collRan.empty(); }));
    // Long enough for handle 0's time to have passed too.
    std::this_thread::sleep_for(5ms);
    // Runs whatever is ready until the context has nothing more to dispatch. If handle 0 were
    // still armed, its 0 would land in collRan here at the latest.
    pumpUntil([] { return !g_main_context_pending(nullptr); });
    EXPECT_THAT(collRan, ElementsAre(1));
    EXPECT_EQ(impl().getPendingCount(), 0u);

    // Handle 1 has already run and 99 was never given out. Cancelling either changes nothing, and
    // the next handle is still 2.
    m_pApplication->cancelTimer(1);
    m_pApplication->cancelTimer(99);
    EXPECT_EQ(m_pApplication->executeAfter(1ms, [] {}), 2u) << "handles are never reused";
}

TEST_F(ImplApplicationGtk, ADelayedCallIsReadyAtNowPlusTheDelayOnTheMonotonicClock)
{
    // Two clock readings enclose the call because the exact moment executeAfter starts counting
    // can't be known. GLib's monotonic time is in microseconds, so 250 ms adds 250000 to both
    // bounds.
    const gint64 iBefore = g_get_monotonic_time();
    const TimerHandle hTimer = m_pApplication->executeAfter(250ms, [] {});
    const gint64 iAfter = g_get_monotonic_time();
    // The test takes a reference of its own, so the source can still be examined after cancelTimer
    // has destroyed it.
    const UniqueGSource pSource(g_source_ref(impl().getPendingSource(hTimer)));
    EXPECT_EQ(g_source_get_context(pSource.get()), g_main_context_default());
    EXPECT_GE(g_source_get_ready_time(pSource.get()), iBefore + 250000);
    EXPECT_LE(g_source_get_ready_time(pSource.get()), iAfter + 250000);
    m_pApplication->cancelTimer(hTimer);
    EXPECT_TRUE(g_source_is_destroyed(pSource.get())) << "cancelling destroys the source";
}

TEST_F(ImplApplicationGtk, CallsFromAnotherThreadRunOnTheMainThread)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> collThreads;
    std::atomic<TimerHandle> hCancelled{0};
    std::thread other(
        [&]
        {
            m_pApplication->executeOnMainThread(
                [&] { collThreads.push_back(std::this_thread::get_id()); });
            m_pApplication->executeAfter(1ms, [&]
                                         { collThreads.push_back(std::this_thread::get_id()); });
            // A default thread id belongs to no running thread. If the cancelled call ran after
            // all, it would add this third, foreign element and the final comparison would fail.
            hCancelled = m_pApplication->executeAfter(1ms, [&] { collThreads.push_back({}); });
            m_pApplication->cancelTimer(hCancelled);
        });
    // Nothing is pumped before the join, so all calls are made, and one is cancelled, while the
    // main loop stands still.
    other.join();
    // The first executeAfter took handle 0 and this one took 1, so executeOnMainThread uses up no
    // timer handle.
    EXPECT_EQ(hCancelled.load(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return collThreads.size() >= 2; }));
    std::this_thread::sleep_for(5ms);
    pumpUntil([] { return !g_main_context_pending(nullptr); });
    EXPECT_THAT(collThreads, ElementsAre(mainThread, mainThread));
}

TEST_F(ImplApplicationGtk, ACallThatCancelsItselfOrAnotherLeavesNoEntryBehind)
{
    TimerHandle hSelf = 0;
    TimerHandle hOther = 0;
    int iRuns = 0;
    // The handles are captured by reference because neither is known yet when the lambda is made.
    // Both are assigned before the first pump, so the function cancels 0 (itself, while running)
    // and 1.
    hSelf = m_pApplication->executeAfter(1ms,
                                         [&]
                                         {
                                             ++iRuns;
                                             m_pApplication->cancelTimer(hSelf);
                                             m_pApplication->cancelTimer(hOther);
                                         });
    // Adding 100 keeps the two functions apart in one counter: 1 means only the first ran, 101
    // means both did.
    hOther = m_pApplication->executeAfter(50ms, [&] { iRuns += 100; });
    ASSERT_TRUE(pumpUntil([&] { return iRuns > 0; }));
    EXPECT_EQ(iRuns, 1);
    EXPECT_EQ(impl().getPendingCount(), 0u);
}

TEST_F(ImplApplicationGtk, AnEmptyOrThrowingFunctionIsReportedAndTheLoopGoesOn)
{
    bool bLaterRan = false;
    ::testing::internal::CaptureStderr();
    // Calling an empty std::function throws std::bad_function_call. Its text differs between
    // standard libraries, so the check below covers only the fixed start of the report.
    m_pApplication->executeAfter(1ms, std::function<void()>());
    m_pApplication->executeOnMainThread([] { throw std::runtime_error("broken call"); });
    m_pApplication->executeAfter(2ms, [&] { bLaterRan = true; });
    // The result is stored instead of asserted, because an early return would leave stderr
    // captured. The capture has to end first.
    const bool bRan = pumpUntil([&] { return bLaterRan; });
    const std::string strErrors = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(bRan);
    EXPECT_THAT(strErrors, HasSubstr("executeAfter: the function threw"));
    EXPECT_THAT(strErrors, HasSubstr("executeOnMainThread: the function threw: broken call"));
    EXPECT_EQ(impl().getPendingCount(), 0u) << "the empty call's entry went before it ran";
}

TEST_F(ImplApplicationGtk, ExecuteOnMainThreadNeverRunsInsideTheCall)
{
    // No main loop runs here, and the call comes from the main thread.
    bool bRan = false;
    m_pApplication->executeOnMainThread([&] { bRan = true; });
    EXPECT_FALSE(bRan);
    EXPECT_TRUE(pumpUntil([&] { return bRan; }));
}

TEST_F(ImplApplicationGtk, DestroyingTheApplicationCancelsThePendingCalls)
{
    bool bRan = false;
    const TimerHandle hTimer = m_pApplication->executeAfter(1ms, [&] { bRan = true; });
    // This reference outlives the application, so the source's destroyed flag can be read after
    // the reset.
    const UniqueGSource pSource(g_source_ref(impl().getPendingSource(hTimer)));
    m_pApplication->postQuit(); // a quit still waiting goes as well
    m_pApplication.reset();
    EXPECT_TRUE(g_source_is_destroyed(pSource.get()));
    std::this_thread::sleep_for(5ms);
    // The 1 ms have passed by now, so a source left attached to the default context would fire in
    // this pump and set bRan.
    pumpUntil([] { return !g_main_context_pending(nullptr); });
    EXPECT_FALSE(bRan);
}
