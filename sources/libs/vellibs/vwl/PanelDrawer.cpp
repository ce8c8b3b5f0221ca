// The panel drawer: panel, dye mask and text from the widget's drawing cache.
#include "vwl/PanelDrawer.h"

#include "ui-framework/Font.h"
#include "vwl/ManagerContainer.h"
#include "vwl/PaintContext.h"
#include "vwl/Pane.h"
#include "vwl/StyleSheetManager.h"
#include "vwl/Widget.h"

#include <cmath>

namespace Vel::VWL
{

// The pointer is replaced on each call, also by null, so the helpers do not go on with the cache
// of an earlier drawing.
DrawingCache* PanelDrawer::attach(const Widget& widget) const
{
    ManagerContainer* pContainer = Pane::getManagerContainer();
    m_pCache = pContainer ? &pContainer->getStyleSheetManager().getDrawingCache(widget) : nullptr;
    return m_pCache;
}

const UIA::Font* PanelDrawer::scaledFont(const Widget& widget) const
{
    const UIA::Font* pFont = m_pCache ? m_pCache->getFont() : nullptr;
    // The scale is stored in the font object, even through this const pointer, so it is set again
    // before each use and not once for all.
    if (pFont)
        pFont->setBackingScaleFactor(widget.getBackingScaleFactor());
    return pFont;
}

// Reads the cache unchecked, so `attach` must have succeeded first. A picture that includes the
// margin fills the whole rectangle. Otherwise (0, 0, 100, 30) with margins of 4 at the sides and 2
// above and below becomes (4, 2, 96, 28).
GP::Rect PanelDrawer::innerTarget(const Widget& widget, const GP::Rect& rect) const
{
    if (m_pCache->getPictureIncludesMargin())
        return rect;
    const Margin& margin = widget.getMargin();
    return {rect.left + margin.left, rect.top + margin.top, rect.right - margin.right,
            rect.bottom - margin.bottom};
}

void PanelDrawer::drawPanelItem(const Widget& widget, PaintContext& context) const
{
    // In the widget's own coordinates, starting at 0, 0. The mask comes second because it dyes
    // what the panel has drawn.
    const GP::Rect rect{0, 0, widget.getSize().x, widget.getSize().y};
    drawPanelRect(widget, rect, eRoleBackground, context);
    drawDyeMask(widget, rect, context);
}

void PanelDrawer::drawPanelRect(const Widget& widget, const GP::Rect& rect, eRole eWhich,
                                PaintContext& context) const
{
    if (!attach(widget))
        return;
    const std::uint32_t uFill = m_pCache->getColor(eWhich, false, m_uColorIndex);
    const std::uint32_t uBorder = m_pCache->getColor(eWhich, true, m_uColorIndex);
    // A colour of 0 counts as none. One of the two is enough for the call, and the other is then
    // passed as 0.
    if (uFill != 0 || uBorder != 0)
        context.drawFillRect(rect, uFill, uBorder);
    // The other roles consist of fill and border only; the picture belongs to the background.
    if (eWhich != eRoleBackground)
        return;
    const LazyPicture& picture = m_pCache->getPicture();
    const UIA::Picture* pPicture = picture.resolve(context.getBackingScaleFactor());
    if (!pPicture)
        return;
    GP::Rect target = innerTarget(widget, rect);
    std::int32_t iFrame = m_pCache->getAnimationIndex();
    // The adjuster changes the frame in place. The result is cast to unsigned below, so it must
    // not be negative.
    if (m_fnFrameAdjuster)
        m_fnFrameAdjuster(iFrame);
    const GP::Point displacement = m_pCache->getPictureDisplacement();
    // Moves the rectangle without resizing it, after the margin has been taken off.
    target = target.movedBy(displacement.x, displacement.y);
    context.drawPictureImpl(target, pPicture, static_cast<std::uint32_t>(iFrame),
                            ePictureCombineCopy);
}

void PanelDrawer::drawDyeMask(const Widget& widget, const GP::Rect& rect,
                              PaintContext& context) const
{
    // Looked up again here, as the mask can also be drawn without the panel.
    if (!attach(widget))
        return;
    const LazyPicture& mask = m_pCache->getDyeMaskPicture();
    if (mask.isEmpty())
        return;
    GP::Rect target = innerTarget(widget, rect);
    // The mask has its own animation index, but goes through the same frame adjuster as the
    // picture.
    std::int32_t iFrame = m_pCache->getDyeMaskAnimationIndex();
    if (m_fnFrameAdjuster)
        m_fnFrameAdjuster(iFrame);
    const std::uint32_t uColor = m_pCache->getColor(eRoleDye, false, m_uColorIndex);
    const GP::Point displacement = m_pCache->getPictureDisplacement();
    // The same displacement as for the picture, so that the mask stays aligned with it.
    target = target.movedBy(displacement.x, displacement.y);
    context.dyeUsingStretchedAlphaMask(target, uColor, mask, static_cast<std::uint32_t>(iFrame));
}

void PanelDrawer::drawTextItem(const Widget& widget, const std::string& strText,
                               PaintContext& context, eTextRotation eRotation)
{
    const Margin& margin = widget.getMargin();
    // The margin is always taken off for text, whereas `innerTarget` leaves it on when the picture
    // includes it.
    const GP::Rect rect{margin.left, margin.top, widget.getSize().x - margin.right,
                        widget.getSize().y - margin.bottom};
    drawTextItemInRect(widget, strText, rect, context, eRotation);
}

void PanelDrawer::drawTextItemInRect(const Widget& widget, const std::string& strText,
                                     const GP::Rect& rect, PaintContext& context,
                                     eTextRotation eRotation)
{
    if (!attach(widget))
        return;
    // The horizontal and the vertical part are separate bits of one value, so they are joined with
    // a bitwise or.
    const auto eAlignment = static_cast<eTextAlignment>(m_pCache->getHorizontalAlignment() |
                                                        m_pCache->getVerticalAlignment());
    drawTextItemInRect(widget, strText, rect, context, eAlignment, eRotation);
}

void PanelDrawer::drawTextItemInRect(const Widget& widget, const std::string& strText,
                                     const GP::Rect& rect, PaintContext& context,
                                     eTextAlignment eAlignment, eTextRotation eRotation)
{
    // This overload can be called directly, so it does not count on the other one having found the
    // cache.
    if (!attach(widget))
        return;
    const std::uint32_t uColor = m_pCache->getColor(eRoleForeground, false, m_uColorIndex);
    if (uColor == 0)
        return;
    const UIA::Font* pFont = scaledFont(widget);
    if (!pFont)
        return;
    // Cropped before drawing, to the room that the displacement leaves. In a rectangle from 0 to
    // 100 with a displacement of 5, the text gets 95 units; drawn from 5, it ends at 100 at the
    // latest.
    const int iMaxLength = getMaxTextLength(rect, eRotation);
    const std::string strCropped =
        getCroppedString(widget.getBackingScaleFactor(), strText, iMaxLength);
    const GP::Point displacement = m_pCache->getTextDisplacement();
    context.drawText(strCropped, rect.movedBy(displacement.x, displacement.y), *pFont, uColor,
                     eAlignment, eRotation);
}

int PanelDrawer::getMaxTextLength(const GP::Rect& rect, eTextRotation eRotation) const
{
    // Without a cache the displacement counts as zero, so this can be called before any drawing.
    const GP::Point displacement = m_pCache ? m_pCache->getTextDisplacement() : GP::Point{};
    if (eRotation == eTextRotationNone)
        return rect.right - rect.left - displacement.x;
    if (eRotation == eTextRotationQuarterTurn)
        return rect.bottom - rect.top - displacement.y;
    return 0;
}

// Uses the font of the cache found last and does not look one up itself, so a drawing call or
// `getFont` has to come first. Without a font the text comes back uncropped.
std::string PanelDrawer::getCroppedString(float fScale, const std::string& strText,
                                          int iMaxLength) const
{
    const UIA::Font* pFont = m_pCache ? m_pCache->getFont() : nullptr;
    if (!pFont)
        return strText;
    pFont->setBackingScaleFactor(fScale);
    // Fonts measure in physical pixels: 95 logical units at a scale of 1.5 are 142.5, rounded to
    // 143.
    const int iWidth = static_cast<int>(std::lroundf(static_cast<float>(iMaxLength) * fScale));
    // An override replaces the cropper entirely and gets the width in physical pixels.
    if (m_fnCropOverride)
        return m_fnCropOverride(strText, *pFont, iWidth);
    return m_cropper.cropString(GP::CharSequence<char>(strText.data(), strText.size()), *pFont,
                                iWidth);
}

const UIA::Font* PanelDrawer::getFont(const Widget& widget) const
{
    if (!attach(widget))
        return nullptr;
    return scaledFont(widget);
}

int PanelDrawer::getHorizontalAlignmentOffset(const Widget& widget, const char* pszText,
                                              int iWidth) const
{
    const UIA::Font* pFont = getFont(widget);
    if (!pFont)
        return 0;
    // A non-null font means that `getFont` has found the cache, so it can be read here without a
    // check.
    const auto eAlignment = static_cast<UIA::Font::eAlignment>(m_pCache->getHorizontalAlignment() |
                                                               m_pCache->getVerticalAlignment());
    const float fScale = widget.getBackingScaleFactor();
    // The width goes in as physical pixels and the offset is scaled back: at a scale of 2 a width
    // of 100 is passed as 200, and an offset of 31 comes back as 15.5, rounded to 16.
    const int iPhysical = pFont->getHorizontalAlignmentOffset(
        pszText, eAlignment, static_cast<int>(std::lroundf(static_cast<float>(iWidth) * fScale)));
    return static_cast<int>(std::lroundf(static_cast<float>(iPhysical) / fScale));
}

} // namespace Vel::VWL
