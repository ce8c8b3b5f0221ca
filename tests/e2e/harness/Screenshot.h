// One picture of a window: grabbed from the X server, or a page's reference read from PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vel::Test
{

/// A rectangle in window pixels: left, top, width, height.
struct tPixelRect
{
    int iLeft = 0;
    int iTop = 0;
    int iWidth = 0;
    int iHeight = 0;

    bool contains(int iX, int iY) const
    {
        return iX >= iLeft && iX < iLeft + iWidth && iY >= iTop && iY < iTop + iHeight;
    }
};

/// 8-bit RGB pixels, rows top to bottom.
class Screenshot
{
public:
    Screenshot() = default;
    Screenshot(int iWidth, int iHeight, std::vector<std::uint8_t> collRGB);

    int getWidth() const { return m_iWidth; }
    int getHeight() const { return m_iHeight; }
    bool isEmpty() const { return m_collRGB.empty(); }

    static std::optional<Screenshot> load(const std::string& strPath);
    bool save(const std::string& strPath) const;

    /// How many pixels outside collMasks differ from other's by more than a little in one
    /// channel (antialiasing may vary in the last bits); every pixel when the sizes differ.
    std::size_t countDifferences(const Screenshot& other,
                                 const std::vector<tPixelRect>& collMasks) const;
    /// The pixel as 0xRRGGBB.
    unsigned long getPixel(int iX, int iY) const
    {
        const std::size_t uOffset = (std::size_t(iY) * m_iWidth + iX) * 3;
        return (static_cast<unsigned long>(m_collRGB[uOffset]) << 16) |
               (static_cast<unsigned long>(m_collRGB[uOffset + 1]) << 8) | m_collRGB[uOffset + 2];
    }
    /// The part inside rect (clipped to the picture).
    Screenshot cropped(const tPixelRect& rect) const;
    /// Whether every pixel has one colour (a window not painted yet).
    bool isUniform() const;
    /// Whether some pixel inside rect differs from other's; true when the sizes differ.
    bool differsInside(const Screenshot& other, const tPixelRect& rect) const;

private:
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::vector<std::uint8_t> m_collRGB;
};

} // namespace Vel::Test
