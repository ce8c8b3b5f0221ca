// The painter of the bar, the button and the labels: panel, dye mask and text, read from the
// widget's drawing cache and drawn through the paint context.
#pragma once

#include "gp/Rect.h"
#include "ui-framework/StringCropper.h"
#include "vwl/Canvas.h"
#include "vwl/DrawingCache.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Vel::UIA
{
class Font;
} // namespace Vel::UIA

namespace Vel::VWL
{

class PaintContext;
class Widget;

/// Held by value inside its widget. Each drawing operation, `getFont` and
/// `getHorizontalAlignmentOffset` first look up (making it when missing) the widget's drawing
/// cache and keep it for the helpers they call. A widget without a font (the library is
/// stopped) draws no text and measures 0. Main thread only.
class PanelDrawer
{
public:
    using tCropOverride =
        std::function<std::string(std::string_view, const UIA::Font&, int iMaxWidth)>;
    using tFrameAdjuster = std::function<void(std::int32_t& iFrame)>;

    /// The panel over the whole widget, then its dye mask.
    void drawPanelItem(const Widget& widget, PaintContext& context) const;
    /// Fill and border of the role and, for the background, the picture.
    void drawPanelRect(const Widget& widget, const GP::Rect& rect, eRole eWhich,
                       PaintContext& context) const;
    void drawDyeMask(const Widget& widget, const GP::Rect& rect, PaintContext& context) const;
    /// In the widget's inner rectangle.
    void drawTextItem(const Widget& widget, const std::string& strText, PaintContext& context,
                      eTextRotation eRotation);
    /// With the cache's alignment.
    void drawTextItemInRect(const Widget& widget, const std::string& strText, const GP::Rect& rect,
                            PaintContext& context, eTextRotation eRotation);
    /// A foreground colour of 0 draws nothing; any other colour, alpha 0 included, is drawn.
    void drawTextItemInRect(const Widget& widget, const std::string& strText, const GP::Rect& rect,
                            PaintContext& context, eTextAlignment eAlignment,
                            eTextRotation eRotation);

    /// The room along the text's direction, less the text displacement; 0 for other turns.
    int getMaxTextLength(const GP::Rect& rect, eTextRotation eRotation) const;
    /// The text cropped to `iMaxLength` logical units at `fScale`.
    std::string getCroppedString(float fScale, const std::string& strText, int iMaxLength) const;
    /// The widget's font at its backing scale factor; null without one.
    const UIA::Font* getFont(const Widget& widget) const;
    /// Logical units; 0 without a font.
    int getHorizontalAlignmentOffset(const Widget& widget, const char* pszText, int iWidth) const;

    void setCropOverride(tCropOverride fn) { m_fnCropOverride = std::move(fn); }
    void setFrameAdjuster(tFrameAdjuster fn) { m_fnFrameAdjuster = std::move(fn); }

private:
    /// Finds or makes the widget's cache and keeps it; null while the library is stopped.
    DrawingCache* attach(const Widget& widget) const;
    /// The cached font with the widget's scale set.
    const UIA::Font* scaledFont(const Widget& widget) const;
    GP::Rect innerTarget(const Widget& widget, const GP::Rect& rect) const;

    mutable DrawingCache* m_pCache = nullptr;
    tCropOverride m_fnCropOverride;
    tFrameAdjuster m_fnFrameAdjuster;
    UIA::StringCropper m_cropper;
    std::uint64_t m_uColorIndex = 0;
};

} // namespace Vel::VWL
