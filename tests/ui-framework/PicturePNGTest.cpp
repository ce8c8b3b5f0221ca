/*
 * Builds small PNG files in memory from known samples, reads them back with Picture::readPNG and
 * compares each pixel with a value worked out here from the same samples. A table covers the
 * colour types with different depths, transparency chunks and interlacing, and every file is read
 * with and without deriving the alpha flag. A second test cuts or alters a valid file and expects
 * the read to report failure.
 */
#include "ui-framework/Picture.h"

#include "PictureFileMaker.h"

#include <gtest/gtest.h>

#include <png.h>

using namespace Vel::UIA;
using namespace PictureFileMaker;

namespace
{

// One file to generate. iColourType holds the PNG colour type number: 0 grey, 2 RGB, 3 palette, 4
// grey with alpha, 6 RGB with alpha.
struct tPNGCase
{
    const char* pszName;
    int iColourType;
    int iDepth;
    bool bTransparent; // a tRNS chunk
    bool bInterlaced;
};

// Samples per pixel. Grey and palette images both take the last branch, since a palette pixel is a
// single index.
int channels(int iColourType)
{
    return iColourType == PNG_COLOR_TYPE_GRAY_ALPHA  ? 2
           : iColourType == PNG_COLOR_TYPE_RGB       ? 3
           : iColourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                                                     : 1;
}

/// Samples to 8 bits as libpng's expansions and 16-bit strip give them.
std::uint32_t to8(std::uint32_t v, int iDepth)
{
    // For 16 bits the high byte is kept without rounding. Smaller depths stretch so that the
    // largest sample becomes 255: at 2 bits the sample 2 gives 2 * 255 / 3 = 170.
    return iDepth == 16 ? v >> 8 : iDepth == 8 ? v : v * 255 / ((1u << iDepth) - 1);
}

} // namespace

TEST(PicturePNG, EveryColourTypeAndDepthComesOutAsBGRA)
{
    const std::vector<tPNGCase> collCases = {
        {"grey 1", 0, 1, false, false},         {"grey 2", 0, 2, false, false},
        {"grey 4", 0, 4, false, false},         {"grey 8", 0, 8, false, false},
        {"grey 16", 0, 16, false, false},       {"grey 16 tRNS", 0, 16, true, false},
        {"grey 8 tRNS", 0, 8, true, false},     {"RGB 8", 2, 8, false, false},
        {"RGB 16", 2, 16, false, false},        {"RGB 8 tRNS", 2, 8, true, false},
        {"palette 1", 3, 1, false, false},      {"palette 2", 3, 2, false, false},
        {"palette 4", 3, 4, false, false},      {"palette 8", 3, 8, false, false},
        {"palette 8 tRNS", 3, 8, true, false},  {"grey alpha 8", 4, 8, false, false},
        {"grey alpha 16", 4, 16, false, false}, {"RGBA 8", 6, 8, false, false},
        {"RGBA 16", 6, 16, false, false},       {"RGBA 8 interlaced", 6, 8, false, true},
    };
    for (const tPNGCase& c : collCases)
    {
        tPNGSpec spec;
        spec.iWidth = 7;
        spec.iHeight = 5;
        spec.iColourType = c.iColourType;
        spec.iBitDepth = c.iDepth;
        spec.bInterlaced = c.bInterlaced;
        const int iChannels = channels(c.iColourType);
        // Largest sample of this depth; for palette images also the last palette index.
        const std::uint32_t uMax = (1u << c.iDepth) - 1;
        // Samples are interleaved by pixel, and the modulo keeps each within its depth. At 2 bits
        // the first grey sample is 13 % 4 = 1.
        for (int i = 0; i < spec.iWidth * spec.iHeight; ++i)
            for (int ch = 0; ch < iChannels; ++ch)
                spec.collSamples.push_back(
                    std::uint16_t((i * 37u + ch * 9181u + 13u) % (uMax + 1)));
        if (c.iColourType == 3)
        {
            // The palette gets uMax + 1 entries, so no sample can index past its end. The casts
            // wrap the products to a byte.
            for (std::uint32_t i = 0; i <= uMax; ++i)
                spec.collPalette.insert(
                    spec.collPalette.end(),
                    {std::uint8_t(i * 40), std::uint8_t(255 - i), std::uint8_t(i * 7)});
            // For a palette the tRNS chunk holds one alpha for each entry. Every third entry is
            // opaque; entry 1 gets 53 and entry 2 gets 106.
            if (c.bTransparent)
                for (std::uint32_t i = 0; i <= uMax; ++i)
                    spec.collTransparent.push_back(std::uint16_t(i % 3 == 0 ? 255 : i * 53 % 256));
        }
        else if (c.bTransparent)
        {
            // For grey and RGB the tRNS chunk names one transparent colour instead. Taking it from
            // pixel 3 guarantees at least one match in the image.
            spec.collTransparent.assign(c.iColourType == 2 ? 3 : 1, 0);
            for (int ch = 0; ch < (c.iColourType == 2 ? 3 : 1); ++ch)
                spec.collTransparent[ch] = spec.collSamples[3 * iChannels + ch];
        }
        const Bytes file = makePNG(spec);
        for (bool bDerive : {true, false})
        {
            Picture picture;
            // The flag starts as the opposite of bDerive, so a read that leaves it alone is
            // noticed: without deriving, it has to go from true to false.
            picture.setAlphaChannel(!bDerive);
            ASSERT_TRUE(readWith(picture, file, &Picture::readPNG, bDerive)) << c.pszName;
            ASSERT_EQ(picture.getWidth(), 7);
            ASSERT_EQ(picture.getHeight(), 5);
            bool bAnyTranslucent = false;
            for (int i = 0; i < 35; ++i)
            {
                const std::uint16_t* s = spec.collSamples.data() + i * iChannels;
                std::uint32_t a = 255, r = 0, g = 0, b = 0;
                switch (c.iColourType)
                {
                case 0:
                case 4:
                    r = g = b = to8(s[0], c.iDepth);
                    if (c.iColourType == 4)
                        a = to8(s[1], c.iDepth);
                    // The full sample is compared, before its reduction to 8 bits. Two 16-bit
                    // greys that share a high byte must not both become transparent.
                    if (c.bTransparent && s[0] == spec.collTransparent[0])
                        a = 0;
                    break;
                case 2:
                case 6:
                    r = to8(s[0], c.iDepth);
                    g = to8(s[1], c.iDepth);
                    b = to8(s[2], c.iDepth);
                    if (c.iColourType == 6)
                        a = to8(s[3], c.iDepth);
                    if (c.bTransparent && s[0] == spec.collTransparent[0] &&
                        s[1] == spec.collTransparent[1] && s[2] == spec.collTransparent[2])
                        a = 0;
                    break;
                case 3:
                    r = spec.collPalette[s[0] * 3];
                    g = spec.collPalette[s[0] * 3 + 1];
                    b = spec.collPalette[s[0] * 3 + 2];
                    // Palette entries beyond the end of the tRNS list stay opaque, which covers
                    // the images that have no such list.
                    if (s[0] < spec.collTransparent.size())
                        a = spec.collTransparent[s[0]];
                    break;
                }
                bAnyTranslucent |= a < 255;
                // The expected word is 0xAARRGGBB, which lies in little-endian memory as B, G, R,
                // A.
                ASSERT_EQ(picture.getData()[i], a << 24 | r << 16 | g << 8 | b)
                    << c.pszName << " pixel " << i;
            }
            // Grey (with tRNS or not) and RGB never set the alpha flag.
            const bool bAlphaType = c.iColourType == 3 || c.iColourType == 4 || c.iColourType == 6;
            // Palette images without a tRNS chunk are of a type that can set the flag, but all
            // their pixels are opaque and so it stays false.
            EXPECT_EQ(picture.hasAlphaChannel(), bDerive && bAlphaType && bAnyTranslucent)
                << c.pszName << " derive " << bDerive;
            // Makes sure the generated samples really hit a transparent entry or colour; otherwise
            // the case would test nothing.
            if (c.bTransparent)
            {
                EXPECT_TRUE(bAnyTranslucent) << c.pszName;
            }
        }
    }
}

TEST(PicturePNG, ShortAndDamagedFilesFail)
{
    tPNGSpec spec;
    spec.iWidth = 16;
    spec.iHeight = 16;
    spec.iColourType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int i = 0; i < 16 * 16 * 4; ++i)
        spec.collSamples.push_back(std::uint16_t(i * 7 % 256));
    const Bytes file = makePNG(spec);
    // The cuts fall before any data, one byte short of the 8-byte signature, inside the header
    // chunk, in the middle, and just before the end. The final IEND chunk takes 12 bytes, so
    // dropping 13 also costs the chunk before it a byte.
    for (std::size_t uLength :
         {std::size_t(0), std::size_t(7), std::size_t(30), file.size() / 2, file.size() - 13})
    {
        Picture picture;
        EXPECT_FALSE(readWith(picture, Bytes(file.begin(), file.begin() + long(uLength)),
                              &Picture::readPNG, true))
            << uLength;
    }
    Bytes damaged = file;
    // Signature and header chunk fill bytes 0 to 32, and the next chunk has its length in 33 to 36
    // and its type in 37 to 40. The change therefore hits the last letter of that type.
    damaged[40] ^= 0x5A;
    Picture picture;
    EXPECT_FALSE(readWith(picture, damaged, &Picture::readPNG, true));
}
