// The implementation of a standalone top-level window on GTK.
#include "ui-framework/linux/StandaloneWindowImpl.h"

#include "ui-framework/EventIds.h"
#include "ui-framework/WindowCreateData.h"

namespace Vel::UIA
{

// The new object goes out as a plain pointer; nothing here keeps or deletes it.
DETAIL::WindowImpl* DETAIL::createStandaloneWindowImpl(WindowBase& window)
{
    return new GTK::StandaloneWindowImpl(window);
}

} // namespace Vel::UIA

namespace Vel::UIA::GTK
{

StandaloneWindowImpl::StandaloneWindowImpl(WindowBase& window)
    : WindowImpl(window)
{
}

void StandaloneWindowImpl::createWindowAndAttach(const WindowCreateData& createData,
                                                 int iWindowClass)
{
    // Set first: the handler of 1000000 may already ask for full screen, or close the window.
    m_bFullScreenAllowed = !(createData.uStyle & kStyleFixedSize);
    createWindow(createData, iWindowClass, true);
}

void StandaloneWindowImpl::setFullScreenMode(const GP::Point&)
{
    // The size argument is not used. Asking again while a request is pending also ends here, as
    // isFullScreenMode counts the request itself.
    if (!m_pWindow || !m_bFullScreenAllowed || isFullScreenMode())
        return;
    // Set before the event, so a size handler asking isFullScreenMode hears true although GDK may
    // not report the state yet.
    m_bFullScreenAsked = true;
    gtk_window_fullscreen(m_pWindow);
    EventData data;
    sendEvent(eEventWindowSizeChanged, &data, false);
}

bool StandaloneWindowImpl::isFullScreenMode() const
{
    if (!m_pWindow)
        return false;
    // A window not yet realized has no GdkWindow; then the request flag alone decides the answer.
    GdkWindow* pGdkWindow = gtk_widget_get_window(GTK_WIDGET(m_pWindow));
    const bool bState =
        pGdkWindow && (gdk_window_get_state(pGdkWindow) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    return bState || m_bFullScreenAsked;
}

void StandaloneWindowImpl::resetFullScreenMode()
{
    if (!m_pWindow || !isFullScreenMode())
        return;
    // Dropped before the event, so the request no longer counts while the size handler runs.
    m_bFullScreenAsked = false;
    gtk_window_unfullscreen(m_pWindow);
    EventData data;
    sendEvent(eEventWindowSizeChanged, &data, false);
}

} // namespace Vel::UIA::GTK
