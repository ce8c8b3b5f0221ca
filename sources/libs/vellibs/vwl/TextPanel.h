// The base of the one-line text widgets: a text, its drawer and rotation, and sizing to it.
#pragma once

#include "ui-framework/Font.h"
#include "vwl/Canvas.h"
#include "vwl/PanelDrawer.h"
#include "vwl/WidgetTemplate.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Vel::VWL
{

/// Main thread only.
template <typename T>
class TextPanel : public WidgetTemplate<T>
{
public:
    /// With auto size on (and a pane) the size follows the text, even an unchanged one.
    void setText(const std::string& strText)
    {
        if (strText != m_strText)
        {
            m_strText = strText;
            this->setInvalid(0);
        }
        // Without a pane the backing scale factor is 1, so measuring waits until the widget has
        // one.
        if (m_bAutoSize && this->getPane())
            autoSize();
    }
    const std::string& getText() const noexcept { return m_strText; }

    /// Logical units, margins included; without a font only the margins.
    int getWidthForText(const std::string& strText) const
    {
        // Any rotation other than eTextRotationNone swaps the two measures: the height of the
        // lines then becomes the width here and the line width becomes the height below.
        const Margin& margin = this->getMargin();
        const int iRun =
            m_eRotation == eTextRotationNone ? lineWidth(strText) : linesHeight(strText);
        return iRun + margin.left + margin.right;
    }
    int getHeightForText(const std::string& strText) const
    {
        const Margin& margin = this->getMargin();
        const int iRun =
            m_eRotation == eTextRotationNone ? linesHeight(strText) : lineWidth(strText);
        return iRun + margin.top + margin.bottom;
    }

    void onStyleSheetChanged() override
    {
        Widget::onStyleSheetChanged();
        if (m_bAutoSize && this->getPane())
            autoSize();
    }

    // Stores the flag without resizing; the next setText or onStyleSheetChanged that finds a pane
    // applies it.
    void setAutoSize(bool bAutoSize) noexcept { m_bAutoSize = bAutoSize; }
    bool isAutoSize() const noexcept { return m_bAutoSize; }
    void setRotation(eTextRotation eRotation) noexcept { m_eRotation = eRotation; }
    eTextRotation getRotation() const noexcept { return m_eRotation; }
    /// Drawing moves the drawer's cache and cropper, also from a constant paint function.
    PanelDrawer& getPanelDrawer() const noexcept { return m_panelDrawer; }

private:
    const UIA::Font* scaledFont() const
    {
        // The factor is set before each measurement, because the callers divide the result by the
        // widget's current factor and both must agree.
        const UIA::Font* pFont = this->getFontProperty();
        if (pFont)
            pFont->setBackingScaleFactor(this->getBackingScaleFactor());
        return pFont;
    }
    int lineWidth(const std::string& strText) const
    {
        const UIA::Font* pFont = scaledFont();
        if (!pFont)
            return 0;
        // The font measures at the backing scale and the division returns to logical units: a
        // width of 101 at factor 2 gives 50.5, which lroundf takes to 51.
        return static_cast<int>(
            std::lroundf(static_cast<float>(pFont->getStringWidthMultiline(strText)) /
                         this->getBackingScaleFactor()));
    }
    int linesHeight(const std::string& strText) const
    {
        const UIA::Font* pFont = scaledFont();
        if (!pFont)
            return 0;
        // Line feeds plus one: an empty text still takes one line, and a trailing line feed counts
        // as a further line.
        const auto iLines = 1 + std::count(strText.begin(), strText.end(), '\n');
        return static_cast<int>(std::lroundf(static_cast<float>(pFont->getCharHeight() * iLines) /
                                             this->getBackingScaleFactor()));
    }
    void autoSize()
    {
        // A maximum of 0 on an axis means no limit there. With a maximum width of 100, a text that
        // needs 120 gets 100 and one that needs 80 gets 80.
        const GP::Point& maxSize = this->getMaximumSize();
        int iWidth = getWidthForText(m_strText);
        if (maxSize.x != 0 && maxSize.x < iWidth)
            iWidth = maxSize.x;
        this->setSize({iWidth, this->getSize().y});
        int iHeight = getHeightForText(m_strText);
        if (maxSize.y != 0 && maxSize.y < iHeight)
            iHeight = maxSize.y;
        // The width is read back rather than taken from iWidth, since setSize may have raised it
        // to the minimum.
        this->setSize({this->getSize().x, iHeight});
    }

    std::string m_strText;
    bool m_bAutoSize = false;
    mutable PanelDrawer m_panelDrawer;
    eTextRotation m_eRotation = eTextRotationNone;
};

} // namespace Vel::VWL
