// The multi-line label's style, automatic height and painting.
#include "vwl/MultilineLabel.h"

#include "gp/Rect.h"
#include "vwl/StyleProperties.h"

#include <cstring>
#include <string>

namespace Vel::VWL
{

vel::symbol MultilineLabel::getClassStatic()
{
    // The literal lives as long as the program, as the persistent-memory flag requires; a
    // temporary buffer could not be passed this way.
    static const vel::symbol s_symClass("MultilineLabel", std::strlen("MultilineLabel"),
                                        vel::symbol::string_in_persistent_memory);
    return s_symClass;
}

vel::symbol MultilineLabel::getClass() const
{
    return getClassStatic();
}

void MultilineLabel::setAutoResize(bool bAutoResize)
{
    if (bAutoResize == m_bAutoResize)
        return;
    // Must be set before the lines are broken, because `updateLineBreaks` reads it to decide about
    // the height. Switching it off keeps the last automatic height.
    m_bAutoResize = bAutoResize;
    updateLineBreaks();
}

void MultilineLabel::onStyleSheetChanged()
{
    // Both alignments are read before the base call, which breaks the lines again and invalidates
    // the widget.
    m_eHorizontalAlignment = VWL::getHorizontalAlignment(
        getStyleProperty<std::string>(properties::horizontalAlignment, "left"));
    m_eVerticalAlignment = VWL::getVerticalAlignment(
        getStyleProperty<std::string>(properties::verticalAlignment, "top"));
    MultilineText::onStyleSheetChanged();
}

void MultilineLabel::updateLineBreaks()
{
    // The base makes the same test, but returning from it would not stop this method, which would
    // then set a height from outdated lines.
    if (!getPane())
        return;
    MultilineText::updateLineBreaks();
    if (!m_bAutoResize)
        return;
    // Three lines with a pitch of 16 give 48; a maximum height of 40 cuts that to 40. A maximum of
    // 0 means no limit.
    std::int32_t iHeight = static_cast<std::int32_t>(getLineCount()) * getPitch();
    const std::int32_t iMax = getMaximumSize().y;
    if (iMax != 0 && iMax < iHeight)
        iHeight = iMax;
    // The width is kept, so the available width that `onAlign` compares does not change with the
    // automatic height.
    setSize({getSize().x, iHeight});
}

std::int32_t MultilineLabel::getVerticalOffset() const
{
    if (m_bAutoResize)
        return 0;
    // With a height of 100 and margins of 10 above and below, 80 remain. Three lines of 20 then
    // move down by 10 when centred and by 20 at the bottom. Text taller than the inner height
    // gives a negative offset, which pushes its first lines above the top margin.
    const std::int32_t iInner = getSize().y - getMargin().top - getMargin().bottom;
    const std::int32_t iLines = getPitch() * static_cast<std::int32_t>(getLineCount());
    switch (m_eVerticalAlignment)
    {
    case eWidgetAlignmentCenter:
        return (iInner - iLines) / 2;
    case eWidgetAlignmentBottom:
        return iInner - iLines;
    default:
        return 0;
    }
}

std::vector<MultilineLabel::tPaintedLine> MultilineLabel::getPaintedLines() const
{
    std::vector<tPaintedLine> collLines;
    // Without a font there is nothing to measure lines with.
    if (!font())
        return collLines;
    const std::int32_t iOffset = getVerticalOffset();
    const std::int32_t iPitch = getPitch();
    const Margin& margin = getMargin();
    const GP::Rect inner{margin.left, margin.top, getSize().x - margin.right,
                         getSize().y - margin.bottom};
    const std::size_t uLines = getLineCount();
    for (std::size_t i = 0; i < uLines; ++i)
    {
        // Only y is taken from the position, which already holds the content offset and the top
        // margin. The horizontal place is left to the drawer, which aligns the text in the full
        // inner width.
        const std::int32_t iTop = toPositionInPixel({0, i}).y + iOffset;
        // The lines run inside the inner rectangle, where the positions expect them.
        const GP::Rect line{inner.left, iTop, inner.right, iTop + iPitch};
        // A negative line spacing can bring the pitch to 0 or below, and then nothing is painted.
        // Lines outside are skipped without ending the loop, as later ones may still be visible.
        if (iPitch <= 0 || !line.overlaps(inner))
            continue;
        std::string strText = getLineText(i);
        // Dots only when the next line would cross the widget's bottom; one ending at it
        // still fits.
        if (!m_bAutoResize && i + 1 != uLines && iTop + 2 * iPitch > getSize().y)
        {
            // The line's own line feed has to go, or the dots would follow it.
            std::erase(strText, '\n');
            collLines.push_back({line, strText + ".."});
            break;
        }
        collLines.push_back({line, std::move(strText)});
    }
    return collLines;
}

void MultilineLabel::onPaint(PaintContext& context)
{
    PanelDrawer& drawer = getPanelDrawer();
    // The panel is drawn first, so that the text lies on top of it.
    drawer.drawPanelItem(*this, context);
    const auto eAlignment = static_cast<eTextAlignment>(m_eHorizontalAlignment | 256);
    for (const tPaintedLine& line : getPaintedLines())
        drawer.drawTextItemInRect(*this, line.strText, line.rect, context, eAlignment,
                                  eTextRotationNone);
}

} // namespace Vel::VWL
