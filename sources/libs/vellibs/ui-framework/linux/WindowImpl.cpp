// A GTK window implementation that builds its native window from the create data.
#include "ui-framework/linux/WindowImpl.h"

#include "ui-framework/EventIds.h"
#include "ui-framework/WindowBase.h"
#include "ui-framework/WindowCreateData.h"
#include "ui-framework/linux/View.h"

namespace Vel::UIA::GTK
{

namespace
{

/// The delegate of a window without view: the implementation it serves, null once detached.
struct tDelegate
{
    WindowImpl* pImpl = nullptr;
};

// Key under which the window's GObject data holds its tDelegate; the handlers get at the
// implementation through this record, not through their signal's user data.
const char* const kDelegateKey = "vel-window-delegate";

// Null when the window carries no record, so callers test both the record and its `pImpl`.
tDelegate* delegateOf(GtkWidget* pWindow)
{
    return static_cast<tDelegate*>(g_object_get_data(G_OBJECT(pWindow), kDelegateKey));
}

// GTK reads the result inversely: when `bValue` is true after the event, FALSE lets GTK go on and
// destroy the window; when it is false, TRUE stops the close. A detached window returns FALSE and
// so closes without asking.
gboolean onDelegateDelete(GtkWidget* pWindow, GdkEvent*, gpointer)
{
    tDelegate* pDelegate = delegateOf(pWindow);
    if (!pDelegate || !pDelegate->pImpl)
        return FALSE;
    BoolEventData data;
    pDelegate->pImpl->sendEvent(eEventWindowShouldClose, &data, false);
    return data.bValue ? FALSE : TRUE;
}

void onDelegateDestroy(GtkWidget* pWindow, gpointer)
{
    tDelegate* pDelegate = delegateOf(pWindow);
    WindowImpl* pImpl = pDelegate ? pDelegate->pImpl : nullptr;
    if (!pImpl)
        return;
    // Cut before any event goes out, so a handler that causes another signal on this window finds
    // no implementation. A modal window stops right after this, with the link cut but no closing
    // event sent.
    pDelegate->pImpl = nullptr;
    if (pImpl->isModal())
        return;
    EventData data;
    pImpl->sendEvent(eEventWindowClosing, &data, false);
    pImpl->forgetNative();
    pImpl->viewDestroyed();
}

// GTK emits configure-event for moves as well as resizes, so a receiver can't take the event as
// proof that the size differs. FALSE lets GTK's own configure handling run, which it needs to lay
// out the window again.
gboolean onDelegateConfigure(GtkWidget* pWindow, GdkEvent*, gpointer)
{
    if (tDelegate* pDelegate = delegateOf(pWindow); pDelegate && pDelegate->pImpl)
    {
        EventData data;
        pDelegate->pImpl->sendEvent(eEventWindowSizeChanged, &data, false);
    }
    return FALSE;
}

// One property change becomes a sequence of framework events: main then key on activation; the two
// resigned-key events, then main, on deactivation. `pImpl` is read again from the record before
// each later event, because a handler may have detached the implementation meanwhile. The record
// itself stays valid, as the running emission holds a reference to the window.
void onDelegateActive(GObject* pWindow, GParamSpec*, gpointer)
{
    tDelegate* pDelegate = delegateOf(GTK_WIDGET(pWindow));
    if (!pDelegate || !pDelegate->pImpl)
        return;
    WindowImpl* pImpl = pDelegate->pImpl;
    EventData data;
    if (gtk_window_is_active(GTK_WINDOW(pWindow)))
    {
        if (pImpl->canBecomeMainWindow())
            pImpl->sendEvent(eEventWindowBecameMain, &data, false);
        if (pDelegate->pImpl)
            pDelegate->pImpl->sendEvent(eEventWindowBecameKey, &data, false);
        return;
    }
    pImpl->sendEvent(eEventWindowResignedKeyMouse, &data, false);
    if (pDelegate->pImpl)
        pDelegate->pImpl->sendEvent(eEventWindowResignedKeyFocus, &data, false);
    if (pDelegate->pImpl && pDelegate->pImpl->canBecomeMainWindow())
        pDelegate->pImpl->sendEvent(eEventWindowResignedMain, &data, false);
}

/// Paints the background colour of the create data, or clears a transparent window, before
/// the children draw.
gboolean onWindowDraw(GtkWidget*, cairo_t* pCairo, gpointer pColour)
{
    const auto uColour = static_cast<std::uint32_t>(GPOINTER_TO_UINT(pColour));
    cairo_save(pCairo);
    // SOURCE replaces the pixels together with their alpha; with the default OVER, a colour of 0
    // would leave the old content in place instead of clearing it.
    cairo_set_operator(pCairo, CAIRO_OPERATOR_SOURCE);
    // The colour is packed as ARGB: 0x80FF0000 gives red 1.0, green 0, blue 0 and alpha 128/255,
    // about 0.5.
    cairo_set_source_rgba(pCairo, ((uColour >> 16) & 0xFF) / 255.0, ((uColour >> 8) & 0xFF) / 255.0,
                          (uColour & 0xFF) / 255.0, (uColour >> 24) / 255.0);
    cairo_paint(pCairo);
    cairo_restore(pCairo);
    return FALSE;
}

// Must run before the window is realized, since the visual is fixed when its GdkWindow is created.
// Without an RGBA visual on the screen the default one stays.
void useRgbaVisual(GtkWindow* pWindow)
{
    GdkScreen* pScreen = gtk_widget_get_screen(GTK_WIDGET(pWindow));
    if (GdkVisual* pVisual = pScreen ? gdk_screen_get_rgba_visual(pScreen) : nullptr)
        gtk_widget_set_visual(GTK_WIDGET(pWindow), pVisual);
}

} // namespace

WindowImpl::WindowImpl(WindowBase& window)
    : WindowImplBase(window)
{
}

WindowImpl::~WindowImpl()
{
    // The GTK window can outlive this object; its record must not keep a pointer to it.
    detachDelegate();
}

void WindowImpl::createWindow(const WindowCreateData& createData, int iWindowClass, bool bEmbedView)
{
    m_iWindowClass = iWindowClass;
    m_bAllowResourceScaling = createData.getAllowResourceScaling();

    GP::Point contentSize{400, 300};
    if (createData.uGivenFields & WindowCreateData::kSizeGiven)
        contentSize = {createData.rect.width(), createData.rect.height()};
    // A given rectangle may be empty; a width of 0 becomes 1, so the content always has an area.
    contentSize.x = std::max(contentSize.x, 1);
    contentSize.y = std::max(contentSize.y, 1);

    m_uStyleMask = styleMaskFor(createData.uStyle, iWindowClass);
    if (getWindow().getAutoDelete())
        setDeleteWindowObject(true);

    GtkWindow* pWindow = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    if (!pWindow)
        return;
    gtk_window_set_decorated(pWindow, (m_uStyleMask & eStyleMaskTitled) != 0);
    gtk_window_set_deletable(pWindow, (m_uStyleMask & eStyleMaskClosable) != 0);
    gtk_window_set_resizable(pWindow, (m_uStyleMask & eStyleMaskResizable) != 0);
    if (m_uStyleMask & eStyleMaskUtility)
        gtk_window_set_type_hint(pWindow, GDK_WINDOW_TYPE_HINT_UTILITY);
    if (m_uStyleMask & eStyleMaskNonActivating)
    {
        gtk_window_set_accept_focus(pWindow, FALSE);
        gtk_window_set_focus_on_map(pWindow, FALSE);
    }
    if (iWindowClass == eWindowClassOverlayPanel &&
        (createData.uGivenFields & WindowCreateData::kParentGiven) && createData.pParent)
    {
        // The OS handle is an untyped pointer, so it is checked to be a GtkWindow before the cast.
        if (void* pParent = createData.pParent->getOSHandle(); pParent && GTK_IS_WINDOW(pParent))
            gtk_window_set_transient_for(pWindow, GTK_WINDOW(pParent));
    }

    m_iWindowLevel = windowLevelFor(createData.uStyle, iWindowClass);
    // GTK has just one step above normal here, so all other levels end up as the same keep-above
    // request.
    if (m_iWindowLevel != kLevelNormal)
        gtk_window_set_keep_above(pWindow, TRUE);

    const int iLeft =
        (createData.uGivenFields & WindowCreateData::kPositionGiven) ? createData.rect.left : 100;
    const int iTop =
        (createData.uGivenFields & WindowCreateData::kPositionGiven) ? createData.rect.top : 100;
    // Without a window manager the frame is the window itself, so its top-left corner lands
    // there; a window manager places its frame there (north-west gravity).
    gtk_window_move(pWindow, iLeft, iTop);
    // Position and size fall back separately: a size of 640 by 480 without a position gives {100,
    // 100, 740, 580}.
    m_pendingContentRect = {iLeft, iTop, iLeft + contentSize.x, iTop + contentSize.y};

    // Transparency wins over a given background colour. In both cases app-paintable keeps GTK from
    // drawing the theme's background, leaving that to onWindowDraw.
    if (createData.uStyle & kStyleTransparent)
    {
        useRgbaVisual(pWindow);
        gtk_widget_set_app_paintable(GTK_WIDGET(pWindow), TRUE);
        g_signal_connect(pWindow, "draw", G_CALLBACK(&onWindowDraw), GUINT_TO_POINTER(0u));
        getWindow().setAlphaBlending(true);
    }
    else if (createData.uGivenFields & WindowCreateData::kBackgroundGiven)
    {
        // An alpha of 0xFF is opaque and needs no RGBA visual.
        if ((createData.uBackgroundColour >> 24) != 0xFF)
            useRgbaVisual(pWindow);
        gtk_widget_set_app_paintable(GTK_WIDGET(pWindow), TRUE);
        g_signal_connect(pWindow, "draw", G_CALLBACK(&onWindowDraw),
                         GUINT_TO_POINTER(createData.uBackgroundColour));
    }

    if (createData.uGivenFields & WindowCreateData::kTitleGiven)
        gtk_window_set_title(pWindow, createData.getTitle());

    if (bEmbedView)
    {
        GtkWidget* pView = View::createWithImplAndSize(this, contentSize);
        if (!pView)
        {
            gtk_widget_destroy(GTK_WIDGET(pWindow));
            return;
        }
        GtkWidget* pBox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        // Packed without expanding, the slot takes no height while empty and the view gets the
        // rest.
        GtkWidget* pMenuSlot = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_box_pack_start(GTK_BOX(pBox), pMenuSlot, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(pBox), pView, TRUE, TRUE, 0);
        gtk_container_add(GTK_CONTAINER(pWindow), pBox);
        if (gtk_window_get_resizable(pWindow))
        {
            // A size request is also a minimum. Lowering it lets the user shrink the window below
            // its initial size, which the default size now carries. A window that isn't resizable
            // keeps the request, because GTK sizes it from that.
            gtk_widget_set_size_request(pView, 1, 1);
            gtk_window_set_default_size(pWindow, contentSize.x, contentSize.y);
        }
        m_pMenuSlot = GTK_BOX(pMenuSlot);
        attach(pView, pWindow);
        View::becomeWindowDelegate(pView, pWindow);
        // Nothing has the key focus until the window is asked for it.
        gtk_window_set_focus(pWindow, nullptr);
    }
    else
    {
        gtk_window_set_default_size(pWindow, contentSize.x, contentSize.y);
        auto* pDelegate = new tDelegate{this};
        // The window owns the record and frees it with its own data, so detaching only clears
        // `pImpl` and never deletes.
        g_object_set_data_full(G_OBJECT(pWindow), kDelegateKey, pDelegate,
                               [](gpointer p) { delete static_cast<tDelegate*>(p); });
        g_signal_connect(pWindow, "delete-event", G_CALLBACK(&onDelegateDelete), nullptr);
        g_signal_connect(pWindow, "destroy", G_CALLBACK(&onDelegateDestroy), nullptr);
        g_signal_connect(pWindow, "configure-event", G_CALLBACK(&onDelegateConfigure), nullptr);
        g_signal_connect(pWindow, "notify::is-active", G_CALLBACK(&onDelegateActive), nullptr);
        m_bDelegate = true;
        gtk_window_set_focus(pWindow, nullptr);
        attachWindow(pWindow);
    }

    // Sent last, with the window built and its handlers connected; the early returns above leave
    // without it.
    EventData data;
    sendEvent(eEventWindowCreated, &data, false);
}

void WindowImpl::createWindowAndAttach(const WindowCreateData& createData, int iWindowClass)
{
    createWindow(createData, iWindowClass, true);
}

void WindowImpl::destroy()
{
    // Detaching first makes onDelegateDestroy return early, so tearing down a window without view
    // from here sends no closing event through the delegate.
    detachDelegate();
    WindowImplBase::destroy();
}

// Safe to repeat, as the flag lets only the first call through. The signals stay connected, but
// their handlers find a null `pImpl` and do nothing.
void WindowImpl::detachDelegate()
{
    if (!m_bDelegate)
        return;
    m_bDelegate = false;
    if (m_pWindow)
        if (tDelegate* pDelegate = delegateOf(GTK_WIDGET(m_pWindow)))
            pDelegate->pImpl = nullptr;
}

} // namespace Vel::UIA::GTK
