// The framework's in-memory image: 32-bit ARGB pixels with origin, clip and compositing.
#pragma once

#include "ui-framework/PictureProperties.h"

#include "gp/Point.h"
#include "gp/Rect.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vel::GP
{
class Stream;
} // namespace Vel::GP

namespace Vel::UIA
{

/// A rectangle of 0xAARRGGBB pixels, not premultiplied, row after row without gaps. Drawing
/// coordinates are relative to the origin. Operations ending in "UC" check nothing: every
/// pixel they touch must lie inside the picture. The others clip to the clip rectangle
/// while one is set and always to the picture (and, for compositing, to the source
/// picture), so no call of theirs reaches outside either picture. Pictures are not copied;
/// `cloneAndScale` makes scaled copies.
class Picture : public PictureProperties
{
public:
    enum Sampling : std::uint32_t
    {
        /// A bilinear filter.
        eSamplingSmooth = 0,
        eSamplingNearest = 1,
    };

    /// Readers refuse pictures wider or higher than this, or of more pixels than
    /// kMaxReadPixels, before taking any memory for them: a file header alone must not
    /// make a picture of gigabytes.
    static constexpr std::int32_t kMaxReadSide = 16384;
    static constexpr std::int64_t kMaxReadPixels = std::int64_t{1} << 26;

    Picture();
    ~Picture() override;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    /// `reallocData`, then the size with origin (0, 0) and clipping off. Pixels are not
    /// cleared. False, changing nothing, when `reallocData` fails.
    bool setSize(int iWidth, int iHeight, bool bForce);
    /// Makes the buffer hold `iWidth` × `iHeight` pixels: it only grows unless `bForce`. False,
    /// changing nothing, for a negative size, one beyond 4 GiB, or 0 × 0 without a buffer.
    virtual bool reallocData(int iWidth, int iHeight, bool bForce);

    int getWidth() const { return m_iWidth; }
    int getHeight() const { return m_iHeight; }
    std::uint32_t* getData() { return m_pData; }
    const std::uint32_t* getData() const { return m_pData; }
    /// Bytes.
    std::uint32_t getCapacity() const { return m_uCapacity; }
    std::uint32_t getPixel(int iColumn, int iRow) const
    {
        return m_pData[rowStart(iRow) + iColumn];
    }

    /// Origin-relative; the clip keeps within the picture and never left of or above the
    /// origin. An empty clip suppresses all clipped drawing.
    void setClipRect(const Vel::GP::Rect& rect);
    void resetClipRect();
    bool isClipActive() const { return m_bClipActive; }
    const Vel::GP::Rect& getClipRect() const { return m_clipRect; }
    /// Keeps an active clip over the same pixels.
    void setOrigin(const Vel::GP::Point& origin);
    const Vel::GP::Point& getOrigin() const { return m_origin; }
    void setUseLegacyAlphaCompositing(bool bLegacy) { m_bLegacyCompositing = bLegacy; }
    bool getUseLegacyAlphaCompositing() const { return m_bLegacyCompositing; }

    int getAnimationWidth() const;
    int getAnimationHeight() const;
    /// The top-left pixel of frame `uFrame`; an index beyond the frames selects the last.
    Vel::GP::Point getAnimationOffset(unsigned uFrame) const;
    /// One entry per frame: bit n set = area n of the nine-slice is wholly transparent.
    const std::vector<std::uint32_t>& getEmptyAreaFlags() const { return m_collEmptyAreaFlags; }
    void initEmptyAreaFlags();
    std::unique_ptr<Picture> cloneAndScale(float fScale, Sampling eSampling) const;

    /// Every pixel, no blending, no clip, no origin.
    void clear(std::uint32_t uColour);
    void setPixelUC(int x, int y, std::uint32_t uColour);
    void drawLineH(int x, int y, int iLength, std::uint32_t uColour);
    void drawLineV(int x, int y, int iLength, std::uint32_t uColour);
    void drawLineHUC(int x, int y, int iLength, std::uint32_t uColour);
    void drawLineVUC(int x, int y, int iLength, std::uint32_t uColour);
    /// Bresenham from (xa, ya) towards (xb, yb), the end point not drawn.
    void drawLine(int xa, int ya, int xb, int yb, std::uint32_t uColour);
    void drawLineUC(int xa, int ya, int xb, int yb, std::uint32_t uColour);
    /// Anti-aliased; drawn only inside the clip rectangle and the picture. Coordinates
    /// beyond ±2^20 or not finite draw nothing.
    void drawLineAA(float xa, float ya, float xb, float yb, std::uint32_t uColour);
    /// One-pixel outline; a width or height of 0 draws nothing.
    void drawRectangle(int x, int y, int iWidth, int iHeight, std::uint32_t uColour);
    void fillArea(int x, int y, int iWidth, int iHeight, std::uint32_t uColour);
    void fillAreaUC(int x, int y, int iWidth, int iHeight, std::uint32_t uColour);
    /// Stores the colour without blending, ignoring the clip (not the picture's bounds).
    void setAreaColor(const Vel::GP::Rect& rect, std::uint32_t uColour);
    void invertArea(int x, int y, int iWidth, int iHeight);
    /// The plain copy: row copies from a source without alpha, else composed over. Source
    /// coordinates are the source's pixels, without its origin.
    void copyAreaUC(int x, int y, int iWidth, int iHeight, const Picture& source, int iSourceX,
                    int iSourceY);

    /// `F` is PictureCombinerFunctors::CopySource or ::BlendUsingAlpha. `pSourceRect` is
    /// relative to the frame; null means the whole frame.
    template <typename F>
    void putPicture(int x, int y, const Picture& source, unsigned uFrame,
                    const Vel::GP::Rect* pSourceRect = nullptr);
    /// Nine-slice placement of a frame over `target`, the middle parts repeated.
    template <typename F>
    void putStretched(const Vel::GP::Rect& target, const Picture& source, unsigned uFrame,
                      const Vel::GP::Rect* pClip = nullptr);

    /// The orientation argument is ignored by every reader. A reader that fails leaves the
    /// picture in an unspecified state (perhaps resized); it never throws.
    bool readDetect(Vel::GP::Stream& rStream, eOrientation eIgnored, bool bDeriveAlpha);
    bool readPNG(Vel::GP::Stream& rStream, eOrientation eIgnored, bool bDeriveAlpha);
    bool readJPG(Vel::GP::Stream& rStream, eOrientation eIgnored, bool bDeriveAlpha);
    bool readTGA(Vel::GP::Stream& rStream, eOrientation eIgnored, bool bDeriveAlpha);

    /// Origin and clip, as a drawing call saves and restores them around itself.
    struct tClipState
    {
        bool bActive = false;
        Vel::GP::Rect clip;
        Vel::GP::Point origin;
    };
    tClipState getClipState() const { return {m_bClipActive, m_clipRect, m_origin}; }
    void restoreClipState(const tClipState& state);
    /// The first pixel of origin-relative row `y` at column `x`; no checks.
    std::uint32_t* pixelAt(int x, int y)
    {
        return m_pData + rowStart(y + m_origin.y) + (x + m_origin.x);
    }
    /// The first pixel of row `iRow` at column `iColumn`, without the origin; no checks.
    const std::uint32_t* rawPixelAt(int iColumn, int iRow) const
    {
        return m_pData + rowStart(iRow) + iColumn;
    }

    /// The size a reader gives the picture, as `setSize` with force: false for a size above
    /// the read limits or when `reallocData` fails, out of memory included.
    bool takeReadSize(std::int64_t iWidth, std::int64_t iHeight);

    /// The picture's pixels in origin-relative coordinates.
    Vel::GP::Rect getExtent() const;
    /// Where clipped drawing may write: the clip (when active) within the extent.
    Vel::GP::Rect getDrawBounds() const;

private:
    std::size_t rowStart(int iRow) const
    {
        return static_cast<std::size_t>(iRow) * static_cast<std::size_t>(m_iWidth);
    }

    std::unique_ptr<std::uint8_t[]> m_pBuffer;
    std::uint32_t* m_pData = nullptr;
    std::int32_t m_iWidth = 0;
    std::int32_t m_iHeight = 0;
    std::uint32_t m_uCapacity = 0;
    std::uint32_t m_uDataOffset = 0;
    bool m_bLegacyCompositing = false;
    bool m_bClipActive = false;
    Vel::GP::Rect m_clipRect;
    Vel::GP::Point m_origin;
    std::vector<std::uint32_t> m_collEmptyAreaFlags;
};

/// Nearest-neighbour resampling of packed 4-byte pixels (row stride = width × 4): destination
/// (x, y) takes source (round(x·(sw−1)/(dw−1)), round(y·(sh−1)/(dh−1))), halves away from
/// zero, each divisor at least 1. Corners map to corners.
void resize_via_gil_nearest(const std::uint8_t* pSource, std::uint64_t uSourceWidth,
                            std::uint64_t uSourceHeight, std::uint8_t* pDest,
                            std::uint64_t uDestWidth, std::uint64_t uDestHeight);

namespace PICTURE_DETAIL
{
/// The nine-slice of a frame: fixed borders of the resizable directions (negative ones
/// count as 0) and the centre between them.
struct tSliceBorders
{
    int iLeft = 0;
    int iRight = 0;
    int iTop = 0;
    int iBottom = 0;
    int iCentreWidth = 0;
    int iCentreHeight = 0;
};
tSliceBorders getSliceBorders(const Picture& picture);

/// The Bresenham walk of `drawLineUC` drawing only the pixels inside `bounds`, stopping
/// once the walk has left them on the far side of either axis.
void drawLineBresenham(Picture& rPicture, int xa, int ya, int xb, int yb, std::uint32_t uColour,
                       const Vel::GP::Rect& bounds);
} // namespace PICTURE_DETAIL

} // namespace Vel::UIA
