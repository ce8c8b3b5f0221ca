// The tests' platform half of the application object: records its requests and runs the
// deferred calls when told.
#pragma once

#include "ui-framework/ImplApplication.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Vel::UIA::Fake
{

/// What `DETAIL::createImplApplication` makes here. Nothing runs by itself: a test runs
/// the queued and delayed calls with `runPending`.
class ImplApplication : public DETAIL::ImplApplication
{
public:
    explicit ImplApplication(Application& application);
    ~ImplApplication() override;

    void postCommandExecuteEvent(int iCommand) override;
    TimerHandle executeAfter(std::chrono::microseconds delay, std::function<void()> fn) override;
    void cancelTimer(TimerHandle hTimer) override;
    void executeOnMainThread(std::function<void()> fn) override;
    void setMenu(const HMenuBar& menuBar) override;
    void onMainWindowChanged() override;

    /// Runs the queued main-thread calls, then the delayed ones in handle order, each once;
    /// answers how many ran.
    std::size_t runPending();
    std::size_t getPendingDelayedCount() const { return m_mapDelayed.size(); }

    /// One line per request, e.g. "post quit", "setMenu", "mainWindow".
    std::vector<std::string> m_collCalls;

    /// The implementation made last, while it lives; else null.
    static ImplApplication* getLatest() { return s_pLatest; }

private:
    std::map<TimerHandle, std::function<void()>> m_mapDelayed;
    std::vector<std::function<void()>> m_collQueued;
    TimerHandle m_uNextHandle = 0;

    static inline ImplApplication* s_pLatest = nullptr;
};

} // namespace Vel::UIA::Fake
