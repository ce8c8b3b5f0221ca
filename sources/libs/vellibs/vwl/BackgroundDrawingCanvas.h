// The canvas over a window's back-buffer picture.
#pragma once

#include "ui-framework/Picture.h"
#include "vwl/Canvas.h"

namespace Vel::VWL
{

/// Draws into a back buffer of physical pixels: every logical coordinate c becomes
/// lroundf(c × scale), a rectangle's edges each on their own. Lines at a scale other than 1
/// are anti-aliased strokes one logical unit wide that ignore the clip.
class BackgroundDrawingCanvas : public Canvas
{
public:
    /// Owns a new, empty back buffer.
    BackgroundDrawingCanvas();
    /// Draws into `rPicture`, which must outlive the canvas; `onSize` leaves it alone.
    explicit BackgroundDrawingCanvas(UIA::Picture& rPicture);
    ~BackgroundDrawingCanvas() override;

    void setAlphaChannel(bool bAlpha) override;
    void resetClip() override;
    void setClip(const GP::Rect& rect) override;
    void resetOrigin() override;
    void setOrigin(const GP::Point& origin) override;
    GP::Point getOrigin() const override;
    /// Reallocates and clears the back buffer to transparent black when the size changes.
    void onSize(const GP::Point& size) override;
    void clear(std::uint32_t uColour) override;
    /// Only inside the clip and the back buffer.
    void setPixel(const GP::Point& point, std::uint32_t uColour) override;
    void drawLine(const GP::Point& from, const GP::Point& to, std::uint32_t uColour,
                  bool bUnused) override;
    void drawLineV(const GP::Point& from, std::int32_t iLength, std::uint32_t uColour) override;
    void drawLineH(const GP::Point& from, std::int32_t iLength, std::uint32_t uColour) override;
    void drawLineAA(float fFromX, float fFromY, float fToX, float fToY,
                    std::uint32_t uColour) override;
    void drawRect(const GP::Rect& rect, std::uint32_t uColour) override;
    void fillRect(const GP::Rect& rect, std::uint32_t uColour) override;
    void setAreaColor(const GP::Rect& rect, std::uint32_t uColour) override;
    void invertArea(const GP::Rect& rect) override;
    void drawPicture(const GP::Point& at, const LazyPicture& picture, std::uint32_t uFrame,
                     const GP::Rect* pSource, PictureCombineMode eMode) override;
    void drawPicture(const GP::Point& at, const UIA::Picture& picture, std::uint32_t uFrame,
                     const GP::Rect* pSource, PictureCombineMode eMode) override;
    void drawPictureStretched(const GP::Rect& target, const LazyPicture& picture,
                              std::uint32_t uFrame, GP::Rect* pClip,
                              PictureCombineMode eMode) override;
    void drawPictureStretched(const GP::Rect& target, const UIA::Picture& picture,
                              std::uint32_t uFrame, GP::Rect* pClip,
                              PictureCombineMode eMode) override;
    void dyeUsingStretchedAlphaMask(const GP::Rect& target, std::uint32_t uColour,
                                    const LazyPicture& mask, std::uint32_t uFrame,
                                    const GP::Rect* pClip) override;
    void dyeUsingStretchedAlphaMask(const GP::Rect& target, std::uint32_t uColour,
                                    const UIA::Picture& mask, std::uint32_t uFrame,
                                    const GP::Rect* pClip) override;
    void drawText(const std::string& strText, const GP::Rect& rect, const UIA::Font& font,
                  std::uint32_t uColour, eTextAlignment eAlignment,
                  eTextRotation eRotation) override;
    /// Reallocates and clears the back buffer when the factor changes; the origin stays.
    void setBackingScaleFactor(float fScale) override;
    float getBackingScaleFactor() const override { return m_fBackingScaleFactor; }
    UIA::Picture& getPicture() const override { return *m_pPicture; }
    std::uint32_t* getRawData() const override { return m_pPicture->getData(); }

    /// The origin in physical pixels.
    const GP::Point& getScaledOrigin() const noexcept { return m_scaledOrigin; }
    const GP::Point& getLogicalSize() const noexcept { return m_logicalSize; }

private:
    std::int32_t scaled(std::int32_t iValue) const;
    GP::Point scaled(const GP::Point& point) const;
    GP::Rect scaled(const GP::Rect& rect) const;
    /// One anti-aliased stroke of the scale's width between physical origin-relative points.
    void strokeLine(double dFromX, double dFromY, double dToX, double dToY, std::uint32_t uColour);
    void drawTextQuarterTurn(const std::string& strText, const GP::Rect& rect,
                             const UIA::Font& font, std::uint32_t uColour,
                             eTextAlignment eAlignment);

    UIA::Picture* m_pPicture;
    GP::Point m_scaledOrigin;
    bool m_bOwnsPicture;
    GP::Point m_logicalSize;
    UIA::Picture m_scratchPicture;
    float m_fBackingScaleFactor = 1.0f;
};

} // namespace Vel::VWL
