// The application object's platform half on the GLib main loop.
#include "ui-framework/linux/ImplApplication.h"

#include "ui-framework/Application.h"
#include "ui-framework/EventData.h"
#include "ui-framework/Window.h"
#include "ui-framework/WindowImpl.h"
#include "ui-framework/linux/AppDelegate.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace Vel::UIA
{

DETAIL::ImplApplication* DETAIL::createImplApplication(Application& application)
{
    return new GTK::ImplApplication(application);
}

namespace GTK
{

namespace
{

/// Ready by its ready time alone: no prepare or check of its own.
GSourceFuncs s_delayedCallFuncs = {nullptr,
                                   nullptr,
                                   [](GSource*, GSourceFunc fnCallback, gpointer pData) -> gboolean
                                   { return fnCallback ? fnCallback(pData) : G_SOURCE_REMOVE; },
                                   nullptr,
                                   nullptr,
                                   nullptr};

gboolean runMainThreadCall(gpointer pData)
{
    ImplApplication::callReporting(*static_cast<std::function<void()>*>(pData),
                                   "executeOnMainThread");
    return G_SOURCE_REMOVE;
}

} // namespace

struct ImplApplication::tDelayedCall
{
    ImplApplication* pOwner;
    TimerHandle hTimer;
    std::function<void()> fn;
};

ImplApplication::ImplApplication(Application& application)
    : DETAIL::ImplApplication(application)
{
}

ImplApplication::~ImplApplication()
{
    std::map<TimerHandle, GP::DETAIL::UniqueAttachedGSource> mapPending;
    {
        std::lock_guard lock(m_mutex);
        mapPending.swap(m_mapPending);
    }
    // Destroyed outside the lock: a source's destroy notify frees its function, whose
    // captures may end in code that asks for calls again.
    mapPending.clear();
    m_pQuitIdle.reset();
    watchMenuBar(nullptr);
}

void ImplApplication::postCommandExecuteEvent(int iCommand)
{
    if (static_cast<std::uint32_t>(iCommand) != CommandEventData::kCommandQuit || m_pQuitIdle)
        return;
    GSource* pSource = g_idle_source_new();
    g_source_set_priority(pSource, G_PRIORITY_DEFAULT);
    g_source_set_name(pSource, "application quit");
    g_source_set_callback(
        pSource,
        [](gpointer pData) -> gboolean
        {
            // The terminate path may delete this object, and the source with it.
            auto* pSelf = static_cast<ImplApplication*>(pData);
            GP::DETAIL::UniqueAttachedGSource pFired = std::move(pSelf->m_pQuitIdle);
            AppDelegate::requestTerminate();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    g_source_attach(pSource, nullptr);
    m_pQuitIdle.reset(pSource);
}

TimerHandle ImplApplication::executeAfter(std::chrono::microseconds delay, std::function<void()> fn)
{
    GSource* pSource = g_source_new(&s_delayedCallFuncs, sizeof(GSource));
    g_source_set_name(pSource, "delayed call");
    const gint64 iDelay = std::max<std::chrono::microseconds::rep>(delay.count(), 0);
    g_source_set_ready_time(pSource, g_get_monotonic_time() + iDelay);

    std::lock_guard lock(m_mutex);
    const TimerHandle hTimer = m_uNextHandle++;
    g_source_set_callback(pSource, &onDelayedCall, new tDelayedCall{this, hTimer, std::move(fn)},
                          [](gpointer pData) { delete static_cast<tDelayedCall*>(pData); });
    // Under the lock: a cancel from another thread finds the entry once the call can run.
    g_source_attach(pSource, nullptr);
    m_mapPending.emplace(hTimer, GP::DETAIL::UniqueAttachedGSource(pSource));
    return hTimer;
}

void ImplApplication::cancelTimer(TimerHandle hTimer)
{
    GP::DETAIL::UniqueAttachedGSource pSource;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_mapPending.find(hTimer);
        if (it == m_mapPending.end())
            return;
        pSource = std::move(it->second);
        m_mapPending.erase(it);
    }
}

void ImplApplication::executeOnMainThread(std::function<void()> fn)
{
    g_idle_add_full(G_PRIORITY_DEFAULT, &runMainThreadCall,
                    new std::function<void()>(std::move(fn)),
                    [](gpointer pData) { delete static_cast<std::function<void()>*>(pData); });
}

void ImplApplication::setMenu(const HMenuBar& menuBar)
{
    watchMenuBar(static_cast<GtkWidget*>(menuBar.getNativeMenu()));
    onMainWindowChanged();
}

void ImplApplication::watchMenuBar(GtkWidget* pBar)
{
    if (pBar == m_pLiveMenuBar)
        return;
    if (m_pLiveMenuBar && m_uMenuBarDestroyHandler)
        g_signal_handler_disconnect(m_pLiveMenuBar, m_uMenuBarDestroyHandler);
    m_pLiveMenuBar = pBar;
    m_uMenuBarDestroyHandler = 0;
    if (pBar)
        m_uMenuBarDestroyHandler =
            g_signal_connect(pBar, "destroy",
                             G_CALLBACK(+[](GtkWidget*, gpointer pData)
                                        {
                                            auto* pSelf = static_cast<ImplApplication*>(pData);
                                            pSelf->m_pLiveMenuBar = nullptr;
                                            pSelf->m_uMenuBarDestroyHandler = 0;
                                        }),
                             this);
}

void ImplApplication::onMainWindowChanged()
{
    // The bar lives in the main window's menu slot: installed now, or when a main window
    // comes (the application builds its bar before its window).
    const HMenuBar& menuBar = getApplication().getMenuBar();
    Window* pMainWindow = getApplication().getMainWindow();
    if (m_pLiveMenuBar && menuBar.getNativeMenu() == m_pLiveMenuBar && pMainWindow &&
        pMainWindow->getImpl())
        pMainWindow->getImpl()->setMenu(menuBar);
}

std::size_t ImplApplication::getPendingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_mapPending.size();
}

GSource* ImplApplication::getPendingSource(TimerHandle hTimer) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_mapPending.find(hTimer);
    return it == m_mapPending.end() ? nullptr : it->second.get();
}

void ImplApplication::callReporting(const std::function<void()>& fn, const char* pszWhat) noexcept
{
    try
    {
        fn();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s: the function threw: %s\n", pszWhat, e.what());
    }
    catch (...)
    {
        std::fprintf(stderr, "%s: the function threw\n", pszWhat);
    }
}

gboolean ImplApplication::onDelayedCall(gpointer pData)
{
    auto* pCall = static_cast<tDelayedCall*>(pData);
    GP::DETAIL::UniqueAttachedGSource pSource;
    {
        std::lock_guard lock(pCall->pOwner->m_mutex);
        auto it = pCall->pOwner->m_mapPending.find(pCall->hTimer);
        if (it == pCall->pOwner->m_mapPending.end())
            return G_SOURCE_REMOVE; // cancelled meanwhile
        pSource = std::move(it->second);
        pCall->pOwner->m_mapPending.erase(it);
    }
    // Our reference is dropped only after the function: the dispatch holds one too, and
    // the function data lives as long as the source.
    const std::function<void()> fn = std::move(pCall->fn);
    callReporting(fn, "executeAfter");
    return G_SOURCE_REMOVE;
}

} // namespace GTK

} // namespace Vel::UIA
