/*
 * Builds small picture files and colour profiles in memory, so tests can feed a reader exact bytes
 * and compare the result with what the libraries decode. PNG and JPEG go through libpng and
 * libjpeg, while TGA is assembled byte by byte. A profile is saved to bytes, split into numbered
 * chunks and handed to the JPEG writer as markers. One function decodes a JPEG with libjpeg alone
 * as a reference, and another runs a chosen reader over the bytes. No state is shared between
 * calls.
 */
#include "PictureFileMaker.h"

#include "gp/MemoryStream.h"

#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>
#include <stdexcept>

namespace PictureFileMaker
{

namespace
{

// libpng hands over the file in many small pieces, so each call appends to the `Bytes` object that
// makePNG() registered as the I/O pointer.
void pngWrite(png_structp pPng, png_bytep pData, png_size_t uLength)
{
    auto* pOut = static_cast<Bytes*>(png_get_io_ptr(pPng));
    pOut->insert(pOut->end(), pData, pData + uLength);
}

// Has nothing to flush, but must exist: given a null flush function, a libpng built with stdio
// falls back to its own, which treats the I/O pointer as a FILE.
void pngFlush(png_structp)
{
}

int channelsOf(int iColourType)
{
    switch (iColourType)
    {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    // Grey and palette pictures both store one value per pixel; for a palette it is the index.
    default:
        return 1;
    }
}

/// Packs one row of samples at the bit depth, big-endian as PNG stores them.
Bytes packRow(const std::uint16_t* pSamples, std::size_t uCount, int iDepth)
{
    Bytes row;
    if (iDepth == 16)
    {
        for (std::size_t i = 0; i < uCount; ++i)
        {
            row.push_back(std::uint8_t(pSamples[i] >> 8));
            row.push_back(std::uint8_t(pSamples[i]));
        }
        return row;
    }
    // Rounds up to whole bytes and fills each from its high bits down; unused low bits stay 0. At
    // depth 2 the samples 1, 2, 3 are shifted by 6, 4 and 2, giving 0x40 | 0x20 | 0x0C = 0x6C. A
    // sample wider than the depth would spill into its neighbour's bits.
    row.assign((uCount * iDepth + 7) / 8, 0);
    for (std::size_t i = 0; i < uCount; ++i)
    {
        const std::size_t uBit = i * iDepth;
        row[uBit / 8] |= std::uint8_t(pSamples[i] << (8 - iDepth - uBit % 8));
    }
    return row;
}

} // namespace

Bytes makePNG(const tPNGSpec& spec)
{
    Bytes out;
    png_structp pPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pInfo = png_create_info_struct(pPng);
    // libpng reports errors by jumping back here, so this must be set before the calls below that
    // can fail. The structs are released before the exception leaves the function.
    if (setjmp(png_jmpbuf(pPng)))
    {
        png_destroy_write_struct(&pPng, &pInfo);
        throw std::runtime_error("libpng could not write the test picture");
    }
    png_set_write_fn(pPng, &out, pngWrite, pngFlush);
    png_set_IHDR(pPng, pInfo, spec.iWidth, spec.iHeight, spec.iBitDepth, spec.iColourType,
                 spec.bInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Three bytes make one entry; an incomplete triple at the end is dropped. The palette and
    // transparency have to be set before png_write_info(), which writes them ahead of the image
    // data.
    std::vector<png_color> collPalette;
    for (std::size_t i = 0; i + 2 < spec.collPalette.size(); i += 3)
        collPalette.push_back(
            {spec.collPalette[i], spec.collPalette[i + 1], spec.collPalette[i + 2]});
    if (!collPalette.empty())
        png_set_PLTE(pPng, pInfo, collPalette.data(), int(collPalette.size()));
    std::vector<png_byte> collAlphas;
    png_color_16 transparent{};
    if (!spec.collTransparent.empty())
    {
        // For a palette picture the values are alphas, one per entry from index 0 on. For the
        // other types they name the single colour that counts as transparent.
        if (spec.iColourType == PNG_COLOR_TYPE_PALETTE)
        {
            for (std::uint16_t a : spec.collTransparent)
                collAlphas.push_back(png_byte(a));
            png_set_tRNS(pPng, pInfo, collAlphas.data(), int(collAlphas.size()), nullptr);
        }
        else
        {
            // libpng picks the grey or the RGB fields by colour type, so filling both does no
            // harm.
            transparent.gray = spec.collTransparent[0];
            if (spec.collTransparent.size() == 3)
            {
                transparent.red = spec.collTransparent[0];
                transparent.green = spec.collTransparent[1];
                transparent.blue = spec.collTransparent[2];
            }
            png_set_tRNS(pPng, pInfo, nullptr, 0, &transparent);
        }
    }
    png_write_info(pPng, pInfo);
    // Samples per row, not bytes: packRow() turns them into bytes. `collSamples` must hold at
    // least this many times the height, as nothing checks it.
    const std::size_t uRowSamples = std::size_t(spec.iWidth) * channelsOf(spec.iColourType);
    std::vector<Bytes> collRows;
    std::vector<png_bytep> collPointers;
    for (int y = 0; y < spec.iHeight; ++y)
        collRows.push_back(
            packRow(spec.collSamples.data() + y * uRowSamples, uRowSamples, spec.iBitDepth));
    for (Bytes& row : collRows)
        collPointers.push_back(row.data());
    // Takes the whole picture at once because Adam7 interlacing goes over the rows in several
    // passes; the packed rows must therefore stay alive until it returns.
    png_write_image(pPng, collPointers.data());
    png_write_end(pPng, nullptr);
    png_destroy_write_struct(&pPng, &pInfo);
    return out;
}

Bytes makeJPG(int iWidth, int iHeight, eJPGColour eColour,
              const std::vector<std::uint8_t>& collSamples, const std::vector<Bytes>& collMarkers,
              int iQuality, bool bProgressive)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The standard error manager prints a message and ends the process on a fatal error, so a bad
    // argument stops the test program instead of throwing.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* pOut = nullptr;
    unsigned long uSize = 0;
    jpeg_mem_dest(&info, &pOut, &uSize);
    info.image_width = JDIMENSION(iWidth);
    info.image_height = JDIMENSION(iHeight);
    const bool bCMYK = eColour == eJPGColour::eCMYK || eColour == eJPGColour::eAdobeCMYK ||
                       eColour == eJPGColour::eYCCK;
    info.input_components = eColour == eJPGColour::eGrey ? 1 : bCMYK ? 4 : 3;
    // Describes the samples passed in, not the file. It must be set before jpeg_set_defaults(),
    // which derives its settings from it; the switch below then chooses the colour space that is
    // stored.
    info.in_color_space = eColour == eJPGColour::eGrey ? JCS_GRAYSCALE : bCMYK ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    switch (eColour)
    {
    case eJPGColour::eGrey:
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
        break;
    case eJPGColour::eRGB:
        jpeg_set_colorspace(&info, JCS_RGB);
        break;
    case eJPGColour::eYCbCr:
        jpeg_set_colorspace(&info, JCS_YCbCr);
        break;
    case eJPGColour::eCMYK:
        jpeg_set_colorspace(&info, JCS_CMYK);
        // jpeg_set_colorspace() turns the Adobe marker on for CMYK, so it can only be switched off
        // afterwards. Its absence is what tells plain CMYK from Adobe CMYK in the file.
        info.write_Adobe_marker = FALSE;
        break;
    case eJPGColour::eAdobeCMYK:
        jpeg_set_colorspace(&info, JCS_CMYK);
        break;
    case eJPGColour::eYCCK:
        jpeg_set_colorspace(&info, JCS_YCCK);
        break;
    }
    jpeg_set_quality(&info, iQuality, TRUE);
    // Comes after the colour space is chosen, since the scan script depends on the components.
    if (bProgressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // libjpeg accepts extra markers only between the start of compression and the first scanline.
    // A marker holds at most 65533 bytes, so larger profiles have to be split.
    for (const Bytes& marker : collMarkers)
        jpeg_write_marker(&info, JPEG_APP0 + 2, marker.data(), unsigned(marker.size()));
    // Callers pass ink amounts, where 0 means none. These two variants store the complement, so no
    // ink becomes 255 and full ink becomes 0.
    const bool bInvert = eColour == eJPGColour::eAdobeCMYK || eColour == eJPGColour::eYCCK;
    std::vector<std::uint8_t> collRow(std::size_t(iWidth) * info.input_components);
    for (int y = 0; y < iHeight; ++y)
    {
        for (std::size_t i = 0; i < collRow.size(); ++i)
        {
            const std::uint8_t v = collSamples[y * collRow.size() + i];
            collRow[i] = bInvert ? std::uint8_t(255 - v) : v;
        }
        JSAMPROW pRow = collRow.data();
        jpeg_write_scanlines(&info, &pRow, 1);
    }
    // The memory destination sets `pOut` and `uSize` to their final values here, so they must not
    // be read earlier.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes file(pOut, pOut + uSize);
    // libjpeg allocated the buffer with malloc and leaves it to the caller; destroying the
    // compressor does not release it.
    std::free(pOut);
    return file;
}

// Puts 14 bytes before the data: the 12-byte identifier with its closing zero, then the sequence
// number and the count. Neither number is checked, which lets tests build sets that contradict
// themselves.
Bytes iccChunk(const Bytes& part, int iSequence, int iCount)
{
    Bytes chunk = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    chunk.push_back(std::uint8_t(iSequence));
    chunk.push_back(std::uint8_t(iCount));
    chunk.insert(chunk.end(), part.begin(), part.end());
    return chunk;
}

std::vector<Bytes> iccChunks(const Bytes& profile, int iParts)
{
    std::vector<Bytes> coll;
    // Rounds up so that the parts cover the whole profile: 10 bytes in 3 parts give a step of 4
    // and sizes 4, 4 and 2. With very short profiles the later parts can be empty. `iParts` must
    // be above 0 and fit in a byte. Sequence numbers start at 1.
    const std::size_t uStep = (profile.size() + iParts - 1) / iParts;
    for (int i = 0; i < iParts; ++i)
    {
        const std::size_t uBegin = std::min(profile.size(), i * uStep);
        const std::size_t uEnd = std::min(profile.size(), uBegin + uStep);
        coll.push_back(
            iccChunk(Bytes(profile.begin() + uBegin, profile.begin() + uEnd), i + 1, iParts));
    }
    return coll;
}

namespace
{

// Takes over `hProfile` and closes it, so callers must not use the handle again. The profile has
// to fit in the 64 KiB buffer, which is then cut to the size written.
Bytes save(cmsHPROFILE hProfile)
{
    // cmsSaveProfileToMem of Little CMS 2.14 reports 0 bytes here; its I/O handlers do not.
    Bytes out(1 << 16);
    cmsIOHANDLER* pIO =
        cmsOpenIOhandlerFromMem(nullptr, out.data(), cmsUInt32Number(out.size()), "w");
    const cmsUInt32Number uSize = cmsSaveProfileToIOhandler(hProfile, pIO);
    cmsCloseIOhandler(pIO);
    cmsCloseProfile(hProfile);
    // Tested only after both handles are closed, so the exception leaks neither.
    if (uSize == 0)
        throw std::runtime_error("Little CMS could not save the test profile");
    out.resize(uSize);
    return out;
}

} // namespace

Bytes swappedRGBProfile()
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    // sRGB's primaries with red and blue exchanged.
    const cmsCIExyYTRIPLE primaries = {
        {0.1500, 0.0600, 1.0}, {0.3000, 0.6000, 1.0}, {0.6400, 0.3300, 1.0}};
    cmsToneCurve* pGamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* collCurves[3] = {pGamma, pGamma, pGamma};
    cmsHPROFILE hProfile = cmsCreateRGBProfile(&white, &primaries, collCurves);
    // One curve serves the three channels and is freed once; the profile keeps its own copy.
    cmsFreeToneCurve(pGamma);
    return save(hProfile);
}

Bytes cmykProfile()
{
    cmsHPROFILE hProfile = cmsCreateProfilePlaceholder(nullptr);
    // Set before the table is written, because Little CMS chooses the tag's stored type by the
    // profile version.
    cmsSetProfileVersion(hProfile, 2.1);
    cmsSetDeviceClass(hProfile, cmsSigOutputClass);
    cmsSetColorSpace(hProfile, cmsSigCmykData);
    cmsSetPCS(hProfile, cmsSigLabData);
    // Two grid points per ink: each ink takes lightness off and pulls a and b its own way.
    std::vector<cmsUInt16Number> collTable;
    for (int c = 0; c < 2; ++c)
        for (int m = 0; m < 2; ++m)
            for (int y = 0; y < 2; ++y)
                for (int k = 0; k < 2; ++k)
                {
                    // The last ink varies fastest, which is the order Little CMS expects of a
                    // table. Full cyan and magenta alone give L = 100 × 0.7 × 0.7 = 49, a = 20 and
                    // b = -40; full black alone leaves L = 10.
                    const double L =
                        100.0 * (1 - 0.3 * c) * (1 - 0.3 * m) * (1 - 0.1 * y) * (1 - 0.9 * k);
                    const double a = -40.0 * c + 60.0 * m;
                    const double b = -40.0 * c + 70.0 * y;
                    cmsCIELab lab = {L, a, b};
                    cmsUInt16Number encoded[3];
                    cmsFloat2LabEncoded(encoded, &lab);
                    collTable.insert(collTable.end(), encoded, encoded + 3);
                }
    cmsPipeline* pPipeline = cmsPipelineAlloc(nullptr, 4, 3);
    // The pipeline owns the stage and frees it. The tag gets a copy of the pipeline, so ours can
    // be released right after writing.
    cmsPipelineInsertStage(pPipeline, cmsAT_BEGIN,
                           cmsStageAllocCLut16bit(nullptr, 2, 4, 3, collTable.data()));
    cmsWriteTag(hProfile, cmsSigAToB0Tag, pPipeline);
    cmsPipelineFree(pPipeline);
    cmsWriteTag(hProfile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    return save(hProfile);
}

// Has the same class and colour spaces as cmykProfile() but no AToB0 table, so Little CMS can open
// it but has no ink-to-Lab conversion to use.
Bytes cmykPlaceholderProfile()
{
    cmsHPROFILE hProfile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetDeviceClass(hProfile, cmsSigOutputClass);
    cmsSetColorSpace(hProfile, cmsSigCmykData);
    cmsSetPCS(hProfile, cmsSigLabData);
    cmsWriteTag(hProfile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    return save(hProfile);
}

std::vector<std::uint8_t> decodeJPGRaw(const Bytes& file, int& rComponents, bool& rAdobe)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    // The output space must be chosen between reading the header and starting decompression. YCCK
    // becomes CMYK with any Adobe inversion left in, which is why `rAdobe` is reported to the
    // caller.
    if (info.jpeg_color_space == JCS_YCbCr)
        info.out_color_space = JCS_RGB;
    if (info.jpeg_color_space == JCS_YCCK)
        info.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&info);
    rComponents = info.output_components;
    rAdobe = info.saw_Adobe_marker;
    std::vector<std::uint8_t> out(std::size_t(info.output_width) * info.output_height *
                                  rComponents);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW pRow =
            out.data() + std::size_t(info.output_scanline) * info.output_width * rComponents;
        jpeg_read_scanlines(&info, &pRow, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out;
}

Bytes makeTGA(int iWidth, int iHeight, int iDepth, bool bRunLength, bool bTopFirst,
              const std::vector<std::uint32_t>& collPixels, int iIdLength)
{
    Bytes out = {std::uint8_t(iIdLength),
                 0,
                 std::uint8_t(bRunLength ? 10 : 2),
                 0,
                 0,
                 0,
                 0,
                 0,
                 0,
                 0,
                 0,
                 0,
                 std::uint8_t(iWidth),
                 std::uint8_t(iWidth >> 8),
                 std::uint8_t(iHeight),
                 std::uint8_t(iHeight >> 8),
                 std::uint8_t(iDepth),
                 std::uint8_t(bTopFirst ? 0x20 : 0x00)};
    for (int i = 0; i < iIdLength; ++i)
        out.push_back(std::uint8_t(0xA0 + i));
    const int iBytes = iDepth / 8;
    // Emits the low bytes first: 0x11223344 becomes 44 33 22 11 at depth 32, and 44 33 22 at depth
    // 24, where the top byte is lost.
    const auto bytesOf = [&](std::uint32_t p)
    {
        Bytes b;
        for (int i = 0; i < iBytes; ++i)
            b.push_back(std::uint8_t(p >> (8 * i)));
        return b;
    };
    // Stored rows: bottom-up unless top-first.
    std::vector<std::uint32_t> collStored;
    for (int y = 0; y < iHeight; ++y)
    {
        const int iRow = bTopFirst ? y : iHeight - 1 - y;
        collStored.insert(collStored.end(), collPixels.begin() + iRow * iWidth,
                          collPixels.begin() + (iRow + 1) * iWidth);
    }
    if (!bRunLength)
    {
        for (std::uint32_t p : collStored)
        {
            const Bytes b = bytesOf(p);
            out.insert(out.end(), b.begin(), b.end());
        }
        return out;
    }
    // Runs of equal pixels as run packets, the rest as raw packets, at most 128 each.
    std::size_t i = 0;
    while (i < collStored.size())
    {
        // Rows have been joined into one list, so a run may cross from one row into the next. A
        // run packet stores its length less one with the top bit set: three equal pixels give 0x82
        // and one pixel value.
        std::size_t uRun = 1;
        while (i + uRun < collStored.size() && uRun < 128 && collStored[i + uRun] == collStored[i])
            ++uRun;
        if (uRun > 1)
        {
            out.push_back(std::uint8_t(0x80 | (uRun - 1)));
            const Bytes b = bytesOf(collStored[i]);
            out.insert(out.end(), b.begin(), b.end());
            i += uRun;
            continue;
        }
        // A raw packet stops before a pixel that equals its successor, leaving that pair to a run
        // packet. A A A B C C becomes 0x82 A, 0x00 B, 0x81 C. The size test lets the last pixel
        // join without reading past the end.
        std::size_t uRaw = 1;
        while (
            i + uRaw < collStored.size() && uRaw < 128 &&
            (i + uRaw + 1 >= collStored.size() || collStored[i + uRaw] != collStored[i + uRaw + 1]))
            ++uRaw;
        out.push_back(std::uint8_t(uRaw - 1));
        for (std::size_t j = 0; j < uRaw; ++j)
        {
            const Bytes b = bytesOf(collStored[i + j]);
            out.insert(out.end(), b.begin(), b.end());
        }
        i += uRaw;
    }
    return out;
}

bool readWith(Vel::UIA::Picture& rPicture, const Bytes& file,
              bool (Vel::UIA::Picture::*pRead)(Vel::GP::Stream&,
                                               Vel::UIA::PictureProperties::eOrientation, bool),
              bool bDeriveAlpha)
{
    // Gives the stream a writable pointer without touching the caller's bytes. Declared before the
    // stream, the copy also outlives it.
    Bytes copy = file;
    Vel::GP::MemoryStream stream;
    stream.init(Vel::GP::IStorage::eRead, copy.data(), copy.size());
    return (rPicture.*pRead)(stream, Vel::UIA::PictureProperties::eVertical, bDeriveAlpha);
}

} // namespace PictureFileMaker
