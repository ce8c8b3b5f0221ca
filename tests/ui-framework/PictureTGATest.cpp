/*
 * Builds small TGA files in memory, reads them into a Picture and checks size, pixels and alpha
 * flag. The first test has makeTGA write the values from testPixels, and expected works out the
 * 32-bit pixel that the reader should make of each. The other tests spell out the 18-byte header
 * themselves, so that row order, byte order, run length or an unsupported format can be set byte
 * by byte.
 */
#include "ui-framework/Picture.h"

#include "PictureFileMaker.h"

#include "gp/MemoryStream.h"

#include <gtest/gtest.h>

using namespace Vel::UIA;
using namespace PictureFileMaker;

namespace
{

/// A 5 × 4 picture with runs and single pixels, and one transparent-black pixel.
std::vector<std::uint32_t> testPixels(int iDepth)
{
    std::vector<std::uint32_t> coll;
    for (int i = 0; i < 20; ++i)
    {
        const std::uint32_t uGrey = i < 6 ? 0x40 : std::uint32_t(i * 11);
        std::uint32_t p = 0x80000000 | uGrey << 16 | (255 - uGrey) << 8 | (i * 3 & 0xFF);
        if (i == 17)
            p = 0xFF000000 | p;
        // At 16 bits the value is replaced by a 1-5-5-5 pixel with its top bit set, except index
        // 9, which is all zero. Index 3 gives 0x8000 | 3 << 10 | 9 << 5 | 28 = 0x8D3C.
        if (iDepth == 16)
            p = i == 9 ? 0
                       : std::uint32_t(0x8000 | (i & 31) << 10 | ((i * 3) & 31) << 5 | (31 - i));
        coll.push_back(p);
    }
    return coll;
}

std::uint32_t expected(std::uint32_t p, int iDepth)
{
    if (iDepth == 32)
        return p;
    if (iDepth == 24)
        return 0xFF000000 | (p & 0x00FFFFFF);
    if (p == 0)
        return 0;
    // Each 5-bit channel moves to the top of its byte and the low three bits stay 0, so 31 becomes
    // 248, not 255: 0x8D3C turns into 0xFF1848E0.
    return 0xFF000000 | ((p >> 10) & 31) << 19 | ((p >> 5) & 31) << 11 | (p & 31) << 3;
}

} // namespace

TEST(PictureTGA, EveryDepthRawAndRunLengthInBothRowOrders)
{
    for (int iDepth : {16, 24, 32})
        for (bool bRunLength : {false, true})
            for (bool bTopFirst : {false, true})
                for (int iIdLength : {0, 9})
                {
                    const auto collPixels = testPixels(iDepth);
                    const Bytes file =
                        makeTGA(5, 4, iDepth, bRunLength, bTopFirst, collPixels, iIdLength);
                    Picture picture;
                    ASSERT_TRUE(readWith(picture, file, &Picture::readTGA, true))
                        << iDepth << " " << bRunLength << " " << bTopFirst;
                    ASSERT_EQ(picture.getWidth(), 5);
                    ASSERT_EQ(picture.getHeight(), 4);
                    // Pixel i is compared with entry i under both row orders, so a reader that
                    // ignored the order flag would fail here.
                    for (int i = 0; i < 20; ++i)
                        ASSERT_EQ(picture.getData()[i], expected(collPixels[i], iDepth))
                            << iDepth << " rle " << bRunLength << " top " << bTopFirst << " id "
                            << iIdLength << " pixel " << i;
                    EXPECT_EQ(picture.hasAlphaChannel(), iDepth != 24) << iDepth;
                }
}

TEST(PictureTGA, BottomUpRowsComeOutLastStoredRowOnTop)
{
    // 2 × 3, 24 bits, stored bottom-up: the file's first row is the picture's last.
    Bytes file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 3, 0, 24, 0};
    // Blue holds the column and green the row, so 0xFF770201 reads as file row 2, column 1.
    for (std::uint8_t uRow = 0; uRow < 3; ++uRow)
        for (std::uint8_t uColumn = 0; uColumn < 2; ++uColumn)
            file.insert(file.end(), {uColumn, uRow, 0x77});
    for (bool bTopFirst : {false, true})
    {
        file[17] = bTopFirst ? 0x20 : 0;
        Picture picture;
        ASSERT_TRUE(readWith(picture, file, &Picture::readTGA, true));
        EXPECT_EQ(picture.getPixel(1, 0), bTopFirst ? 0xFF770001u : 0xFF770201u);
        EXPECT_EQ(picture.getPixel(0, 2), bTopFirst ? 0xFF770200u : 0xFF770000u);
        EXPECT_FALSE(picture.hasAlphaChannel());
    }
}

TEST(PictureTGA, ByteOrderTwoSwapsEachPixel)
{
    // The header's 16-bit fields swap too: width and height are stored as 0x0100.
    Picture picture;
    Bytes one = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 32, 0x20, 0x11, 0x22, 0x33, 0x44};
    Vel::GP::MemoryStream swapped;
    swapped.init(Vel::GP::IStorage::eRead, one.data(), one.size());
    // The order must be set before readTGA because the header is read through it too:
    // little-endian, the side bytes 0, 1 would mean 256 instead of 1.
    swapped.setByteOrder(Vel::GP::Endian::eBigEndian);
    ASSERT_TRUE(picture.readTGA(swapped, PictureProperties::eVertical, false));
    EXPECT_EQ(picture.getPixel(0, 0), 0x11223344u);
}

TEST(PictureTGA, RunsPastTheLastPixelStopThere)
{
    // 3 pixels, a run packet of 128 and then nothing.
    Bytes file = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 1, 0, 24, 0x20, 0xFF, 1, 2, 3};
    Picture picture;
    ASSERT_TRUE(readWith(picture, file, &Picture::readTGA, true));
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(picture.getPixel(x, 0), 0xFF030201u);
}

TEST(PictureTGA, UnsupportedTypesAndDepths)
{
    auto pictureOf2x2 = []
    {
        auto p = std::make_unique<Picture>();
        // The start size differs from the 4 × 4 in both headers, so the width afterwards tells
        // whether the reader resized before it failed.
        p->setSize(2, 2, true);
        return p;
    };
    Bytes mapped = {0, 1, 1, 0, 0, 2, 0, 24, 0, 0, 0, 0, 4, 0, 4, 0, 8, 0};
    mapped.resize(mapped.size() + 6 + 16, 0);
    auto pMapped = pictureOf2x2();
    EXPECT_FALSE(readWith(*pMapped, mapped, &Picture::readTGA, true));
    EXPECT_EQ(pMapped->getWidth(), 2) << "type 1 fails before resizing";

    Bytes fifteen = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 15, 0};
    fifteen.resize(fifteen.size() + 32, 0);
    auto pFifteen = pictureOf2x2();
    EXPECT_FALSE(readWith(*pFifteen, fifteen, &Picture::readTGA, true));
    EXPECT_EQ(pFifteen->getWidth(), 4) << "a 15-bit picture is resized, then fails";
}
