// The paint context: every primitive repeated per part of the paint region.
#include "vwl/PaintContext.h"

#include "ui-framework/Picture.h"
#include "vwl/LazyPicture.h"

namespace Vel::VWL
{

namespace
{
// Draws a widget's primitives through the canvas, limited to the parts of the repaint region that
// meet the widget's clip. The drawing methods share one pattern: intersectBegin yields the parts
// in widget coordinates, and the primitive is issued for each of them. Unless the shape can be cut
// to the part itself, the canvas clip is set to the part, the primitive is drawn with its full
// rectangle, and the clip is reset before the next part.
constexpr std::uint32_t kVisibleAlpha = 0x01000000;
} // namespace

PaintContext::PaintContext(Canvas& rCanvas, const GP::Region& region, const GP::Rect& clip)
    : m_rCanvas(rCanvas)
    , m_rRegion(region)
    , m_rClip(clip)
    , m_fBackingScaleFactor(rCanvas.getBackingScaleFactor())
    , m_uPass(ePassBeforeChildren)
{
}

// Moves the rectangle into canvas coordinates, where the region and clip live, and hands the
// origin to the intersector so that parts come back relative to the widget. With origin (10, 20),
// clip (0, 0, 25, 100) and rect (0, 0, 30, 30), the moved rect is (10, 20, 40, 50) and the bounds
// are (10, 20, 25, 50).
GP::Region::const_intersector PaintContext::intersectBegin(const GP::Rect& rect) const
{
    const GP::Point origin = m_rCanvas.getOrigin();
    const GP::Rect moved = rect.movedBy(origin.x, origin.y);
    // Without an overlap the bounds are an empty rectangle.
    const GP::Rect bounds = moved.overlaps(m_rClip) ? moved.intersection(m_rClip) : GP::Rect{};
    return GP::Region::const_intersector(m_rRegion, bounds, origin);
}

void PaintContext::drawFillRect(const GP::Rect& rect, std::uint32_t uFillColour,
                                std::uint32_t uBorderColour)
{
    for (auto it = intersectBegin(rect); !it.isDone(); it.next())
    {
        const GP::Rect piece = it.getRect();
        // Alpha is the top byte, so 0x00FFFFFF is skipped and 0x01000000 is the lowest colour
        // drawn.
        if (uFillColour >= kVisibleAlpha)
            m_rCanvas.fillRect(piece, uFillColour);
        if (uBorderColour >= kVisibleAlpha)
        {
            // The border is drawn from the full rectangle under a clip. Drawing it around the
            // piece would put lines along the inner edges where two parts meet.
            m_rCanvas.setClip(piece);
            m_rCanvas.drawRect(rect, uBorderColour);
            m_rCanvas.resetClip();
        }
    }
}

void PaintContext::drawText(const std::string& strText, const GP::Rect& rect, const UIA::Font& font,
                            std::uint32_t uColour, eTextAlignment eAlignment,
                            eTextRotation eRotation)
{
    for (auto it = intersectBegin(rect); !it.isDone(); it.next())
    {
        // Text is placed in the full rectangle for every part, so its alignment does not depend on
        // how the region is split.
        m_rCanvas.setClip(it.getRect());
        m_rCanvas.drawText(strText, rect, font, uColour, eAlignment, eRotation);
        m_rCanvas.resetClip();
    }
}

void PaintContext::drawPictureImpl(const GP::Rect& rect, const UIA::Picture* pPicture,
                                   std::uint32_t uFrame, PictureCombineMode eMode)
{
    if (!pPicture)
        return;
    for (auto it = intersectBegin(rect); !it.isDone(); it.next())
    {
        m_rCanvas.setClip(it.getRect());
        if (pPicture->getResizableBits() != 0)
            m_rCanvas.drawPictureStretched(rect, *pPicture, uFrame, nullptr, eMode);
        else
            m_rCanvas.drawPicture({rect.left, rect.top}, *pPicture, uFrame, nullptr, eMode);
        m_rCanvas.resetClip();
    }
}

void PaintContext::dyeUsingStretchedAlphaMask(const GP::Rect& rect, std::uint32_t uColour,
                                              const LazyPicture& mask, std::uint32_t uFrame)
{
    // The mask is resolved once, for the canvas's scale factor, before the loop; without a picture
    // nothing is dyed.
    const UIA::Picture* pMask = mask.resolve(m_fBackingScaleFactor);
    if (!pMask)
        return;
    for (auto it = intersectBegin(rect); !it.isDone(); it.next())
    {
        m_rCanvas.setClip(it.getRect());
        m_rCanvas.dyeUsingStretchedAlphaMask(rect, uColour, *pMask, uFrame, nullptr);
        m_rCanvas.resetClip();
    }
}

} // namespace Vel::VWL
