// The widget library's drawing interface, in logical coordinates.
#pragma once

#include "gp/Point.h"
#include "gp/Rect.h"
#include "vwl/WidgetAlignment.h"

#include <cstdint>
#include <string>

namespace Vel::UIA
{
class Font;
class Picture;
} // namespace Vel::UIA

namespace Vel::VWL
{

class LazyPicture;

/// 0 copies the source; anything else blends it by its alpha.
enum PictureCombineMode : std::uint32_t
{
    ePictureCombineCopy = 0,
    ePictureCombineBlend = 1,
};

enum eTextRotation : std::uint32_t
{
    eTextRotationNone = 0,
    /// A quarter turn counter-clockwise: the text reads from bottom to top.
    eTextRotationQuarterTurn = 1,
};

/// `eWidgetAlignment` bits ORed together, handed unchanged to the font.
enum eTextAlignment : std::uint32_t
{
    eTextAlignmentCenter = eWidgetAlignmentCenter,
    eTextAlignmentRight = eWidgetAlignmentRight,
    eTextAlignmentBottom = eWidgetAlignmentBottom,
    eTextAlignmentTop = eWidgetAlignmentTop,
    eTextAlignmentLeft = eWidgetAlignmentLeft,
};

/// Where a pane paints. Coordinates are logical units relative to the origin; colours are
/// 0xAARRGGBB. Main thread only.
class Canvas
{
public:
    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    virtual ~Canvas() = default;

    virtual void setAlphaChannel(bool bAlpha) = 0;
    virtual void resetClip() = 0;
    virtual void setClip(const GP::Rect& rect) = 0;
    virtual void resetOrigin() = 0;
    virtual void setOrigin(const GP::Point& origin) = 0;
    virtual GP::Point getOrigin() const = 0;
    /// The logical size of the drawing area.
    virtual void onSize(const GP::Point& size) = 0;
    virtual void clear(std::uint32_t uColour) = 0;
    virtual void setPixel(const GP::Point& point, std::uint32_t uColour) = 0;
    virtual void drawLine(const GP::Point& from, const GP::Point& to, std::uint32_t uColour,
                          bool bUnused) = 0;
    virtual void drawLineV(const GP::Point& from, std::int32_t iLength, std::uint32_t uColour) = 0;
    virtual void drawLineH(const GP::Point& from, std::int32_t iLength, std::uint32_t uColour) = 0;
    virtual void drawLineAA(float fFromX, float fFromY, float fToX, float fToY,
                            std::uint32_t uColour) = 0;
    virtual void drawRect(const GP::Rect& rect, std::uint32_t uColour) = 0;
    virtual void fillRect(const GP::Rect& rect, std::uint32_t uColour) = 0;
    /// Replaces the pixels, without blending.
    virtual void setAreaColor(const GP::Rect& rect, std::uint32_t uColour) = 0;
    virtual void invertArea(const GP::Rect& rect) = 0;
    /// `pSource` is in the picture's physical pixels.
    virtual void drawPicture(const GP::Point& at, const LazyPicture& picture, std::uint32_t uFrame,
                             const GP::Rect* pSource, PictureCombineMode eMode) = 0;
    /// `pSource` is in logical units.
    virtual void drawPicture(const GP::Point& at, const UIA::Picture& picture, std::uint32_t uFrame,
                             const GP::Rect* pSource, PictureCombineMode eMode) = 0;
    virtual void drawPictureStretched(const GP::Rect& target, const LazyPicture& picture,
                                      std::uint32_t uFrame, GP::Rect* pClip,
                                      PictureCombineMode eMode) = 0;
    virtual void drawPictureStretched(const GP::Rect& target, const UIA::Picture& picture,
                                      std::uint32_t uFrame, GP::Rect* pClip,
                                      PictureCombineMode eMode) = 0;
    virtual void dyeUsingStretchedAlphaMask(const GP::Rect& target, std::uint32_t uColour,
                                            const LazyPicture& mask, std::uint32_t uFrame,
                                            const GP::Rect* pClip) = 0;
    /// `pClip` is in physical pixels.
    virtual void dyeUsingStretchedAlphaMask(const GP::Rect& target, std::uint32_t uColour,
                                            const UIA::Picture& mask, std::uint32_t uFrame,
                                            const GP::Rect* pClip) = 0;
    /// The text up to its first zero byte.
    virtual void drawText(const std::string& strText, const GP::Rect& rect, const UIA::Font& font,
                          std::uint32_t uColour, eTextAlignment eAlignment,
                          eTextRotation eRotation) = 0;
    /// Physical pixels per logical unit.
    virtual void setBackingScaleFactor(float fScale) = 0;
    virtual float getBackingScaleFactor() const = 0;
    /// The back buffer, in physical pixels.
    virtual UIA::Picture& getPicture() const = 0;
    virtual std::uint32_t* getRawData() const = 0;
};

} // namespace Vel::VWL
