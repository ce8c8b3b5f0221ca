// The GTK implementation of the platform window interface.
#include "ui-framework/linux/WindowImplBase.h"

#include "gp/Endian.h"
#include "gp/Stream.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/HMenu.h"
#include "ui-framework/ResourceFacade.h"
#include "ui-framework/WindowBase.h"
#include "ui-framework/WindowState.h"
#include "ui-framework/linux/DeviceContextImpl.h"
#include "ui-framework/linux/Menu.h"
#include "ui-framework/linux/View.h"

#include <algorithm>

namespace Vel::UIA::GTK
{

namespace
{

// Null covers two cases, no widget and a widget that is not realized yet, so callers use this one
// test to choose between the live geometry and the pending one.
GdkWindow* gdkWindowOf(GtkWidget* pWidget)
{
    return pWidget ? gtk_widget_get_window(pWidget) : nullptr;
}

// Before the window is realized the answer is an empty set of flags, so the minimized and
// maximized tests built on it come out false.
GdkWindowState windowStateOf(GtkWindow* pWindow)
{
    GdkWindow* pGdkWindow = pWindow ? gdkWindowOf(GTK_WIDGET(pWindow)) : nullptr;
    return pGdkWindow ? gdk_window_get_state(pGdkWindow) : static_cast<GdkWindowState>(0);
}

} // namespace

// Turns the style word into mask bits by two sets of rules: class 2 starts from a bare title and
// adds what is asked for, the other classes start with everything and take away. Style 0 gives 1
// for class 2 but 1+2+4+8 = 15 for class 0.
std::uint32_t WindowImplBase::styleMaskFor(std::uint32_t uStyle, int iWindowClass)
{
    // Class 2 returns here, so the non-activating and utility bits below cannot reach it. Style
    // 0x0012 (closable, resizable) gives 1+2+8 = 11.
    if (iWindowClass == eWindowClassSimple)
    {
        if (uStyle & (kStyleNoTitleBar | kStyleNoBorder))
            return 0;
        std::uint32_t uMask = eStyleMaskTitled;
        if (uStyle & kStyleClosable)
            uMask |= eStyleMaskClosable;
        if (uStyle & kStyleResizable)
            uMask |= eStyleMaskResizable;
        return uMask;
    }
    std::uint32_t uMask =
        eStyleMaskTitled | eStyleMaskClosable | eStyleMaskMiniaturizable | eStyleMaskResizable;
    // Fixed size loses to resizable when both are set: 0x0001 gives 7, 0x0003 stays at 15.
    if ((uStyle & kStyleFixedSize) && !(uStyle & kStyleResizable))
        uMask = eStyleMaskTitled | eStyleMaskClosable | eStyleMaskMiniaturizable;
    if (uStyle & kStyleNoTitleBar)
        uMask &= ~eStyleMaskTitled;
    if (uStyle & kStyleNoCloseButton)
        uMask &= ~eStyleMaskClosable;
    // This has to come before the two additions below, which a borderless window keeps: a panel
    // with 0x0280 ends as 128+16 = 144.
    if (uStyle & kStyleNoBorder)
        uMask = 0;
    if (uStyle & kStyleNonActivating)
        uMask |= eStyleMaskNonActivating;
    if (iWindowClass == eWindowClassPanel || iWindowClass == eWindowClassOverlayPanel)
        uMask |= eStyleMaskUtility;
    return uMask;
}

// The pop-up bit has no effect by itself: 0x0800 gives level 0 for class 0 but 101 for a panel,
// and 0x0900 gives 101 for class 0 as well.
int WindowImplBase::windowLevelFor(std::uint32_t uStyle, int iWindowClass)
{
    int iLevel = kLevelNormal;
    const bool bPanel =
        iWindowClass == eWindowClassPanel || iWindowClass == eWindowClassOverlayPanel;
    if (bPanel || (uStyle & kStyleFloating))
        iLevel = (uStyle & kStylePopUpLevel) ? kLevelPopUpMenu : kLevelFloating;
    // Tested last, so it overrides whatever was chosen above, for every window class.
    if (uStyle & kStyleScreenSaverLevel)
        iLevel = kLevelScreenSaver;
    return iLevel;
}

// Width and height are limited independently, and a limit whose bit is not set is ignored. The
// maximum is applied second and so wins over a contradicting minimum: minimum 300 with maximum 200
// gives 200.
GP::Point WindowImplBase::constrainSize(const GP::Point& proposed,
                                        const SizeLimitsEventData& limits)
{
    GP::Point size = proposed;
    if (limits.uLimitsSet & SizeLimitsEventData::kMinimumSet)
    {
        size.x = std::max(size.x, limits.minimumSize.x);
        size.y = std::max(size.y, limits.minimumSize.y);
    }
    if (limits.uLimitsSet & SizeLimitsEventData::kMaximumSet)
    {
        size.x = std::min(size.x, limits.maximumSize.x);
        size.y = std::min(size.y, limits.maximumSize.y);
    }
    return size;
}

// The drawing context is made here and lives as long as this object, so attaching and detaching it
// needs no null test.
WindowImplBase::WindowImplBase(WindowBase& window)
    : DETAIL::WindowImpl(window)
    , m_pDeviceContext(std::make_unique<DeviceContextImpl>(0, 0))
{
}

WindowImplBase::~WindowImplBase()
{
    // Both members are cleared before any GTK call, so code that reaches this object during the
    // teardown finds neither view nor window.
    GtkWidget* pView = std::exchange(m_pView, nullptr);
    GtkWindow* pWindow = std::exchange(m_pWindow, nullptr);
    if (pView)
        View::detachImpl(pView);
    // The framework window went away without closing its native one: nothing may be left
    // on the screen that nobody serves.
    if (pWindow)
        gtk_widget_destroy(GTK_WIDGET(pWindow));
}

bool WindowImplBase::updateOffscreenPicture(const Picture&)
{
    // This implementation draws through paint events only.
    return false;
}

// The window is asked first because a widget's visible flag says nothing about its parents: a view
// can be flagged visible inside a hidden window. A minimized window still counts as visible.
bool WindowImplBase::isVisible() const
{
    if (m_pWindow && !gtk_widget_get_visible(GTK_WIDGET(m_pWindow)))
        return false;
    if (m_pView)
        return gtk_widget_get_visible(m_pView);
    return m_pWindow != nullptr;
}

void WindowImplBase::setTitle(const char* pszTitle)
{
    if (m_pWindow && pszTitle)
        gtk_window_set_title(m_pWindow, pszTitle);
}

void WindowImplBase::setMenu(const HMenuBar& menuBar)
{
    auto* pBar = static_cast<GtkWidget*>(menuBar.getNativeMenu());
    if (!m_pMenuSlot || !m_pWindow || !pBar)
        return;
    GtkWidget* pSlot = GTK_WIDGET(m_pMenuSlot);
    GtkWidget* pOldParent = gtk_widget_get_parent(pBar);
    // A bar already in the slot is left alone; going on would remove and repack it for nothing.
    if (pOldParent == pSlot)
        return;
    // The content keeps its size: the window grows or shrinks by the bar.
    const GP::Point content = getSize(true);
    // One bar at a time: a bar installed before goes (with it what only it held).
    GList* pChildren = gtk_container_get_children(GTK_CONTAINER(pSlot));
    // The list is a copy that GTK hands out, so removing children while walking it is fine; the
    // list itself must be freed, its widgets not.
    for (GList* p = pChildren; p; p = p->next)
        gtk_container_remove(GTK_CONTAINER(pSlot), GTK_WIDGET(p->data));
    g_list_free(pChildren);
    if (pOldParent)
    {
        // Removing the bar drops the old container's reference, which may be the last one. This
        // extra reference keeps the bar alive until the new box holds it.
        g_object_ref(pBar);
        gtk_container_remove(GTK_CONTAINER(pOldParent), pBar);
        gtk_box_pack_start(m_pMenuSlot, pBar, FALSE, FALSE, 0);
        g_object_unref(pBar);
    }
    else
    {
        gtk_box_pack_start(m_pMenuSlot, pBar, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(pSlot);
    // The menus' accelerators are the window's.
    GtkAccelGroup* pAccelGroup = GTK::Menu::getAccelGroup();
    // This list belongs to GTK and is not freed. The search keeps the shared group from being
    // added again when a second bar is installed.
    GSList* pGroups = gtk_accel_groups_from_object(G_OBJECT(m_pWindow));
    if (!g_slist_find(pGroups, pAccelGroup))
        gtk_window_add_accel_group(m_pWindow, pAccelGroup);
    gint iSlotHeight = 0;
    gtk_widget_get_preferred_height(pSlot, &iSlotHeight, nullptr);
    // The window size includes the slot, so an 800x600 content with a bar 25 high needs a window
    // of 800x625; otherwise the bar would take its height from the view. A content without a size
    // yet is not resized.
    if (content.x > 0 && content.y > 0)
        gtk_window_resize(m_pWindow, content.x, content.y + iSlotHeight);
}

void WindowImplBase::setWindowIcon(AppModule*, int iId)
{
    if (!m_pWindow)
        return;
    // The program's resources are one table, whichever module asks.
    const std::unique_ptr<GP::Stream> pStream =
        ResourceFacade::getResource(static_cast<unsigned>(iId), "ICON", GP::Endian::eLittleEndian);
    if (!pStream)
        return;
    const std::optional<std::vector<unsigned char>> bytes =
        GP::toStdVectorRaw<unsigned char>(*pStream);
    if (!bytes || bytes->empty())
        return;
    GP::DETAIL::UniqueGObject<GdkPixbufLoader> pLoader(
        gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!pLoader)
        return;
    const bool bWritten =
        gdk_pixbuf_loader_write(pLoader.get(), bytes->data(), bytes->size(), nullptr);
    // The loader must be closed before it is released, even after a failed write, so the result of
    // the write is tested only afterwards.
    const bool bClosed = gdk_pixbuf_loader_close(pLoader.get(), nullptr);
    // The picture belongs to the loader; the window takes its own reference, so the loader may go
    // at the end of this method.
    GdkPixbuf* pPixbuf = gdk_pixbuf_loader_get_pixbuf(pLoader.get());
    if (bWritten && bClosed && pPixbuf)
        gtk_window_set_icon(m_pWindow, pPixbuf);
}

void WindowImplBase::setCursor(void* pCursor)
{
    // The handle is the cursor table's GdkCursor; anything else is the caller's fault.
    auto* pGdkCursor = static_cast<GdkCursor*>(pCursor);
    // The new reference is taken before the old one is released, so setting the current cursor
    // again cannot free it.
    m_pCursor.reset(pGdkCursor ? static_cast<GdkCursor*>(g_object_ref(pGdkCursor)) : nullptr);
    // In relative mouse mode the cursor is just stored, so that the blank one stays;
    // stopRelativeMouseMove applies it later.
    if (m_pView && !m_bRelativeMouseMode)
        View::applyCursor(m_pView, m_pCursor.get());
}

void WindowImplBase::resetCursor()
{
    m_pCursor.reset();
    if (m_pView && !m_bRelativeMouseMode)
        View::applyCursor(m_pView, nullptr);
}

void WindowImplBase::show(bool bVisible)
{
    if (!m_pWindow)
        return;
    if (!bVisible)
    {
        gtk_widget_hide(GTK_WIDGET(m_pWindow));
        return;
    }
    // The order of the two tests matters: false means that the handler deleted this object, and
    // then m_pWindow must not be read. The second test catches a handler that closed the window
    // but left the object alive.
    if (!updateSizeLimits() || !m_pWindow)
        return;
    gtk_widget_show_all(GTK_WIDGET(m_pWindow));
    // To the front; the key focus stays where it is.
    if (GdkWindow* pGdkWindow = gdkWindowOf(GTK_WIDGET(m_pWindow)))
        gdk_window_raise(pGdkWindow);
}

// Changes the stacking order alone and does nothing before the window is realized; setKeyFocus is
// the method that moves the focus.
void WindowImplBase::activate()
{
    if (GdkWindow* pGdkWindow = m_pWindow ? gdkWindowOf(GTK_WIDGET(m_pWindow)) : nullptr)
        gdk_window_raise(pGdkWindow);
}

void WindowImplBase::destroy()
{
    // A closing handler may call destroy again; the flag makes that inner call return at once, so
    // the event is not sent twice.
    if (m_bDestroying)
        return;
    m_bDestroying = true;
    GtkWindow* pWindow = m_pWindow;
    EventData data;
    // Taken before the event is sent, because afterwards even reading a member is allowed only if
    // this object still exists.
    const std::weak_ptr<bool> alive = m_pAlive;
    sendEvent(eEventWindowClosing, &data, false);
    // A closing handler that deleted the window object took this implementation and the
    // native window with it.
    if (alive.expired())
        return;
    if (m_pView)
    {
        // The view sends nothing more: the closing was announced above.
        View::detachImpl(m_pView);
        m_pView = nullptr;
        m_pWindow = nullptr;
    }
    if (pWindow)
    {
        // Cleared before the widget is destroyed, so that code called by GTK in the process no
        // longer finds a window here.
        m_pWindow = nullptr;
        gtk_widget_destroy(GTK_WIDGET(pWindow));
    }
    viewDestroyed();
}

void WindowImplBase::minimize()
{
    if (m_pWindow)
        gtk_window_iconify(m_pWindow);
}

// Undoes minimizing and nothing else: a maximized window stays as it is.
void WindowImplBase::normalSize()
{
    if (m_pWindow && isMinimized())
        gtk_window_deiconify(m_pWindow);
}

// The ideal size is GTK's maximized state. A minimized window is left minimized.
void WindowImplBase::idealSize()
{
    if (m_pWindow && !isMinimized() && !isIdealSize())
        gtk_window_maximize(m_pWindow);
}

// GTK's maximized state is reported by isIdealSize, not here.
bool WindowImplBase::isMaximized() const
{
    return false;
}

bool WindowImplBase::isMinimized() const
{
    return (windowStateOf(m_pWindow) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

// Means no more than "not minimized": a maximized window is normal too, and so is an
// implementation without a window.
bool WindowImplBase::isNormalSize() const
{
    return !m_pWindow || !isMinimized();
}

bool WindowImplBase::isIdealSize() const
{
    if (!m_pWindow)
        return DETAIL::WindowImpl::isIdealSize();
    return (windowStateOf(m_pWindow) & GDK_WINDOW_STATE_MAXIMIZED) != 0;
}

void WindowImplBase::invalidate()
{
    if (m_pView)
        gtk_widget_queue_draw(m_pView);
}

// The rectangle is in the view's own coordinates. It is only queued; update paints it at once,
// otherwise the next frame does.
void WindowImplBase::invalidateRect(const GP::Rect& rect)
{
    if (m_pView && !rect.isEmpty())
        gtk_widget_queue_draw_area(m_pView, rect.left, rect.top, rect.width(), rect.height());
}

void WindowImplBase::update()
{
    GdkWindow* pGdkWindow = gdkWindowOf(m_pView);
    if (!pGdkWindow)
        return;
    // The frame clock would paint on its next frame; this paints what is invalid now.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(pGdkWindow, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// A view inside somebody else's window cannot resize that window, so it states its size as a
// request to its parent. With a window, or without a view, the call takes the common path.
void WindowImplBase::setOSSizePhysical(const GP::Point& size, bool bOption)
{
    if (m_pWindow || !m_pView)
    {
        setSizePhysical(size, bOption);
        return;
    }
    gtk_widget_set_size_request(m_pView, size.x, size.y);
    gtk_widget_queue_draw(m_pView);
}

// Gives 1 until resource scaling is allowed, whatever the display has; devicePixelRatio gives the
// display's factor regardless.
float WindowImplBase::getBackingScaleFactor() const
{
    return m_bAllowResourceScaling ? devicePixelRatio() : 1.0f;
}

float WindowImplBase::devicePixelRatio() const
{
    if (m_pView)
        return static_cast<float>(gtk_widget_get_scale_factor(m_pView));
    if (m_pWindow)
        return static_cast<float>(gtk_widget_get_scale_factor(GTK_WIDGET(m_pWindow)));
    return 1.0f;
}

// Saves the position of the frame but the size of the content, and restoreState reads them back
// with the same options. Without a window the state is left untouched.
void WindowImplBase::getState(WindowState& state)
{
    if (!m_pWindow)
        return;
    // 0 is hidden, 1 shown, 2 minimized. Hidden is tested first, so a window that is both is saved
    // as 0.
    if (!gtk_widget_get_visible(GTK_WIDGET(m_pWindow)))
        state.iShowState = 0;
    else
        state.iShowState = isMinimized() ? 2 : 1;
    state.position = getPosition(false);
    state.size = getSize(true);
    // Panels are kind 5 whatever their level. Otherwise level 3 gives kind 4 and every other level
    // kind 3, the pop-up level 101 included.
    if (m_iWindowClass == eWindowClassPanel || m_iWindowClass == eWindowClassOverlayPanel)
        state.iWindowKind = 5;
    else
        state.iWindowKind = m_iWindowLevel == kLevelFloating ? 4 : 3;
}

void WindowImplBase::restoreState(const WindowState& state)
{
    if (!m_pWindow)
        return;
    // The position restored is the one checked against the displays: a window saved on a
    // display that is gone comes back where it can be seen.
    const WindowState checked = WindowBase::fixupWindowState(state);
    // The saved values decide whether size and position are restored, the checked ones are what
    // gets applied. A size of 0 or less, or a coordinate below -9999, leaves that part of the
    // window as it is.
    if (state.size.x > 0 && state.size.y > 0)
        setSize(checked.size, true);
    if (state.position.x >= -9999 && state.position.y >= -9999)
        setPosition(checked.position, false);
    if (state.iShowState == 1 || state.iShowState == 2)
    {
        if (!gtk_widget_get_visible(GTK_WIDGET(m_pWindow)))
        {
            // Showing sends the size limits event, whose handler may delete this object or close
            // the window, so both are tested before going on to minimize.
            const std::weak_ptr<bool> alive = m_pAlive;
            show(true);
            if (alive.expired() || !m_pWindow)
                return;
        }
        if (state.iShowState == 2)
            gtk_window_iconify(m_pWindow);
    }
    else if (state.iShowState == 0)
        gtk_widget_hide(GTK_WIDGET(m_pWindow));
}

// Before the view is realized it has no origin on the screen, so the corner of the pending content
// rectangle stands in. Without a view the point stays unchanged.
void WindowImplBase::toScreen(GP::Point& point) const
{
    GdkWindow* pGdkWindow = gdkWindowOf(m_pView);
    if (pGdkWindow)
    {
        gint x = 0;
        gint y = 0;
        gdk_window_get_origin(pGdkWindow, &x, &y);
        point.x += x;
        point.y += y;
    }
    else if (m_pView)
    {
        point.x += m_pendingContentRect.left;
        point.y += m_pendingContentRect.top;
    }
}

// Sends the point (0, 0) through the other overload to learn the view's origin, then shifts the
// rectangle: with the origin at (100, 50), a corner at (10, 10) goes to (110, 60).
void WindowImplBase::toScreen(GP::Rect& rect) const
{
    GP::Point offset;
    toScreen(offset);
    rect.moveBy(offset.x, offset.y);
}

void WindowImplBase::fromScreen(GP::Point& point) const
{
    GP::Point offset;
    toScreen(offset);
    point.x -= offset.x;
    point.y -= offset.y;
}

void WindowImplBase::setKeyFocus()
{
    if (!m_pWindow || !m_pView)
        return;
    gtk_window_present(m_pWindow);
    gtk_widget_grab_focus(m_pView);
}

// Answers true even without a window, when there was no focus to give up.
bool WindowImplBase::releaseKeyFocus()
{
    if (m_pWindow)
        gtk_window_set_focus(m_pWindow, nullptr);
    return true;
}

void WindowImplBase::setTrackMouseGlobal(bool bTrack)
{
    if (m_pView)
        View::setAlwaysInterceptMouse(m_pView, bTrack);
}

// m_pCursor is not touched, so stopRelativeMouseMove can bring it back, or bring in a cursor set
// in the meantime. The mode is on even if there is no view to blank the cursor on.
void WindowImplBase::startRelativeMouseMove()
{
    m_bRelativeMouseMode = true;
    if (!m_pView)
        return;
    View::resetRelativeMouseDelta(m_pView);
    GdkWindow* pGdkWindow = gdkWindowOf(m_pView);
    if (!pGdkWindow)
        return;
    GP::DETAIL::UniqueGObject<GdkCursor> pBlank(
        gdk_cursor_new_for_display(gdk_window_get_display(pGdkWindow), GDK_BLANK_CURSOR));
    View::applyCursor(m_pView, pBlank.get());
}

void WindowImplBase::stopRelativeMouseMove()
{
    m_bRelativeMouseMode = false;
    if (m_pView)
        View::applyCursor(m_pView, m_pCursor.get());
}

void WindowImplBase::setViewMovedToWindowListener(std::function<void()> listener)
{
    m_viewMovedListener = std::move(listener);
}

bool WindowImplBase::hasViewMovedToWindowListener() const
{
    return static_cast<bool>(m_viewMovedListener);
}

void WindowImplBase::textInputResetMarkedRange()
{
    if (m_pView)
        View::resetInputMethod(m_pView);
}

void WindowImplBase::setModified(bool bModified)
{
    // GTK windows have no document-edited mark; the state is kept for whoever asks.
    m_bModified = bModified;
}

void* WindowImplBase::getNativeView() const
{
    return m_pView;
}

void* WindowImplBase::getOSHandle() const
{
    if (m_pWindow)
        return m_pWindow;
    if (m_pView)
    {
        // Without a window of its own the view may sit in a host's window. GTK returns the topmost
        // widget whatever it is, so a view not placed in a window yet has to be told apart.
        GtkWidget* pTop = gtk_widget_get_toplevel(m_pView);
        if (GTK_IS_WINDOW(pTop))
            return pTop;
    }
    return nullptr;
}

int WindowImplBase::getMenuSlotHeight() const
{
    if (!m_pMenuSlot || !gtk_widget_get_visible(GTK_WIDGET(m_pMenuSlot)))
        return 0;
    // Laid out, the view starts below the slot: an empty slot takes no room, although GTK
    // gives it an allocation of at least one pixel.
    if (m_pView && gtk_widget_get_realized(m_pView))
    {
        GtkAllocation allocation;
        gtk_widget_get_allocation(m_pView, &allocation);
        return allocation.y;
    }
    // Before layout there is no allocation to read, so the height the slot would ask for is used.
    gint iMinimum = 0;
    gtk_widget_get_preferred_height(GTK_WIDGET(m_pMenuSlot), &iMinimum, nullptr);
    return iMinimum;
}

// Answers from one of four sources: the allocation of a view without window, which is relative to
// its parent and not to the screen; the pending rectangle before realization; the view's place on
// the screen; or the outer frame. With neither view nor window `rect` keeps its value.
void WindowImplBase::getRect(GP::Rect& rect, CoordOptions options) const
{
    // Physical pixels are not told apart: windows are made without resource scaling.
    const bool bContent = (options & kContent) != 0;
    if (!m_pWindow)
    {
        if (!m_pView)
            return;
        GtkAllocation allocation;
        gtk_widget_get_allocation(m_pView, &allocation);
        rect = {allocation.x, allocation.y, allocation.x + allocation.width,
                allocation.y + allocation.height};
        return;
    }
    GdkWindow* pTop = gdkWindowOf(GTK_WIDGET(m_pWindow));
    GdkWindow* pViewWindow = gdkWindowOf(m_pView);
    if (!pTop || !gtk_widget_get_realized(GTK_WIDGET(m_pWindow)))
    {
        // The window manager's frame is unknown at this point, so the frame differs from the
        // content by the menu slot alone: a content top of 100 with a slot of 25 gives a frame top
        // of 75.
        rect = m_pendingContentRect;
        if (!bContent)
            rect.top -= getMenuSlotHeight();
        return;
    }
    if (bContent && pViewWindow)
    {
        gint x = 0;
        gint y = 0;
        gdk_window_get_origin(pViewWindow, &x, &y);
        rect = {x, y, x + gtk_widget_get_allocated_width(m_pView),
                y + gtk_widget_get_allocated_height(m_pView)};
        return;
    }
    // The extents include the window manager's decorations. A content request also ends here when
    // the view has no GdkWindow, and then content and frame are the same.
    GdkRectangle frame;
    gdk_window_get_frame_extents(pTop, &frame);
    rect = {frame.x, frame.y, frame.x + frame.width, frame.y + frame.height};
}

void WindowImplBase::setRect(const GP::Rect& rect, CoordOptions options)
{
    if (!m_pWindow)
    {
        if (!m_pView)
            return;
        gtk_widget_set_size_request(m_pView, rect.width(), rect.height());
        gtk_widget_queue_draw(m_pView);
        return;
    }
    setSize({rect.width(), rect.height()}, (options & kContent) != 0);
    setPosition(rect.topLeft(), (options & kContent) != 0);
}

// Compares the two rectangles of getRect. Content (100, 125)-(900, 725) in frame (98, 80)-(902,
// 727) gives the offset (2, 45) and extras of 4 by 47.
GP::Point WindowImplBase::getFrameExtras(GP::Point& contentOffset) const
{
    GP::Rect content;
    getRect(content, kContent);
    GP::Rect frame;
    getRect(frame, 0);
    contentOffset = {content.left - frame.left, content.top - frame.top};
    return {frame.width() - content.width(), frame.height() - content.height()};
}

void WindowImplBase::setPosition(const GP::Point& position, bool bOption)
{
    if (!m_pWindow)
    {
        DETAIL::WindowImpl::setPosition(position, bOption);
        return;
    }
    GP::Point offset;
    getFrameExtras(offset);
    // The frame's top-left corner goes there (north-west gravity).
    const GP::Point frame =
        bOption ? GP::Point{position.x - offset.x, position.y - offset.y} : position;
    // Keeps the pending rectangle on the content, not the frame, and keeps its size. With offset
    // (2, 45), content position (100, 125) moves the frame to (98, 80) and this rectangle to (100,
    // 125).
    m_pendingContentRect.moveBy(frame.x + offset.x - m_pendingContentRect.left,
                                frame.y + offset.y - m_pendingContentRect.top);
    gtk_window_move(m_pWindow, frame.x, frame.y);
}

void WindowImplBase::setSize(const GP::Point& size, bool bOption)
{
    if (!m_pWindow)
    {
        DETAIL::WindowImpl::setSize(size, bOption);
        return;
    }
    GP::Point offset;
    const GP::Point extras = getFrameExtras(offset);
    // With extras of 4 by 47, a frame size of 804x647 means a content of 800x600.
    const GP::Point content = bOption ? size : GP::Point{size.x - extras.x, size.y - extras.y};
    // Returns before anything is changed: GTK accepts no size below 1, and a frame size smaller
    // than the extras would give one.
    if (content.x < 1 || content.y < 1)
        return;
    if (m_pView)
        gtk_widget_queue_draw(m_pView);
    m_pendingContentRect.right = m_pendingContentRect.left + content.x;
    m_pendingContentRect.bottom = m_pendingContentRect.top + content.y;
    // GTK sizes a window that is not resizable by what its content requests and ignores the resize
    // below, so the view has to request the size.
    if (m_pView && !gtk_window_get_resizable(m_pWindow))
        gtk_widget_set_size_request(m_pView, content.x, content.y);
    // GTK's window size leaves out the window manager's frame but includes the menu slot.
    gtk_window_resize(m_pWindow, content.x, content.y + getMenuSlotHeight());
}

// Plain pointers, no reference is taken: the widgets must outlive their use here, or forgetNative
// must be called before they go.
void WindowImplBase::attach(GtkWidget* pView, GtkWindow* pWindow)
{
    m_pView = pView;
    m_pWindow = pWindow;
}

void WindowImplBase::attachWindow(GtkWindow* pWindow)
{
    m_pWindow = pWindow;
}

// Makes no GTK call, so it can run while the widgets are being destroyed. The menu slot goes too,
// as it lives inside the window.
void WindowImplBase::forgetNative()
{
    m_pView = nullptr;
    m_pWindow = nullptr;
    m_pMenuSlot = nullptr;
}

// The context stays owned by this object, and there is just one: each attach needs its detachDC
// before the next paint, and the pointer is good for drawing only in between.
DeviceContextImpl* WindowImplBase::attachDCTo(cairo_t* pCairo)
{
    m_pDeviceContext->attachOSHandle(pCairo);
    return m_pDeviceContext.get();
}

void WindowImplBase::detachDC()
{
    m_pDeviceContext->detachOSHandle();
}

bool WindowImplBase::canBecomeMainWindow() const
{
    return m_iWindowClass == eWindowClassStandard || m_iWindowClass == eWindowClassPanel;
}

void WindowImplBase::runViewMovedListener()
{
    // The listener is moved out and the member cleared before the call, so a listener that
    // installs a new one does not lose it. The explicit null is needed because a moved-from
    // std::function may still hold something.
    std::function<void()> listener = std::move(m_viewMovedListener);
    m_viewMovedListener = nullptr;
    if (listener)
        listener();
}

bool WindowImplBase::updateSizeLimits()
{
    if (!m_pWindow)
        return true;
    SizeLimitsEventData limits;
    const std::weak_ptr<bool> alive = m_pAlive;
    const bool bAnswered = sendEvent(eEventWindowSizeLimits, &limits, false);
    // Tested before any member is read, as the handler may have deleted this object. A handler
    // that just closed the window is caught by the next test, and the answer is then true.
    if (alive.expired())
        return false;
    if (!m_pWindow)
        return true;
    if (!bAnswered)
    {
        // Passing no hints also removes limits that an earlier answer had set.
        gtk_window_set_geometry_hints(m_pWindow, nullptr, nullptr, static_cast<GdkWindowHints>(0));
        return true;
    }
    // The hints are the window's size, which holds the menu slot above the content.
    const int iSlot = getMenuSlotHeight();
    // GTK reads only the fields whose bit is in iHints, so a side without a limit can stay 0. A
    // minimum of 400x300 with a slot of 25 becomes 400x325.
    GdkGeometry geometry{};
    int iHints = 0;
    if (limits.uLimitsSet & SizeLimitsEventData::kMinimumSet)
    {
        geometry.min_width = limits.minimumSize.x;
        geometry.min_height = limits.minimumSize.y + iSlot;
        iHints |= GDK_HINT_MIN_SIZE;
    }
    if (limits.uLimitsSet & SizeLimitsEventData::kMaximumSet)
    {
        geometry.max_width = limits.maximumSize.x;
        geometry.max_height = limits.maximumSize.y + iSlot;
        iHints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(m_pWindow, nullptr, &geometry,
                                  static_cast<GdkWindowHints>(iHints));
    return true;
}

} // namespace Vel::UIA::GTK
