// The widget's half of the layout pass: activation, clip rectangles, box layout, post-paint.
#include "vwl/Pane.h"
#include "vwl/Widget.h"

namespace Vel::VWL
{

namespace
{
// Walks the widget tree from parent to child, settling whether each widget is shown, where it sits
// in the window and which part is visible. The align method drives the pass: activation, style,
// clip, then onAlign and the children, because children derive position and clip from their
// parent's values. State travels in the flag word: eFlagClipChanged on a parent makes its children
// recompute, and it is cleared once they are done. A separate walk, postPaintAlign, consumes the
// pending flag that align leaves behind.
constexpr std::uint32_t kActiveWithAncestors = Widget::eFlagActive | Widget::eFlagAncestorsActive;
constexpr std::uint32_t kEnabledWithAncestors =
    Widget::eFlagEnabled | Widget::eFlagAncestorsEnabled;

GP::Rect fullRect(const GP::Point& pos, const GP::Point& size)
{
    return {pos.x, pos.y, pos.x + size.x, pos.y + size.y};
}
} // namespace

void Widget::activate(Pane& pane, bool bShow, bool bFromParent)
{
    // A new pane can mean a different sheet, so the style is marked for re-reading. Only this
    // widget's cached rules are dropped here; a child does the same when activate reaches it.
    if (m_pPane != &pane)
    {
        m_pPane = &pane;
        m_uFlags |= eFlagStyleChanged;
        dropStyleCache(false);
    }
    if (bFromParent)
    {
        setFlag(eFlagAncestorsActive, bShow);
        if (m_bExcluded)
            setInvalid();
    }
    else if (!bShow && !(m_uFlags & eFlagShown))
    {
        // Already hidden, so no hooks run again, but the children must still take over the pane
        // and lose eFlagAncestorsActive.
        for (const auto& spChild : Children(m_collChildren))
            spChild->activate(pane, false, true);
        return;
    }
    else if (bShow)
    {
        // A root counts as having active ancestors. Otherwise the parent needs both bits: an
        // active parent below an inactive one still passes on false.
        setFlag(eFlagAncestorsActive,
                !m_pParent || (m_pParent->m_uFlags & kActiveWithAncestors) == kActiveWithAncestors);
    }

    if (bool(m_uFlags & eFlagShown) != bShow)
    {
        // Input and focus are given up before the shown flag and the hooks change, so
        // onShow(false) does not run while this subtree still holds them.
        if (!bShow && isAncestorOf(pane.m_pFocusWidget))
        {
            pane.setInput(nullptr);
            pane.killFocus();
        }
        setFlag(eFlagShown, bShow);
        onShow(bShow);
        onCustomProcess(bShow);
    }

    // A copy: the hooks above and below may change the children.
    for (const auto& spChild : Children(m_collChildren))
        if (!bShow || (spChild->m_uFlags & eFlagActive))
            spChild->activate(pane, bShow, true);
}

// Example: position (10, 10), size 100 by 50 and margins of 5 give the content (15, 15, 105, 55);
// a clip of (10, 10, 60, 60) cuts that to (15, 15, 60, 55).
GP::Rect Widget::childAvailableRect() const noexcept
{
    const GP::Rect content{m_absPos.x + m_margin.left, m_absPos.y + m_margin.top,
                           m_absPos.x + m_size.x - m_margin.right,
                           m_absPos.y + m_size.y - m_margin.bottom};
    const GP::Rect available = m_clipRect.intersection(content);
    return available.isEmpty() ? GP::Rect{} : available;
}

void Widget::align(Pane& pane, const GP::Rect& available, GP::Region& updateRegion)
{
    if (!(m_uFlags & eFlagActive))
    {
        if (&pane != m_pPane || (m_uFlags & eFlagShown))
        {
            // Focus is offered to the parent before activate runs, which drops input and focus if
            // the focus widget is still inside this subtree.
            if (m_pParent && isAncestorOf(pane.m_pFocusWidget))
                m_pParent->setFocus();
            activate(pane, false, false);
        }
        updateOpaqueChildsRegion();
        return;
    }

    if (!(m_uFlags & eFlagShown))
        activate(pane, true, false);
    if (m_pParent)
        setFlag(eFlagAncestorsEnabled,
                (m_pParent->m_uFlags & kEnabledWithAncestors) == kEnabledWithAncestors);
    // Must precede the read of m_uAlignWanted: the base hook sets it, so a style change is laid
    // out in this same pass.
    if (m_uFlags & eFlagStyleChanged)
        onStyleSheetChanged();
    getChildrenByZIndex();

    // Taken and reset in one step before onAlign, so a request made by the hooks or children below
    // stays set for a later pass.
    const bool bAlignWanted = m_uAlignWanted.exchange(0) != 0;
    if (bAlignWanted || (m_pParent && (m_pParent->m_uFlags & eFlagClipChanged)))
    {
        updateClipRect(available, updateRegion, bAlignWanted);
        // Set even if the clip stayed equal, because the position or content offset may have moved
        // and the children depend on both.
        m_uFlags |= eFlagClipChanged | eFlagPostPaintAlignPending;
    }

    if (m_iPendingTimer != 0)
    {
        if (m_iPendingTimer > 0)
            pane.setTimerTicks(this, m_iPendingTimer);
        m_iPendingTimer = 0;
    }

    if (bAlignWanted)
        onAlign();

    const GP::Rect childRect = childAvailableRect();
    // By index with a held pointer: a child's hooks may insert or erase its siblings.
    for (std::size_t i = 0; i < m_collChildren.size(); ++i)
    {
        const std::shared_ptr<Widget> spChild = m_collChildren[i];
        spChild->align(pane, childRect, updateRegion);
    }

    onChildsAligned();
    // Cleared only after the loop, since each child tests this flag on its parent.
    m_uFlags &= ~eFlagClipChanged;
    updateOpaqueChildsRegion();
}

bool Widget::updateClipRect(const GP::Rect& available, GP::Region& updateRegion, bool bAddToRegion)
{
    // Example: parent at 100, left margin 8, content offset -20 and own position 30 give 118. A
    // root sits at the origin, whatever its m_pos.
    if (m_pParent)
        m_absPos = {m_pParent->m_absPos.x + m_pParent->m_margin.left +
                        m_pParent->m_contentOffset.x + m_pos.x,
                    m_pParent->m_absPos.y + m_pParent->m_margin.top + m_pParent->m_contentOffset.y +
                        m_pos.y};
    else
        m_absPos = {};

    GP::Rect clip;
    // An excluded widget ignores the available rectangle and may reach outside its parent.
    if (m_bExcluded)
        clip = fullRect(m_absPos, m_size);
    else if (!available.isEmpty() && m_size.x > 0 && m_size.y > 0)
    {
        clip = available.intersection(fullRect(m_absPos, m_size));
        // Any empty result becomes the same zero rectangle, so the comparison below does not
        // report a change between two empty clips.
        if (clip.isEmpty())
            clip = {};
    }
    if (clip == m_clipRect)
        return false;
    if (bAddToRegion)
    {
        if (!clip.isEmpty())
            updateRegion.addFast(clip);
        if (!m_clipRect.isEmpty())
            updateRegion.addFast(m_clipRect);
    }
    m_clipRect = clip;
    return true;
}

void Widget::updateClipRectFromParent()
{
    if (!m_pParent)
        return;
    // The scratch region only satisfies the signature and stays empty. The children's clips are
    // not touched here.
    GP::Region scratch;
    updateClipRect(m_pParent->childAvailableRect(), scratch, false);
}

void Widget::arrangeChilds(eWidgetAlignment eDirection, std::int32_t iSpacing)
{
    const bool bHorizontal =
        eDirection == eWidgetAlignmentRight || eDirection == eWidgetAlignmentLeft;
    const bool bVertical =
        eDirection == eWidgetAlignmentBottom || eDirection == eWidgetAlignmentTop;
    if (!bHorizontal && !bVertical)
        return;

    std::int32_t iCursor = 0;
    if (eDirection == eWidgetAlignmentTop)
        iCursor = m_size.y - m_margin.bottom;
    else if (eDirection == eWidgetAlignmentLeft)
        iCursor = m_size.x - m_margin.right;

    for (std::size_t i = 0; i < m_collChildren.size(); ++i)
    {
        const std::shared_ptr<Widget> spChild = m_collChildren[i];
        Widget& c = *spChild;
        // A skipped child uses neither room nor spacing, so it leaves no gap in the row.
        if ((c.m_uFlags & kBoxLayoutMask) != kBoxLayoutValue || c.m_bExcluded)
            continue;
        const Margin& outer = c.m_outerMargin;
        const std::int32_t iCrossHeight = m_size.y - m_margin.bottom - m_margin.top -
                                          m_contentOffset.y - outer.bottom - outer.top;
        const std::int32_t iCrossWidth = m_size.x - m_margin.right - m_margin.left -
                                         m_contentOffset.x - outer.right - outer.left;
        switch (eDirection)
        {
        case eWidgetAlignmentRight:
            c.setPos({iCursor + outer.left, outer.top});
            c.setArrangedHeight(iCrossHeight);
            // The width is read after setArrangedHeight, which a subclass may use to adapt it.
            // Example: spacing 4, width 20, outer margins 2 left and 3 right put the first child
            // at 2 and move the cursor to 29, so the next child with those margins starts at 31.
            iCursor += iSpacing + c.m_size.x + outer.right + outer.left;
            break;
        case eWidgetAlignmentBottom:
            c.setPos({outer.left, iCursor + outer.top});
            c.setArrangedWidth(iCrossWidth);
            iCursor += iSpacing + c.m_size.y + outer.bottom + outer.top;
            break;
        case eWidgetAlignmentTop:
        {
            const std::int32_t y = iCursor - c.m_size.y - outer.bottom;
            c.setPos({outer.left, y});
            c.setArrangedWidth(iCrossWidth);
            iCursor = y - outer.top - iSpacing;
            break;
        }
        case eWidgetAlignmentLeft:
        {
            const std::int32_t x = iCursor - c.m_size.x - outer.right;
            c.setPos({x, outer.top});
            c.setArrangedHeight(iCrossHeight);
            iCursor = x - outer.left - iSpacing;
            break;
        }
        default:
            return;
        }
    }
}

void Widget::postPaintAlign()
{
    // A widget that is inactive, under an inactive ancestor or not drawable keeps its pending flag
    // for a later call.
    if ((m_uFlags & kPaintMask) != kPaintMask)
        return;
    if (m_uFlags & eFlagPostPaintAlignPending)
    {
        onPostPaintAlign();
        m_uFlags &= ~eFlagPostPaintAlignPending;
    }
    // A zero count ends the walk here, sparing the whole subtree a visit.
    if (m_iPostPaintCount == 0)
        return;
    for (const auto& spChild : Children(getChildrenByZIndex()))
        spChild->postPaintAlign();
}

void Widget::updateOpaqueChildsRegion()
{
    // Rebuilt from nothing each time, so a child that was removed or is no longer opaque leaves no
    // area behind.
    m_opaqueRegion.clear();
    GP::Region childRegion;
    for (const auto& spChild : m_collChildren)
    {
        childRegion.clear();
        if (spChild->getOpaqueRegion(childRegion))
            GP::Region::add(m_opaqueRegion, m_opaqueRegion, childRegion);
    }
}

} // namespace Vel::VWL
