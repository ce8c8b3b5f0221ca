// A label that wraps its text and ends the last visible line with "..".
#pragma once

#include "gp/Rect.h"
#include "vwl/MultilineText.h"
#include "vwl/WidgetAlignment.h"

#include <string>
#include <vector>

namespace Vel::VWL
{

/// Its style name is given through the widget's own operations. Main thread only.
class MultilineLabel : public DETAIL::MultilineText
{
public:
    MultilineLabel() = default;

    static vel::symbol getClassStatic();
    vel::symbol getClass() const override;

    /// The height follows the number of lines, up to the maximum height.
    void setAutoResize(bool bAutoResize);
    bool isAutoResize() const noexcept { return m_bAutoResize; }
    eWidgetAlignment getHorizontalAlignment() const noexcept { return m_eHorizontalAlignment; }
    eWidgetAlignment getVerticalAlignment() const noexcept { return m_eVerticalAlignment; }

    void onStyleSheetChanged() override;
    void updateLineBreaks() override;
    void onPaint(PaintContext& context) override;

    /// How far the lines move down for the vertical alignment.
    std::int32_t getVerticalOffset() const;

    struct tPaintedLine
    {
        GP::Rect rect;
        std::string strText;
    };
    /// What `onPaint` draws: the visible lines, the last one ended with ".." when the next
    /// would cross the bottom. None without a font.
    std::vector<tPaintedLine> getPaintedLines() const;

private:
    bool m_bAutoResize = false;
    eWidgetAlignment m_eHorizontalAlignment = eWidgetAlignmentLeft;
    eWidgetAlignment m_eVerticalAlignment = eWidgetAlignmentTop;
};

} // namespace Vel::VWL
