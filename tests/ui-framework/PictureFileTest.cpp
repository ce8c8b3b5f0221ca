/*
 * Checks the picture readers on format detection and on damaged or absurdly large input. Small
 * valid files come from the maker functions; helpers then forge headers that promise far more
 * pixels than the bytes behind them can supply. The first test expects detection to work from any
 * stream position, the second expects each bad file to be refused without a large allocation. Both
 * are driven by tables of cases, so a new format or fault is one more row.
 */
#include "ui-framework/Picture.h"

#include "PictureFileMaker.h"

#include "gp/MemoryStream.h"

#include <gtest/gtest.h>

#include <png.h>

#include <zlib.h>

using namespace Vel::UIA;
using namespace PictureFileMaker;

namespace
{

// The first pixel is half-transparent red, which the detection test expects back as 0x80FF0000.
// The three small files have widths 3, 8 and 2, so the width shows which one was read.
Bytes smallPNG()
{
    tPNGSpec spec;
    spec.iWidth = 3;
    spec.iHeight = 2;
    spec.iColourType = PNG_COLOR_TYPE_RGB_ALPHA;
    spec.collSamples = {255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 255,
                        9,   9, 9, 9,   1, 2,   3, 4,   5, 6, 7,   8};
    return makePNG(spec);
}

Bytes smallJPG()
{
    std::vector<std::uint8_t> collSamples(8 * 8 * 3, 0x80);
    return makeJPG(8, 8, eJPGColour::eYCbCr, collSamples);
}

// Uncompressed and top row first, so the first value is pixel (0, 0). The file is 34 bytes: an
// 18-byte header and 16 bytes of pixels.
Bytes smallTGA()
{
    return makeTGA(2, 2, 32, false, true, {0x11223344, 0xFF000000, 0x00FFFFFF, 0x80808080});
}

// Overwrites four existing bytes; the vector must already reach `uAt` + 4.
void putU32BE(Bytes& rBytes, std::size_t uAt, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        rBytes[uAt + i] = std::uint8_t(v >> (24 - 8 * i));
}

/// A PNG header of any size and the start of an image data chunk.
Bytes hugePNG(std::uint32_t uWidth, std::uint32_t uHeight)
{
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    file.resize(file.size() + 13 + 4, 0);
    putU32BE(file, 16, uWidth);
    putU32BE(file, 20, uHeight);
    file[24] = 8;
    file[25] = 6;
    // The checksum covers the chunk type and its 13 data bytes, offsets 12 to 28. It has to be
    // computed after the fields are filled in, or the reader could reject the file for a bad
    // checksum and never get to the size.
    putU32BE(file, 29, std::uint32_t(crc32(0, file.data() + 12, 17)));
    const Bytes idat = {0, 0, 0, 8, 'I', 'D', 'A', 'T', 0x78, 0x9C, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0};
    file.insert(file.end(), idat.begin(), idat.end());
    return file;
}

/// A small JPEG whose frame header claims another size.
Bytes resizedJPG(std::uint16_t uWidth, std::uint16_t uHeight)
{
    Bytes file = smallJPG();
    for (std::size_t i = 0; i + 8 < file.size(); ++i)
    {
        // Finds the baseline frame header. Two length bytes and the precision follow the marker,
        // then the height and only then the width, both big-endian. The compressed data still
        // describes 8 × 8 pixels.
        if (file[i] == 0xFF && file[i + 1] == 0xC0)
        {
            file[i + 5] = std::uint8_t(uHeight >> 8);
            file[i + 6] = std::uint8_t(uHeight);
            file[i + 7] = std::uint8_t(uWidth >> 8);
            file[i + 8] = std::uint8_t(uWidth);
            break;
        }
    }
    return file;
}

Bytes hugeTGA(int iType, std::uint16_t uSide)
{
    Bytes file = {0,
                  0,
                  std::uint8_t(iType),
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  std::uint8_t(uSide),
                  std::uint8_t(uSide >> 8),
                  std::uint8_t(uSide),
                  std::uint8_t(uSide >> 8),
                  32,
                  0x20};
    // Read as run-length data, 0x7F announces a raw packet of 128 pixels, so the 4096 bytes hold
    // roughly a thousand pixels of the many millions claimed.
    file.resize(file.size() + 4096, 0x7F);
    return file;
}

// Claims a 200-byte image ID, though smallTGA() has only 16 bytes after its header. The parameter
// is a copy, so the caller's file stays intact.
Bytes idBeyondTheEnd(Bytes file)
{
    file[0] = 200;
    return file;
}

} // namespace

TEST(PictureFile, DetectTriesPNGThenJPEGThenTGA)
{
    struct tCase
    {
        const char* pszName;
        Bytes file;
        int iWidth;
    };
    const std::vector<tCase> collCases = {
        {"PNG", smallPNG(), 3}, {"JPEG", smallJPG(), 8}, {"TGA", smallTGA(), 2}};
    for (const tCase& c : collCases)
    {
        // Behind a prefix: detection rewinds to where the stream stood.
        Bytes withPrefix = {'x', 'y', 'z'};
        withPrefix.insert(withPrefix.end(), c.file.begin(), c.file.end());
        Vel::GP::MemoryStream stream;
        stream.init(Vel::GP::IStorage::eRead, withPrefix.data(), withPrefix.size());
        // A reader that rewound to the start of the stream between attempts would land on the
        // prefix. TGA depends on this twice, as PNG and JPEG are tried before it.
        stream.getStorage()->seek64(3, Vel::GP::IStorage::eFromStart);
        Picture picture;
        ASSERT_TRUE(picture.readDetect(stream, PictureProperties::eHorizontal, true)) << c.pszName;
        EXPECT_EQ(picture.getWidth(), c.iWidth) << c.pszName;
        EXPECT_EQ(picture.getAnimationOrientation(), 1u) << c.pszName << ": orientation ignored";
    }
    // Reuses one picture for two reads, so the second result must replace the first, including its
    // size.
    Picture picture;
    ASSERT_TRUE(readWith(picture, smallTGA(), &Picture::readDetect, true));
    EXPECT_EQ(picture.getPixel(0, 0), 0x11223344u);
    EXPECT_TRUE(picture.hasAlphaChannel());
    ASSERT_TRUE(readWith(picture, smallPNG(), &Picture::readDetect, true));
    EXPECT_EQ(picture.getPixel(0, 0), 0x80FF0000u);
}

TEST(PictureFile, TruncatedAndOversizedInputsFail)
{
    struct tCase
    {
        const char* pszName;
        Bytes file;
        bool (Picture::*pRead)(Vel::GP::Stream&, PictureProperties::eOrientation, bool);
    };
    const Bytes png = smallPNG();
    const Bytes jpg = smallJPG();
    const Bytes tga = smallTGA();
    // Sizes are picked around arithmetic limits. 16385 is one above 16384, with a tiny area. 32767
    // × 32767 pixels at four bytes each still fit in 32 unsigned bits but not in signed ones, and
    // 65535 × 65535 overflow both. Cutting 20 bytes off the PNG removes its 12-byte end chunk and
    // the tail of the image data.
    const std::vector<tCase> collCases = {
        {"empty", {}, &Picture::readDetect},
        {"PNG signature only", Bytes(png.begin(), png.begin() + 8), &Picture::readPNG},
        {"PNG without its end", Bytes(png.begin(), png.end() - 20), &Picture::readPNG},
        {"JPEG header only", Bytes(jpg.begin(), jpg.begin() + 200), &Picture::readJPG},
        {"JPEG without its last rows", Bytes(jpg.begin(), jpg.end() - 30), &Picture::readJPG},
        {"TGA header only", Bytes(tga.begin(), tga.begin() + 18), &Picture::readTGA},
        {"TGA short of one byte", Bytes(tga.begin(), tga.end() - 1), &Picture::readTGA},
        {"TGA short header", Bytes(tga.begin(), tga.begin() + 10), &Picture::readTGA},
        {"TGA image ID beyond the end", idBeyondTheEnd(tga), &Picture::readTGA},
        {"PNG 20000 × 20000", hugePNG(20000, 20000), &Picture::readPNG},
        {"PNG 16385 × 1", hugePNG(16385, 1), &Picture::readPNG},
        {"PNG 2^31 wide", hugePNG(0x7FFFFFFF, 1), &Picture::readPNG},
        {"JPEG 65500 × 65500", resizedJPG(65500, 65500), &Picture::readJPG},
        {"JPEG 16385 × 8", resizedJPG(16385, 8), &Picture::readJPG},
        {"TGA 32767 × 32767 raw", hugeTGA(2, 32767), &Picture::readTGA},
        {"TGA 32767 × 32767 run-length", hugeTGA(10, 32767), &Picture::readTGA},
        {"TGA 65535 × 65535 by detection", hugeTGA(2, 65535), &Picture::readDetect},
    };
    for (const tCase& c : collCases)
    {
        Picture picture;
        // Starts from a known tiny size, so the capacity checked below shows what the failed read
        // itself allocated.
        picture.setSize(1, 1, true);
        EXPECT_FALSE(readWith(picture, c.file, c.pRead, true)) << c.pszName;
        EXPECT_LE(picture.getCapacity(), 4u * 16384u)
            << c.pszName << ": no memory for what is not there";
    }
}
