// The display list from GDK's monitors, refreshed one second after each monitor change.
#include "ui-framework/linux/DisplayManagerOSImpl.h"

#include "gp/linux/GLibRef.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace Vel::UIA
{

namespace
{

/// Pending refreshes, each source ours until it has run.
std::map<GSource*, GP::DETAIL::UniqueAttachedGSource> g_activeTimers;

/// The display and screen whose monitor signals we follow, and the handlers.
GP::DETAIL::UniqueGObject<GdkDisplay> g_pFollowed;
GP::DETAIL::UniqueGObject<GdkScreen> g_pFollowedScreen;
gulong g_uAddedHandler = 0;
gulong g_uRemovedHandler = 0;
gulong g_uChangedHandler = 0;

GP::Rect rectOf(const GdkRectangle& rect)
{
    return {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

DisplayManager::OSImpl::tMonitor monitorOf(GdkMonitor* pMonitor)
{
    GdkRectangle geometry{};
    GdkRectangle workarea{};
    gdk_monitor_get_geometry(pMonitor, &geometry);
    gdk_monitor_get_workarea(pMonitor, &workarea);
    return {rectOf(geometry), rectOf(workarea), double(gdk_monitor_get_scale_factor(pMonitor))};
}

void widen(GP::Rect& bounds, const GP::Rect& frame)
{
    bounds = {std::min(bounds.left, frame.left), std::min(bounds.top, frame.top),
              std::max(bounds.right, frame.right), std::max(bounds.bottom, frame.bottom)};
}

} // namespace

bool DisplayManager::init()
{
    if (!s_bInited)
    {
        s_bInited = true;
        OSImpl::follow();
        onDisplayChange();
    }
    return !s_collDisplays.empty();
}

void DisplayManager::deInit()
{
    if (!s_bInited)
        return;
    s_bInited = false;
    s_collDisplays.clear();
    OSImpl::stopFollowing();
    OSImpl::dropPendingRefreshes();
}

void DisplayManager::onDisplayChange()
{
    s_collDisplays.clear();
    s_rectDisplayBounds = {0, 0, 1, 1};
    // Worked out afresh below: a flag of the previous list says nothing of an empty one.
    s_bVerticalDisplays = false;
    const std::vector<OSImpl::tMonitor> collMonitors =
        OSImpl::s_pfnMonitors ? OSImpl::s_pfnMonitors() : OSImpl::readMonitors();
    if (collMonitors.empty())
        return;
    for (const OSImpl::tMonitor& monitor : collMonitors)
    {
        // An output going off may show for a moment with no size; no window belongs there.
        if (monitor.frame.isEmpty())
            continue;
        const bool bHighResolution = std::abs(monitor.dScale - 1.0) > double(0.001f);
        s_collDisplays.push_back(
            Display{monitor.frame, monitor.visibleFrame, bHighResolution, true});
        widen(s_rectDisplayBounds, monitor.frame);
    }
    if (s_collDisplays.empty())
    {
        // The primary monitor alone, whatever it looks like.
        const OSImpl::tMonitor& primary = collMonitors.front();
        s_collDisplays.push_back(Display{primary.frame, primary.visibleFrame, false, true});
        s_rectDisplayBounds = primary.frame;
        return;
    }
    detectVerticalLayout();
    // Stable: displays on the same edge keep the platform's order, the primary first.
    std::stable_sort(s_collDisplays.begin(), s_collDisplays.end(),
                     Display::tSorter{s_bVerticalDisplays});
}

std::vector<DisplayManager::OSImpl::tMonitor> DisplayManager::OSImpl::readMonitors()
{
    GdkDisplay* pDisplay = gdk_display_get_default();
    if (!pDisplay)
        return {};
    std::vector<tMonitor> collMonitors;
    GdkMonitor* pPrimary = gdk_display_get_primary_monitor(pDisplay);
    if (pPrimary)
        collMonitors.push_back(monitorOf(pPrimary));
    const int iCount = gdk_display_get_n_monitors(pDisplay);
    for (int i = 0; i < iCount; ++i)
    {
        GdkMonitor* pMonitor = gdk_display_get_monitor(pDisplay, i);
        if (pMonitor && pMonitor != pPrimary)
            collMonitors.push_back(monitorOf(pMonitor));
    }
    return collMonitors;
}

std::vector<GSource*> DisplayManager::OSImpl::getPendingRefreshes()
{
    std::vector<GSource*> collSources;
    for (const auto& entry : g_activeTimers)
        collSources.push_back(entry.first);
    return collSources;
}

void DisplayManager::OSImpl::follow()
{
    GdkDisplay* pDisplay = gdk_display_get_default();
    if (!pDisplay || g_pFollowed)
        return;
    g_pFollowed.reset(GDK_DISPLAY(g_object_ref(pDisplay)));
    g_uAddedHandler =
        g_signal_connect(pDisplay, "monitor-added", G_CALLBACK(&onMonitorAddedOrRemoved), nullptr);
    g_uRemovedHandler = g_signal_connect(pDisplay, "monitor-removed",
                                         G_CALLBACK(&onMonitorAddedOrRemoved), nullptr);
    // A new mode or arrangement keeps the monitors: only the screen reports it.
    g_pFollowedScreen.reset(GDK_SCREEN(g_object_ref(gdk_display_get_default_screen(pDisplay))));
    g_uChangedHandler = g_signal_connect(g_pFollowedScreen.get(), "monitors-changed",
                                         G_CALLBACK(&onMonitorsChanged), nullptr);
}

void DisplayManager::OSImpl::stopFollowing()
{
    if (!g_pFollowed)
        return;
    g_signal_handler_disconnect(g_pFollowed.get(), std::exchange(g_uAddedHandler, 0));
    g_signal_handler_disconnect(g_pFollowed.get(), std::exchange(g_uRemovedHandler, 0));
    g_signal_handler_disconnect(g_pFollowedScreen.get(), std::exchange(g_uChangedHandler, 0));
    g_pFollowedScreen.reset();
    g_pFollowed.reset();
}

void DisplayManager::OSImpl::dropPendingRefreshes()
{
    // Destroying a source runs no code of ours, so the set is not touched meanwhile.
    g_activeTimers.clear();
}

void DisplayManager::OSImpl::onMonitorAddedOrRemoved(GdkDisplay*, GdkMonitor*, gpointer)
{
    armRefresh();
}

void DisplayManager::OSImpl::onMonitorsChanged(GdkScreen*, gpointer)
{
    armRefresh();
}

void DisplayManager::OSImpl::armRefresh()
{
    // One refresh per report, none coalesced: a change reported twice refreshes twice.
    GSource* pSource = g_timeout_source_new(kRefreshDelayMs);
    g_source_set_name(pSource, "display list refresh");
    g_source_set_callback(pSource, &onRefresh, pSource, nullptr);
    g_source_attach(pSource, nullptr);
    g_activeTimers.emplace(pSource, GP::DETAIL::UniqueAttachedGSource(pSource));
}

gboolean DisplayManager::OSImpl::onRefresh(gpointer pSource)
{
    // Ours until the end of this call, even when the application ends the manager meanwhile.
    auto node = g_activeTimers.extract(static_cast<GSource*>(pSource));
    onDisplayChange();
    if (s_pfnNotifyApplication)
        s_pfnNotifyApplication();
    return G_SOURCE_REMOVE;
}

} // namespace Vel::UIA
