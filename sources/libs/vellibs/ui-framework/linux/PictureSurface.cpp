// Cairo surfaces of framework pictures.
#include "ui-framework/linux/PictureSurface.h"

#include "ui-framework/Picture.h"

#include <cstring>

namespace Vel::UIA::DETAIL
{

namespace
{

/// Cairo's row length for 32-bit pixels is the picture's: width × 4, no padding.
bool hasPixels(const Picture& picture)
{
    // Cairo would make an error surface of a negative size or null data, so both functions below
    // stop here and answer null first.
    return picture.getWidth() > 0 && picture.getHeight() > 0 && picture.getData();
}

} // namespace

GTK::UniqueCairoSurface wrapPictureAsOpaqueSurface(const Picture& picture)
{
    if (!hasPixels(picture))
        return nullptr;
    const int iStride = picture.getWidth() * 4;
    // Cairo only reads from a surface used as a source.
    auto* pData = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(picture.getData()));
    GTK::UniqueCairoSurface pSurface(cairo_image_surface_create_for_data(
        pData, CAIRO_FORMAT_RGB24, picture.getWidth(), picture.getHeight(), iStride));
    // Cairo reports failure through an error surface, not a null pointer; the status has to be
    // asked to turn that into null.
    if (cairo_surface_status(pSurface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return pSurface;
}

GTK::UniqueCairoSurface createSurfaceFromPicture(const Picture& picture, bool bPremultiplied)
{
    if (!hasPixels(picture))
        return nullptr;
    const int iWidth = picture.getWidth();
    const int iHeight = picture.getHeight();
    GTK::UniqueCairoSurface pSurface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, iWidth, iHeight));
    if (cairo_surface_status(pSurface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // Cairo requires a flush before its pixels are touched directly, and the mark_dirty after the
    // loop once they have changed.
    cairo_surface_flush(pSurface.get());
    unsigned char* pBytes = cairo_image_surface_get_data(pSurface.get());
    const int iStride = cairo_image_surface_get_stride(pSurface.get());
    for (int y = 0; y < iHeight; ++y)
    {
        // Rows are found through cairo's own stride in bytes; widening y first keeps the product
        // from overflowing int in a large picture.
        const std::uint32_t* pSource = picture.rawPixelAt(0, y);
        auto* pDest =
            reinterpret_cast<std::uint32_t*>(pBytes + static_cast<std::ptrdiff_t>(y) * iStride);
        if (!picture.hasAlphaChannel())
        {
            // The top byte of a picture without alpha channel carries no meaning, yet ARGB32 would
            // read it as alpha, so it is forced to 0xFF.
            for (int x = 0; x < iWidth; ++x)
                pDest[x] = pSource[x] | 0xFF000000u;
        }
        else if (bPremultiplied)
            std::memcpy(pDest, pSource, static_cast<std::size_t>(iWidth) * 4);
        else
            premultiplyPixels(pSource, pDest, static_cast<std::size_t>(iWidth));
    }
    cairo_surface_mark_dirty(pSurface.get());
    return pSurface;
}

void premultiplyPixels(const std::uint32_t* pSource, std::uint32_t* pDest, std::size_t uCount)
{
    for (std::size_t i = 0; i < uCount; ++i)
    {
        const std::uint32_t uPixel = pSource[i];
        const std::uint32_t uAlpha = uPixel >> 24;
        // Scaling by 255 gives every channel back unchanged, so opaque pixels are copied.
        if (uAlpha == 0xFF)
        {
            pDest[i] = uPixel;
            continue;
        }
        // c · a / 255 rounded: t = c · a + 128, then (t + t / 256) / 256.
        auto scale = [uAlpha](std::uint32_t uChannel)
        {
            const std::uint32_t t = uChannel * uAlpha + 128;
            return (t + (t >> 8)) >> 8;
        };
        // For 0x80FF4000 alpha is 128: 255 becomes 128, 64 becomes 32 and 0 stays 0, which makes
        // 0x80802000.
        pDest[i] = (uAlpha << 24) | (scale((uPixel >> 16) & 0xFF) << 16) |
                   (scale((uPixel >> 8) & 0xFF) << 8) | scale(uPixel & 0xFF);
    }
}

} // namespace Vel::UIA::DETAIL
