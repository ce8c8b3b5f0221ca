// The view of a GTK window: GTK's input, paint and window signals to framework events.
#include "ui-framework/linux/View.h"

#include "gp/linux/GLibRef.h"
#include "ui-framework/AcceleratorManagerImpl.h"
#include "ui-framework/AppTarget.h"
#include "ui-framework/Application.h"
#include "ui-framework/DragDropManager.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/KeyCodes.h"
#include "ui-framework/Lib.h"
#include "ui-framework/TextInputBase.h"
#include "ui-framework/WindowBase.h"
#include "ui-framework/linux/DeviceContextImpl.h"
#include "ui-framework/linux/DragSource.h"
#include "ui-framework/linux/DragViewData.h"
#include "ui-framework/linux/DropTarget.h"
#include "ui-framework/linux/KeyEventConversion.h"
#include "ui-framework/linux/Keys.h"
#include "ui-framework/linux/WindowImplBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace Vel::UIA::GTK::View
{

namespace
{

using UniqueGdkEvent = GP::DETAIL::UniqueRef<GdkEvent, &gdk_event_free>;
using UniqueWidgetRef = GP::DETAIL::UniqueGObject<GtkWidget>;

/// The key being handled, between its press and the input method's answers.
struct tTextInputState
{
    // An own copy made by handleKeyDown, since the original belongs to GTK. handleKeyShortcut
    // reads it and passes it on, and handleKeyUp drops it.
    UniqueGdkEvent pKeyEvent;
    /// As the key conversion made it, modifier bits included.
    std::uint32_t uKeyCode = 0;
    /// A command key took the key.
    bool bHandled = false;
    /// The last text-input answer was handled.
    bool bTextConsumed = false;
    /// Key-down handling in progress.
    std::int32_t iNesting = 0;
    /// The kept key-down is an automatic repeat.
    bool bRepeat = false;
};

/// Everything a view keeps, freed with the widget.
struct tViewState
{
    /// The implementation served; null once detached, after which the view sends nothing.
    WindowImplBase* pImpl = nullptr;
    // Written by handleKeyDown and, while the input method filters the key, by onIMCommit and
    // onIMPreeditChanged; this is how their answers get back to the key-down.
    tTextInputState textInput;
    // Set once in createWithImplAndSize and used without a null test from then on.
    GP::DETAIL::UniqueGObject<GtkIMContext> pIMContext;
    /// Hardware keycodes held down: a press of one of them is a repeat.
    std::set<guint16> setKeysDown;

    // Button, time in milliseconds and root position of the last counted press. The initial values
    // match nothing, because countClick asks for a count above 0 first.
    eMouseButton eClickButton = static_cast<eMouseButton>(0);
    guint32 uClickTime = 0;
    double dClickX = 0.0;
    double dClickY = 0.0;
    int iClickCount = 0;

    /// Where relative mouse mode measured the pointer last, in root coordinates.
    double dLastRootX = 0.0;
    double dLastRootY = 0.0;
    // False until a motion event or resetRelativeMouseDelta has measured the pointer; a motion
    // that finds it false sets the reference without computing a delta.
    bool bHaveLastRoot = false;

    // What onSizeAllocate compares the next allocation with; it has no meaning until bAllocated is
    // set.
    GtkAllocation lastAllocation{};
    bool bAllocated = false;
    // True while the view is listed in interceptors(), so that it is listed, and referenced, once
    // at most.
    bool bIntercepting = false;
};

const char* const kStateKey = "vel-view-state";

// Null for a null widget or one without view state. Callers test the state and its pImpl
// separately, because the state lives on after the implementation is detached.
tViewState* stateOf(GtkWidget* pView)
{
    return pView ? static_cast<tViewState*>(g_object_get_data(G_OBJECT(pView), kStateKey))
                 : nullptr;
}

/// Keeps the widget, and so its state, alive through a handler: a handler may close the
/// window, which destroys the view.
UniqueWidgetRef hold(GtkWidget* pView)
{
    // The reference is given back at the end of the caller's scope, so it must be taken before the
    // first event is sent and outlive the last use of the state.
    return UniqueWidgetRef(GTK_WIDGET(g_object_ref(pView)));
}

GP::Point positionOf(double x, double y)
{
    // Toward zero, as the framework's integer positions are taken.
    return {static_cast<int>(x), static_cast<int>(y)};
}

/// Ends the implementation because its native view goes away.
void viewGoesAway(tViewState* pState)
{
    // Reached from the window's "destroy" and from the view's own, whichever comes first; the null
    // pImpl left behind makes the second call do nothing.
    WindowImplBase* pImpl = pState->pImpl;
    if (!pImpl)
        return;
    // A modal window is just cut off: it gets no closing event, and neither forgetNative nor
    // viewDestroyed is called for it here.
    if (pImpl->isModal())
    {
        pState->pImpl = nullptr;
        return;
    }
    // The closing event goes out while pImpl is still set, so its handler can go on using the
    // view.
    EventData data;
    pImpl->sendEvent(eEventWindowClosing, &data, false);
    // A closing handler that destroyed the window has ended the implementation already.
    pImpl = std::exchange(pState->pImpl, nullptr);
    if (!pImpl)
        return;
    // The state has let go of the implementation by now, so whatever these two calls set off in
    // GTK finds a null pImpl and sends no more events.
    pImpl->forgetNative();
    pImpl->viewDestroyed();
}

// Input method ------------------------------------------------------------------------------

void onIMCommit(GtkIMContext*, const gchar* pszText, gpointer pData)
{
    // Runs inside gtk_im_context_filter_keypress when a key yields text at once; the answer stored
    // below then tells handleKeyDown that the key is used up.
    GtkWidget* pView = GTK_WIDGET(pData);
    tViewState* pState = stateOf(pView);
    if (!pState || !pState->pImpl || !pszText || !*pszText)
        return;
    const UniqueWidgetRef pHold = hold(pView);
    TextEventData data;
    data.strText = pszText;
    pState->textInput.bTextConsumed = pState->pImpl->sendEvent(eEventTextInput, &data, true);
}

// Reports the composing text with its caret. Like onIMCommit it leaves the handler's answer in
// bTextConsumed, so a key that only changes the composition counts as consumed if the handler took
// it.
void onIMPreeditChanged(GtkIMContext* pContext, gpointer pData)
{
    GtkWidget* pView = GTK_WIDGET(pData);
    tViewState* pState = stateOf(pView);
    if (!pState || !pState->pImpl)
        return;
    gchar* pszText = nullptr;
    gint iCursor = 0;
    gtk_im_context_get_preedit_string(pContext, &pszText, nullptr, &iCursor);
    // Pango text from the input method is the caller's to free; the guard does so on every way
    // out, also when the handler closes the window.
    const GP::DETAIL::UniqueGMemory<gchar> pText(pszText);
    const UniqueWidgetRef pHold = hold(pView);
    // Sent also when the composing text became empty.
    MarkedTextEventData data;
    // The caret is counted in characters, not bytes, as GTK gives it; a negative one is taken as
    // 0.
    data.strText = pszText ? pszText : "";
    data.uCaret = static_cast<std::uint64_t>(std::max(iCursor, 0));
    pState->textInput.bTextConsumed = pState->pImpl->sendEvent(eEventMarkedText, &data, true);
}

/// The input method's window goes near the text input's selection.
void placeInputMethod(tViewState* pState)
{
    TextInputBase* pClient = pState->pImpl->getWindow().getTextInputClient();
    if (!pClient)
        return;
    // The range rectangle is in screen coordinates. Converting the screen's origin gives the
    // offset to the view: with the view at (100, 50) the origin becomes (-100, -50), and a caret
    // at (130, 90) lands at (30, 40).
    GP::Rect rect = pClient->getRangeRect(pClient->getSelectedRange());
    GP::Point origin;
    pState->pImpl->fromScreen(origin);
    rect.moveBy(origin.x, origin.y);
    GdkRectangle area{rect.left, rect.top, std::max(rect.width(), 0), std::max(rect.height(), 0)};
    gtk_im_context_set_cursor_location(pState->pIMContext.get(), &area);
}

// Editing commands ------------------------------------------------------------------------

struct tCommand
{
    // Matched by strcmp in doCommandBySelector, so the trailing colon is part of the name.
    const char* pszSelector;
    std::uint32_t uCommand;
    bool bModifySelection;
};

// Every selector that selectorFor answers, apart from "noop:", needs an entry here; a name without
// one is treated as a shortcut instead of an editing command.
constexpr tCommand kCommands[] = {
    {"moveLeft:", eKeyCommandMoveLeft, false},
    {"moveLeftAndModifySelection:", eKeyCommandMoveLeft, true},
    {"moveRight:", eKeyCommandMoveRight, false},
    {"moveRightAndModifySelection:", eKeyCommandMoveRight, true},
    {"moveUp:", eKeyCommandMoveUp, false},
    {"moveUpAndModifySelection:", eKeyCommandMoveUp, true},
    {"moveDown:", eKeyCommandMoveDown, false},
    {"moveDownAndModifySelection:", eKeyCommandMoveDown, true},
    {"moveToLeftEndOfLine:", eKeyCommandMoveToLineStart, false},
    {"moveToLeftEndOfLineAndModifySelection:", eKeyCommandMoveToLineStart, true},
    {"moveToRightEndOfLine:", eKeyCommandMoveToLineEnd, false},
    {"moveToRightEndOfLineAndModifySelection:", eKeyCommandMoveToLineEnd, true},
    {"deleteForward:", eKeyCommandDeleteForward, false},
    {"deleteBackward:", eKeyCommandDeleteBackward, false},
};

/// The editing command of a key the input method left, the way GTK's text widgets bind
/// them (Home and End to the line's ends); "noop:" for any other key.
const char* selectorFor(const GdkEventKey& event)
{
    // Shift alone picks the selection variant of a movement. The other modifiers are not looked
    // at, so Control with Left is still "moveLeft:"; the two delete commands ignore Shift as well.
    const bool bShift = (event.state & GDK_SHIFT_MASK) != 0;
    switch (event.keyval)
    {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        return bShift ? "moveLeftAndModifySelection:" : "moveLeft:";
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        return bShift ? "moveRightAndModifySelection:" : "moveRight:";
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
        return bShift ? "moveUpAndModifySelection:" : "moveUp:";
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
        return bShift ? "moveDownAndModifySelection:" : "moveDown:";
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
        return bShift ? "moveToLeftEndOfLineAndModifySelection:" : "moveToLeftEndOfLine:";
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
        return bShift ? "moveToRightEndOfLineAndModifySelection:" : "moveToRightEndOfLine:";
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
        return "deleteForward:";
    case GDK_KEY_BackSpace:
        return "deleteBackward:";
    // "noop:" has no entry in kCommands, which sends the key on to handleKeyShortcut.
    default:
        return "noop:";
    }
}

// Mouse ------------------------------------------------------------------------------------

/// The click count of a press: presses of the same button within GTK's double-click time
/// and distance count on.
int countClick(GtkWidget* pView, tViewState* pState, const GdkEventButton& event,
               eMouseButton eButton)
{
    // Fallbacks for the case that the settings leave the variables untouched.
    gint iTime = 400;
    gint iDistance = 5;
    g_object_get(gtk_widget_get_settings(pView), "gtk-double-click-time", &iTime,
                 "gtk-double-click-distance", &iDistance, nullptr);
    // The times are unsigned 32-bit milliseconds, so the difference stays right when the clock
    // wraps: 5 minus 4294967290 is 11. Root coordinates keep the distance right when the window
    // itself moves between the presses.
    const bool bContinues = pState->iClickCount > 0 && pState->eClickButton == eButton &&
                            event.time - pState->uClickTime <= static_cast<guint32>(iTime) &&
                            std::fabs(event.x_root - pState->dClickX) <= iDistance &&
                            std::fabs(event.y_root - pState->dClickY) <= iDistance;
    // The count has no upper end: four quick presses give 1, 2, 3, 4, which the caller turns into
    // pressed and pressed again by odd and even.
    pState->iClickCount = bContinues ? pState->iClickCount + 1 : 1;
    pState->eClickButton = eButton;
    // Time and place move on with each press, so a series is measured from press to press and not
    // from its first one.
    pState->uClickTime = event.time;
    pState->dClickX = event.x_root;
    pState->dClickY = event.y_root;
    return pState->iClickCount;
}

// Answers false, leaving eButton unset, for the extra buttons; callers must not read eButton then.
bool buttonOf(guint uButton, eMouseButton& eButton)
{
    switch (uButton)
    {
    case GDK_BUTTON_PRIMARY:
        eButton = eMouseButtonLeft;
        return true;
    case GDK_BUTTON_SECONDARY:
        eButton = eMouseButtonRight;
        return true;
    case GDK_BUTTON_MIDDLE:
        eButton = eMouseButtonMiddle;
        return true;
    default:
        return false;
    }
}

gboolean onButtonPress(GtkWidget* pView, GdkEventButton* pEvent, gpointer)
{
    // Runs ahead of the tests below, so events that produce no framework event are noted too.
    noteMouseEvent(pView, reinterpret_cast<GdkEvent*>(pEvent), pEvent->x, pEvent->y);
    eMouseButton eButton;
    // GTK's own double and triple presses follow the plain ones; clicks are counted here.
    if (pEvent->type != GDK_BUTTON_PRESS || !buttonOf(pEvent->button, eButton))
        return FALSE;
    return handleMouseButtonEventWithPosition(pView, *pEvent, positionOf(pEvent->x, pEvent->y),
                                              eButton, eMouseButtonPressed);
}

gboolean onButtonRelease(GtkWidget* pView, GdkEventButton* pEvent, gpointer)
{
    // Noted first for the same reason as a press; a release needs no test of its type, since this
    // signal brings one kind of event.
    noteMouseEvent(pView, reinterpret_cast<GdkEvent*>(pEvent), pEvent->x, pEvent->y);
    eMouseButton eButton;
    if (!buttonOf(pEvent->button, eButton))
        return FALSE;
    return handleMouseButtonEventWithPosition(pView, *pEvent, positionOf(pEvent->x, pEvent->y),
                                              eButton, eMouseButtonReleased);
}

gboolean onMotion(GtkWidget* pView, GdkEventMotion* pEvent, gpointer)
{
    noteMouseEvent(pView, reinterpret_cast<GdkEvent*>(pEvent), pEvent->x, pEvent->y);
    tViewState* pState = stateOf(pView);
    if (!pState || !pState->pImpl)
        return FALSE;
    const UniqueWidgetRef pHold = hold(pView);
    const GP::Point position = positionOf(pEvent->x, pEvent->y);
    const std::uint32_t uModifiers = modifiersFromState(pEvent->state);
    // In relative mode a motion sends two events: first the relative one, then the ordinary move
    // or drag below.
    if (pState->pImpl->isRelativeMouseMode())
    {
        MouseRelativeEventData relative;
        relative.position = position;
        relative.uModifiers = uModifiers;
        // The delta runs from the previous motion in root coordinates: from x 500 to 507 it is 7.
        // Without a reference the deltas keep the values the event data starts with.
        if (pState->bHaveLastRoot)
        {
            relative.dDeltaX = pEvent->x_root - pState->dLastRootX;
            relative.dDeltaY = pEvent->y_root - pState->dLastRootY;
        }
        // The new reference is stored before the event goes out, so a handler that calls
        // resetRelativeMouseDelta has the last word.
        pState->dLastRootX = pEvent->x_root;
        pState->dLastRootY = pEvent->y_root;
        pState->bHaveLastRoot = true;
        pState->pImpl->sendEvent(eEventMouseRelative, &relative, false);
        // The relative handler may have closed the window; the motion is then reported as used and
        // no second event follows.
        if (!pState->pImpl)
            return TRUE;
    }
    // GDK's state tells which buttons were down during the motion; any of the five makes it a
    // drag, although presses are reported for three.
    constexpr guint kButtonsMask = GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK |
                                   GDK_BUTTON4_MASK | GDK_BUTTON5_MASK;
    MouseEventData data;
    data.position = position;
    data.uModifiers = uModifiers;
    const std::uint32_t uId = (pEvent->state & kButtonsMask) ? eEventMouseDrag : eEventMouseMove;
    return pState->pImpl->sendEvent(uId, &data, false);
}

gboolean onScroll(GtkWidget* pView, GdkEventScroll* pEvent, gpointer)
{
    tViewState* pState = stateOf(pView);
    if (!pState || !pState->pImpl)
        return TRUE;
    // A wheel with smooth deltas also reports its steps; the smooth event counted already.
    if (pEvent->direction != GDK_SCROLL_SMOOTH &&
        gdk_event_get_pointer_emulated(reinterpret_cast<GdkEvent*>(pEvent)))
        return TRUE;
    const UniqueWidgetRef pHold = hold(pView);
    const tWheelValues values = wheelValuesOf(*pEvent);
    // Horizontal and vertical movement go out as separate events, horizontal first. A diagonal
    // scroll therefore sends two, a plain wheel step one.
    const double dAxes[] = {values.dHorizontal, values.dVertical};
    const std::int32_t iAxes[] = {MouseWheelEventData::kAxisHorizontal,
                                  MouseWheelEventData::kAxisVertical};
    // The pImpl test in the loop covers a window closed by the handler of the horizontal event.
    for (int i = 0; i < 2 && pState->pImpl; ++i)
    {
        // An axis that did not move sends nothing; the small bound stands in for a comparison with
        // exactly 0.
        if (std::fabs(dAxes[i]) <= 1e-10)
            continue;
        MouseWheelEventData data;
        data.position = positionOf(pEvent->x, pEvent->y);
        data.uModifiers = modifiersFromState(pEvent->state);
        data.iDelta = static_cast<std::int32_t>(dAxes[i]);
        data.iAxis = iAxes[i];
        pState->pImpl->sendEvent(eEventMouseWheel, &data, false);
    }
    // Scrolling ends at this view whatever the handlers answered, so a GTK parent does not scroll
    // as well.
    return TRUE;
}

gboolean onCrossing(GtkWidget* pView, GdkEventCrossing* pEvent, gpointer)
{
    // Moving between the view and a child window of its own is no real enter or exit, hence the
    // test for GDK_NOTIFY_INFERIOR. During a drag the crossings are left out altogether.
    tViewState* pState = stateOf(pView);
    if (!pState || !pState->pImpl || pEvent->detail == GDK_NOTIFY_INFERIOR ||
        DragDropManager::isDragInProgress())
        return FALSE;
    const UniqueWidgetRef pHold = hold(pView);
    MouseEventData data;
    data.position = positionOf(pEvent->x, pEvent->y);
    data.uModifiers = modifiersFromState(pEvent->state);
    const std::uint32_t uId = pEvent->type == GDK_ENTER_NOTIFY ? eEventMouseEnter : eEventMouseExit;
    return pState->pImpl->sendEvent(uId, &data, false);
}

// Paint and geometry ----------------------------------------------------------------------

/// One paint event for one rectangle of the dirty area.
void paintRect(tViewState* pState, cairo_t* pCairo, double x, double y, double dWidth,
               double dHeight)
{
    WindowImplBase* pImpl = pState->pImpl;
    if (!pImpl)
        return;
    // The context stays attached for the length of the paint event; detachDC takes it away
    // afterwards, so a handler must not keep the pointer.
    DeviceContextImpl* pContext = pImpl->attachDCTo(pCairo);
    pContext->setBackingScaleFactor(pImpl->getBackingScaleFactor());
    cairo_rectangle(pCairo, x, y, dWidth, dHeight);
    cairo_clip(pCairo);
    PaintEventData data;
    data.pDeviceContext = pContext;
    pImpl->sendEvent(eEventWindowPaint, &data, false);
    // A paint handler that closed the window took the context with it.
    if (pState->pImpl)
        pState->pImpl->detachDC();
}

gboolean onDraw(GtkWidget* pView, cairo_t* pCairo, gpointer)
{
    tViewState* pState = stateOf(pView);
    if (!pState || !pState->pImpl)
        return FALSE;
    const UniqueWidgetRef pHold = hold(pView);
    // Two ways to paint: one event for the bounding box of the dirty area, or one for each of its
    // rectangles. Two small areas in opposite corners give one large paint in the first way and
    // two small ones in the second.
    if (Lib::s_bCocoaDrawRectUnion)
    {
        double x1 = 0.0;
        double y1 = 0.0;
        double x2 = 0.0;
        double y2 = 0.0;
        cairo_clip_extents(pCairo, &x1, &y1, &x2, &y2);
        // An empty clip has equal extents and causes no paint event.
        if (x2 > x1 && y2 > y1)
            paintRect(pState, pCairo, x1, y1, x2 - x1, y2 - y1);
        return TRUE;
    }
    cairo_rectangle_list_t* pList = cairo_copy_clip_rectangle_list(pCairo);
    if (pList->status == CAIRO_STATUS_SUCCESS)
    {
        // The list is a copy, so it stays valid while handlers draw; the pImpl test ends the loop
        // once a handler has closed the window.
        for (int i = 0; i < pList->num_rectangles && pState->pImpl; ++i)
        {
            const cairo_rectangle_t& rect = pList->rectangles[i];
            paintRect(pState, pCairo, rect.x, rect.y, rect.width, rect.height);
        }
    }
    // Cairo hands out a list to be destroyed even when its status is an error, so this stands
    // outside the test.
    cairo_rectangle_list_destroy(pList);
    return TRUE;
}

void onSizeAllocate(GtkWidget* pView, GdkRectangle* pAllocation, gpointer)
{
    tViewState* pState = stateOf(pView);
    if (!pState)
        return;
    // The new allocation is stored before any event, so a handler that causes another one is
    // compared with the current values and the same change is not reported twice.
    const GtkAllocation before = pState->lastAllocation;
    const bool bFirst = !pState->bAllocated;
    pState->lastAllocation = *pAllocation;
    pState->bAllocated = true;
    // The first allocation is no change: it is recorded without an event. Later ones send size
    // before origin, and both when both differ.
    if (bFirst || !pState->pImpl)
        return;
    const UniqueWidgetRef pHold = hold(pView);
    EventData data;
    if (before.width != pAllocation->width || before.height != pAllocation->height)
        pState->pImpl->sendEvent(eEventWindowSizeChanged, &data, false);
    if (pState->pImpl && (before.x != pAllocation->x || before.y != pAllocation->y))
        pState->pImpl->sendEvent(eEventWindowOriginChanged, &data, false);
}

// Sent only when the implementation allows resource scaling and has a GTK window; otherwise a
// change of monitor scale passes unreported.
void onScaleFactor(GObject* pObject, GParamSpec*, gpointer)
{
    GtkWidget* pView = GTK_WIDGET(pObject);
    tViewState* pState = stateOf(pView);
    if (!pState || !pState->pImpl || !pState->pImpl->getAllowResourceScaling() ||
        !pState->pImpl->getGtkWindow())
        return;
    const UniqueWidgetRef pHold = hold(pView);
    ScaleEventData data;
    data.fScale = pState->pImpl->getBackingScaleFactor();
    pState->pImpl->sendEvent(eEventWindowScaleChanged, &data, false);
}

void onHierarchyChanged(GtkWidget* pView, GtkWidget*, gpointer)
{
    tViewState* pState = stateOf(pView);
    // For a view taken out of its window the topmost widget is no GtkWindow, so the listener hears
    // of arrivals in a window and not of removals.
    if (!pState || !pState->pImpl || !GTK_IS_WINDOW(gtk_widget_get_toplevel(pView)))
        return;
    const UniqueWidgetRef pHold = hold(pView);
    pState->pImpl->runViewMovedListener();
}

void onRealize(GtkWidget* pView, gpointer)
{
    tViewState* pState = stateOf(pView);
    if (!pState)
        return;
    // The GdkWindow exists from here until "unrealize". The input method needs it to place its own
    // window, and a cursor chosen earlier could not be set before.
    gtk_im_context_set_client_window(pState->pIMContext.get(), gtk_widget_get_window(pView));
    if (pState->pImpl && !pState->pImpl->isRelativeMouseMode())
        applyCursor(pView, pState->pImpl->getCursor());
}

void onUnrealize(GtkWidget* pView, gpointer)
{
    // The context must let go of the GdkWindow before GTK destroys it.
    if (tViewState* pState = stateOf(pView))
        gtk_im_context_set_client_window(pState->pIMContext.get(), nullptr);
}

void onViewDestroy(GtkWidget* pView, gpointer)
{
    tViewState* pState = stateOf(pView);
    if (!pState)
        return;
    // Comes first and regardless of pImpl: the interceptor list holds a reference, and without
    // this a destroyed view would stay in it.
    setAlwaysInterceptMouse(pView, false);
    if (pState->pImpl)
    {
        const UniqueWidgetRef pHold = hold(pView);
        viewGoesAway(pState);
    }
}

// Window delegate -------------------------------------------------------------------------

gboolean onWindowDelete(GtkWidget*, GdkEvent*, gpointer pData)
{
    GtkWidget* pView = GTK_WIDGET(pData);
    tViewState* pState = stateOf(pView);
    // With the implementation gone there is nobody to ask, and FALSE lets GTK go on and destroy
    // the window.
    if (!pState || !pState->pImpl)
        return FALSE;
    const UniqueWidgetRef pHold = hold(pView);
    BoolEventData data;
    pState->pImpl->sendEvent(eEventWindowShouldClose, &data, false);
    // Refused: the window stays. Allowed: GTK destroys it, and "destroy" ends the rest.
    return data.bValue ? FALSE : TRUE;
}

void onWindowDestroy(GtkWidget*, gpointer pData)
{
    // One close at a time: a closing handler that closes another window of ours waits.
    static int s_iInClose = 0;
    // A view whose window is passed over here is still handled when the view itself is destroyed,
    // because onViewDestroy calls viewGoesAway for an implementation that is still attached.
    if (s_iInClose > 0)
        return;
    GtkWidget* pView = GTK_WIDGET(pData);
    tViewState* pState = stateOf(pView);
    if (!pState || !pState->pImpl)
        return;
    ++s_iInClose;
    const UniqueWidgetRef pHold = hold(pView);
    viewGoesAway(pState);
    --s_iInClose;
}

void onWindowActive(GObject* pWindow, GParamSpec*, gpointer pData)
{
    GtkWidget* pView = GTK_WIDGET(pData);
    tViewState* pState = stateOf(pView);
    if (!pState)
        return;
    // The input method follows the window's activity even after the implementation is gone; the
    // events further down need pImpl.
    const bool bActive = gtk_window_is_active(GTK_WINDOW(pWindow));
    if (bActive)
        gtk_im_context_focus_in(pState->pIMContext.get());
    else
    {
        gtk_im_context_focus_out(pState->pIMContext.get());
        // Keys released while another window had the focus never come back here.
        pState->setKeysDown.clear();
    }
    if (!pState->pImpl)
        return;
    const UniqueWidgetRef pHold = hold(pView);
    // Becoming active: main, then key. Resigning: the key focus, the key mouse state, then
    // main; the main events only for a window that can be main.
    static constexpr std::uint32_t kBecome[] = {eEventWindowBecameMain, eEventWindowBecameKey};
    // The order in both arrays is the order of sending.
    static constexpr std::uint32_t kResign[] = {
        eEventWindowResignedKeyFocus, eEventWindowResignedKeyMouse, eEventWindowResignedMain};
    // Asked once before the first event, so the answer holds for the whole sequence even if a
    // handler changes it.
    const bool bMain = pState->pImpl->canBecomeMainWindow();
    const std::uint32_t* pBegin = bActive ? std::begin(kBecome) : std::begin(kResign);
    const std::uint32_t* pEnd = bActive ? std::end(kBecome) : std::end(kResign);
    EventData data;
    // Checked before every event, since any of these handlers may close the window and so end the
    // sequence.
    for (const std::uint32_t* pId = pBegin; pId != pEnd && pState->pImpl; ++pId)
    {
        const bool bMainEvent = *pId == eEventWindowBecameMain || *pId == eEventWindowResignedMain;
        if (bMainEvent && !bMain)
            continue;
        pState->pImpl->sendEvent(*pId, &data, false);
    }
}

bool sendModifierKeys(tViewState* pState, const GdkEventKey& event)
{
    ModifierKeysEventData data;
    // GDK's state field describes the modifiers before the event, so pressing Shift would still
    // read as no Shift; the helper works out the state after it.
    data.uModifiers = modifiersAfterKeyEvent(event);
    data.uKeyCode = event.hardware_keycode;
    pState->pImpl->sendEvent(eEventModifierKeys, &data, true);
    // The key goes on to GTK either way.
    return false;
}

gboolean onWindowKeyPress(GtkWidget*, GdkEventKey* pEvent, gpointer pData)
{
    GtkWidget* pView = GTK_WIDGET(pData);
    tViewState* pState = stateOf(pView);
    if (!pState || !pState->pImpl)
        return FALSE;
    const UniqueWidgetRef pHold = hold(pView);
    // Modifier keys are turned off here and never reach handleKeyDown, so they are not entered in
    // setKeysDown and send no key-down event.
    if (pEvent->is_modifier)
        return sendModifierKeys(pState, *pEvent);
    // TRUE ends GTK's handling of the key; FALSE lets the window's own handlers go on with it.
    return handleKeyDown(pView, *pEvent) ? TRUE : FALSE;
}

gboolean onWindowKeyRelease(GtkWidget*, GdkEventKey* pEvent, gpointer pData)
{
    GtkWidget* pView = GTK_WIDGET(pData);
    tViewState* pState = stateOf(pView);
    if (!pState || !pState->pImpl)
        return FALSE;
    const UniqueWidgetRef pHold = hold(pView);
    if (pEvent->is_modifier)
        return sendModifierKeys(pState, *pEvent);
    return handleKeyUp(pView, *pEvent) ? TRUE : FALSE;
}

// Mouse interception ----------------------------------------------------------------------

/// The views intercepting the mouse, each holding a reference while listed.
std::vector<GtkWidget*>& interceptors()
{
    // One list for the whole process, to match the single GDK event handler that serves it.
    static std::vector<GtkWidget*> s_collViews;
    return s_collViews;
}

void reportIntercepted(GtkWidget* pView, const GdkEventButton& event)
{
    tViewState* pState = stateOf(pView);
    if (!pState || !pState->pImpl)
        return;
    // The press happened in another window, so (-1, -1) is given in place of a position inside the
    // view.
    const GP::Point nowhere{-1, -1};
    const bool bPress = event.type == GDK_BUTTON_PRESS;
    // Presses take the common way and so share click counting and the Super rule with the view's
    // own; other press types and the middle button send nothing.
    if (event.button == GDK_BUTTON_PRIMARY && bPress)
        handleMouseButtonEventWithPosition(pView, event, nowhere, eMouseButtonLeft,
                                           eMouseButtonPressed);
    else if (event.button == GDK_BUTTON_SECONDARY && bPress)
        handleMouseButtonEventWithPosition(pView, event, nowhere, eMouseButtonRight,
                                           eMouseButtonPressed);
    else if (event.type == GDK_BUTTON_RELEASE)
    {
        // The release starts as a right one. The primary button makes it left unless Super is
        // held, and loses the Super bit, so it matches the press that came before it.
        MouseButtonEventData data;
        data.position = nowhere;
        data.uModifiers = modifiersFromState(event.state);
        data.eButton = eMouseButtonRight;
        data.eState = eMouseButtonReleased;
        if (event.button == GDK_BUTTON_PRIMARY)
        {
            if (!(data.uModifiers & eModifierControl))
                data.eButton = eMouseButtonLeft;
            data.uModifiers &= ~static_cast<std::uint32_t>(eModifierControl);
        }
        pState->pImpl->sendEvent(eEventMouseButton, &data, false);
    }
}

// Stands in for GTK's own event handler while there is an interceptor. Whatever is not withheld
// must be passed to gtk_main_do_event, or the whole program stops getting it.
void onAnyEvent(GdkEvent* pEvent, gpointer)
{
    const GdkEventType eType = pEvent->type;
    // GDK's extra double and triple press events are not in this test and go to GTK as usual, like
    // the middle button.
    const bool bButton = (eType == GDK_BUTTON_PRESS || eType == GDK_BUTTON_RELEASE) &&
                         (pEvent->button.button == GDK_BUTTON_PRIMARY ||
                          pEvent->button.button == GDK_BUTTON_SECONDARY);
    GtkWidget* pTarget = gtk_get_event_widget(pEvent);
    if ((!bButton && eType != GDK_SCROLL) || !pTarget || interceptors().empty())
    {
        gtk_main_do_event(pEvent);
        return;
    }
    GtkWidget* pTargetTop = gtk_widget_get_toplevel(pTarget);
    // Referenced copies, because a handler may switch interception off or close a window and so
    // change the list during the reporting loop.
    std::vector<UniqueWidgetRef> collViews;
    for (GtkWidget* pView : interceptors())
    {
        // One interceptor in the event's window is enough to deliver it normally, and then no
        // other interceptor hears of it.
        if (gtk_widget_get_toplevel(pView) == pTargetTop)
        {
            // The interceptor's own window gets its events as always.
            gtk_main_do_event(pEvent);
            return;
        }
        collViews.push_back(hold(pView));
    }
    // The event does not go on to GTK from here: buttons are reported to every interceptor in
    // place of their target, scrolling is dropped.
    if (bButton)
        for (const UniqueWidgetRef& pView : collViews)
            reportIntercepted(pView.get(), pEvent->button);
}

} // namespace

// Makes the drawing area, hangs the state on it and connects the signals. The window's signals are
// not among them; they need becomeWindowDelegate, without which no key reaches the view.
GtkWidget* createWithImplAndSize(WindowImplBase* pImpl, const GP::Point& size)
{
    GtkWidget* pView = gtk_drawing_area_new();
    if (!pView)
        return nullptr;
    auto* pState = new tViewState;
    pState->pImpl = pImpl;
    pState->pIMContext.reset(gtk_im_multicontext_new());
    // The state is freed with the widget's last reference and not at "destroy", which is why a
    // handler holding the view can still read it after the window has closed.
    g_object_set_data_full(G_OBJECT(pView), kStateKey, pState,
                           [](gpointer p) { delete static_cast<tViewState*>(p); });
    // GTK takes -1 as no request at all, so the size is kept at 1 or more.
    gtk_widget_set_size_request(pView, std::max(size.x, 1), std::max(size.y, 1));
    // A drawing area cannot take the focus and gets few kinds of events by default; both have to
    // be asked for.
    gtk_widget_set_can_focus(pView, TRUE);
    gtk_widget_add_events(pView, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK |
                                     GDK_SMOOTH_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK |
                                     GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK |
                                     GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
    g_signal_connect(pView, "button-press-event", G_CALLBACK(&onButtonPress), nullptr);
    g_signal_connect(pView, "button-release-event", G_CALLBACK(&onButtonRelease), nullptr);
    g_signal_connect(pView, "motion-notify-event", G_CALLBACK(&onMotion), nullptr);
    g_signal_connect(pView, "scroll-event", G_CALLBACK(&onScroll), nullptr);
    g_signal_connect(pView, "enter-notify-event", G_CALLBACK(&onCrossing), nullptr);
    g_signal_connect(pView, "leave-notify-event", G_CALLBACK(&onCrossing), nullptr);
    g_signal_connect(pView, "draw", G_CALLBACK(&onDraw), nullptr);
    g_signal_connect(pView, "size-allocate", G_CALLBACK(&onSizeAllocate), nullptr);
    g_signal_connect(pView, "notify::scale-factor", G_CALLBACK(&onScaleFactor), nullptr);
    g_signal_connect(pView, "hierarchy-changed", G_CALLBACK(&onHierarchyChanged), nullptr);
    g_signal_connect(pView, "realize", G_CALLBACK(&onRealize), nullptr);
    g_signal_connect(pView, "unrealize", G_CALLBACK(&onUnrealize), nullptr);
    g_signal_connect(pView, "destroy", G_CALLBACK(&onViewDestroy), nullptr);
    // Tied to the view's life: the multicontext can be referenced elsewhere, and its signals must
    // not arrive with a dead widget as data.
    g_signal_connect_object(pState->pIMContext.get(), "commit", G_CALLBACK(&onIMCommit), pView,
                            static_cast<GConnectFlags>(0));
    g_signal_connect_object(pState->pIMContext.get(), "preedit-changed",
                            G_CALLBACK(&onIMPreeditChanged), pView, static_cast<GConnectFlags>(0));
    DragSource::attach(pView);
    DropTarget::attach(pView);
    return pView;
}

// For an implementation that ends before its widget. The handlers stay connected and find a null
// pImpl, so no event goes to the deleted object.
void detachImpl(GtkWidget* pView)
{
    if (tViewState* pState = stateOf(pView))
        pState->pImpl = nullptr;
}

WindowImplBase* getImpl(GtkWidget* pView)
{
    tViewState* pState = stateOf(pView);
    return pState ? pState->pImpl : nullptr;
}

// The window's signals carry the view as their data, which is how the handlers find the state;
// keys thus arrive whichever widget has the focus.
void becomeWindowDelegate(GtkWidget* pView, GtkWindow* pWindow)
{
    // Each handler goes with the view, should the view go first.
    const auto eFlags = static_cast<GConnectFlags>(0);
    g_signal_connect_object(pWindow, "delete-event", G_CALLBACK(&onWindowDelete), pView, eFlags);
    g_signal_connect_object(pWindow, "destroy", G_CALLBACK(&onWindowDestroy), pView, eFlags);
    g_signal_connect_object(pWindow, "notify::is-active", G_CALLBACK(&onWindowActive), pView,
                            eFlags);
    g_signal_connect_object(pWindow, "key-press-event", G_CALLBACK(&onWindowKeyPress), pView,
                            eFlags);
    g_signal_connect_object(pWindow, "key-release-event", G_CALLBACK(&onWindowKeyRelease), pView,
                            eFlags);
}

// Common way for the view's own buttons and for intercepted presses; the position is given apart
// from the event because intercepted ones have none in this view.
bool handleMouseButtonEventWithPosition(GtkWidget* pView, const GdkEventButton& event,
                                        const GP::Point& position, eMouseButton eButton,
                                        eMouseButtonState eState)
{
    tViewState* pState = stateOf(pView);
    if (!pState || !pState->pImpl)
        return false;
    const UniqueWidgetRef pHold = hold(pView);
    MouseButtonEventData data;
    data.position = position;
    data.uModifiers = modifiersFromState(event.state);
    // Super with the left button is the right button, as a one-button mouse clicks it.
    if (eButton == eMouseButtonLeft && (data.uModifiers & eModifierControl))
    {
        // The bit is removed so that handlers see a plain right click. The swap comes before
        // countClick, so a Super click followed by a right click can count as a double click.
        data.uModifiers &= ~static_cast<std::uint32_t>(eModifierControl);
        eButton = eMouseButtonRight;
    }
    data.eButton = eButton;
    data.eState = eState;
    if (eState != eMouseButtonReleased)
    {
        // Counted for each press, even where the result is not used, so the series is up to date
        // for the next one.
        const int iClicks = countClick(pView, pState, event, eButton);
        // Pressed again needs the same button as the last press and an even count: three quick
        // clicks report pressed, pressed again, pressed.
        if (eButton == pState->pImpl->getLastMouseButtonDown())
            data.eState = (iClicks % 2 == 1) ? eMouseButtonPressed : eMouseButtonPressedAgain;
        else
            data.eState = eMouseButtonPressed;
        pState->pImpl->setLastMouseButtonDown(eButton);
    }
    return pState->pImpl->sendEvent(eEventMouseButton, &data, false);
}

// A key passes up to four stages and stops at the first that takes it: the key-down event, the
// input method, the editing command, the shortcut. Any of them may close the window, so pImpl is
// tested after each before it is used.
bool handleKeyDown(GtkWidget* pView, const GdkEventKey& event)
{
    tViewState* pState = stateOf(pView);
    if (!pState)
        return false;
    tTextInputState& input = pState->textInput;
    // A key arriving while one is handled (a nested main loop in a key handler) is refused.
    if (input.iNesting > 0)
        return false;
    const UniqueWidgetRef pHold = hold(pView);
    // Counts down on every return. It is declared after the hold and so destroyed before it, while
    // the state it refers to is still alive.
    struct tNesting
    {
        std::int32_t& iCount;
        explicit tNesting(std::int32_t& i)
            : iCount(++i)
        {
        }
        ~tNesting() { --iCount; }
    } const nesting(input.iNesting);

    input.pKeyEvent.reset(gdk_event_copy(reinterpret_cast<const GdkEvent*>(&event)));
    input.bHandled = false;
    input.bTextConsumed = false;
    if (!pState->pImpl)
        return false;
    // The insertion fails for a keycode that is already down, which marks an automatic repeat. The
    // entry goes at key-up or when the window loses the focus.
    const bool bRepeat = !pState->setKeysDown.insert(event.hardware_keycode).second;
    input.bRepeat = bRepeat;

    std::uint32_t uScan = 0;
    bool bNonText = false;
    const std::uint32_t uKey = convertKeyEventToUIA(event, uScan, bNonText);
    input.uKeyCode = uKey;

    if ((uKey & 0x1FFFF) != 0 || uScan != 0 || bNonText)
    {
        TextInputBase* pClient = pState->pImpl->getWindow().getTextInputClient();
        // While text is being composed, keys such as Return and the arrows belong to the input
        // method, so the key-down event is left out and the key goes straight there.
        const bool bComposing = pClient && pClient->getMarkedRange().iLength != 0;
        if (!bComposing)
        {
            KeyEventData data;
            data.uKey = uKey;
            data.uScan = uScan;
            data.bFirstPress = !bRepeat;
            if (pState->pImpl->sendEvent(eEventKeyDown, &data, true))
                return true;
        }
        // A handler that closed the window took the key with it.
        if (!pState->pImpl)
            return true;
        // Must come before the filter call, which may open the candidate window at the place set
        // here.
        placeInputMethod(pState);
        const bool bInputMethodTook = gtk_im_context_filter_keypress(
            pState->pIMContext.get(), const_cast<GdkEventKey*>(&event));
        if (!pState->pImpl)
            return true;
        // For a key that is no editing command this tries the shortcut already and leaves the
        // result in bTextConsumed.
        if (!bInputMethodTook)
            doCommandBySelector(pView, selectorFor(event));
        if (!pState->pImpl)
            return true;
        // Also reached for a key the input method took without any text being accepted; the
        // shortcut then gets its chance. A consumed key skips it.
        if (input.bTextConsumed || handleKeyShortcut(pView))
        {
            input.bHandled = false;
            return true;
        }
        return false;
    }

    // No code and no text: the key's own table entry, and no text input on this way.
    unsigned uTableScan = 0;
    std::uint32_t uCode = 0;
    // A keycode above 255 is not looked up; it keeps code and scan at 0 and the key is refused
    // below.
    if (event.hardware_keycode <= 255)
        uCode = DETAIL::Keys::macOSToUIA(event.hardware_keycode, uTableScan);
    input.uKeyCode = uCode;
    if (uCode == 0 && uTableScan == 0)
        return false;
    KeyEventData data;
    data.uKey = uCode;
    data.uScan = uTableScan;
    data.bFirstPress = !bRepeat;
    return pState->pImpl->sendEvent(eEventKeyDown, &data, true);
}

// Key-up does without input method, commands and shortcuts: it clears what the press left behind
// and sends one event.
bool handleKeyUp(GtkWidget* pView, const GdkEventKey& event)
{
    tViewState* pState = stateOf(pView);
    if (!pState)
        return false;
    tTextInputState& input = pState->textInput;
    input.pKeyEvent.reset();
    input.uKeyCode = 0;
    input.bHandled = false;
    input.bTextConsumed = false;
    // Done ahead of the pImpl test, so the record of held keys stays right in a detached view too.
    pState->setKeysDown.erase(event.hardware_keycode);
    if (!pState->pImpl)
        return false;
    const UniqueWidgetRef pHold = hold(pView);
    std::uint32_t uScan = 0;
    bool bNonText = false;
    std::uint32_t uKey = convertKeyEventToUIA(event, uScan, bNonText);
    // The same fallback as at key-down: if the conversion gives neither code nor scan, the key
    // table is asked, and a key unknown to it sends nothing.
    if ((uKey & 0x1FFFF) == 0 && uScan == 0)
    {
        unsigned uTableScan = 0;
        uKey = event.hardware_keycode <= 255
                   ? DETAIL::Keys::macOSToUIA(event.hardware_keycode, uTableScan)
                   : 0;
        uScan = uTableScan;
        if (uKey == 0 && uScan == 0)
            return false;
    }
    KeyEventData data;
    data.uKey = uKey;
    data.uScan = uScan;
    return pState->pImpl->sendEvent(eEventKeyUp, &data, true);
}

// Takes no reference of its own, yet reads the state after sending a command; a caller must hold
// the view, as handleKeyDown does.
bool handleKeyShortcut(GtkWidget* pView)
{
    tViewState* pState = stateOf(pView);
    if (!pState)
        return false;
    tTextInputState& input = pState->textInput;
    // May be asked more than once for the same key; one already taken answers true without running
    // its command again.
    if (input.bHandled)
        return true;
    WindowImplBase* pImpl = pState->pImpl;
    // The application's accelerator map answers only with the application as accelerator
    // target, which nothing in this program sets: the menus' own accelerators are the
    // window's, and GTK has tried them before the view saw the key.
    Application* pApplication = Application::getApplication();
    // Automatic repeats are left out, so a held key runs its command once.
    if (pApplication && AppTarget::instance() == 1 && pImpl && input.pKeyEvent &&
        input.pKeyEvent->type == GDK_KEY_PRESS && !input.bRepeat)
    {
        const std::int32_t iCommand = pApplication->getAccelerators().getCommand(input.uKeyCode);
        // Values of 0 or less mean no command. Quit is not sent from here and falls through to the
        // built-in shortcuts below.
        if (iCommand > 0 && static_cast<std::uint32_t>(iCommand) != CommandEventData::kCommandQuit)
        {
            // A command that re-enters through its own handling is taken once.
            static std::set<std::int32_t> s_setLastCommands;
            // The set is shared by all views and holds a command for as long as it is being
            // carried out; meeting it again inside counts as handled, which ends the recursion.
            if (s_setLastCommands.contains(iCommand))
            {
                input.bHandled = true;
                return true;
            }
            s_setLastCommands.insert(iCommand);
            GtkWindow* pWindow = pImpl->getGtkWindow();
            // The window's own accelerators and mnemonics come first; the command event is sent if
            // none of them takes the key.
            if (pWindow && gtk_window_activate_key(pWindow, &input.pKeyEvent->key))
            {
                input.bHandled = true;
            }
            else
            {
                CommandEventData command;
                command.uCommand = static_cast<std::uint32_t>(iCommand);
                input.bHandled = pImpl->sendEvent(eEventCommand, &command, true);
            }
            s_setLastCommands.erase(iCommand);
            if (input.bHandled)
                return true;
            // The command's handler may have closed the window.
            if (!pState->pImpl)
                return false;
        }
    }
    // The built-in shortcuts need the command modifier and a GTK window; any other key leaves with
    // what the command above decided.
    if (!pImpl || !(input.uKeyCode & eModifierCommand) || !pImpl->getGtkWindow())
        return input.bHandled;
    GtkWindow* pWindow = pImpl->getGtkWindow();
    switch (input.uKeyCode & kKeyCodeMask)
    {
    case 'A':
        // Ends an unfinished composition before everything is selected. The key counts as handled
        // even when no text input is there to select in.
        gtk_im_context_reset(pState->pIMContext.get());
        if (TextInputBase* pClient = pImpl->getWindow().getTextInputClient())
            pClient->onSelectAll();
        input.bHandled = true;
        break;
    case 'H':
    case 'M':
        gtk_window_iconify(pWindow);
        input.bHandled = true;
        break;
    case 'W':
        // As the close button does: the should-close query first, later from the main loop.
        gtk_window_close(pWindow);
        input.bHandled = true;
        break;
    default:
        break;
    }
    return input.bHandled;
}

// Tries the editing command first and the shortcut after it. The outcome goes into bTextConsumed,
// where handleKeyDown reads it.
void doCommandBySelector(GtkWidget* pView, const char* pszSelector)
{
    tViewState* pState = stateOf(pView);
    if (!pState)
        return;
    // Without a text input client the editing command is skipped, so the arrow keys of a window
    // without text go to the shortcuts.
    if (pState->pImpl && pState->pImpl->getWindow().getTextInputClient() && pszSelector)
    {
        const auto* pEnd = std::end(kCommands);
        const auto* pFound = std::find_if(std::begin(kCommands), pEnd,
                                          [&](const tCommand& c)
                                          { return std::strcmp(c.pszSelector, pszSelector) == 0; });
        if (pFound != pEnd)
        {
            KeyCommandEventData data;
            data.uCommand = pFound->uCommand;
            data.bModifySelection = pFound->bModifySelection;
            if (pState->pImpl->sendEvent(eEventKeyCommand, &data, true))
            {
                pState->textInput.bTextConsumed = true;
                return;
            }
        }
    }
    pState->textInput.bTextConsumed = handleKeyShortcut(pView);
}

void setAlwaysInterceptMouse(GtkWidget* pView, bool bIntercept)
{
    tViewState* pState = stateOf(pView);
    if (!pState || pState->bIntercepting == bIntercept)
        return;
    pState->bIntercepting = bIntercept;
    std::vector<GtkWidget*>& collViews = interceptors();
    if (bIntercept)
    {
        // The handler is global to GDK: the first interceptor installs ours and the last one to
        // leave puts GTK's plain dispatch back.
        if (collViews.empty())
            gdk_event_handler_set(&onAnyEvent, nullptr, nullptr);
        // This reference keeps the listed pointer valid; it is returned at the end of the function
        // when interception is switched off.
        collViews.push_back(GTK_WIDGET(g_object_ref(pView)));
        return;
    }
    const auto it = std::find(collViews.begin(), collViews.end(), pView);
    if (it == collViews.end())
        return;
    collViews.erase(it);
    if (collViews.empty())
        gdk_event_handler_set([](GdkEvent* pEvent, gpointer) { gtk_main_do_event(pEvent); },
                              nullptr, nullptr);
    // Last, since it may be the final reference, and the view's state goes with it.
    g_object_unref(pView);
}

void resetRelativeMouseDelta(GtkWidget* pView)
{
    tViewState* pState = stateOf(pView);
    if (!pState)
        return;
    // Cleared first, so that if the pointer cannot be measured the next motion sets the reference
    // instead of reporting a jump from an old position.
    pState->bHaveLastRoot = false;
    GdkWindow* pGdkWindow = gtk_widget_get_window(pView);
    GdkSeat* pSeat =
        pGdkWindow ? gdk_display_get_default_seat(gdk_window_get_display(pGdkWindow)) : nullptr;
    GdkDevice* pPointer = pSeat ? gdk_seat_get_pointer(pSeat) : nullptr;
    if (!pPointer)
        return;
    // Root coordinates, the same as x_root and y_root in onMotion, so the two can be subtracted.
    gdk_device_get_position_double(pPointer, nullptr, &pState->dLastRootX, &pState->dLastRootY);
    pState->bHaveLastRoot = true;
}

// Drops what the input method is composing.
void resetInputMethod(GtkWidget* pView)
{
    if (tViewState* pState = stateOf(pView))
        gtk_im_context_reset(pState->pIMContext.get());
}

void applyCursor(GtkWidget* pView, GdkCursor* pCursor)
{
    // Before the view is realized there is nothing to set; onRealize applies the implementation's
    // cursor then. A null cursor means the parent window's.
    if (GdkWindow* pGdkWindow = gtk_widget_get_window(pView))
        gdk_window_set_cursor(pGdkWindow, pCursor);
}

tWheelValues wheelValuesOf(const GdkEventScroll& event)
{
    // Taken once: the settings are fixed for the process.
    static const double s_dSensX = Lib::s_iCocoaScrollSensX;
    static const double s_dSensY = Lib::s_iCocoaScrollSensY;
    static const double s_dUnit = MouseWheelEventData::getDeltaUnit();
    double dx = 0.0;
    double dy = 0.0;
    // Up and left count as positive. A discrete step is 1, so one step down gives dy = -1 and a
    // vertical value of minus unit times sensitivity.
    switch (event.direction)
    {
    case GDK_SCROLL_UP:
        dy = 1.0;
        break;
    case GDK_SCROLL_DOWN:
        dy = -1.0;
        break;
    case GDK_SCROLL_LEFT:
        dx = 1.0;
        break;
    case GDK_SCROLL_RIGHT:
        dx = -1.0;
        break;
    case GDK_SCROLL_SMOOTH:
        // GDK's smooth deltas grow right and down and count wheel steps.
        dx = -event.delta_x;
        dy = -event.delta_y;
        break;
    }
    return {s_dUnit * s_dSensX * dx, s_dUnit * s_dSensY * dy};
}

} // namespace Vel::UIA::GTK::View
