// Widget tree, state, geometry and style names.
#include "vwl/Widget.h"

#include "vwl/Canvas.h"
#include "vwl/PaintContext.h"
#include "vwl/Pane.h"
#include "vwl/StyleSheet.h"
#include "vwl/StyleSheetManager.h"

#include <algorithm>

namespace Vel::VWL
{

namespace
{
// Holds the widget tree and the state of each widget, and turns changes into requests for layout
// and paint. Tree edits go through insertChildWidget, eraseChild and clearChildren, which hand the
// pane down with setPane and keep post-paint counts, the z-order copy and the style caches in
// step. Size, margin and style changes end in setAlign or setParentAlign, which mark the widget
// and raise flags on its pane if it has one. paint then draws a widget and its children within a
// given region.
constexpr std::int32_t kDefaultMinimumSide = 18;
} // namespace

Widget::Widget() = default;

Widget::~Widget()
{
    clearChildren();
    dropStyleCache(false);
    // The manager is null outside the library's lifetime, and a widget may die after that.
    if (StyleSheetManager* pManager = StyleSheetManager::get())
        pManager->removeDrawingCache(*this);
}

void Widget::onCustomProcess(bool)
{
}
void Widget::onAlign()
{
}
void Widget::onPostPaintAlign()
{
}
void Widget::onShow(bool)
{
}
void Widget::onPaint(PaintContext&)
{
}
bool Widget::filterMouseEvent(bool, std::uint32_t, UIA::MouseEventData*)
{
    return false;
}
bool Widget::filterDragDropRequestEvent(bool, std::uint32_t, UIA::DragDropRequestEventData*)
{
    return false;
}
void Widget::onMouse(std::uint32_t, UIA::MouseEventData*)
{
}

void Widget::onWheel(UIA::MouseWheelEventData* pData)
{
    // The event climbs from parent to parent until an override keeps it; at a root without one it
    // is dropped.
    if (m_pParent)
        m_pParent->onWheel(pData);
}

bool Widget::onKey(std::uint32_t, UIA::KeyEventData*)
{
    return false;
}
void Widget::onTimer()
{
}
void Widget::onInput()
{
}

void Widget::onChildsAligned()
{
}

void Widget::setArrangedWidth(std::int32_t iWidth)
{
    setSize({iWidth, m_size.y});
}

void Widget::setArrangedHeight(std::int32_t iHeight)
{
    setSize({m_size.x, iHeight});
}

bool Widget::getOpaqueRegion(GP::Region& region) const
{
    if (m_clipRect.isEmpty())
        return false;
    if (m_uFlags & eFlagOpaque)
    {
        region = GP::Region(m_clipRect);
        return true;
    }
    if (m_uFlags & eFlagOpaqueInsideMargin)
    {
        // The margin is taken off the clip rectangle: a clip from 0 to 100 with margins of 5 gives
        // 5 to 95.
        const GP::Rect inner{m_clipRect.left + m_margin.left, m_clipRect.top + m_margin.top,
                             m_clipRect.right - m_margin.right,
                             m_clipRect.bottom - m_margin.bottom};
        region = GP::Region(inner);
        return true;
    }
    m_opaqueRegion.copyTo(region);
    return !region.isEmpty();
}

std::uint32_t Widget::getInvalidRegion(GP::Region&, std::uint32_t)
{
    return 0;
}

// Tree ---------------------------------------------------------------------------------------

bool Widget::isAncestorOf(const Widget* pOther) const noexcept
{
    // The walk starts at pOther itself, so a widget counts as its own ancestor. insertChildWidget
    // relies on this to refuse a widget as its own child as well as a cycle.
    for (; pOther; pOther = pOther->m_pParent)
        if (pOther == this)
            return true;
    return false;
}

bool Widget::insertChildWidget(std::shared_ptr<Widget> spChild, const std::string& strId)
{
    // By value: erasing the child from its old parent may free what a reference refers to.
    if (!spChild || spChild->isAncestorOf(this))
        return false;
    // The child's matching reads its ancestors, its id and its place: the whole subtree's
    // entries go, wherever it comes from.
    spChild->dropStyleCache(true);
    spChild->m_symId = vel::symbol(strId);
    // The old parent must let go before the new links are set, because its eraseChild clears the
    // child's pane and parent. A child already in this widget is taken out too and ends up last.
    if (spChild->m_pParent)
        spChild->m_pParent->eraseChild(*spChild);
    spChild->m_pParent = this;
    spChild->setPane(m_pPane);
    spChild->setStyleSheetChanged();
    dropStyleCache(false);
    setAlign();
    // Read while spChild still points at the child; the push_back below moves the pointer away.
    const std::int32_t iContribution = spChild->postPaintContribution();
    m_collChildren.push_back(std::move(spChild));
    m_collChildrenByZIndex.clear();
    addPostPaintCount(iContribution);
    return true;
}

bool Widget::eraseChild(Children::const_iterator it)
{
    if (it == m_collChildren.cend())
        return false;
    // Held until the end: the detach below may reach code that looks at the child.
    const std::shared_ptr<Widget> spChild = *it;
    m_collChildren.erase(it);
    m_collChildrenByZIndex.clear();
    addPostPaintCount(-spChild->postPaintContribution());
    detachChild(*spChild);
    setAlign();
    return true;
}

bool Widget::eraseChild(const Widget& child)
{
    const auto it = std::find_if(m_collChildren.cbegin(), m_collChildren.cend(),
                                 [&](const auto& sp) { return sp.get() == &child; });
    return eraseChild(it);
}

void Widget::clearChildren()
{
    // Detached through setPane like an erased child, so the pane forgets every one of them.
    Children collChildren;
    // The hooks reached through detachChild find an empty child list, and changes they make to it
    // cannot disturb the loop over the local copy.
    collChildren.swap(m_collChildren);
    m_collChildrenByZIndex.clear();
    std::int32_t iRemoved = 0;
    for (const auto& spChild : collChildren)
    {
        iRemoved += spChild->postPaintContribution();
        detachChild(*spChild);
    }
    addPostPaintCount(-iRemoved);
    collChildren.clear();
    setAlign();
}

void Widget::detachChild(Widget& child)
{
    // The pane goes first, so that onShow and onWidgetRemoved still find the parent link.
    child.setPane(nullptr);
    child.m_pParent = nullptr;
}

void Widget::setPane(Pane* pPane)
{
    // Descendants go before their parent, so a subtree leaves its old pane from the leaves up.
    for (const auto& spChild : m_collChildren)
        spChild->setPane(pPane);
    if (pPane != m_pPane)
    {
        // These steps run while m_pPane is still the old pane, so the hook can reach it.
        // onShow(false) also comes when a widget without a pane receives one.
        dropStyleCache(false);
        onShow(false);
        if (m_pPane)
            m_pPane->onWidgetRemoved(*this);
    }
    m_pPane = pPane;
    // Cleared even when the pane stays the same.
    m_uFlags &= ~eFlagShown;
}

void Widget::paneDestroyed()
{
    // Unlike setPane, this clears the pointers without running onShow or calling back into the
    // pane.
    for (const auto& spChild : m_collChildren)
        spChild->paneDestroyed();
    m_pPane = nullptr;
}

void Widget::addPostPaintCount(std::int32_t iDelta) noexcept
{
    if (iDelta == 0)
        return;
    // Each count includes the widget's descendants, so a delta climbs to the root: adding a
    // subtree that contributes 3 raises this widget and each ancestor by 3, and removing it passes
    // -3.
    for (Widget* p = this; p; p = p->m_pParent)
        p->m_iPostPaintCount += iDelta;
}

void Widget::dropStyleCache(bool bChildren) noexcept
{
    StyleSheet::removeFromEveryCache(*this, bChildren);
}

void Widget::removeFromCache() noexcept
{
    dropStyleCache(true);
}

void Widget::setId(vel::symbol symId) noexcept
{
    if (symId == m_symId)
        return;
    m_symId = symId;
    dropStyleCache(true);
}

// State --------------------------------------------------------------------------------------

void Widget::setFlag(std::uint32_t uFlag, bool bOn) noexcept
{
    if (bOn)
        m_uFlags |= uFlag;
    else
        m_uFlags &= ~uFlag;
}

void Widget::setActive(bool bActive)
{
    const bool bChanged = isActive() != bActive;
    setFlag(eFlagActive, bActive);
    if (m_pParent)
    {
        // Both bits of the parent are needed. A parent that is active below an inactive ancestor
        // has just one of them, and the comparison with the full mask gives false.
        const bool bAncestorsActive =
            (m_pParent->m_uFlags & (eFlagActive | eFlagAncestorsActive)) ==
            (eFlagActive | eFlagAncestorsActive);
        const bool bAncestorsChanged = bool(m_uFlags & eFlagAncestorsActive) != bAncestorsActive;
        setFlag(eFlagAncestorsActive, bAncestorsActive);
        // Either bit moves the widget in or out of its parent's layout and paint.
        if (bChanged || bAncestorsChanged)
            setParentAlign();
        return;
    }
    if (bChanged)
        setParentAlign();
}

void Widget::setEnabled(bool bEnabled)
{
    const bool bEffective = (m_uFlags & (eFlagEnabled | eFlagAncestorsEnabled)) ==
                            (eFlagEnabled | eFlagAncestorsEnabled);
    if (bEnabled == bEffective)
        return;
    setFlag(eFlagEnabled, bEnabled);
    setAlign();
}

void Widget::setCanOver(bool bCanOver)
{
    setFlag(eFlagCanOver, bCanOver);
    // The pane would otherwise go on naming this widget as the one under the pointer, and isOver
    // would stay true.
    if (!bCanOver && m_pPane && m_pPane->m_pOverWidget == this)
        m_pPane->setOver(nullptr);
}

void Widget::setNoAlign(bool bNoAlign)
{
    setFlag(eFlagNoAlign, bNoAlign);
}

bool Widget::isOver() const
{
    return m_pPane && m_pPane->m_pOverWidget == this;
}

bool Widget::isDown() const
{
    return m_pPane && m_pPane->m_pDownWidget == this &&
           m_pPane->isButtonHeld(UIA::eMouseButtonLeft);
}

bool Widget::isFocus() const
{
    return m_pPane && m_pPane->m_pFocusWidget == this;
}

bool Widget::isInput() const
{
    return m_pPane && m_pPane->m_pInputWidget == this;
}

void Widget::setFocus()
{
    // Keeps the widget alive through the walk, whose calls into the pane may release it.
    // shared_from_this throws std::bad_weak_ptr if no shared_ptr owns the widget.
    const std::shared_ptr<Widget> spSelf = shared_from_this();
    runFocusWalk();
}

void Widget::runFocusWalk(bool bClearInput)
{
    Pane* pPane = m_pPane;
    if (!pPane)
        return;
    if (bClearInput)
        pPane->setInput(nullptr);
    Widget* pRoot = this;
    // Focus goes to the nearest widget, from this one upwards, that has eFlagCanFocus. If that one
    // already holds it, nothing changes; otherwise both the old and the new holder are
    // invalidated.
    for (Widget* p = this; p; p = p->m_pParent)
    {
        pRoot = p;
        if (!(p->m_uFlags & eFlagCanFocus))
            continue;
        if (pPane->m_pFocusWidget == p)
            return;
        if (pPane->m_pFocusWidget)
            pPane->m_pFocusWidget->setInvalid();
        pPane->m_pPreviousFocusWidget = pPane->m_pFocusWidget;
        pPane->m_pFocusWidget = p;
        p->setInvalid();
        pPane->setKeyFocus();
        return;
    }
    // Reached when nothing on the way up can take focus. The focus is then dropped, unless the
    // root of this tree holds it.
    if (pPane->m_pFocusWidget && pPane->m_pFocusWidget != pRoot)
        pPane->killFocus();
}

void Widget::setTimer(std::int32_t iTicks)
{
    // A negative count becomes 0 and takes the zeroTimer path. Without a pane the count waits in
    // m_iPendingTimer, where a later call replaces it; once a pane has taken a count, the waiting
    // one is cleared.
    iTicks = std::max(iTicks, 0);
    if (!m_pPane)
    {
        m_iPendingTimer = iTicks;
        return;
    }
    if (iTicks == 0)
        m_pPane->zeroTimer(this);
    else
        m_pPane->setTimerTicks(this, iTicks);
    m_iPendingTimer = 0;
}

float Widget::getBackingScaleFactor() const
{
    return m_pPane ? m_pPane->getBackingScaleFactor() : 1.0f;
}

// Painting -----------------------------------------------------------------------------------

void Widget::paint(Canvas& canvas, const GP::Region& region)
{
    // Every bit of kPaintMask must be set; a single missing one keeps the widget and its whole
    // subtree from being drawn.
    if (m_clipRect.isEmpty() || (m_uFlags & kPaintMask) != kPaintMask)
        return;
    // Holds the widget while paint hooks run. Unlike shared_from_this, this gives null instead of
    // throwing when no shared_ptr owns the widget.
    const std::shared_ptr<Widget> spSelf = weak_from_this().lock();
    PaintContext context(canvas, region, m_clipRect);
    const auto paintSelf = [&]
    {
        canvas.setOrigin(m_absPos);
        onPaint(context);
        // The children and the second pass share this canvas, so a clip or origin left behind
        // would displace or cut their drawing.
        canvas.resetClip();
        canvas.resetOrigin();
    };
    // The two paint flags are independent: with both set, onPaint runs twice, and the pass set in
    // the context tells the second run from the first.
    if (m_uFlags & eFlagPaintBeforeChildren)
        paintSelf();
    // A copy: a paint hook may change the children.
    const Children children = getChildrenByZIndex();
    // Ascending z order paints higher children later and so on top. Excluded children and those
    // wholly outside the region are skipped with their subtrees.
    for (const auto& spChild : children)
        if (!spChild->m_bExcluded && region.testRect(spChild->m_clipRect) != GP::Region::eOutside)
            spChild->paint(canvas, region);
    if (m_uFlags & eFlagPaintAfterChildren)
    {
        context.setPass(PaintContext::ePassAfterChildren);
        paintSelf();
    }
}

// Geometry -----------------------------------------------------------------------------------

void Widget::invalidateOldRectInParent()
{
    if (!m_pParent || !(m_uFlags & eFlagDrawable) || !(m_pParent->m_uFlags & eFlagDrawable))
        return;
    // The parent's invalid region is in its own coordinates: a 20 by 10 widget at (130, 50) in a
    // parent at (100, 40) adds the rectangle from (30, 10) to (50, 20).
    const GP::Point rel{m_absPos.x - m_pParent->m_absPos.x, m_absPos.y - m_pParent->m_absPos.y};
    m_pParent->m_invalidRegion.addFast({rel.x, rel.y, rel.x + m_size.x, rel.y + m_size.y});
    if (m_pParent->m_pPane)
        m_pParent->m_pPane->raiseFlags(Pane::eFlagInvalid);
}

void Widget::setSize(const GP::Point& requested)
{
    // The minimum is applied before the maximum, so the maximum wins if they conflict: with
    // minimum 18 and maximum 10, a request for 5 becomes 18 and then 10. A maximum of 0 sets no
    // limit.
    GP::Point size{std::max(requested.x, m_minSize.x), std::max(requested.y, m_minSize.y)};
    if (m_maxSize.x > 0 && m_maxSize.x < size.x)
        size.x = m_maxSize.x;
    if (m_maxSize.y > 0 && m_maxSize.y < size.y)
        size.y = m_maxSize.y;
    if (size == m_size)
        return;
    // A widget that takes part in its parent's layout has to ask the parent too, since its
    // siblings may have to move.
    if (!isNoAlign())
    {
        m_size = size;
        setParentAlign();
        return;
    }
    // Must come before the new size is stored, because it reads m_size for the area being left.
    invalidateOldRectInParent();
    m_size = size;
    setAlign();
}

void Widget::setPos(const GP::Point& pos)
{
    if (pos == m_pos)
        return;
    invalidateOldRectInParent();
    m_pos = pos;
    setAlign();
}

void Widget::setMargin(const Margin& margin)
{
    if (margin == m_margin)
        return;
    m_margin = margin;
    setAlign();
}

void Widget::setOuterMargin(const Margin& margin)
{
    if (margin == m_outerMargin)
        return;
    m_outerMargin = margin;
    // The outer margin counts in the parent's layout, whereas setMargin asks just for this
    // widget's own.
    setParentAlign();
}

void Widget::setMinimumSize(const GP::Point& size)
{
    m_minSize = size;
    // Passing the current size again applies the new limit at once: a side of 10 grows to a new
    // minimum of 18, while a side of 30 stays.
    setSize(m_size);
}

void Widget::setMaximumSize(const GP::Point& size)
{
    m_maxSize = size;
    setSize(m_size);
}

const Widget::Children& Widget::getChildrenByZIndex()
{
    // Just the counts are compared, so whoever changes the children must clear this copy. Taking
    // one child out and putting another in would otherwise leave the old order, removed child
    // included.
    if (m_collChildrenByZIndex.size() != m_collChildren.size())
    {
        m_collChildrenByZIndex = m_collChildren;
        // Stable, so children of equal z index keep their order in m_collChildren.
        std::stable_sort(m_collChildrenByZIndex.begin(), m_collChildrenByZIndex.end(),
                         [](const auto& a, const auto& b) { return a->m_iZIndex < b->m_iZIndex; });
    }
    return m_collChildrenByZIndex;
}

// Style --------------------------------------------------------------------------------------

void Widget::setStyle(const GP::CharSequence<char>& name)
{
    m_symStyle = vel::symbol(name.data(), name.size());
    dropStyleCache(true);
}

void Widget::styleDefault(const char* pszName)
{
    if (pszName)
        setStyle(pszName);
    setMinimumSize({kDefaultMinimumSide, kDefaultMinimumSide});
    // Raising the minimum can only enlarge the widget; this also brings a larger one down to 18 by
    // 18.
    setSize(m_minSize);
    setStyleSheetChanged();
    dropStyleCache(false);
}

void Widget::setStyleSheetChanged()
{
    // Marks the whole subtree without calling onStyleSheetChanged here.
    m_uFlags |= eFlagStyleChanged;
    setAlign();
    for (const auto& spChild : m_collChildren)
        spChild->setStyleSheetChanged();
}

void Widget::setAttribute(vel::symbol key, const std::string& strValue)
{
    if (m_attributes.setAttribute(key, strValue))
        setStyleSheetChanged();
}

std::optional<std::string> Widget::getAttribute(vel::symbol key) const
{
    return m_attributes.getAttribute(key);
}

// Requests -----------------------------------------------------------------------------------

void Widget::setAlign()
{
    // With this flag the request is left for later: m_uAlignWanted is set and the pane is told to
    // align. Without it the clip rectangle is updated right here and the widget and its parent are
    // marked for repainting, with no align flag raised.
    if (m_uFlags & eFlagAlignedByPass)
    {
        if (m_pPane)
            m_pPane->raiseFlags(Pane::eFlagInvalid | Pane::eFlagAlign);
        m_uAlignWanted.store(1);
        m_uInvalidAspects.fetch_or(s_uDefaultInvalidAspects);
        return;
    }
    updateClipRectFromParent();
    if (m_pPane)
        m_pPane->raiseFlags(Pane::eFlagInvalid);
    m_uInvalidAspects.fetch_or(s_uDefaultInvalidAspects);
    if (m_pParent)
    {
        m_pParent->m_uInvalidAspects.fetch_or(s_uDefaultInvalidAspects);
        if (m_pParent->m_pPane)
            m_pParent->m_pPane->raiseFlags(Pane::eFlagInvalid);
    }
}

void Widget::setParentAlign()
{
    if (m_uFlags & eFlagAlignedByPass)
    {
        if (m_pParent)
            m_pParent->setAlign();
        setAlign();
        return;
    }
    // The parent needs no request of its own here, since setAlign without eFlagAlignedByPass
    // already invalidates it.
    setAlign();
}

void Widget::setInvalid(std::uint32_t uAspects)
{
    if (m_pPane)
        m_pPane->raiseFlags(Pane::eFlagInvalid);
    // Zero stands for the default aspects, as in setText. The bits are added to those already
    // waiting, so an earlier request is not lost.
    m_uInvalidAspects.fetch_or(uAspects ? uAspects : s_uDefaultInvalidAspects);
}

} // namespace Vel::VWL
