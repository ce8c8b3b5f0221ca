// The bar's layout, breadth, contradiction reports and panel.
#include "vwl/Bar.h"

#include "gp/Rect.h"
#include "vwl/Pane.h"
#include "vwl/StyleProperties.h"
#include "vwl/StyleSheet.h"
#include "vwl/StyleSheetErrorsLogSource.h"
#include "vwl/SymbolFormatter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace Vel::VWL
{

namespace
{

// Both bits have to be set: a child that is itself active but sits under an inactive ancestor
// fails the test. The breadth in setBreadthMax() and the remaining length in onAlign() both leave
// such children out.
bool isCounted(const Widget& child) noexcept
{
    const std::uint32_t uActive = Widget::eFlagActive | Widget::eFlagAncestorsActive;
    return (child.getFlags() & uActive) == uActive;
}

void paintBar(const Bar& bar, PaintContext& context)
{
    // The rectangle starts at 0, 0 because painting is relative to the widget, not to its place in
    // the parent. The dye mask comes second so that it lies over the panel background.
    const GP::Rect whole(0, 0, bar.getSize().x, bar.getSize().y);
    bar.getPanelDrawer().drawPanelRect(bar, whole, eRoleBackground, context);
    bar.getPanelDrawer().drawDyeMask(bar, whole, context);
}

} // namespace

vel::symbol Bar::getClassStatic()
{
    // Built once, on the first call. The flag fits because a string literal lives as long as the
    // program; a temporary buffer must not be passed this way.
    static const vel::symbol s_symClass("Bar", std::strlen("Bar"),
                                        vel::symbol::string_in_persistent_memory);
    return s_symClass;
}

vel::symbol Bar::getClass() const
{
    return getClassStatic();
}

bool Bar::isHorizontal() const noexcept
{
    return m_eDirection == eWidgetAlignmentRight || m_eDirection == eWidgetAlignmentLeft;
}

Bar& Bar::style(eWidgetAlignment eDirection, const char* pszStyleName)
{
    // Restyling with the direction the bar already has skips the alignment request; the paint
    // function and the style name are still set below.
    if (eDirection != m_eDirection)
    {
        m_eDirection = eDirection;
        setAlign();
    }
    setPaintFunction(&paintBar);
    setInvalid(0);
    styleDefault(pszStyleName);
    return *this;
}

Bar& Bar::styleBreadthMax()
{
    // The stored hook is also the mark that the breadth is computed: onStyleSheetChanged() tests
    // it before reporting a given height or width. onAlign() calls it before arranging, and the
    // function set on the next line repeats the work once the children have been aligned.
    m_fnBreadthHook = [](Bar& bar) { bar.setBreadthMax(); };
    setChildsAlignedFunction([](Bar& bar) { bar.setBreadthMax(); });
    setAlign();
    // From here on the setArrangedWidth() and setArrangedHeight() overrides pass the parent's
    // lengths through again.
    m_bLengthAutomatic = false;
    return *this;
}

void Bar::setBreadthMax()
{
    // Example for a horizontal bar: active children 20 and 30 high, the second with outer margins
    // 2 and 3, give a maximum of 35; inner margins of 4 and 4 make the breadth 43. With no active
    // child the breadth is just the inner margins.
    const bool bHorizontal = isHorizontal();
    std::int32_t iMax = 0;
    for (const auto& spChild : getChildren())
    {
        if (!spChild || !isCounted(*spChild))
            continue;
        const Margin& outer = spChild->getOuterMargin();
        const std::int32_t iExtent = bHorizontal ? spChild->getSize().y + outer.top + outer.bottom
                                                 : spChild->getSize().x + outer.left + outer.right;
        iMax = std::max(iMax, iExtent);
    }
    const Margin& inner = getMargin();
    const std::int32_t iBreadth =
        iMax + (bHorizontal ? inner.top + inner.bottom : inner.left + inner.right);

    // The computed breadth wins over the sheet's: the limits across the bar (a given "height"
    // or "width" fixes both) are widened just enough to hold it, so neither this size nor the
    // parent's next arrangement is clamped back to them.
    GP::Point minSize = getMinimumSize();
    // Both limits are edited as local copies and written back only if they differ, so an unchanged
    // limit causes no setter call.
    GP::Point maxSize = getMaximumSize();
    // The references pick the component across the bar; the limit along its length is never
    // touched.
    std::int32_t& rMin = bHorizontal ? minSize.y : minSize.x;
    std::int32_t& rMax = bHorizontal ? maxSize.y : maxSize.x;
    rMin = std::min(rMin, iBreadth);
    // A maximum of 0 or less is left as it is instead of being raised to the breadth. Example:
    // breadth 40 with limits 60 and 30 ends with both limits at 40.
    if (rMax > 0)
        rMax = std::max(rMax, iBreadth);
    if (minSize != getMinimumSize())
        setMinimumSize(minSize);
    if (maxSize != getMaximumSize())
        setMaximumSize(maxSize);

    // Set after the limits, which must already admit the new breadth; the length stays as it was.
    if (bHorizontal)
        setSize({getSize().x, iBreadth});
    else
        setSize({iBreadth, getSize().y});
}

void Bar::onAlign()
{
    // Runs first so that the children are arranged in a bar that already has its new breadth.
    if (m_fnBreadthHook)
        m_fnBreadthHook(*this);

    const Children& children = getChildren();
    // The cast turns -1 into the largest unsigned value, so "none" fails the same range test as an
    // index past the last child.
    const auto uFlexible = static_cast<std::uint32_t>(m_iFlexibleElement);
    const bool bHorizontal = isHorizontal();
    // Not simply the opposite of bHorizontal: a centre direction is neither, and then no child is
    // stretched.
    const bool bVertical =
        m_eDirection == eWidgetAlignmentBottom || m_eDirection == eWidgetAlignmentTop;
    if (uFlexible < children.size() && children[uFlexible] && (bHorizontal || bVertical))
    {
        Widget& flexible = *children[uFlexible];
        const Margin& inner = getMargin();
        const Margin& outer = flexible.getOuterMargin();
        // Example: a bar 200 wide with inner margins 5 and 5, spacing 4 and two fixed children 30
        // and 50 wide without margins leaves 200 - 10 - 34 - 54 = 102. Each other child pays for
        // one gap, which matches the number of gaps between all of them.
        std::int32_t iLength =
            bHorizontal ? getSize().x - inner.right - inner.left - outer.right - outer.left
                        : getSize().y - inner.top - inner.bottom - outer.top - outer.bottom;
        for (std::size_t i = 0; i < children.size(); ++i)
        {
            const auto& spOther = children[i];
            // Inactive children and those exempt from alignment take no room, so neither their
            // size nor a gap is subtracted.
            if (i == uFlexible || !spOther || !isCounted(*spOther) || spOther->isNoAlign())
                continue;
            const Margin& otherOuter = spOther->getOuterMargin();
            iLength -= bHorizontal
                           ? spOther->getSize().x + otherOuter.right + otherOuter.left + m_iSpacing
                           : spOther->getSize().y + otherOuter.top + otherOuter.bottom + m_iSpacing;
        }
        if (bHorizontal)
            flexible.setSize({iLength, flexible.getSize().y});
        else
            flexible.setSize({flexible.getSize().x, iLength});
    }

    // Comes last because it places the children by their sizes, including the one just given to
    // the flexible child.
    arrangeChilds(m_eDirection, m_iSpacing);
}

void Bar::setArrangedWidth(std::int32_t iWidth)
{
    // Only the length is refused. An arranged width still reaches a vertical bar, where it is the
    // breadth.
    if (m_bLengthAutomatic && isHorizontal())
        return;
    Widget::setArrangedWidth(iWidth);
}

void Bar::setArrangedHeight(std::int32_t iHeight)
{
    if (m_bLengthAutomatic && !isHorizontal())
        return;
    Widget::setArrangedHeight(iHeight);
}

void Bar::setFlexibleElement(std::int32_t iIndex)
{
    // The index is stored unchecked; onAlign() tests it against the children present at that time.
    if (iIndex == m_iFlexibleElement)
        return;
    m_iFlexibleElement = iIndex;
    setAlign();
}

void Bar::setLengthAutomatic(bool bAutomatic)
{
    if (bAutomatic == m_bLengthAutomatic)
        return;
    m_bLengthAutomatic = bAutomatic;
    // The flag decides which contradictions onStyleSheetChanged() reports, so a change is
    // announced as a style change and not just as a new alignment.
    setStyleSheetChanged();
}

void Bar::reportGivenProperty(vel::symbol symProperty, bool bLength) const
{
    bool bFound = false;
    // Only the found flag matters here; the value is dropped, so a property given as 0 is reported
    // too.
    getStyleProperty<std::int32_t>(symProperty, 0, &bFound);
    if (!bFound)
        return;
    const Pane* pPane = getPane();
    const StyleSheet* pSheet = pPane ? pPane->getStyleSheet() : nullptr;
    if (!pSheet)
        return;
    const auto collRules = pSheet->collectPropertyRules(*this, symProperty);
    if (collRules.empty())
        return;
    // Only the first collected rule is named, as source name and line, even if several rules give
    // the property.
    const Selector& selector = collRules.front()->first;
    const std::string strWhere =
        fmt::format("{0}:{1}", selector.getSourceName(), selector.getLine());
    if (bLength)
        StyleSheetErrorsLogSource::send(
            fmt::format("Layout contradiction - {0} of Bar {1} is given at line {2} of the "
                        "stylesheet but also computed automatically by styleLengthXXX!!!",
                        symProperty, getId(), strWhere));
    else
        StyleSheetErrorsLogSource::send(
            fmt::format("Layout contradiction - {0} of Bar {1} is given at line {2} of the "
                        "stylesheet but also computed automatically by styleBreadthXXX!!!",
                        symProperty, getId(), strWhere));
}

void Bar::onStyleSheetChanged()
{
    // The current spacing is the fallback, so a sheet that gives none keeps the last value instead
    // of resetting it to 0.
    m_iSpacing = getStyleProperty<std::int32_t>(properties::spacing, m_iSpacing);
    Widget::onStyleSheetChanged();

    const bool bHorizontal = isHorizontal();
    if (m_fnBreadthHook)
        reportGivenProperty(bHorizontal ? properties::height : properties::width, false);
    // A flexible child needs a length handed to the bar, while an automatic length is worked out
    // by the bar itself, so having both is reported.
    if (m_bLengthAutomatic)
    {
        if (m_iFlexibleElement != -1)
            StyleSheetErrorsLogSource::send(
                fmt::format(" Layout contradiction - Bar {0} has a flexible element, but is also "
                            "computed automatically by styleLengthXXX!!!",
                            getId()));
        reportGivenProperty(bHorizontal ? properties::width : properties::height, true);
    }
}

} // namespace Vel::VWL
