// The JPEG reader through libjpeg, colour-managed by Little CMS into 8-bit BGRA.
#include "ui-framework/Picture.h"

#include "ui-framework/JPGErrorManager.h"
#include "ui-framework/JPGSourceManager.h"

#include <lcms2.h>

#include <cstdlib>
#include <cstring>

namespace Vel::UIA
{

namespace
{

constexpr int kICCMarker = JPEG_APP0 + 2;
constexpr unsigned kICCHeaderSize = 14;
constexpr char kICCSignature[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', '\0'};

/// What the decoder leaves for the reader to release, kept outside the frame that
/// establishes the jump target.
struct tJPGDecode
{
    Picture* pPicture = nullptr;
    jpeg_decompress_struct info{};
    JPGErrorManager error{};
    JPGSourceManager<512> source{};
    JOCTET* pProfile = nullptr;
    cmsHPROFILE hInput = nullptr;
    cmsHPROFILE hOutput = nullptr;
    cmsHTRANSFORM hTransform = nullptr;
    JSAMPLE* pRow = nullptr;
};

/// The ICC profile spread over the APP2 markers, into a block of `malloc`: null when there
/// is none or its chunks do not fit together (a count that differs, a sequence number of 0,
/// above the count, repeated or missing).
JOCTET* assembleProfile(j_decompress_ptr pInfo, unsigned& rSize)
{
    rSize = 0;
    unsigned uCount = 0;
    unsigned collSizes[256] = {};
    const JOCTET* collData[256] = {};
    for (jpeg_saved_marker_ptr p = pInfo->marker_list; p; p = p->next)
    {
        if (p->marker != kICCMarker || p->data_length <= 13 ||
            std::memcmp(p->data, kICCSignature, sizeof kICCSignature) != 0)
            continue;
        const unsigned uSequence = p->data[12];
        const unsigned uChunks = p->data[13];
        if (uCount == 0)
            uCount = uChunks;
        if (uChunks != uCount || uSequence == 0 || uSequence > uCount || collData[uSequence])
            return nullptr;
        collData[uSequence] = p->data + kICCHeaderSize;
        collSizes[uSequence] = p->data_length - kICCHeaderSize;
    }
    unsigned uTotal = 0;
    for (unsigned i = 1; i <= uCount; ++i)
    {
        if (!collData[i])
            return nullptr;
        uTotal += collSizes[i];
    }
    if (uTotal == 0)
        return nullptr;
    auto* pProfile = static_cast<JOCTET*>(std::malloc(uTotal));
    if (!pProfile)
        return nullptr;
    unsigned uAt = 0;
    for (unsigned i = 1; i <= uCount; ++i)
    {
        std::memcpy(pProfile + uAt, collData[i], collSizes[i]);
        uAt += collSizes[i];
    }
    rSize = uTotal;
    return pProfile;
}

std::uint32_t inkToRGB(std::uint32_t uInk, std::uint32_t uBlack)
{
    return ((255 - uInk) * (255 - uBlack) + 127) / 255;
}

/// Without a profile, CMYK becomes RGB by the plain formula; inverted (Adobe) data holds
/// 255 minus the ink and is turned back first.
void convertCMYKRow(const JSAMPLE* pRow, std::uint32_t* pOut, unsigned uWidth, bool bInverted)
{
    for (unsigned x = 0; x < uWidth; ++x, pRow += 4)
    {
        std::uint32_t c = pRow[0], m = pRow[1], y = pRow[2], k = pRow[3];
        if (bInverted)
        {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        pOut[x] = 0xFF000000 | inkToRGB(c, k) << 16 | inkToRGB(m, k) << 8 | inkToRGB(y, k);
    }
}

/// libjpeg jumps back here on any error; nothing in this frame has a destructor.
bool decodeJPG(tJPGDecode& d, Vel::GP::Stream& rStream)
{
    d.info.err = jpeg_std_error(&d.error.pub);
    d.error.pub.error_exit = JPGErrorManager::errorExitHandler;
    if (setjmp(d.error.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.source.install(&d.info, &rStream);
    jpeg_save_markers(&d.info, kICCMarker, 0xFFFF);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (d.info.image_width > unsigned(Picture::kMaxReadSide) ||
        d.info.image_height > unsigned(Picture::kMaxReadSide) ||
        std::int64_t{d.info.image_width} * d.info.image_height > Picture::kMaxReadPixels)
        return false;

    int iPixelType = 0;
    int iFlavour = 0;
    bool bProfile = false;
    switch (d.info.jpeg_color_space)
    {
    case JCS_GRAYSCALE:
        d.info.out_color_space = JCS_GRAYSCALE;
        iPixelType = PT_GRAY;
        break;
    case JCS_RGB:
        d.info.out_color_space = JCS_RGB;
        iPixelType = PT_RGB;
        bProfile = true;
        break;
    case JCS_YCbCr:
        d.info.out_color_space = JCS_RGB;
        iPixelType = PT_RGB;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        d.info.out_color_space = JCS_CMYK;
        iPixelType = PT_CMYK;
        iFlavour = d.info.saw_Adobe_marker ? FLAVOR_SH(1) : 0;
        bProfile = true;
        break;
    default:
        return false;
    }
    const cmsUInt32Number uInputFormat =
        COLORSPACE_SH(iPixelType) | CHANNELS_SH(d.info.num_components) | BYTES_SH(1) | iFlavour;
    unsigned uProfileSize = 0;
    if (bProfile)
        d.pProfile = assembleProfile(&d.info, uProfileSize);
    const bool bPlainCMYK = iPixelType == PT_CMYK && !d.pProfile;
    if (d.pProfile)
    {
        d.hInput = cmsOpenProfileFromMem(d.pProfile, uProfileSize);
        if (!d.hInput || cmsGetColorSpace(d.hInput) != _cmsICCcolorSpace(iPixelType))
            return false;
        d.hOutput = cmsCreate_sRGBProfile();
        if (!d.hOutput)
            return false;
        d.hTransform = cmsCreateTransform(d.hInput, uInputFormat, d.hOutput, TYPE_BGRA_8,
                                          INTENT_PERCEPTUAL, 0);
    }
    else if (!bPlainCMYK)
        d.hTransform = cmsCreateTransform(nullptr, uInputFormat, nullptr, TYPE_BGRA_8,
                                          INTENT_PERCEPTUAL, cmsFLAGS_NULLTRANSFORM);
    if (!d.hTransform && !bPlainCMYK)
        return false;

    if (!jpeg_start_decompress(&d.info))
        return false;
    const unsigned uWidth = d.info.output_width;
    if (!d.pPicture->takeReadSize(uWidth, d.info.output_height))
        return false;
    d.pRow = static_cast<JSAMPLE*>(
        std::malloc(std::size_t(d.info.output_components) * (uWidth ? uWidth : 1)));
    if (!d.pRow)
        return false;
    std::uint32_t* pPixels = d.pPicture->getData();
    for (unsigned y = 0; y < d.info.output_height; ++y)
    {
        JSAMPROW pRow = d.pRow;
        if (jpeg_read_scanlines(&d.info, &pRow, 1) != 1)
            return false;
        // The transform leaves the alpha byte alone: every pixel starts opaque. Row by row,
        // so a header alone makes no one touch the memory of a picture never decoded.
        std::uint32_t* pOut = pPixels + std::size_t(y) * uWidth;
        std::memset(pOut, 0xFF, std::size_t(uWidth) * 4);
        if (bPlainCMYK)
            convertCMYKRow(d.pRow, pOut, uWidth, d.info.saw_Adobe_marker);
        else
            cmsDoTransform(d.hTransform, d.pRow, pOut, uWidth);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

} // namespace

bool Picture::readJPG(Vel::GP::Stream& rStream, eOrientation, bool bDeriveAlpha)
{
    tJPGDecode d;
    d.pPicture = this;
    const bool bDecoded = decodeJPG(d, rStream);
    jpeg_destroy_decompress(&d.info);
    std::free(d.pRow);
    std::free(d.pProfile);
    if (d.hTransform)
        cmsDeleteTransform(d.hTransform);
    if (d.hInput)
        cmsCloseProfile(d.hInput);
    if (d.hOutput)
        cmsCloseProfile(d.hOutput);
    if (!bDecoded)
        return false;
    if (bDeriveAlpha)
        setAlphaChannel(false);
    return true;
}

} // namespace Vel::UIA
