// The platform half of the application object.
#pragma once

#include "ui-framework/IApplication.h"

#include <chrono>
#include <functional>

namespace Vel::UIA
{

class Application;
class HMenuBar;

namespace DETAIL
{

/// Created last by the application's constructor and deleted first by its destructor,
/// which cancels the delayed calls still pending. `executeAfter`, `cancelTimer` and
/// `executeOnMainThread` may be called from any thread; the functions always run on the
/// main thread, never inside the call. The rest is main thread only.
class ImplApplication
{
public:
    explicit ImplApplication(Application& application)
        : m_application(application)
    {
    }
    virtual ~ImplApplication() = default;
    ImplApplication(const ImplApplication&) = delete;
    ImplApplication& operator=(const ImplApplication&) = delete;

    /// For 'quit': runs the platform's terminate path on a later turn of the main loop.
    /// Other commands are ignored.
    virtual void postCommandExecuteEvent(int iCommand) = 0;
    /// Calls `fn` on the main thread once `delay` has passed (counted on a monotonic
    /// clock), unless cancelled first. Handles count from 0.
    virtual TimerHandle executeAfter(std::chrono::microseconds delay, std::function<void()> fn) = 0;
    /// A call not yet started will not run; unknown and finished handles are ignored.
    virtual void cancelTimer(TimerHandle hTimer) = 0;
    /// Calls `fn` on the main thread later.
    virtual void executeOnMainThread(std::function<void()> fn) = 0;
    /// Installs the application's menu bar natively, now or when the main window comes.
    virtual void setMenu(const HMenuBar& menuBar) = 0;
    /// The application's main window link changed (it may be null now).
    virtual void onMainWindowChanged() = 0;

    Application& getApplication() const { return m_application; }

private:
    Application& m_application;
};

/// The platform factory, defined by the one platform half linked into the program.
ImplApplication* createImplApplication(Application& application);

} // namespace DETAIL

} // namespace Vel::UIA
