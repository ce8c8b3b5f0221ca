// The container widget: stacks its children in one direction over a styled panel.
#pragma once

#include "vwl/PanelDrawer.h"
#include "vwl/WidgetAlignment.h"
#include "vwl/WidgetTemplate.h"

#include <cstdint>
#include <functional>

namespace Vel::VWL
{

/// Horizontal means direction right (1) or left (4096); the length runs along the direction,
/// the breadth across it. Main thread only.
class Bar : public WidgetTemplate<Bar>
{
public:
    using tBreadthHook = std::function<void(Bar&)>;

    Bar() = default;

    static vel::symbol getClassStatic();
    vel::symbol getClass() const override;

    /// A new direction asks for a new alignment; the bar paints its panel from now on.
    Bar& style(eWidgetAlignment eDirection, const char* pszStyleName);
    /// The breadth follows the largest active child, before and after the children align.
    Bar& styleBreadthMax();
    /// The largest active child's breadth plus the inner margins, set past the size limits
    /// across the bar (which are widened to hold it).
    void setBreadthMax();

    void onAlign() override;
    void onStyleSheetChanged() override;
    void setArrangedWidth(std::int32_t iWidth) override;
    void setArrangedHeight(std::int32_t iHeight) override;

    /// The child (in insertion order) that takes the remaining length; -1 for none.
    void setFlexibleElement(std::int32_t iIndex);
    /// The bar computes its own length: arranged lengths from the parent are ignored.
    void setLengthAutomatic(bool bAutomatic);

    eWidgetAlignment getDirection() const noexcept { return m_eDirection; }
    bool isHorizontal() const noexcept;
    std::int32_t getSpacing() const noexcept { return m_iSpacing; }
    std::int32_t getFlexibleElement() const noexcept { return m_iFlexibleElement; }
    bool isLengthAutomatic() const noexcept { return m_bLengthAutomatic; }
    const PanelDrawer& getPanelDrawer() const noexcept { return m_panelDrawer; }

private:
    /// Sends the contradiction text (of the length operations with `bLength`) when the style
    /// gives `symProperty` for this bar.
    void reportGivenProperty(vel::symbol symProperty, bool bLength) const;

    eWidgetAlignment m_eDirection = eWidgetAlignmentBottom;
    std::int32_t m_iSpacing = 0;
    std::int32_t m_iFlexibleElement = -1;
    tBreadthHook m_fnBreadthHook;
    bool m_bLengthAutomatic = false;
    PanelDrawer m_panelDrawer;
};

} // namespace Vel::VWL
