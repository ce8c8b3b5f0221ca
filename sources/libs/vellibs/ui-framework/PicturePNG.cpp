// The PNG reader through libpng: every colour type and depth as 8-bit BGRA rows.
#include "ui-framework/Picture.h"

#include "gp/IStorage.h"
#include "gp/Stream.h"

#include <png.h>

#include <cstdlib>

namespace Vel::UIA
{

// Decodes a PNG stream straight into the memory of a picture. `readPNG` owns the decode state and
// `decodePNG` records each allocation there, so `readPNG` can release them whether decoding
// returned normally or was cut short by a jump. The callbacks connect libpng to the rest: reads
// pull from the stream behind the io pointer, and errors jump back into `decodePNG`. The alpha
// flag is settled only after a successful decode.
void PNGErrorHelper(png_structp pPng, png_const_charp)
{
    // libpng requires that an error handler does not return to it.
    png_longjmp(pPng, 1);
}

void PNGWarningHelper(png_structp, png_const_charp)
{
}

/// A short read is an error: libpng must not decode bytes that never came.
void PNGReadHelper(png_structp pPng, png_bytep pData, png_size_t uLength)
{
    auto* pStream = static_cast<Vel::GP::Stream*>(png_get_io_ptr(pPng));
    Vel::GP::IStorage* pStorage = pStream->getStorage();
    if (!pStorage || pStorage->read(pData, uLength) != uLength)
        png_error(pPng, "short read");
}

namespace
{

/// What the decoder leaves for the reader to release, kept outside the frame that
/// establishes the jump target.
struct tPNGDecode
{
    Picture* pPicture = nullptr;
    Vel::GP::Stream* pStream = nullptr;
    png_structp pPng = nullptr;
    png_infop pInfo = nullptr;
    png_bytep* pRows = nullptr;
    int iColourType = -1;
};

/// libpng jumps back here on any error; nothing in this frame has a destructor.
bool decodePNG(tPNGDecode& d)
{
    d.pPng =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PNGErrorHelper, PNGWarningHelper);
    if (!d.pPng)
        return false;
    d.pInfo = png_create_info_struct(d.pPng);
    if (!d.pInfo)
        return false;
    // The jump buffer lives in the read struct, so it can only be set once that exists. It must be
    // set before the calls below, since any of them may raise an error.
    if (setjmp(png_jmpbuf(d.pPng)))
        return false;
    png_set_read_fn(d.pPng, d.pStream, PNGReadHelper);
    png_read_info(d.pPng, d.pInfo);
    png_uint_32 uWidth = 0;
    png_uint_32 uHeight = 0;
    int iDepth = 0;
    int iColourType = 0;
    if (!png_get_IHDR(d.pPng, d.pInfo, &uWidth, &uHeight, &iDepth, &iColourType, nullptr, nullptr,
                      nullptr))
        return false;
    if (png_get_valid(d.pPng, d.pInfo, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(d.pPng);
    if (iDepth == 16)
        png_set_strip_16(d.pPng);
    switch (iColourType)
    {
    case PNG_COLOR_TYPE_GRAY:
        // The filler supplies an opaque fourth byte. Grey needs no BGR swap because its three
        // colour channels are equal.
        png_set_filler(d.pPng, 255, PNG_FILLER_AFTER);
        png_set_gray_to_rgb(d.pPng);
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(d.pPng);
        break;
    case PNG_COLOR_TYPE_RGB:
        png_set_filler(d.pPng, 255, PNG_FILLER_AFTER);
        png_set_bgr(d.pPng);
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        png_set_bgr(d.pPng);
        break;
    case PNG_COLOR_TYPE_PALETTE:
        png_set_filler(d.pPng, 255, PNG_FILLER_AFTER);
        png_set_palette_to_rgb(d.pPng);
        png_set_bgr(d.pPng);
        break;
    default:
        return false;
    }
    png_set_interlace_handling(d.pPng);
    png_read_update_info(d.pPng, d.pInfo);
    // The rows are written into picture memory of four bytes per pixel, so any other row size
    // after the transforms would overrun or misplace them.
    if (png_get_rowbytes(d.pPng, d.pInfo) != png_size_t{uWidth} * 4)
        return false;
    if (!d.pPicture->takeReadSize(uWidth, uHeight))
        return false;
    d.pRows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * (uHeight ? uHeight : 1)));
    if (!d.pRows)
        return false;
    for (png_uint_32 y = 0; y < uHeight; ++y)
        d.pRows[y] = reinterpret_cast<png_bytep>(d.pPicture->getData() + std::size_t(y) * uWidth);
    // Handles the passes of an interlaced file itself, which is why it needs the pointers to all
    // rows at once.
    png_read_image(d.pPng, d.pRows);
    png_read_end(d.pPng, nullptr);
    d.iColourType = iColourType;
    return true;
}

} // namespace

bool Picture::readPNG(Vel::GP::Stream& rStream, eOrientation, bool bDeriveAlpha)
{
    tPNGDecode d;
    d.pPicture = this;
    d.pStream = &rStream;
    const bool bDecoded = decodePNG(d);
    png_destroy_read_struct(&d.pPng, d.pInfo ? &d.pInfo : nullptr, nullptr);
    std::free(d.pRows);
    if (!bDecoded)
        return false;
    bool bAlpha = false;
    // Palette images are included because their entries can carry transparency.
    if (bDeriveAlpha &&
        (d.iColourType == PNG_COLOR_TYPE_PALETTE || d.iColourType == PNG_COLOR_TYPE_GRAY_ALPHA ||
         d.iColourType == PNG_COLOR_TYPE_RGB_ALPHA))
    {
        const std::size_t uPixels = rowStart(m_iHeight);
        // 0xFEFFFFFF is the highest value with an alpha below 255, so the first pixel that is not
        // opaque ends the scan. An image with an alpha channel but only opaque pixels is flagged
        // as having none.
        for (std::size_t i = 0; i < uPixels && !bAlpha; ++i)
            bAlpha = m_pData[i] <= 0xFEFFFFFF;
    }
    setAlphaChannel(bAlpha);
    return true;
}

} // namespace Vel::UIA
