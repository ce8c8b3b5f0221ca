// The pane's hit test and the routing of window mouse events to widgets.
#include "vwl/Pane.h"

#include "ui-framework/EventIds.h"
#include "vwl/Widget.h"

#include <cmath>

namespace Vel::VWL
{

namespace
{
// Compared as a whole mask, so a widget that is enabled itself but sits under a disabled ancestor
// still gets no press.
constexpr std::uint32_t kEnabledWithAncestors =
    Widget::eFlagEnabled | Widget::eFlagAncestorsEnabled;

// Widget mouse events: the base plus the button value.
constexpr std::uint32_t kWidgetPressed = 100001;
// The bases lie six apart, so button values 0 to 5 stay within their own group: button 2 gives
// 100003 for the press, 100009 for the release and 100015 for the click.
constexpr std::uint32_t kWidgetReleased = 100007;
constexpr std::uint32_t kWidgetClicked = 100013;
constexpr std::uint32_t kWidgetDoublePressed = 100019;
constexpr std::uint32_t kWidgetDragged = 100025;

/// A receiver kept alive for the length of a call; null for none or one being destroyed.
std::shared_ptr<Widget> hold(Widget* pWidget)
{
    // Locking the weak reference gives null once the last owner is gone, where `shared_from_this`
    // would throw. The raw pointer must still point at an object.
    return pWidget ? pWidget->weak_from_this().lock() : nullptr;
}

// Turns a pane position into the widget's own: (120, 45) in a widget at (100, 40) becomes (20, 5).
// A point left of or above the widget gives negative values, as a drag that has left the pressed
// widget can.
GP::Point relativeTo(const GP::Point& point, const Widget& widget)
{
    const GP::Point& abs = widget.getAbsolutePos();
    return {point.x - abs.x, point.y - abs.y};
}
} // namespace

// Hit test -----------------------------------------------------------------------------------

template <typename FnFilter>
Pane::tTarget Pane::locateTarget(const std::shared_ptr<Widget>& spWidget, const GP::Point& point,
                                 const FnFilter& fnFilter)
{
    Widget& widget = *spWidget;
    // All bits of the mask are needed. A widget lacking one is skipped with its whole subtree, and
    // its filter is not asked.
    if ((widget.getFlags() & Widget::kHitTestMask) != Widget::kHitTestMask)
        return {};
    const GP::Rect& clip = widget.getClipRect();
    const bool bInside = !clip.isEmpty() && clip.contains(point);
    // The filter runs before the children are tried and also for a point outside the widget, so a
    // parent can stop an event ahead of its descendants. The `true` tells the caller that a filter
    // ended the search, not a plain hit.
    if (fnFilter(widget, bInside))
        return {true, spWidget};
    // Children are tried only when the point is inside this widget's clip rectangle, so a child
    // cannot be hit beyond it.
    if (!bInside)
        return {};
    // A copy: a filter may change the children while they are tried.
    const Widget::Children children = widget.getChildrenByZIndex();
    // Walked from the end of the z order list, so the last entry wins where siblings overlap.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        tTarget result = locateTarget(*it, point, fnFilter);
        if (result.second)
            return result;
    }
    // Asked only after no child took the point, so a custom test cannot hide children. When it
    // declines, the search goes on with the next sibling, or else falls back to the parent.
    if (widget.m_fnHitTest && !widget.m_fnHitTest(relativeTo(point, widget)))
        return {};
    return {false, spWidget};
}

Pane::tTarget Pane::filterMouseEventAndLocateTarget(std::uint32_t uId,
                                                    UIA::MouseEventData* pData) const
{
    const auto fnFilter = [&](Widget& widget, bool bInside)
    { return widget.filterMouseEvent(bInside, uId, pData); };
    // A copy, since the widget filters run during the loop and may add or remove overlays. The
    // last overlay in the list is tried first, and the root only when none of them gave a target.
    const std::vector<std::shared_ptr<Widget>> collOverlays = m_collOverlays;
    for (auto it = collOverlays.rbegin(); it != collOverlays.rend(); ++it)
    {
        tTarget result = locateTarget(*it, pData->position, fnFilter);
        if (result.second)
            return result;
    }
    // Held locally so that the root outlives the search even if a filter replaces it.
    const std::shared_ptr<Widget> spRoot = m_spRoot;
    if (!spRoot)
        return {};
    return locateTarget(spRoot, pData->position, fnFilter);
}

// The same search order as for mouse events, but each widget is asked through its drag and drop
// request filter.
Pane::tTarget
Pane::filterDragDropRequestEventAndLocateTarget(std::uint32_t uId,
                                                UIA::DragDropRequestEventData* pData) const
{
    const auto fnFilter = [&](Widget& widget, bool bInside)
    { return widget.filterDragDropRequestEvent(bInside, uId, pData); };
    const std::vector<std::shared_ptr<Widget>> collOverlays = m_collOverlays;
    for (auto it = collOverlays.rbegin(); it != collOverlays.rend(); ++it)
    {
        tTarget result = locateTarget(*it, pData->position, fnFilter);
        if (result.second)
            return result;
    }
    const std::shared_ptr<Widget> spRoot = m_spRoot;
    if (!spRoot)
        return {};
    return locateTarget(spRoot, pData->position, fnFilter);
}

void Pane::setMouseFilter(MouseFilter fnFilter, Widget* pOwner)
{
    m_fnMouseFilter = std::move(fnFilter);
    // An owner is kept only together with a filter, so setting an empty filter also clears the
    // owner.
    m_pMouseFilterOwner = m_fnMouseFilter ? pOwner : nullptr;
}

void Pane::setHoverCallback(std::function<void(const Widget*)> fnCallback)
{
    m_fnHoverCallback = std::move(fnCallback);
}

// Routing ------------------------------------------------------------------------------------

void Pane::sendWidgetMouse(const std::shared_ptr<Widget>& spWidget, std::uint32_t uWidgetId,
                           UIA::MouseEventData* pData)
{
    // Keeps the widget alive across both calls, as the drag source handler may drop it. Only a
    // result of 0 from that handler lets the event go on to `onMouse`.
    const std::shared_ptr<Widget> spHeld = spWidget;
    if (spHeld->handleDragDropSourceMouse(uWidgetId, pData, this) == 0)
        spHeld->onMouse(uWidgetId, pData);
}

// Finds the target once, lets the filters turn the event into an exit, then hands it to the
// handler for its kind. It returns true whenever there is a root and data, even if no widget took
// the event.
bool Pane::onMouse(std::uint32_t uId, UIA::MouseEventData* pData)
{
    if (!m_spRoot || !pData)
        return false;
    // Stored because releases, drags and exits convert it again for receivers other than the
    // target, whose own offset differs.
    m_pointerPosition = pData->position;
    tTarget target;
    // An exit has no target, so the widget filters are not asked about it.
    if (uId != UIA::eEventMouseExit)
        target = filterMouseEventAndLocateTarget(uId, pData);
    const std::shared_ptr<Widget> spTarget = target.second;
    const GP::Point local = spTarget ? relativeTo(m_pointerPosition, *spTarget) : GP::Point{};

    std::uint32_t uHandleAs = uId;
    // While a widget is pressed, neither the pane's filter nor a stopping widget filter turns the
    // event into an exit, so a drag under way still gets its moves and its release.
    if (!m_pDownWidget)
    {
        bool bLeave = target.first;
        if (m_fnMouseFilter)
        {
            // A copy: the filter may drop itself.
            const MouseFilter fnFilter = m_fnMouseFilter;
            // The call stands first in the expression, so the filter sees the event even when a
            // widget filter has already stopped it.
            bLeave = fnFilter(spTarget.get(), uId, pData) || bLeave;
        }
        // To the widgets a stopped event looks like the pointer leaving the pane: the entered
        // widget gets its exit, and the press, move or wheel itself is not delivered.
        if (bLeave)
            uHandleAs = UIA::eEventMouseExit;
    }

    switch (uHandleAs)
    {
    case UIA::eEventMouseButton:
    {
        auto* pButton = static_cast<UIA::MouseButtonEventData*>(pData);
        if (pButton->eState == UIA::eMouseButtonReleased)
            onMouseButtonReleasedEvent(spTarget, pButton);
        else
            onMouseButtonPressedEvent(pButton, spTarget, local);
        break;
    }
    case UIA::eEventMouseDrag:
        onMouseDragged(spTarget, pData, local);
        break;
    case UIA::eEventMouseMove:
        onMouseMoved(spTarget, pData, local);
        break;
    case UIA::eEventMouseWheel:
        onMouseWheel(spTarget, static_cast<UIA::MouseWheelEventData*>(pData), local);
        break;
    case UIA::eEventMouseEnter:
        if (m_fnHoverCallback)
        {
            // A copy, so that the callback can replace or clear itself while it runs.
            const auto fnCallback = m_fnHoverCallback;
            fnCallback(nullptr);
        }
        changeOver(spTarget.get());
        break;
    case UIA::eEventMouseExit:
        if (m_fnHoverCallback)
        {
            const auto fnCallback = m_fnHoverCallback;
            fnCallback(nullptr);
        }
        if (m_pHoverHelpProvider)
            m_pHoverHelpProvider->hide();
        // The null target leaves nothing to enter, so only the widget entered last is told,
        // through its exit event.
        checkMouseLeaveEnter(nullptr, m_pointerPosition, pData->uModifiers);
        m_bDoublePressSeen = false;
        break;
    case UIA::eEventMouseRelative:
        if (const std::shared_ptr<Widget> spOver = hold(m_pOverWidget))
            sendWidgetMouse(spOver, UIA::eEventMouseRelative, pData);
        break;
    default:
        break;
    }
    return true;
}

// The first press picks the pressed widget. Further presses, until the release, go to that same
// widget, whatever lies under the pointer.
void Pane::onMouseButtonPressedEvent(UIA::MouseButtonEventData* pData,
                                     const std::shared_ptr<Widget>& spTarget,
                                     const GP::Point& localPosition)
{
    if (!spTarget || (spTarget->getFlags() & kEnabledWithAncestors) != kEnabledWithAncestors ||
        pData->eButton == 0)
        return;
    const std::uint32_t uButton = pData->eButton;
    if (!m_pDownWidget)
    {
        spTarget->runFocusWalk();
        setInput(spTarget);
        // The focus and input hooks may have taken the target out of the tree.
        if (spTarget->getPane() != this)
            return;
        setDown(spTarget);
        // A new press sequence starts with no button marked, so marks left from an earlier one
        // cannot cause a release for a button that is not down.
        m_abButtonsHeld.fill(false);
    }
    if (uButton < m_abButtonsHeld.size())
        m_abButtonsHeld[uButton] = true;
    changeOver(spTarget.get());

    UIA::MouseButtonEventData event;
    event.position = localPosition;
    event.uModifiers = pData->uModifiers;
    event.eButton = pData->eButton;
    event.eState = pData->eState;
    if (const std::shared_ptr<Widget> spDown = hold(m_pDownWidget))
        sendWidgetMouse(spDown, kWidgetPressed + uButton, &event);
    m_bDoublePressSeen = false;
    if (pData->eState == UIA::eMouseButtonPressedAgain)
    {
        // Looked up again, since the handler of the press just sent may have removed the widget. A
        // repeated press thus gives two events, press and then double press.
        if (const std::shared_ptr<Widget> spDown = hold(m_pDownWidget))
            sendWidgetMouse(spDown, kWidgetDoublePressed + uButton, &event);
        // Set after both sends; it keeps the coming release from also counting as a click.
        m_bDoublePressSeen = true;
    }
}

// Ends the whole press sequence: every button marked as held gets a release, and the button named
// in the event is not consulted. With buttons 1 and 2 held, the receiver gets 100008 and then
// 100009, each possibly followed by its click.
void Pane::onMouseButtonReleasedEvent(const std::shared_ptr<Widget>& spTarget,
                                      UIA::MouseButtonEventData* pData)
{
    if (!m_pDownWidget && !spTarget)
    {
        m_bDoublePressSeen = false;
        m_abButtonsHeld.fill(false);
        return;
    }
    // Done before the loop, because the click test below compares the widget under the pointer
    // with the pressed one.
    changeOver(spTarget.get());
    for (std::uint32_t uButton = 0; uButton < m_abButtonsHeld.size(); ++uButton)
    {
        if (!m_abButtonsHeld[uButton])
            continue;
        // Looked up for every button: a handler of the last one may have removed the
        // pressed widget, and then the widget under the pointer takes the release.
        const std::shared_ptr<Widget> spReceiver = m_pDownWidget ? hold(m_pDownWidget) : spTarget;
        if (!spReceiver)
            continue;
        UIA::MouseButtonEventData event;
        event.position = relativeTo(m_pointerPosition, *spReceiver);
        event.uModifiers = pData->uModifiers;
        event.eButton = static_cast<UIA::eMouseButton>(uButton);
        event.eState = UIA::eMouseButtonReleased;
        sendWidgetMouse(spReceiver, kWidgetReleased + uButton, &event);
        // A click needs the pointer over the pressed widget and no double press. The pressed
        // widget is compared with the receiver again, because the release handler may have cleared
        // it.
        if (m_pOverWidget == m_pDownWidget && m_pDownWidget == spReceiver.get() &&
            !m_bDoublePressSeen)
            sendWidgetMouse(spReceiver, kWidgetClicked + uButton, &event);
    }
    m_bDoublePressSeen = false;
    if (m_pDownWidget)
        m_pDownWidget->setInvalid();
    m_pDownWidget = nullptr;
    m_abButtonsHeld.fill(false);
}

// The drag goes to the pressed widget wherever the pointer is. Only without one does the widget
// under the pointer get it.
void Pane::onMouseDragged(const std::shared_ptr<Widget>& spTarget, UIA::MouseEventData* pData,
                          const GP::Point& localPosition)
{
    // With several buttons held, the lowest one names the event; with none held, no drag is sent.
    std::uint32_t uButton = 0;
    while (uButton < m_abButtonsHeld.size() && !m_abButtonsHeld[uButton])
        ++uButton;
    const bool bHeld = uButton < m_abButtonsHeld.size();
    UIA::MouseEventData event;
    event.uModifiers = pData->uModifiers;
    if (m_pDownWidget)
    {
        if (spTarget.get() != m_pDownWidget)
            m_pDownWidget->setInvalid();
        if (spTarget && spTarget.get() != m_pDownWidget &&
            (m_pDownWidget->getFlags() & Widget::eFlagDragFollowsOver))
            changeOver(spTarget.get());
        // Taken after `changeOver`, whose effects may have removed the pressed widget.
        const std::shared_ptr<Widget> spDown = hold(m_pDownWidget);
        if (!bHeld || !spDown)
            return;
        event.position = relativeTo(m_pointerPosition, *spDown);
        sendWidgetMouse(spDown, kWidgetDragged + uButton, &event);
        return;
    }
    // Buttons can still be marked here when the pressed widget went away before the release.
    if (!bHeld || !spTarget)
        return;
    changeOver(spTarget.get());
    event.position = localPosition;
    sendWidgetMouse(spTarget, kWidgetDragged + uButton, &event);
}

void Pane::onMouseMoved(const std::shared_ptr<Widget>& spTarget, UIA::MouseEventData* pData,
                        const GP::Point& localPosition)
{
    checkMouseLeaveEnter(spTarget, m_pointerPosition, pData->uModifiers);
    // Read back rather than taken from the target, as the exit and enter handlers may have changed
    // or removed the widget under the pointer.
    std::shared_ptr<Widget> spOver = hold(m_pOverWidget);
    if (!spOver)
        return;
    if (m_fnHoverCallback)
    {
        const auto fnCallback = m_fnHoverCallback;
        fnCallback(spOver.get());
    }
    if (m_pHoverHelpProvider)
    {
        const Widget* pHelp = spOver.get();
        // A negative help id means the widget has none of its own, so the nearest ancestor with
        // one supplies the help.
        while (pHelp && pHelp->m_iHelpId < 0)
            pHelp = pHelp->getParent();
        const auto it = pHelp ? m_pHoverHelpProvider->m_mapEntries.find(
                                    static_cast<std::uint32_t>(pHelp->m_iHelpId))
                              : m_pHoverHelpProvider->m_mapEntries.end();
        // The help widget can be an ancestor, so its own clip rectangle has to contain the pointer
        // too. An id without an entry hides the help.
        if (pHelp && pHelp->getClipRect().contains(pData->position) &&
            it != m_pHoverHelpProvider->m_mapEntries.end())
            m_pHoverHelpProvider->show(*spOver, it->second);
        else
            m_pHoverHelpProvider->hide();
    }
    // The hover callback and the help provider ran since the last lookup and may have removed the
    // widget.
    spOver = hold(m_pOverWidget);
    if (!spOver)
        return;
    UIA::MouseEventData event;
    event.position = localPosition;
    event.uModifiers = pData->uModifiers;
    sendWidgetMouse(spOver, UIA::eEventMouseMove, &event);
}

void Pane::onMouseWheel(const std::shared_ptr<Widget>& spTarget, UIA::MouseWheelEventData* pData,
                        const GP::Point& localPosition)
{
    // The wheel is ignored while a widget is pressed.
    if (!spTarget || m_pDownWidget)
        return;
    // Also keeps the axis usable as an index into the remainders below.
    if (pData->iAxis != UIA::MouseWheelEventData::kAxisHorizontal &&
        pData->iAxis != UIA::MouseWheelEventData::kAxisVertical)
        return;
    // Scrolling down is a positive delta; widgets count steps the other way.
    const double dSteps =
        -(static_cast<double>(pData->iDelta) / UIA::MouseWheelEventData::getDeltaUnit());
    double& rdRemainder = m_adWheelRemainder[static_cast<std::size_t>(pData->iAxis)];
    // Fractions add up while the direction stays the same, and a change of direction drops what
    // was left. Three events of -0.4 steps give -0.4, -0.8 and -1.2: only the third is sent, as
    // -1, and -0.2 stays for the next.
    if ((rdRemainder < 0) == (dSteps < 0))
        rdRemainder += dSteps;
    else
        rdRemainder = dSteps;
    if (std::fabs(rdRemainder) < 1.0)
        return;
    const double dWhole = std::trunc(rdRemainder);
    rdRemainder -= dWhole;
    UIA::MouseWheelEventData event;
    event.position = localPosition;
    event.uModifiers = pData->uModifiers;
    event.iDelta = static_cast<std::int32_t>(dWhole);
    event.iAxis = pData->iAxis;
    const std::shared_ptr<Widget> spHeld = spTarget;
    spHeld->onWheel(&event);
}

// Compares the widget under the pointer with the one last told that it was entered. Presses, drags
// and releases call only `changeOver`, so the exit and enter events for their changes come with
// the next move or exit.
void Pane::checkMouseLeaveEnter(const std::shared_ptr<Widget>& spTarget, const GP::Point& pointer,
                                std::uint32_t uModifiers)
{
    changeOver(spTarget.get());
    if (m_pOverWidget == m_pEnteredWidget)
        return;
    UIA::MouseEventData event;
    event.uModifiers = uModifiers;
    if (const std::shared_ptr<Widget> spEntered = hold(m_pEnteredWidget))
    {
        event.position = relativeTo(pointer, *spEntered);
        sendWidgetMouse(spEntered, UIA::eEventMouseExit, &event);
    }
    // Read after the exit handler has run, so a change it made to the widget under the pointer is
    // the one that counts.
    m_pEnteredWidget = m_pOverWidget;
    if (const std::shared_ptr<Widget> spEntered = hold(m_pEnteredWidget))
    {
        event.position = relativeTo(pointer, *spEntered);
        sendWidgetMouse(spEntered, UIA::eEventMouseEnter, &event);
    }
}

} // namespace Vel::VWL
