// The display list from GDK's monitors, refreshed one second after each monitor change.
#pragma once

#include "ui-framework/DisplayManager.h"

#include <gdk/gdk.h>
#include <glib.h>

#include <vector>

namespace Vel::UIA
{

/// Reads the monitors of GDK's default display, in X root coordinates, and follows its
/// monitor-added and monitor-removed signals and its screen's monitors-changed (a new mode or
/// arrangement): each arms a one-shot refresh of its own one second later, which rebuilds the
/// list and then notifies the application. Main thread.
class DisplayManager::OSImpl
{
public:
    /// One monitor as the platform gives it.
    struct tMonitor
    {
        GP::Rect frame;
        /// The frame without panels and docks.
        GP::Rect visibleFrame;
        double dScale = 1.0;
    };
    /// The monitors, the primary one first; empty when there are none.
    using MonitorsFunction = std::vector<tMonitor> (*)();

    /// Where the list comes from; null = GDK's default display. For the tests: the monitors
    /// of an X server are not theirs to change.
    static inline MonitorsFunction s_pfnMonitors = nullptr;

    static constexpr guint kRefreshDelayMs = 1000;

    /// The monitors of GDK's default display, the primary one first; none without a display.
    static std::vector<tMonitor> readMonitors();
    /// The refreshes armed and not yet run.
    static std::vector<GSource*> getPendingRefreshes();

private:
    friend class DisplayManager;

    static void follow();
    static void stopFollowing();
    static void dropPendingRefreshes();
    static void onMonitorAddedOrRemoved(GdkDisplay*, GdkMonitor*, gpointer);
    static void onMonitorsChanged(GdkScreen*, gpointer);
    static void armRefresh();
    static gboolean onRefresh(gpointer pSource);
};

} // namespace Vel::UIA
