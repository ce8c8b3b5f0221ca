// The pane: tree hosting, interaction state, widget timers, the align loop and painting.
#include "vwl/Pane.h"

#include "vwl/Canvas.h"
#include "vwl/DesignWidget.h"
#include "vwl/Lib.h"
#include "vwl/StyleSheetManager.h"
#include "vwl/Widget.h"

#include <algorithm>

namespace Vel::VWL
{

namespace
{
// Hosts a widget tree and carries it from input and timers through layout to painting. Widgets
// raise bits in a shared atomic flag word; update takes them in runAlignLoop, lays the tree out,
// and gathers the pending invalidation into one region, which paint can then draw. Timers are
// counted down by executeTimers, which belongs before update. Interaction state is kept as raw
// widget pointers, so onWidgetRemoved has to run for a widget leaving the pane. Since handlers can
// change the tree, several methods hold shared pointers or copies while they call out.
constexpr std::uint32_t kHoverInvalidMask =
    Widget::eFlagCanOver | Widget::eFlagEnabled | Widget::eFlagAncestorsEnabled;
constexpr std::uint32_t kEnabledWithAncestors =
    Widget::eFlagEnabled | Widget::eFlagAncestorsEnabled;
constexpr std::uint32_t kActiveWithAncestors = Widget::eFlagActive | Widget::eFlagAncestorsActive;
/// The available rectangle of the immediate passes of `forceAlign`.
constexpr GP::Rect kForceAlignArea{0, 0, 100, 100};
} // namespace

Pane::Pane()
{
    DesignWidget::paneCreated(this);
}

Pane::~Pane()
{
    if (m_spRoot)
        m_spRoot->paneDestroyed();
    DesignWidget::paneDestroyed(this);
}

const StyleSheet* Pane::getStyleSheet() const noexcept
{
    if (m_pStyleSheet)
        return m_pStyleSheet;
    const StyleSheetManager* pManager = StyleSheetManager::get();
    return pManager ? &pManager->getDefaultSheet() : nullptr;
}

ManagerContainer* Pane::getManagerContainer()
{
    return Lib::getManagerContainer();
}

// In this class the area is the whole pane. update uses it both as the layout rectangle and as the
// limit of the repaint region, so an override changes both.
GP::Rect Pane::getOverlayArea() const
{
    return {0, 0, m_size.x, m_size.y};
}

void Pane::invalidateOverlayArea()
{
    if (m_spRoot)
        m_spRoot->setInvalid(Widget::s_uDefaultInvalidAspects);
}

void Pane::setCursor(eStdCursor)
{
}
void Pane::setCursorPos(const GP::Point&)
{
}
void Pane::setCursor(void*)
{
}
void Pane::resetCursor()
{
}

GP::Point Pane::translateToScreen(GP::Point point) const
{
    return point;
}

GP::Point Pane::translateToWindow(GP::Point point) const
{
    return point;
}

void Pane::forceAlign()
{
    if (!m_spRoot)
        return;
    if (m_uFlags.load() & eFlagAlign)
    {
        // Repaint areas reported by these passes are discarded with this region; they were
        // computed against a placeholder rectangle.
        GP::Region scratch;
        runAlignLoop(kForceAlignArea, scratch);
    }
    m_spRoot->setAlign();
}

UIA::WindowBase* Pane::getWindow()
{
    return nullptr;
}

void Pane::startRelativeMouseMove()
{
}
void Pane::stopRelativeMouseMove()
{
}

std::u16string Pane::getTextFromClipboard()
{
    return {};
}

void Pane::copyToClipboard(const std::string&)
{
}
void Pane::textInputStart(UIA::TextInputBase*)
{
}
void Pane::textInputEnd()
{
}
void Pane::textInputResetMarkedRange()
{
}
void Pane::openFileDialog(bool, const std::string&, const boost::filesystem::path&,
                          std::function<void(boost::filesystem::path)>)
{
}

void Pane::addOverlayWidget(std::shared_ptr<Widget> spWidget)
{
    if (!spWidget)
        return;
    // Asked before the duplicate goes, so that re-adding the only overlay signals nothing.
    const bool bWasEmpty = m_collOverlays.empty();
    // Re-adding moves an overlay to the end: with A, B, C present, adding A gives B, C, A.
    // Painting follows this order, so A is then drawn on top.
    std::erase(m_collOverlays, spWidget);
    m_collOverlays.push_back(std::move(spWidget));
    if (bWasEmpty)
        m_sigOverlay(true);
}

// Does nothing for a widget that is not an overlay, which lets onWidgetRemoved call it for
// whatever widget is leaving. The signal is sent only when this call removed the last overlay.
void Pane::removeOverlayWidget(Widget& widget)
{
    const auto it = std::find_if(m_collOverlays.begin(), m_collOverlays.end(),
                                 [&](const auto& sp) { return sp.get() == &widget; });
    if (it == m_collOverlays.end())
        return;
    m_collOverlays.erase(it);
    if (m_collOverlays.empty())
        m_sigOverlay(false);
}

bool Pane::onKey(std::uint32_t uId, UIA::KeyEventData* pData)
{
    // Each receiver is held while it runs: a handler may take it out of the tree, which
    // also ends the walk (a detached widget has no parent).
    const auto walk = [&](Widget* pStart, std::uint32_t uMask)
    {
        for (std::shared_ptr<Widget> sp = pStart ? pStart->weak_from_this().lock() : nullptr; sp;)
        {
            // A widget lacking one of the mask's bits is skipped, but the walk still goes on to
            // its parent.
            if ((sp->getFlags() & uMask) == uMask && sp->onKey(uId, pData))
                return true;
            Widget* pParent = sp->getParent();
            sp = pParent ? pParent->weak_from_this().lock() : nullptr;
        }
        return false;
    };
    // The focus chain gets the key only if nothing in the input chain handled it.
    if (walk(m_pInputWidget, Widget::kInputChainMask))
        return true;
    return m_bFocusKeysEnabled && walk(m_pFocusWidget, Widget::kFocusChainMask);
}

// The id range alone decides which type the data is cast to, so the caller must pass mouse data
// with 1000 to 1099 and key data with 1100 to 1199. Other ids are answered as unhandled.
bool Pane::onEvent(std::uint32_t uId, UIA::EventData* pData)
{
    if (uId >= 1000 && uId <= 1099)
        return onMouse(uId, static_cast<UIA::MouseEventData*>(pData));
    if (uId >= 1100 && uId <= 1199)
        return onKey(uId, static_cast<UIA::KeyEventData*>(pData));
    return false;
}

void Pane::setModalKeyInput(bool)
{
}
void Pane::setKeyFocus()
{
}
void Pane::killFocus()
{
}

void Pane::setRoot(std::shared_ptr<Widget> spRoot, const std::string& strId)
{
    // Overlays go first, while the old tree is still attached, because they are erased through
    // their parents.
    eraseAllOverlayWidgets();
    // Held here: detaching tells onWidgetRemoved, which releases the pane's own pointer while
    // the old root is still inside its setPane.
    const std::shared_ptr<Widget> spOldRoot = m_spRoot;
    if (spOldRoot)
        spOldRoot->setPane(nullptr);
    // A null root is allowed: the old tree has been detached by now and the pane stays empty.
    m_spRoot = std::move(spRoot);
    if (!m_spRoot)
        return;
    m_spRoot->setPane(this);
    m_spRoot->setId(vel::symbol(strId));
    m_spRoot->setSize(m_size);
    m_spRoot->setStyleSheetChanged();
    // The align request comes before forceAlign, which runs its immediate passes only if the align
    // bit is raised.
    m_spRoot->setAlign();
    forceAlign();
}

// An unchanged size returns early and leaves the overlays open; a real change closes them all,
// even when there is no root.
void Pane::setSize(const GP::Point& size)
{
    if (size == m_size)
        return;
    m_size = size;
    if (m_spRoot)
    {
        m_spRoot->setSize(size);
        m_spRoot->setAlign();
    }
    eraseAllOverlayWidgets();
}

// Empties the list from the front. Erasing an overlay from its parent can already drop it from the
// list through onWidgetRemoved. If there is no parent, the erase fails, or the same widget is
// still in front, it is removed directly, so that the loop always advances.
void Pane::eraseAllOverlayWidgets()
{
    while (!m_collOverlays.empty())
    {
        // Keeps the overlay alive while its parent and the list let go of it.
        const std::shared_ptr<Widget> spFirst = m_collOverlays.front();
        Widget* pParent = spFirst->getParent();
        // An overlay outside the tree has nobody to erase it from; it is only dropped.
        if (!pParent || !pParent->eraseChild(*spFirst) ||
            (!m_collOverlays.empty() && m_collOverlays.front() == spFirst))
            removeOverlayWidget(*spFirst);
    }
}

void Pane::changeOver(Widget* pWidget)
{
    // A handler may have taken the widget out of the tree since it was hit; a widget that
    // has left is never remembered, since nothing would clear the pointer again.
    if (pWidget && pWidget->getPane() != this)
        pWidget = nullptr;
    if (m_pOverWidget == pWidget)
        return;
    // The widget losing the hover is repainted if it can show one, even if it has been disabled
    // since; the new one must also be enabled along with its ancestors.
    if (m_pOverWidget && (m_pOverWidget->getFlags() & Widget::eFlagCanOver))
        m_pOverWidget->setInvalid();
    m_pOverWidget = pWidget;
    if (pWidget && (pWidget->getFlags() & kHoverInvalidMask) == kHoverInvalidMask)
        pWidget->setInvalid();
}

// Climbs from the given widget to the nearest one that can take input and stops there. If that one
// or an ancestor of it is disabled, the input widget becomes null; the search does not go on to an
// enabled widget further up.
void Pane::setInput(std::shared_ptr<Widget> spWidget)
{
    Widget* pNew = nullptr;
    for (Widget* p = spWidget.get(); p; p = p->getParent())
    {
        if (!(p->getFlags() & Widget::eFlagCanInput))
            continue;
        if ((p->getFlags() & kEnabledWithAncestors) == kEnabledWithAncestors)
            pNew = p;
        break;
    }
    if (pNew == m_pInputWidget)
        return;
    Widget* pOld = m_pInputWidget;
    // The pointer changes before either onInput call, so the old and the new widget both see the
    // new state when they ask the pane.
    m_pInputWidget = pNew;
    setModalKeyInput(pNew != nullptr);
    if (pOld)
    {
        pOld->setInvalid();
        pOld->onInput();
    }
    if (pNew)
    {
        pNew->runFocusWalk(false);
        pNew->setInvalid();
        pNew->onInput();
    }
}

void Pane::setOver(std::shared_ptr<Widget> spWidget)
{
    changeOver(spWidget.get());
}

void Pane::setDown(std::shared_ptr<Widget> spWidget)
{
    if (m_pDownWidget == spWidget.get())
        return;
    if (m_pDownWidget)
        m_pDownWidget->setInvalid();
    m_pDownWidget = spWidget.get();
    if (m_pDownWidget)
        m_pDownWidget->setInvalid();
}

// Drops both pointers. The pressed widget is repainted whatever its flags, the hovered one only if
// it can show a hover.
void Pane::resetOverAndDown()
{
    if (m_pOverWidget && (m_pOverWidget->getFlags() & Widget::eFlagCanOver))
        m_pOverWidget->setInvalid();
    m_pOverWidget = nullptr;
    if (m_pDownWidget)
        m_pDownWidget->setInvalid();
    m_pDownWidget = nullptr;
}

// Clears what the pane remembers about a leaving widget. These are raw pointers, so a new one
// added to the class needs its own reset here or it would outlive its widget.
void Pane::onWidgetRemoved(Widget& widget)
{
    if (m_pEnteredWidget == &widget)
        m_pEnteredWidget = nullptr;
    if (m_spRoot.get() == &widget)
        m_spRoot.reset();
    if (m_pOverWidget == &widget)
        m_pOverWidget = nullptr;
    if (m_pDownWidget == &widget)
    {
        widget.setInvalid();
        m_pDownWidget = nullptr;
    }
    if (m_pFocusWidget == &widget)
    {
        // The parent's focus walk comes first, giving the focus a chance to move to another widget
        // before the pointer is cleared.
        if (Widget* pParent = widget.getParent())
            pParent->runFocusWalk();
        // The base pane's killFocus keeps the pointer; a leaving widget must not stay behind.
        if (m_pFocusWidget == &widget)
            m_pFocusWidget = nullptr;
    }
    if (m_pPreviousFocusWidget == &widget)
        m_pPreviousFocusWidget = nullptr;
    if (m_pInputWidget == &widget)
        m_pInputWidget = nullptr;
    removeOverlayWidget(widget);
    // The timer entry is only zeroed, since this may run from an onTimer handler while
    // executeTimers is walking the map.
    zeroTimer(&widget);
    if (m_pMouseFilterOwner == &widget)
    {
        m_fnMouseFilter = nullptr;
        m_pMouseFilterOwner = nullptr;
    }
}

// A timer that has run out but has not been erased yet answers 0, which differs from having no
// entry.
std::optional<std::int32_t> Pane::getTimerTicks(const Widget* pWidget) const
{
    const auto it = m_mapTimers.find(const_cast<Widget*>(pWidget));
    if (it == m_mapTimers.end())
        return std::nullopt;
    return it->second;
}

void Pane::setTimerTicks(Widget* pWidget, std::int32_t iTicks)
{
    m_mapTimers[pWidget] = iTicks;
}

// An entry at 0 is never dereferenced by executeTimers, so its key may outlive the widget until a
// later tick erases it.
void Pane::zeroTimer(const Widget* pWidget)
{
    const auto it = m_mapTimers.find(const_cast<Widget*>(pWidget));
    if (it != m_mapTimers.end())
        it->second = 0;
}

// Counts each running timer down by one and fires it on reaching 0. A timer set to 3 fires on the
// third call, and its entry is erased on the fourth unless it was set again.
void Pane::executeTimers()
{
    for (auto it = m_mapTimers.begin(); it != m_mapTimers.end();)
    {
        // Taken before anything runs, because the entry may be erased below. Map insertions made
        // by a handler leave this iterator valid.
        const auto next = std::next(it);
        if (it->second > 0)
        {
            Widget* pWidget = it->first;
            // The decrement sits behind the activity test, so the timer of an inactive widget, or
            // of one under an inactive ancestor, pauses and keeps its remaining ticks.
            if ((pWidget->getFlags() & kActiveWithAncestors) == kActiveWithAncestors &&
                --it->second == 0)
            {
                ++m_iTimerNesting;
                pWidget->onTimer();
                --m_iTimerNesting;
            }
        }
        else if (m_iTimerNesting < 1)
            m_mapTimers.erase(it);
        it = next;
    }
}

std::uint32_t Pane::runAlignLoop(const GP::Rect& available, GP::Region& updateRegion)
{
    // Taking the word and clearing it in one atomic step means that a bit raised by another thread
    // is seen either now or by a later read.
    std::uint32_t uFlags = m_uFlags.exchange(0);
    std::uint32_t uSeen = uFlags;
    for (int iPass = 1; (uFlags & eFlagAlign) && m_spRoot; ++iPass)
    {
        // Holds the root during its own layout, which may replace it; the loop condition reads
        // m_spRoot afresh for the next pass.
        const std::shared_ptr<Widget> spRoot = m_spRoot;
        spRoot->align(*this, available, updateRegion);
        // After the fifth pass the word is cleared before it is read, so uFlags becomes 0 and a
        // tree that keeps asking for layout cannot loop forever.
        if (iPass == kMaxAlignPasses)
            m_uFlags.store(0);
        uFlags = m_uFlags.exchange(0);
        // Bits are collected over the passes because each exchange consumes them; update would
        // otherwise miss an invalid bit taken before the last pass.
        uSeen |= uFlags;
    }
    return uSeen;
}

void Pane::update(GP::Region& region)
{
    if (!m_spRoot)
        return;
    const GP::Rect area = getOverlayArea();
    const std::uint32_t uSeen = runAlignLoop(area, region);
    // The widget trees are searched for invalid parts only if the invalid bit was seen.
    if (uSeen & eFlagInvalid)
    {
        for (auto it = m_collOverlays.rbegin(); it != m_collOverlays.rend(); ++it)
            collectInvalidRegions(**it, region);
        if (m_spRoot)
            collectInvalidRegions(*m_spRoot, region);
    }
    // Trims everything in the region, including what the caller had put in and what the align
    // passes added.
    region.intersect(area);
}

// Moves one subtree's pending invalidation into the region and clears it. The answer of
// getInvalidRegion decides: 1 takes the whole widget, 2 takes the region it filled in, and 0 takes
// the whole widget if aspects were pending, else its stored region.
void Pane::collectInvalidRegions(Widget& widget, GP::Region& region)
{
    const std::uint32_t uAspects = widget.m_uInvalidAspects.exchange(0);
    GP::Region scratch;
    const std::uint32_t uAnswer = widget.getInvalidRegion(scratch, uAspects);
    const GP::Point& abs = widget.m_absPos;
    bool bChildren = true;
    if (uAnswer == 1 || (uAnswer == 0 && uAspects != 0))
    {
        // A widget at (10, 20) of size 30 by 40 adds (10, 20, 40, 60).
        const GP::Rect whole{abs.x, abs.y, abs.x + widget.m_size.x, abs.y + widget.m_size.y};
        if (!whole.isEmpty())
            region.addFast(whole);
        // The whole rectangle is already being repainted, so the children's own requests are
        // cleared instead of collected.
        bChildren = false;
    }
    else if (uAnswer == 2)
    {
        // The widget answers in its own coordinates, while the collected region uses the pane's.
        scratch.moveBy(abs.x, abs.y);
        GP::Region::add(region, region, scratch);
    }
    else if (uAnswer == 0 && !widget.m_invalidRegion.isEmpty())
    {
        GP::Region own(widget.m_invalidRegion);
        own.moveBy(abs.x, abs.y);
        GP::Region::add(region, region, own);
    }
    widget.m_invalidRegion.clear();

    for (const auto& spChild : widget.m_collChildren)
    {
        // One of the two flags is enough. A child with neither is passed over and keeps its
        // pending invalidation for a later walk.
        if (!(spChild->getFlags() & (Widget::eFlagActive | Widget::eFlagShown)))
            continue;
        if (bChildren)
            collectInvalidRegions(*spChild, region);
        else
            resetInvalidRegions(*spChild);
    }
}

void Pane::resetInvalidRegions(Widget& widget)
{
    widget.m_uInvalidAspects.store(0);
    widget.m_invalidRegion.clear();
    for (const auto& spChild : widget.m_collChildren)
        if (spChild->getFlags() & (Widget::eFlagActive | Widget::eFlagShown))
            resetInvalidRegions(*spChild);
}

void Pane::paint(Canvas& canvas, const GP::Region& region, ePaintMode eMode)
{
    const std::shared_ptr<Widget> spRoot = m_spRoot;
    if (!spRoot)
        return;
    m_fBackingScaleFactor = canvas.getBackingScaleFactor();
    if (region.isEmpty())
    {
        // An empty region stands for the whole root; if the root is less than 1 in either
        // direction, neither painting nor the post-paint align happens.
        const GP::Point& size = spRoot->getSize();
        if (size.x < 1 || size.y < 1)
            return;
        paintRegion(eMode, GP::Region(GP::Rect{0, 0, size.x, size.y}), canvas);
    }
    else
        paintRegion(eMode, region, canvas);
    spRoot->postPaintAlign();
}

void Pane::paintRegion(ePaintMode eMode, const GP::Region& region, Canvas& canvas)
{
    const std::shared_ptr<Widget> spRoot = m_spRoot;
    if (!spRoot)
        return;
    // Clearing goes with painting the root. In the overlays-only mode it would wipe the root's
    // earlier output from under them.
    if (eMode != ePaintOverlays)
        for (GP::Region::const_intersector it(region, spRoot->getClipRect(), {}); !it.isDone();
             it.next())
        {
            const GP::Rect part = it.getRect();
            if (!part.isEmpty())
                canvas.setAreaColor(part, 0);
        }
    m_fBackingScaleFactor = canvas.getBackingScaleFactor();
    // The modes are bits, so ePaintAll (3) passes this test and the overlay test below. A root
    // whose clip lies outside the region is not painted.
    if ((eMode & ePaintRoot) && region.testRect(spRoot->getClipRect()) != GP::Region::eOutside)
        spRoot->paint(canvas, region);
    if (eMode & ePaintOverlays)
    {
        // Works on a copy, so a paint hook that adds or removes overlays neither disturbs the loop
        // nor frees a widget still to be drawn. The oldest is painted first and the newest ends up
        // on top.
        const std::vector<std::shared_ptr<Widget>> collOverlays = m_collOverlays;
        for (const auto& spOverlay : collOverlays)
            if (region.testRect(spOverlay->getClipRect()) != GP::Region::eOutside)
                spOverlay->paint(canvas, region);
    }
}

std::int32_t Pane::getCommonTimeInterval(eCommonTimeIntervals eInterval) const
{
    // The unsigned cast turns a negative value into a huge one, so a single comparison rejects
    // both ends: eHoldRepeatDelay gives 5, while -1 or 5 gives 0.
    const auto u = static_cast<std::size_t>(eInterval);
    return u < m_aiCommonTimeIntervals.size() ? m_aiCommonTimeIntervals[u] : 0;
}

} // namespace Vel::VWL
