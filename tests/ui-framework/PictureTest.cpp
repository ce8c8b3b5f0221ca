/*
 * Exercises Picture in memory: buffer growth, origin and clip, frame geometry, drawing, copying,
 * empty-area flags and scaling. A test usually takes a picture from filled or numbered, runs an
 * operation and looks at the raw pixels, either by counting those that touched reports as changed
 * or by comparing them with PixelReference, which computes the blends on its own. getPixel and
 * touched use buffer coordinates, while the clip and fillArea count from the origin, so expected
 * positions shift by it. Tables of cases pair inputs with results worked out by hand.
 */
#include "ui-framework/Picture.h"
#include "ui-framework/PictureCombiner.h"

#include "PictureTestSupport.h"
#include "PixelReference.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Vel::UIA;
using PictureTestSupport::filled;
using PictureTestSupport::touched;
using Vel::GP::Point;
using Vel::GP::Rect;

TEST(Picture, NewPictureIsEmptyWithTheDefaults)
{
    Picture picture;
    EXPECT_EQ(picture.getWidth(), 0);
    EXPECT_EQ(picture.getHeight(), 0);
    EXPECT_EQ(picture.getCapacity(), 0u);
    EXPECT_EQ(picture.getData(), nullptr);
    EXPECT_FALSE(picture.isClipActive());
    EXPECT_EQ(picture.getOrigin(), (Point{0, 0}));
    EXPECT_FALSE(picture.getUseLegacyAlphaCompositing());
    EXPECT_FALSE(picture.hasAlphaChannel());
    // Orientation 1 stacks the frames vertically. Later tests rely on this default when they set
    // only the number of frames.
    EXPECT_EQ(picture.getAnimationOrientation(), 1u);
    EXPECT_EQ(picture.getNumAnimations(), 0u);
    EXPECT_TRUE(picture.getEmptyAreaFlags().empty());
}

TEST(Picture, ReallocDataGrowsKeepsOrReplacesTheBuffer)
{
    Picture picture;
    EXPECT_FALSE(picture.setSize(0, 0, false)) << "no buffer to offer";
    EXPECT_EQ(picture.getCapacity(), 0u);

    ASSERT_TRUE(picture.setSize(4, 4, false));
    // The capacity counts bytes, four to a pixel: 4 × 4 × 4 = 64.
    EXPECT_EQ(picture.getCapacity(), 64u);
    const std::uint32_t* pFirst = picture.getData();

    ASSERT_TRUE(picture.setSize(2, 2, false));
    EXPECT_EQ(picture.getCapacity(), 64u) << "a buffer only grows unless forced";
    EXPECT_EQ(picture.getData(), pFirst);
    EXPECT_EQ(picture.getWidth(), 2);

    ASSERT_TRUE(picture.setSize(4, 4, true));
    EXPECT_EQ(picture.getData(), pFirst) << "the same size keeps the buffer, forced or not";

    ASSERT_TRUE(picture.setSize(2, 2, true));
    EXPECT_EQ(picture.getCapacity(), 16u) << "forced: exactly the new size";

    // A forced empty size succeeds, unlike the unforced one on the new picture above, and leaves a
    // small buffer behind.
    ASSERT_TRUE(picture.setSize(0, 0, true));
    EXPECT_EQ(picture.getCapacity(), 16u) << "16 bytes for an empty picture";
}

TEST(Picture, ReallocDataRefusesSizesBeyondTheCapacityRangeAndChangesNothing)
{
    struct tCase
    {
        int iWidth;
        int iHeight;
    };
    // Products that wrap 32 bits, exceed 4 GiB, or come from negative sides.
    const std::vector<tCase> collCases = {{65536, 16384}, {40000, 40000}, {-2, -2},
                                          {-1, 5},        {5, -1},        {0x7FFFFFFF, 2}};
    for (const tCase& c : collCases)
    {
        // Each case starts from a fresh 3 × 2 picture of 24 bytes. Both entry points must refuse
        // the size, and the old buffer, size and last pixel must survive both calls.
        auto pPicture = filled(3, 2, 0xFF010203);
        const std::uint32_t* pData = pPicture->getData();
        EXPECT_FALSE(pPicture->reallocData(c.iWidth, c.iHeight, true))
            << c.iWidth << "x" << c.iHeight;
        EXPECT_FALSE(pPicture->setSize(c.iWidth, c.iHeight, false));
        EXPECT_EQ(pPicture->getData(), pData);
        EXPECT_EQ(pPicture->getCapacity(), 24u);
        EXPECT_EQ(pPicture->getWidth(), 3);
        EXPECT_EQ(pPicture->getPixel(2, 1), 0xFF010203u);
    }
}

TEST(Picture, SetSizeResetsOriginAndClip)
{
    auto pPicture = filled(8, 8, 0);
    pPicture->setOrigin({2, 3});
    pPicture->setClipRect({0, 0, 2, 2});
    ASSERT_TRUE(pPicture->setSize(5, 6, false));
    EXPECT_EQ(pPicture->getOrigin(), (Point{0, 0}));
    EXPECT_FALSE(pPicture->isClipActive());
    // With clipping off, getClipRect reports the whole picture, here at its new size.
    EXPECT_EQ(pPicture->getClipRect(), (Rect{0, 0, 5, 6}));
}

TEST(Picture, ClipRectStaysInsideThePictureAndRightOfTheOrigin)
{
    // The request and the resulting clip are both relative to the origin.
    struct tCase
    {
        Point origin;
        Rect request;
        Rect clip;
    };
    // The request is moved by the origin, cut to the picture and to the origin's right and lower
    // side, then reported relative to the origin again. With origin (10, 5), the request from
    // (-10, -10) to (5, 5) covers (0, -5) to (15, 10) in the buffer; the cut leaves (10, 5) to
    // (15, 10), which is (0, 0) to (5, 5). A negative origin works the other way: with (-4, -2)
    // the buffer's left edge lies at 4 and its right edge at 24. Empty results become all zeros.
    const std::vector<tCase> collCases = {
        {{0, 0}, {2, 3, 5, 6}, {2, 3, 5, 6}},       {{0, 0}, {-5, -5, 50, 50}, {0, 0, 20, 10}},
        {{10, 10}, {-10, -10, 5, 5}, {0, 0, 0, 0}}, // nothing of the picture below the origin row
        {{10, 5}, {-10, -10, 5, 5}, {0, 0, 5, 5}},  {{0, 0}, {30, 0, 40, 10}, {0, 0, 0, 0}},
        {{0, 0}, {3, 3, 3, 8}, {0, 0, 0, 0}},       {{-4, -2}, {0, 0, 100, 100}, {4, 2, 24, 12}},
    };
    for (const tCase& c : collCases)
    {
        auto pPicture = filled(20, 10, 0);
        pPicture->setOrigin(c.origin);
        pPicture->setClipRect(c.request);
        // Clipping stays on even when the clip is empty; an empty clip must not be taken for no
        // clip.
        EXPECT_TRUE(pPicture->isClipActive());
        EXPECT_EQ(pPicture->getClipRect(), c.clip)
            << c.request.left << "," << c.request.top << " origin " << c.origin.x;
    }
}

TEST(Picture, ClipWithAnOriginNeverLetsDrawingLeftOfTheOrigin)
{
    auto pPicture = filled(30, 30, 0xFF000000);
    pPicture->setOrigin({10, 10});
    pPicture->setClipRect({-10, -10, 20, 20});
    // The fill covers the buffer from (0, 0) to beyond its far edges, so only the clip can hold it
    // back. It leaves columns and rows 10 to 29, which is 20 × 20 = 400 pixels.
    pPicture->fillArea(-10, -10, 40, 40, 0xFFFFFFFF);
    for (auto [x, y] : touched(*pPicture, 0xFF000000))
    {
        EXPECT_GE(x, 10);
        EXPECT_GE(y, 10);
    }
    EXPECT_EQ(touched(*pPicture, 0xFF000000).size(), 400u);
}

TEST(Picture, SetOriginKeepsTheClipOverTheSamePixels)
{
    auto pPicture = filled(20, 20, 0);
    pPicture->setClipRect({5, 5, 10, 10});
    pPicture->setOrigin({3, 2});
    // The clip still covers buffer pixels (5, 5) to (10, 10). Only its relative numbers change: 5
    // - 3 = 2 across and 5 - 2 = 3 down.
    EXPECT_EQ(pPicture->getClipRect(), (Rect{2, 3, 7, 8}));
    pPicture->resetClipRect();
    EXPECT_FALSE(pPicture->isClipActive());
    // The inactive clip is reported as the plain picture bounds, not shifted by the origin of (3,
    // 2).
    EXPECT_EQ(pPicture->getClipRect(), (Rect{0, 0, 20, 20}));
    pPicture->setOrigin({0, 0});
    EXPECT_FALSE(pPicture->isClipActive()) << "clipping off: only the origin changes";
}

TEST(Picture, FrameGeometry)
{
    struct tCase
    {
        int iWidth;
        int iHeight;
        std::uint32_t uOrientation;
        unsigned uFrames;
        unsigned uIndex;
        int iFrameWidth;
        int iFrameHeight;
        Point offset;
    };
    // The frame side is the picture side divided by the frame count, rounded down: 31 / 3 = 10. An
    // index past the end is held at the last frame, so 7 of 3 starts at 2 × 10 = 20. Counts of 0
    // and 1 both make the whole picture one frame with offset (0, 0), whatever the index.
    const std::vector<tCase> collCases = {
        {10, 30, 1, 3, 1, 10, 10, {0, 10}},
        {10, 30, 1, 3, 7, 10, 10, {0, 20}}, // beyond the frames: the last
        {10, 31, 1, 3, 2, 10, 10, {0, 20}}, // a left-over row belongs to no frame
        {30, 10, 2, 3, 2, 10, 10, {20, 0}},
        {30, 10, 5, 3, 1, 10, 10, {10, 0}}, // any value but 1 is horizontal
        {10, 30, 1, 0, 4, 10, 30, {0, 0}},
        {10, 30, 1, 1, 4, 10, 30, {0, 0}},
    };
    for (const tCase& c : collCases)
    {
        auto pPicture = filled(c.iWidth, c.iHeight, 0);
        pPicture->setAnimationOrientation(
            static_cast<PictureProperties::eOrientation>(c.uOrientation));
        pPicture->setNumAnimations(c.uFrames);
        EXPECT_EQ(pPicture->getAnimationWidth(), c.iFrameWidth);
        EXPECT_EQ(pPicture->getAnimationHeight(), c.iFrameHeight);
        EXPECT_EQ(pPicture->getAnimationOffset(c.uIndex), c.offset) << c.uFrames << " " << c.uIndex;
    }
}

TEST(Picture, PixelAndRunsBlendByStep7)
{
    for (bool bLegacy : {false, true})
    {
        // The colours cover the branches of PixelReference::draw: opaque, translucent, alpha 0 and
        // the smallest alpha above 0.
        for (std::uint32_t uColour : {0xFF123456u, 0x80FF0000u, 0x00FFFFFFu, 0x01000000u})
        {
            const std::uint32_t uBackground = 0x7F336699;
            auto pPicture = filled(40, 3, uBackground);
            // The modes differ in the stored alpha as well. In legacy mode 0x80FF0000 over
            // 0x7F336699 gives red (255 × 128 + 51 × 128) / 256 = 153 and the result 0x0099334C
            // with alpha 0, while the exact formula keeps a combined alpha.
            pPicture->setUseLegacyAlphaCompositing(bLegacy);
            pPicture->setPixelUC(0, 0, uColour);
            EXPECT_EQ(pPicture->getPixel(0, 0),
                      PixelReference::draw(uColour, uBackground, bLegacy));
            // The run covers columns 1 to 37, so columns 0 and 38 of the same row serve as guards
            // against writing one pixel too far. The column at 39 lies clear of both.
            pPicture->drawLineHUC(1, 1, 37, uColour);
            pPicture->drawLineVUC(39, 0, 3, uColour);
            // The runs skip alpha 0 altogether.
            const std::uint32_t uRun = (uColour >> 24) == 0
                                           ? uBackground
                                           : PixelReference::draw(uColour, uBackground, bLegacy);
            for (int x = 1; x < 38; ++x)
                EXPECT_EQ(pPicture->getPixel(x, 1), uRun) << x;
            EXPECT_EQ(pPicture->getPixel(38, 1), uBackground);
            EXPECT_EQ(pPicture->getPixel(0, 1), uBackground);
            for (int y = 0; y < 3; ++y)
                EXPECT_EQ(pPicture->getPixel(39, y), uRun);
        }
    }
}

TEST(Picture, RunsAndFillsClipToTheClipAndThePicture)
{
    // uTouched is the number of pixels that may change, and it has to be the same for the fill,
    // the rows, the columns and the inversion below.
    struct tCase
    {
        const char* pszName;
        bool bClip;
        Point origin;
        Rect fill;
        std::size_t uTouched;
    };
    // With origin (5, 5), the area from -10 to 10 lands on -5 to 15 and still covers all 100
    // pixels. The clip from 3 to 7 leaves 4 × 4 = 16.
    const std::vector<tCase> collCases = {
        {"inside", false, {0, 0}, {2, 2, 5, 5}, 9},
        {"over the edges without clip", false, {0, 0}, {-5, -5, 20, 20}, 100},
        {"shifted origin without clip", false, {5, 5}, {-10, -10, 10, 10}, 100},
        {"far outside", false, {0, 0}, {100, 100, 105, 105}, 0},
        {"clip", true, {0, 0}, {0, 0, 10, 10}, 16},
        {"zero size", false, {0, 0}, {2, 2, 2, 5}, 0},
    };
    for (const tCase& c : collCases)
    {
        auto pPicture = filled(10, 10, 0xFF000000);
        pPicture->setOrigin(c.origin);
        if (c.bClip)
            pPicture->setClipRect({3, 3, 7, 7});
        pPicture->fillArea(c.fill.left, c.fill.top, c.fill.width(), c.fill.height(), 0xFFFFFFFF);
        EXPECT_EQ(touched(*pPicture, 0xFF000000).size(), c.uTouched) << c.pszName;

        // The same area is drawn again row by row, so the clipping of drawLineH is held to the
        // result of fillArea. Rows outside the picture are passed in on purpose.
        auto pRuns = filled(10, 10, 0xFF000000);
        pRuns->setOrigin(c.origin);
        if (c.bClip)
            pRuns->setClipRect({3, 3, 7, 7});
        for (int y = c.fill.top; y < c.fill.bottom; ++y)
            pRuns->drawLineH(c.fill.left, y, c.fill.width(), 0xFFFFFFFF);
        EXPECT_EQ(touched(*pRuns, 0xFF000000).size(), c.uTouched) << c.pszName << " rows";

        auto pColumns = filled(10, 10, 0xFF000000);
        pColumns->setOrigin(c.origin);
        if (c.bClip)
            pColumns->setClipRect({3, 3, 7, 7});
        // The zero-size case has no columns, so this loop makes no call for it; the row loop above
        // does call drawLineH with length 0.
        for (int x = c.fill.left; x < c.fill.right; ++x)
            pColumns->drawLineV(x, c.fill.top, c.fill.height(), 0xFFFFFFFF);
        EXPECT_EQ(touched(*pColumns, 0xFF000000).size(), c.uTouched) << c.pszName << " columns";

        auto pInverted = filled(10, 10, 0xFF000000);
        pInverted->setOrigin(c.origin);
        if (c.bClip)
            pInverted->setClipRect({3, 3, 7, 7});
        pInverted->invertArea(c.fill.left, c.fill.top, c.fill.width(), c.fill.height());
        EXPECT_EQ(touched(*pInverted, 0xFF000000).size(), c.uTouched) << c.pszName << " invert";
        // The colour channels flip from black to white while the alpha stays 255. An inversion
        // that flipped alpha too would give 0x00FFFFFF.
        for (auto [x, y] : touched(*pInverted, 0xFF000000))
            EXPECT_EQ(pInverted->getPixel(x, y), 0xFFFFFFFFu);
    }
}

TEST(Picture, NegativeLengthsAndSizesDrawNothing)
{
    auto pPicture = filled(10, 10, 0xFF000000);
    // The start point lies inside the picture, so nothing but the negative count can stop the
    // drawing. Taken as unsigned, -3 would become a huge length.
    pPicture->drawLineH(5, 5, -3, 0xFFFFFFFF);
    pPicture->drawLineV(5, 5, -3, 0xFFFFFFFF);
    pPicture->drawLineHUC(5, 5, -3, 0xFFFFFFFF);
    pPicture->fillArea(5, 5, -3, 2, 0xFFFFFFFF);
    pPicture->invertArea(5, 5, 2, -3);
    pPicture->drawRectangle(5, 5, -3, 3, 0xFFFFFFFF);
    EXPECT_TRUE(touched(*pPicture, 0xFF000000).empty());
}

TEST(Picture, FillAreaUCBlendsTranslucentColoursAndTakesFullRowsAsOneRun)
{
    for (bool bLegacy : {false, true})
    {
        auto pPicture = PictureTestSupport::numbered(9, 5, 0xC0);
        pPicture->setUseLegacyAlphaCompositing(bLegacy);
        // The pixels are saved before the fills because the expected blend needs the old
        // destination value.
        const auto collBefore = PictureTestSupport::pixelsOf(*pPicture);
        // The first fill spans whole rows 1 to 3, the second only columns 2 to 6 of row 4. They
        // don't overlap, so no pixel is blended twice, and the pixels outside both must keep their
        // old value.
        pPicture->fillAreaUC(0, 1, 9, 3, 0x80FF8000);
        pPicture->fillAreaUC(2, 4, 5, 1, 0x40000000);
        for (int y = 0; y < 5; ++y)
        {
            for (int x = 0; x < 9; ++x)
            {
                const std::uint32_t uBefore = collBefore[y * 9 + x];
                std::uint32_t uExpected = uBefore;
                if (y >= 1 && y <= 3)
                    uExpected = PixelReference::draw(0x80FF8000, uBefore, bLegacy);
                if (y == 4 && x >= 2 && x < 7)
                    uExpected = PixelReference::draw(0x40000000, uBefore, bLegacy);
                EXPECT_EQ(pPicture->getPixel(x, y), uExpected) << x << "," << y;
            }
        }
    }
}

TEST(Picture, DrawRectangleSides)
{
    struct tCase
    {
        int iWidth;
        int iHeight;
        std::size_t uTouched;
    };
    // The zero-size rule holds over the column steps.
    const std::vector<tCase> collCases = {{4, 4, 12}, {4, 1, 4}, {4, 2, 8}, {4, 3, 10},
                                          {1, 4, 4},  {0, 4, 0}, {4, 0, 0}, {1, 1, 1}};
    for (const tCase& c : collCases)
    {
        auto pPicture = filled(10, 10, 0xFF000000);
        pPicture->drawRectangle(3, 3, c.iWidth, c.iHeight, 0xFFFFFFFF);
        EXPECT_EQ(touched(*pPicture, 0xFF000000).size(), c.uTouched)
            << c.iWidth << "x" << c.iHeight;
        for (auto [x, y] : touched(*pPicture, 0xFF000000))
        {
            // Changed pixels must lie on one of the four sides, which catches a filled interior
            // that the count alone might miss.
            EXPECT_TRUE(x == 3 || y == 3 || x == 3 + c.iWidth - 1 || y == 3 + c.iHeight - 1);
        }
    }
    auto pClipped = filled(10, 10, 0xFF000000);
    pClipped->setClipRect({0, 0, 5, 10});
    pClipped->drawRectangle(2, 2, 6, 4, 0xFFFFFFFF);
    // Top and bottom cut to 3 columns each, the left side whole, the right side gone.
    EXPECT_EQ(touched(*pClipped, 0xFF000000).size(), 8u);
}

TEST(Picture, SetAreaColorIgnoresTheClipButNotThePicture)
{
    auto pPicture = filled(10, 10, 0xFF000000);
    pPicture->setClipRect({0, 0, 1, 1});
    pPicture->setOrigin({2, 2});
    // The origin moves the area to -8 to 5, and cutting it to the picture leaves 5 × 5 = 25
    // pixels. The one-pixel clip would have left at most one.
    pPicture->setAreaColor({-10, -10, 3, 3}, 0x00123456);
    EXPECT_EQ(touched(*pPicture, 0xFF000000).size(), 25u);
    EXPECT_EQ(pPicture->getPixel(0, 0), 0x00123456u) << "stored, not blended";
    pPicture->setAreaColor({1000, 1000, 1010, 1010}, 0xFFFFFFFF);
    EXPECT_EQ(touched(*pPicture, 0xFF000000).size(), 25u);
}

TEST(Picture, ClearStoresEveryPixelWithoutOriginOrClip)
{
    auto pPicture = filled(7, 3, 0);
    pPicture->setOrigin({3, 1});
    pPicture->setClipRect({0, 0, 1, 1});
    pPicture->clear(0x11223344);
    // touched is given the new colour here, so a count of 0 means that no pixel kept its old
    // value.
    EXPECT_EQ(touched(*pPicture, 0x11223344).size(), 0u);
}

TEST(Picture, CopyAreaUCCopiesRowsOrComposes)
{
    auto pSource = PictureTestSupport::numbered(6, 4, 0x80);
    auto pDest = filled(8, 8, 0xFF204060);
    // The destination position and size come first, the source position last: (1, 2) takes source
    // pixel (2, 1), and the last pixel (4, 3) takes (5, 2). Column 5 is the first one beyond the
    // copy.
    pDest->copyAreaUC(1, 2, 4, 2, *pSource, 2, 1);
    EXPECT_EQ(pDest->getPixel(1, 2), pSource->getPixel(2, 1)) << "no alpha flag: copied as is";
    EXPECT_EQ(pDest->getPixel(4, 3), pSource->getPixel(5, 2));
    EXPECT_EQ(pDest->getPixel(5, 3), 0xFF204060u);

    // From here on the same source is composed instead of copied; the flag decides this, not the
    // alpha of 0x80 that its pixels had all along.
    pSource->setAlphaChannel(true);
    for (bool bLegacy : {false, true})
    {
        auto pBlended = filled(8, 8, 0xFF204060);
        pBlended->setUseLegacyAlphaCompositing(bLegacy);
        // The numbered pixels are all translucent, so one transparent and one opaque pixel are put
        // in to reach the other two legacy branches.
        pSource->getData()[0] = 0x00FFFFFF;
        pSource->getData()[1] = 0xFFABCDEF;
        pBlended->copyAreaUC(0, 0, 6, 4, *pSource, 0, 0);
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 6; ++x)
            {
                const std::uint32_t s = pSource->getPixel(x, y);
                // Legacy copying keeps the source alpha: 0x80000002 over 0xFF204060 becomes
                // 0x800F1F30. The exact formula gives alpha 128 + 127 = 255 for the same pair.
                const std::uint32_t uExpected = !bLegacy ? PixelReference::over(s, 0xFF204060)
                                                : (s >> 24) == 255 ? s
                                                : (s >> 24) == 0
                                                    ? 0xFF204060u
                                                    : PixelReference::legacyCopy(s, 0xFF204060);
                EXPECT_EQ(pBlended->getPixel(x, y), uExpected) << x << "," << y << " " << bLegacy;
            }
        }
    }
}

TEST(Picture, EmptyAreaFlagsMarkWhollyTransparentAreas)
{
    // Two vertical frames of 9 × 9 with borders of 3: frame 0 a hollow ring, frame 1 empty
    // but for one pixel in its bottom-right corner.
    auto pPicture = filled(9, 18, 0x00000000);
    pPicture->setAlphaChannel(true);
    pPicture->setNumAnimations(2);
    pPicture->setHorzResizable(true);
    pPicture->setVertResizable(true);
    for (int iBorder : {3})
    {
        pPicture->setFixedLeft(iBorder);
        pPicture->setFixedRight(iBorder);
        pPicture->setFixedTop(iBorder);
        pPicture->setFixedBottom(iBorder);
    }
    for (int i = 0; i < 9; ++i)
    {
        // Alpha 1 is enough to make an area count as not empty, even though the colour is black.
        // The four lines of the ring pass through every outer area and leave only the centre
        // untouched.
        pPicture->getData()[0 * 9 + i] = 0x01000000; // top row of frame 0
        pPicture->getData()[8 * 9 + i] = 0xFF000000; // bottom row
        pPicture->getData()[i * 9 + 0] = 0x10000000; // left column
        pPicture->getData()[i * 9 + 8] = 0x10000000; // right column
    }
    pPicture->getData()[17 * 9 + 8] = 0x01000000;
    pPicture->initEmptyAreaFlags();
    ASSERT_EQ(pPicture->getEmptyAreaFlags().size(), 2u);
    // Each frame has one word with nine bits, numbered row by row over the 3 × 3 areas: bit 4 is
    // the centre and bit 8 the bottom right. A set bit means empty, and 511 is all nine.
    EXPECT_EQ(pPicture->getEmptyAreaFlags()[0], 1u << 4) << "only the centre is empty";
    EXPECT_EQ(pPicture->getEmptyAreaFlags()[1], 511u & ~(1u << 8));

    struct tCase
    {
        const char* pszName;
        bool bAlpha;
        bool bResizable;
        int iBorder;
    };
    // The list stays empty when the flags can't apply. In the last case the borders take 5 + 5 =
    // 10 of 9 columns, so no centre is left.
    const std::vector<tCase> collNone = {{"no alpha flag", false, true, 3},
                                         {"not resizable", true, false, 3},
                                         {"no centre", true, true, 5}};
    for (const tCase& c : collNone)
    {
        auto p = filled(9, 9, 0);
        p->setAlphaChannel(c.bAlpha);
        p->setHorzResizable(c.bResizable);
        p->setFixedLeft(c.iBorder);
        p->setFixedRight(c.iBorder);
        p->initEmptyAreaFlags();
        EXPECT_TRUE(p->getEmptyAreaFlags().empty()) << c.pszName;
    }
}

TEST(Picture, NegativeBordersCountAsZeroInTheEmptyAreaScan)
{
    auto pPicture = filled(4, 4, 0x00000000);
    pPicture->setAlphaChannel(true);
    pPicture->setHorzResizable(true);
    pPicture->setVertResizable(true);
    // The negative values are far larger than the picture, so using them as offsets would read
    // well outside the buffer. The scan takes them as 0, and the centre becomes rows 0 to 2 over
    // all four columns.
    pPicture->setFixedLeft(-100);
    pPicture->setFixedRight(-7);
    pPicture->setFixedTop(-1000000);
    pPicture->setFixedBottom(1);
    EXPECT_EQ(pPicture->getFixedLeft(), -100) << "stored as given";
    pPicture->getData()[0] = 0xFF000000;
    pPicture->initEmptyAreaFlags();
    // The opaque pixel (0, 0) lies in that centre and clears bit 4. Areas without any pixels count
    // as empty, so their bits stay set.
    ASSERT_EQ(pPicture->getEmptyAreaFlags().size(), 1u);
    // All centre, top band empty (no rows), bottom row empty but for nothing.
    EXPECT_EQ(pPicture->getEmptyAreaFlags()[0], 511u & ~(1u << 4));
}

TEST(Picture, EdgeCasesOfCompositing)
{
    using PictureTestSupport::numbered;
    using namespace Vel::UIA::PictureCombinerFunctors;
    // The result is 64 bits wide so that a case can return two 32-bit values, the first in the
    // upper half.
    struct tCase
    {
        const char* pszName;
        std::function<std::uint64_t()> compute;
        std::uint64_t uExpected;
    };
    const std::vector<tCase> collCases = {
        {"an opaque source composed exactly comes out unchanged",
         []
         {
             auto p = filled(1, 1, 0x40102030);
             p->setPixelUC(0, 0, 0xFFABCDEF);
             return std::uint64_t{p->getPixel(0, 0)};
         },
         0xFFABCDEF},
        {"alpha 0 over alpha 0 gives 0x00000000",
         []
         {
             auto p = filled(1, 1, 0x00FFFFFF);
             // The combined alpha is 0, so there is nothing to divide the colours by; the result
             // is plain 0 and the old 0x00FFFFFF is lost. The line runs skip such a colour and
             // would leave the pixel alone.
             p->setPixelUC(0, 0, 0x00123456);
             return std::uint64_t{p->getPixel(0, 0)};
         },
         0x00000000},
        {"a blend onto alpha 0 leaves the colour channels",
         []
         {
             auto pSource = filled(1, 1, 0xFFFFFFFF);
             auto p = filled(1, 1, 0x00123456);
             // By PixelReference::blend the weight is 255 × 0 = 0, and the rounding gives each
             // channel back unchanged: 0x12 becomes (4590 + 17 + 1) / 256 = 18.
             p->putPicture<BlendUsingAlpha>(0, 0, *pSource, 0);
             return std::uint64_t{p->getPixel(0, 0)};
         },
         0x00123456},
        {"frame 7 of 3 vertical frames is frame 2",
         []
         {
             auto pSource = numbered(1, 6);
             pSource->setNumAnimations(3);
             auto p = filled(1, 2, 0);
             // Each frame is 6 / 3 = 2 rows high, so frame 2 holds source rows 4 and 5, which the
             // green channel shows.
             p->putPicture<CopySource>(0, 0, *pSource, 7);
             return std::uint64_t{p->getPixel(0, 0)} << 32 | p->getPixel(0, 1);
         },
         std::uint64_t{0xFF000400} << 32 | 0xFF000500},
        {"a frame count of 1 draws the whole picture",
         []
         {
             auto pSource = numbered(1, 6);
             pSource->setNumAnimations(1);
             auto p = filled(1, 8, 0);
             // The destination is two rows taller than the source, so 6 changed pixels prove that
             // the whole source was drawn once, without repeating.
             p->putPicture<CopySource>(0, 0, *pSource, 7);
             return std::uint64_t(touched(*p, 0).size());
         },
         6},
        {"30 x 30 with borders of 10 into 70 x 30: the centre five times",
         []
         {
             auto pSource = numbered(30, 30);
             pSource->setHorzResizable(true);
             pSource->setFixedLeft(10);
             pSource->setFixedRight(10);
             auto p = filled(70, 30, 0);
             p->putStretched<CopySource>({0, 0, 70, 30}, *pSource, 0);
             std::uint64_t uRepeats = 0;
             // The centre covers 70 - 10 - 10 = 50 columns, five tiles of 10. Each tile must begin
             // with source column 10 (0x0A) in row 0 and end with column 19 (0x13) in row 29
             // (0x1D).
             for (int x = 10; x < 60; x += 10)
                 uRepeats +=
                     p->getPixel(x, 0) == 0xFF00000Au && p->getPixel(x + 9, 29) == 0xFF001D13u;
             return uRepeats;
         },
         5},
        {"into 15 x 30: the right border over columns 5 to 9",
         []
         {
             auto pSource = numbered(30, 30);
             pSource->setHorzResizable(true);
             pSource->setFixedLeft(10);
             pSource->setFixedRight(10);
             auto p = filled(15, 30, 0);
             // The borders need 20 columns but only 15 exist. The right border starts at 15 - 10 =
             // 5 and wins over the left one there, so column 4 shows source column 4 and column 5
             // shows source column 20 (0x14).
             p->putStretched<CopySource>({0, 0, 15, 30}, *pSource, 0);
             return std::uint64_t{p->getPixel(4, 0)} << 32 | p->getPixel(5, 0);
         },
         std::uint64_t{0xFF000004} << 32 | 0xFF000014},
        {"a tiling 5 columns left of the clip with a 4-column tile starts 1 into it",
         []
         {
             auto pSource = numbered(4, 1);
             auto p = filled(12, 1, 0);
             p->setClipRect({5, 0, 12, 1});
             // The tiling begins at column 0 and the clip at 5, so the first visible column is 5
             // mod 4 = 1 of the tile. Restarting the tile at the clip edge would show 0 instead.
             PictureCombiner<CopySource>(*p).combineAndRepeatSource(0, 0, 12, 1, *pSource, 0, 0, 4,
                                                                    1);
             return std::uint64_t{p->getPixel(5, 0)};
         },
         0xFF000001},
        {"a clip with an origin of (10, 10) never reaches left of it",
         []
         {
             auto p = filled(20, 20, 0);
             p->setOrigin({10, 10});
             p->setClipRect({-10, -10, 10, 10});
             p->fillArea(-10, -10, 20, 20, 0xFFFFFFFF);
             // The changed pixels are buffer columns and rows 10 to 19, 100 in all, and the clip's
             // left edge is 0 because it is relative to the origin.
             return std::uint64_t(touched(*p, 0).size()) << 32 |
                    std::uint32_t(p->getClipRect().left);
         },
         std::uint64_t{100} << 32 | 0},
        {"reallocData to a smaller size keeps the buffer, forced it is exact",
         []
         {
             auto p = filled(4, 4, 0);
             p->reallocData(2, 2, false);
             // The capacity is read before the forced call, which cuts the 64 bytes to 2 × 2 × 4 =
             // 16.
             const std::uint64_t uKept = p->getCapacity();
             p->reallocData(2, 2, true);
             return uKept << 32 | p->getCapacity();
         },
         std::uint64_t{64} << 32 | 16},
        {"cloneAndScale(2, 1) of 3 x 3 is 6 x 6 with every border doubled",
         []
         {
             auto pSource = numbered(3, 3);
             pSource->setFixedLeft(1);
             pSource->setFixedRight(1);
             pSource->setFixedTop(1);
             pSource->setFixedBottom(1);
             auto p = pSource->cloneAndScale(2.0f, Picture::eSamplingNearest);
             // Size and borders are packed as decimal digits, so 66 means 6 × 6 and 2222 means
             // four borders of 2; a single wrong border shows up in its own digit.
             return std::uint64_t(p->getWidth() * 10 + p->getHeight()) << 32 |
                    std::uint32_t(p->getFixedLeft() * 1000 + p->getFixedRight() * 100 +
                                  p->getFixedTop() * 10 + p->getFixedBottom());
         },
         std::uint64_t{66} << 32 | 2222},
    };
    for (const tCase& c : collCases)
        EXPECT_EQ(c.compute(), c.uExpected) << c.pszName;
}
