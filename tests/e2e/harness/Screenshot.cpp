// Reading, writing and comparing window pictures.
#include "e2e/harness/Screenshot.h"

#include "gp/linux/GLibRef.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdlib>

namespace Vel::Test
{

namespace
{
/// A channel difference the same drawing never shows between two runs.
constexpr int kChannelTolerance = 24;

// Each channel is judged by itself: 100 against 124 is still the same, 100 against 125 differs.
bool pixelDiffers(const std::uint8_t* pA, const std::uint8_t* pB)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(pA[i]) - int(pB[i])) > kChannelTolerance)
            return true;
    return false;
}
} // namespace

// collRGB must hold iWidth * iHeight * 3 bytes; the pixel methods compute offsets from the sizes
// without checking them against it.
Screenshot::Screenshot(int iWidth, int iHeight, std::vector<std::uint8_t> collRGB)
    : m_iWidth(iWidth)
    , m_iHeight(iHeight)
    , m_collRGB(std::move(collRGB))
{
}

std::optional<Screenshot> Screenshot::load(const std::string& strPath)
{
    GP::DETAIL::UniqueGObject<GdkPixbuf> pPixbuf(
        gdk_pixbuf_new_from_file(strPath.c_str(), nullptr));
    // The null test comes first, as a file that can't be read gives no pixbuf to ask. Other sample
    // formats are refused because the copy below takes one byte per channel.
    if (!pPixbuf || gdk_pixbuf_get_bits_per_sample(pPixbuf.get()) != 8 ||
        gdk_pixbuf_get_colorspace(pPixbuf.get()) != GDK_COLORSPACE_RGB)
        return std::nullopt;
    const int iWidth = gdk_pixbuf_get_width(pPixbuf.get());
    const int iHeight = gdk_pixbuf_get_height(pPixbuf.get());
    const int iChannels = gdk_pixbuf_get_n_channels(pPixbuf.get());
    // Rows may be padded, so the stride can exceed iWidth * iChannels and must be used to find a
    // row.
    const int iStride = gdk_pixbuf_get_rowstride(pPixbuf.get());
    const guchar* pPixels = gdk_pixbuf_read_pixels(pPixbuf.get());
    std::vector<std::uint8_t> coll;
    coll.reserve(std::size_t(iWidth) * iHeight * 3);
    for (int iY = 0; iY < iHeight; ++iY)
        for (int iX = 0; iX < iWidth; ++iX)
        {
            const guchar* pPixel =
                pPixels + std::size_t(iY) * iStride + std::size_t(iX) * iChannels;
            // Three bytes are copied whatever iChannels is, which drops an alpha channel.
            coll.insert(coll.end(), pPixel, pPixel + 3);
        }
    return Screenshot(iWidth, iHeight, std::move(coll));
}

bool Screenshot::save(const std::string& strPath) const
{
    if (isEmpty())
        return false;
    // The pixbuf borrows m_collRGB instead of copying it, hence no destroy function. It is gone
    // before this method returns.
    GP::DETAIL::UniqueGObject<GdkPixbuf> pPixbuf(
        gdk_pixbuf_new_from_data(m_collRGB.data(), GDK_COLORSPACE_RGB, FALSE, 8, m_iWidth,
                                 m_iHeight, m_iWidth * 3, nullptr, nullptr));
    return pPixbuf && gdk_pixbuf_save(pPixbuf.get(), strPath.c_str(), "png", nullptr, nullptr);
}

std::size_t Screenshot::countDifferences(const Screenshot& other,
                                         const std::vector<tPixelRect>& collMasks) const
{
    // One more than the larger picture has pixels, so no comparison of equal sizes can reach it:
    // 10x10 against 10x20 gives 201.
    if (m_iWidth != other.m_iWidth || m_iHeight != other.m_iHeight)
        return std::size_t(std::max(m_iWidth * m_iHeight, other.m_iWidth * other.m_iHeight)) + 1;
    std::size_t uCount = 0;
    for (int iY = 0; iY < m_iHeight; ++iY)
        for (int iX = 0; iX < m_iWidth; ++iX)
        {
            bool bMasked = false;
            for (const tPixelRect& rect : collMasks)
                bMasked = bMasked || rect.contains(iX, iY);
            // Masks are in the coordinates of both pictures, which the size check has made the
            // same.
            const std::size_t uOffset = (std::size_t(iY) * m_iWidth + iX) * 3;
            if (!bMasked && pixelDiffers(&m_collRGB[uOffset], &other.m_collRGB[uOffset]))
                ++uCount;
        }
    return uCount;
}

Screenshot Screenshot::cropped(const tPixelRect& rect) const
{
    // Each edge is clamped by itself, the right and bottom ones no lower than the left and top. In
    // a picture 100 wide, left 90 and width 20 give columns 90 to 99; left -5 and width 20 give 0
    // to 14. A rectangle wholly outside gives an empty picture.
    const int iLeft = std::clamp(rect.iLeft, 0, m_iWidth);
    const int iTop = std::clamp(rect.iTop, 0, m_iHeight);
    const int iRight = std::clamp(rect.iLeft + rect.iWidth, iLeft, m_iWidth);
    const int iBottom = std::clamp(rect.iTop + rect.iHeight, iTop, m_iHeight);
    std::vector<std::uint8_t> coll;
    for (int iY = iTop; iY < iBottom; ++iY)
    {
        const auto itRow = m_collRGB.begin() + (std::ptrdiff_t(iY) * m_iWidth + iLeft) * 3;
        coll.insert(coll.end(), itRow, itRow + std::ptrdiff_t(iRight - iLeft) * 3);
    }
    return Screenshot(iRight - iLeft, iBottom - iTop, std::move(coll));
}

bool Screenshot::isUniform() const
{
    // Compares each byte with the same channel of the first pixel, hence the start at 3 and the u
    // % 3. No tolerance applies here, and an empty picture counts as uniform.
    for (std::size_t u = 3; u < m_collRGB.size(); ++u)
        if (m_collRGB[u] != m_collRGB[u % 3])
            return false;
    return true;
}

bool Screenshot::differsInside(const Screenshot& other, const tPixelRect& rect) const
{
    // Without equal sizes the same offset would mean different pixels.
    if (m_iWidth != other.m_iWidth || m_iHeight != other.m_iHeight)
        return true;
    // The bounds clip rect to the picture; if nothing is left, the answer is false. It stops at
    // the first differing pixel, by the same tolerance as countDifferences().
    for (int iY = std::max(rect.iTop, 0); iY < std::min(rect.iTop + rect.iHeight, m_iHeight); ++iY)
        for (int iX = std::max(rect.iLeft, 0); iX < std::min(rect.iLeft + rect.iWidth, m_iWidth);
             ++iX)
        {
            const std::size_t uOffset = (std::size_t(iY) * m_iWidth + iX) * 3;
            if (pixelDiffers(&m_collRGB[uOffset], &other.m_collRGB[uOffset]))
                return true;
        }
    return false;
}

} // namespace Vel::Test
