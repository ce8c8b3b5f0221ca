// The application object's platform half on the GLib main loop.
#pragma once

#include "ui-framework/ImplApplication.h"

#include "gp/linux/GLibRef.h"

#include <glib.h>
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <mutex>

namespace Vel::UIA::GTK
{

/// Delayed calls are kept sources of the default main context, ready at now + delay on the
/// monotonic clock and destroyed to cancel; calls for the main thread are idle sources
/// there, so neither ever runs inside the call that asks for it. A function's entry leaves
/// the map before the function runs, and what it throws is reported on standard error
/// rather than unwinding through GLib.
class ImplApplication : public DETAIL::ImplApplication
{
public:
    explicit ImplApplication(Application& application);
    /// Destroys the pending delayed calls and the pending quit; none of them runs later.
    ~ImplApplication() override;

    void postCommandExecuteEvent(int iCommand) override;
    TimerHandle executeAfter(std::chrono::microseconds delay, std::function<void()> fn) override;
    void cancelTimer(TimerHandle hTimer) override;
    void executeOnMainThread(std::function<void()> fn) override;
    void setMenu(const HMenuBar& menuBar) override;
    void onMainWindowChanged() override;

    /// Delayed calls neither run nor cancelled yet; any thread.
    std::size_t getPendingCount() const;
    /// The source of a pending delayed call, or null; for tests.
    GSource* getPendingSource(TimerHandle hTimer) const;

    /// Runs `fn`, reporting on standard error what it throws under `pszWhat`.
    static void callReporting(const std::function<void()>& fn, const char* pszWhat) noexcept;

private:
    struct tDelayedCall;

    static gboolean onDelayedCall(gpointer pData);
    /// Follows the bar `setMenu` installed until it is destroyed (with the window that
    /// held it): a destroyed bar is never installed again.
    void watchMenuBar(GtkWidget* pBar);

    mutable std::mutex m_mutex;
    std::map<TimerHandle, GP::DETAIL::UniqueAttachedGSource> m_mapPending;
    TimerHandle m_uNextHandle = 0;
    /// The quit request waiting for its turn of the main loop; main thread only.
    GP::DETAIL::UniqueAttachedGSource m_pQuitIdle;
    /// The application's bar while it lives, and its destroy handler; main thread only.
    GtkWidget* m_pLiveMenuBar = nullptr;
    gulong m_uMenuBarDestroyHandler = 0;
};

} // namespace Vel::UIA::GTK
