// What a widget's paint hook draws through: the canvas, the region being repainted, the clip.
#pragma once

#include "gp/Rect.h"
#include "gp/Region.h"
#include "vwl/Canvas.h"

#include <cstdint>
#include <string>

namespace Vel::VWL
{

class LazyPicture;

/// Lives on the stack for one widget's paint call and holds references only. Rectangles are
/// in the painting widget's own coordinates (the canvas origin is its top left corner); each
/// drawing operation runs once per part of the region that meets the widget's clip, with the
/// canvas clipped to that part.
class PaintContext
{
public:
    enum ePass : std::uint8_t
    {
        ePassBeforeChildren = 1,
        ePassAfterChildren = 2,
    };

    /// `region` and `clip` are in canvas coordinates.
    PaintContext(Canvas& rCanvas, const GP::Region& region, const GP::Rect& clip);
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;

    /// The parts of the region inside `rect` and the clip, each in widget coordinates.
    GP::Region::const_intersector intersectBegin(const GP::Rect& rect) const;

    /// Fill and border each only when their alpha is not 0.
    void drawFillRect(const GP::Rect& rect, std::uint32_t uFillColour, std::uint32_t uBorderColour);
    void drawText(const std::string& strText, const GP::Rect& rect, const UIA::Font& font,
                  std::uint32_t uColour, eTextAlignment eAlignment, eTextRotation eRotation);
    /// Nine-slice placement over `rect` for a resizable picture, else the natural size at its
    /// top left corner. Null draws nothing.
    void drawPictureImpl(const GP::Rect& rect, const UIA::Picture* pPicture, std::uint32_t uFrame,
                         PictureCombineMode eMode);
    void dyeUsingStretchedAlphaMask(const GP::Rect& rect, std::uint32_t uColour,
                                    const LazyPicture& mask, std::uint32_t uFrame);

    Canvas& getCanvas() const noexcept { return m_rCanvas; }
    const GP::Region& getRegion() const noexcept { return m_rRegion; }
    const GP::Rect& getClip() const noexcept { return m_rClip; }
    float getBackingScaleFactor() const noexcept { return m_fBackingScaleFactor; }
    ePass getPass() const noexcept { return static_cast<ePass>(m_uPass); }
    void setPass(ePass ePassNow) noexcept { m_uPass = ePassNow; }

private:
    Canvas& m_rCanvas;
    const GP::Region& m_rRegion;
    const GP::Rect& m_rClip;
    float m_fBackingScaleFactor;
    std::uint8_t m_uPass : 2;
};

} // namespace Vel::VWL
