// The tests' platform half of the application object.
#include "fake/FakeImplApplication.h"

#include "ui-framework/EventData.h"

#include <utility>

namespace Vel::UIA
{

// Logs the application's requests as text and holds deferred calls until runPending executes them.
// executeOnMainThread appends to a vector, while executeAfter fills a map by handle, from which
// cancelTimer can remove a call. A static pointer leads tests to the newest object.
DETAIL::ImplApplication* DETAIL::createImplApplication(Application& application)
{
    return new Fake::ImplApplication(application);
}

namespace Fake
{

ImplApplication::ImplApplication(Application& application)
    : DETAIL::ImplApplication(application)
{
    s_pLatest = this;
}

ImplApplication::~ImplApplication()
{
    // An older object that dies after a newer one was made must not clear the pointer to the newer
    // one.
    if (s_pLatest == this)
        s_pLatest = nullptr;
}

void ImplApplication::postCommandExecuteEvent(int iCommand)
{
    m_collCalls.push_back(static_cast<std::uint32_t>(iCommand) == CommandEventData::kCommandQuit
                              ? "post quit"
                              : "post " + std::to_string(iCommand));
}

TimerHandle ImplApplication::executeAfter(std::chrono::microseconds, std::function<void()> fn)
{
    // The delay is ignored. Handles count up from 0, so 0 is a valid handle and map order is
    // request order.
    const TimerHandle hTimer = m_uNextHandle++;
    m_mapDelayed.emplace(hTimer, std::move(fn));
    return hTimer;
}

void ImplApplication::cancelTimer(TimerHandle hTimer)
{
    m_mapDelayed.erase(hTimer);
}

void ImplApplication::executeOnMainThread(std::function<void()> fn)
{
    m_collQueued.push_back(std::move(fn));
}

void ImplApplication::setMenu(const HMenuBar&)
{
    m_collCalls.emplace_back("setMenu");
}

void ImplApplication::onMainWindowChanged()
{
    m_collCalls.emplace_back("mainWindow");
}

std::size_t ImplApplication::runPending()
{
    std::size_t uRun = 0;
    // The member is emptied before the first call runs, so a call may queue another without
    // disturbing this loop; the new one waits for the next runPending.
    for (auto& fn : std::exchange(m_collQueued, {}))
    {
        fn();
        ++uRun;
    }
    // Taken only after the queued calls ran, so timers they add or cancel count in this round.
    // Once this loop has begun, cancelTimer no longer finds the calls being run.
    for (auto& [hTimer, fn] : std::exchange(m_mapDelayed, {}))
    {
        fn();
        ++uRun;
    }
    return uRun;
}

} // namespace Fake

} // namespace Vel::UIA
