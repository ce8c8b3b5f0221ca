/*
 * Draws small pictures whose pixels encode their own position and checks which source pixel
 * arrives at which destination pixel. The tests go from selecting a frame and cutting rectangles,
 * through tiling, to nine-slice stretching, where borders keep their size and the centre repeats.
 * Mostly a copying functor is used so that positions can be read back directly; blending and
 * dyeing are compared with separate reference functions. Many tests also count the pixels that
 * differ from the background, which reveals drawing outside the expected area.
 */
#include "ui-framework/PictureCombiner.h"

#include "PictureTestSupport.h"
#include "PixelReference.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vel::UIA;
using namespace Vel::UIA::PictureCombinerFunctors;
using PictureTestSupport::filled;
using PictureTestSupport::numbered;
using PictureTestSupport::touched;
using Vel::GP::Rect;

namespace
{

/// Column x of a numbered source at row y.
std::uint32_t at(int x, int y)
{
    // Packs the row into the green byte and the column into the blue one, so at(2, 7) is
    // 0xFF000702. The full alpha keeps even at(0, 0) different from a background of 0.
    return 0xFF000000 | std::uint32_t(y) << 8 | std::uint32_t(x);
}

} // namespace

TEST(PictureCombiner, PutPictureSelectsTheFrame)
{
    struct tCase
    {
        unsigned uFrames;
        unsigned uIndex;
        int iSourceTop;
        int iHeight;
    };
    // Three frames in 12 rows are 4 rows each. Index 7 is held at the last frame, whose top is row
    // 8, and does not wrap round to frame 1. With 0 or 1 frames the whole height is drawn whatever
    // the index.
    const std::vector<tCase> collCases = {
        {3, 7, 8, 4}, {3, 1, 4, 4}, {3, 0, 0, 4}, {0, 2, 0, 12}, {1, 2, 0, 12}};
    for (const tCase& c : collCases)
    {
        auto pSource = numbered(3, 12);
        pSource->setNumAnimations(c.uFrames);
        // Larger than the source on all sides, so that stray pixels around the target have room to
        // show.
        auto pDest = filled(5, 14, 0);
        pDest->putPicture<CopySource>(1, 1, *pSource, c.uIndex);
        // Together with the two corner checks this pins both the size and the position of the
        // drawn frame.
        EXPECT_EQ(touched(*pDest, 0).size(), std::size_t(3 * c.iHeight))
            << c.uFrames << " " << c.uIndex;
        EXPECT_EQ(pDest->getPixel(1, 1), at(0, c.iSourceTop));
        EXPECT_EQ(pDest->getPixel(3, c.iHeight), at(2, c.iSourceTop + c.iHeight - 1));
    }
}

TEST(PictureCombiner, PutPictureTakesASourceRectangleInsideTheFrame)
{
    auto pSource = numbered(12, 3);
    pSource->setNumAnimations(3);
    pSource->setHorizontalAnimation(true);
    auto pDest = filled(6, 6, 0);
    // Relative to the frame, with right and bottom exclusive. Frame 1 starts at column 12 / 3 = 4,
    // so the first pixel comes from column 4 + 1 = 5, and 2 × 2 pixels are drawn.
    const Rect part{1, 1, 3, 3};
    pDest->putPicture<CopySource>(0, 0, *pSource, 1, &part);
    EXPECT_EQ(pDest->getPixel(0, 0), at(5, 1));
    EXPECT_EQ(pDest->getPixel(1, 1), at(6, 2));
    EXPECT_EQ(touched(*pDest, 0).size(), 4u);
    // Frame 2 starts at column 8, and 8 more lead to column 16 of a source only 12 wide.
    const Rect beyond{8, 0, 10, 1};
    pDest->clear(0);
    pDest->putPicture<CopySource>(0, 0, *pSource, 2, &beyond);
    EXPECT_TRUE(touched(*pDest, 0).empty()) << "left beyond the source width";
}

TEST(PictureCombiner, BlendOntoTransparentDestinationKeepsItsColour)
{
    auto pSource = filled(4, 4, 0xFFFFFFFF);
    // An alpha of 0 over a visible colour value: even an opaque white source must change neither.
    auto pDest = filled(4, 4, 0x00123456);
    pDest->putPicture<BlendUsingAlpha>(0, 0, *pSource, 0);
    // touched lists the pixels that differ from the given colour, so an empty result means the
    // picture is unchanged.
    EXPECT_TRUE(touched(*pDest, 0x00123456).empty());
    auto pHalf = filled(4, 4, 0x80102030);
    pHalf->putPicture<BlendUsingAlpha>(0, 0, *pSource, 0);
    EXPECT_EQ(pHalf->getPixel(3, 3), PixelReference::blend(0xFFFFFFFF, 0x80102030));
}

TEST(PictureCombiner, CombineCutsBothSidesAlike)
{
    struct tCase
    {
        const char* pszName;
        int x, y, w, h, sx, sy;
        std::size_t uTouched;
        int iFirstX, iFirstY; // the destination pixel of the first transferred one
        std::uint32_t uFirst;
    };
    // A 4 × 4 source into a 6 × 6 destination without clip.
    const std::vector<tCase> collCases = {
        {"inside", 1, 1, 2, 2, 1, 1, 4, 1, 1, at(1, 1)},
        {"target over the left edge", -2, 0, 4, 1, 0, 0, 2, 0, 0, at(2, 0)},
        {"source over its left edge", 2, 0, 4, 1, -2, 0, 2, 4, 0, at(0, 0)},
        {"source past its far edge", 0, 0, 4, 4, 2, 3, 2, 0, 0, at(2, 3)},
        {"target past the far edge", 4, 5, 4, 4, 0, 0, 2, 4, 5, at(0, 0)},
        {"source wholly outside", 0, 0, 2, 2, 10, 10, 0, 0, 0, 0},
        {"target wholly outside", -10, 0, 2, 2, 0, 0, 0, 0, 0, 0},
        {"huge sizes", -2147483000, -2147483000, 2147483000, 2147483000, 0, 0, 0, 0, 0, 0},
    };
    for (const tCase& c : collCases)
    {
        auto pSource = numbered(4, 4);
        auto pDest = filled(6, 6, 0);
        PictureCombiner<CopySource>(*pDest).combine(c.x, c.y, c.w, c.h, *pSource, c.sx, c.sy);
        EXPECT_EQ(touched(*pDest, 0).size(), c.uTouched) << c.pszName;
        // Without a transferred pixel there is no first one to compare.
        if (c.uTouched)
        {
            EXPECT_EQ(pDest->getPixel(c.iFirstX, c.iFirstY), c.uFirst) << c.pszName;
        }
    }
}

TEST(PictureCombiner, TilingIsAnchoredAtTheTargetWhateverTheClipCutsOff)
{
    auto pSource = numbered(4, 3);
    auto pDest = filled(20, 10, 0);
    // The last two values are the exclusive right and bottom edges, so columns from 5 and rows
    // from 2 may be drawn.
    pDest->setClipRect({5, 2, 20, 10});
    // The target starts 5 columns and 2 rows before the clip; the tile is 4 × 3.
    PictureCombiner<CopySource>(*pDest).combineAndRepeatSource(0, 0, 13, 7, *pSource, 0, 0, 4, 3);
    // The pattern counts from the target's origin and not from the clip: column 5 shows tile
    // column 5 % 4 = 1, and row 2 shows tile row 2.
    for (int y = 2; y < 7; ++y)
        for (int x = 5; x < 13; ++x)
            EXPECT_EQ(pDest->getPixel(x, y), at(x % 4, y % 3)) << x << "," << y;
    EXPECT_EQ(pDest->getPixel(5, 2), at(1, 2)) << "one column into the tile";
    // 13 - 5 columns by 7 - 2 rows are left of the target.
    EXPECT_EQ(touched(*pDest, 0).size(), 8u * 5u);
}

TEST(PictureCombiner, EmptyOrInvertedTilesDrawNothing)
{
    struct tCase
    {
        int iTileWidth;
        int iTileHeight;
    };
    // One dimension of 0 or less is enough to draw nothing, even when the other one is usable.
    for (const tCase& c : std::vector<tCase>{{0, 3}, {3, 0}, {-4, 3}, {3, -1}, {0, 0}})
    {
        auto pSource = numbered(4, 4);
        auto pDest = filled(8, 8, 0);
        PictureCombiner<CopySource>(*pDest).combineAndRepeatSource(0, 0, 8, 8, *pSource, 0, 0,
                                                                   c.iTileWidth, c.iTileHeight);
        EXPECT_TRUE(touched(*pDest, 0).empty()) << c.iTileWidth << "x" << c.iTileHeight;
    }
}

TEST(PictureCombiner, TilesFromOutsideTheSourceAreCutToIt)
{
    auto pSource = numbered(4, 4);
    auto pDest = filled(8, 8, 0);
    // Blends the same partly outside tile first. Its result is cleared before the checks, so this
    // call only has to run to its end.
    PictureCombiner<BlendUsingAlpha>(*pDest).combineAndRepeatSource(0, 0, 8, 8, *pSource, 2, 2, 4,
                                                                    4);
    // Only the tile's top-left 2 × 2 lies inside the source.
    pDest->clear(0xFF000000);
    PictureCombiner<CopySource>(*pDest).combineAndRepeatSource(0, 0, 8, 8, *pSource, 2, 2, 4, 4);
    // Two by two tiles fit into 8 × 8, and each supplies 2 × 2 pixels, which makes 16.
    EXPECT_EQ(touched(*pDest, 0xFF000000).size(), 4u * 4u);
    // The second tile in both directions starts here, still at a distance of 4: the cut does not
    // move the tiles closer together.
    EXPECT_EQ(pDest->getPixel(4, 4), at(2, 2));
    // Lies within the first tile but would need source column 4, which does not exist, so the
    // background stays.
    EXPECT_EQ(pDest->getPixel(2, 2), 0xFF000000u);
}

TEST(PictureCombiner, NineSliceRepeatsTheCentreBetweenTheBorders)
{
    auto pSource = numbered(30, 30);
    pSource->setHorzResizable(true);
    // Borders of 10 leave source columns 10 to 19 as the centre. Only the width is resizable, and
    // the target keeps the natural height of 30.
    pSource->setFixedLeft(10);
    pSource->setFixedRight(10);
    auto pDest = filled(80, 30, 0);
    pDest->putStretched<CopySource>({0, 0, 70, 30}, *pSource, 0);
    for (int x = 0; x < 70; ++x)
    {
        // The right border starts at 70 - 10 = 60 and comes from column 20, hence x - 40. In
        // between, column 37 shows 10 + 27 % 10 = 17.
        const int iSourceX = x < 10 ? x : x >= 60 ? x - 40 : 10 + (x - 10) % 10;
        EXPECT_EQ(pDest->getPixel(x, 7), at(iSourceX, 7)) << x;
    }
    EXPECT_EQ(touched(*pDest, 0).size(), 70u * 30u);
    EXPECT_FALSE(pDest->isClipActive()) << "clip state restored";

    // Narrower than the borders: no centre, the right border over the left one's columns 5-9.
    auto pNarrow = filled(20, 30, 0);
    pNarrow->putStretched<CopySource>({0, 0, 15, 30}, *pSource, 0);
    // The right border starts at 15 - 10 = 5 and reads from source column 20, hence x + 15.
    for (int x = 0; x < 15; ++x)
        EXPECT_EQ(pNarrow->getPixel(x, 3), at(x < 5 ? x : x + 15, 3)) << x;
    EXPECT_EQ(touched(*pNarrow, 0).size(), 15u * 30u);
}

TEST(PictureCombiner, NineSliceCornersEdgesAndCentre)
{
    auto pSource = numbered(9, 9);
    pSource->setHorzResizable(true);
    pSource->setVertResizable(true);
    pSource->setFixedLeft(2);
    pSource->setFixedRight(3);
    pSource->setFixedTop(1);
    pSource->setFixedBottom(2);
    auto pDest = filled(20, 20, 0);
    // Cuts nothing off, but sets an active clip that the stretching has to put back afterwards.
    pDest->setClipRect({0, 0, 20, 20});
    pDest->putStretched<CopySource>({1, 1, 19, 15}, *pSource, 0);
    // Maps a target position to the source along one axis. Across 18 columns with borders 2 and 3,
    // column 15 is in the right border and gives 15 - (18 - 9) = 6, while column 7 is in the
    // centre and gives 2 + 5 % 4 = 3.
    const auto sourceIndex = [](int i, int iLow, int iCentre, int iLength, int iHigh) {
        return i < iLow               ? i
               : i >= iLength - iHigh ? i - (iLength - 9)
                                      : iLow + (i - iLow) % iCentre;
    };
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 18; ++x)
            EXPECT_EQ(pDest->getPixel(x + 1, y + 1),
                      at(sourceIndex(x, 2, 4, 18, 3), sourceIndex(y, 1, 6, 14, 2)))
                << x << "," << y;
    EXPECT_EQ(touched(*pDest, 0).size(), 18u * 14u);
    EXPECT_TRUE(pDest->isClipActive());
    EXPECT_EQ(pDest->getClipRect(), (Rect{0, 0, 20, 20}));
}

TEST(PictureCombiner, NineSliceAtFullSizeAndWithoutResizableBits)
{
    auto pSource = numbered(6, 6);
    pSource->setVertResizable(true);
    pSource->setFixedTop(2);
    auto pDest = filled(10, 10, 0);
    // The target has the source's own size of 6 × 6, so nothing needs repeating and all 36 pixels
    // arrive once.
    pDest->putStretched<CopySource>({2, 2, 8, 8}, *pSource, 0);
    EXPECT_EQ(pDest->getPixel(2, 2), at(0, 0));
    EXPECT_EQ(touched(*pDest, 0).size(), 36u);

    auto pPlain = numbered(6, 6);
    auto pClipped = filled(10, 10, 0);
    const Rect clip{0, 0, 4, 4};
    // Without a resizable direction the 8 × 8 target does not enlarge the picture. Drawn at 1,1
    // and cut at 4, it leaves 3 × 3 pixels.
    pClipped->putStretched<CopySource>({1, 1, 9, 9}, *pPlain, 0, &clip);
    EXPECT_EQ(touched(*pClipped, 0).size(), 9u) << "natural size, cut to the clip";
    EXPECT_FALSE(pClipped->isClipActive());
}

TEST(PictureCombiner, NineSliceSkipsAreasMarkedEmpty)
{
    // A ring with a transparent centre over a transparent destination: composing the centre
    // would turn the destination's colour to 0; the empty-area flag skips it.
    for (bool bFlags : {false, true})
    {
        auto pSource = filled(6, 6, 0xFF0000FF);
        pSource->setAlphaChannel(true);
        pSource->setAreaColor({2, 2, 4, 4}, 0x00000000);
        pSource->setHorzResizable(true);
        pSource->setVertResizable(true);
        // Sets the four borders to 2 through member function pointers, so the centre is exactly
        // the transparent square.
        for (auto pSet : {&Picture::setFixedLeft, &Picture::setFixedRight, &Picture::setFixedTop,
                          &Picture::setFixedBottom})
            (pSource.get()->*pSet)(2);
        if (bFlags)
            pSource->initEmptyAreaFlags();
        auto pDest = filled(12, 12, 0x00ABCDEF);
        pDest->putStretched<CopySource>({0, 0, 12, 12}, *pSource, 0);
        // The colour under an alpha of 0 shows whether the centre was written: it survives only
        // when the flags let the centre be skipped.
        EXPECT_EQ(pDest->getPixel(6, 6), bFlags ? 0x00ABCDEFu : 0x00000000u);
        // The left edge is opaque and must be drawn in both runs.
        EXPECT_EQ(pDest->getPixel(0, 6), 0xFF0000FFu);
    }
}

TEST(PictureCombiner, NegativeBordersStayInsideTheFrame)
{
    auto pSource = numbered(8, 8);
    pSource->setHorzResizable(true);
    pSource->setVertResizable(true);
    pSource->setFixedLeft(-5);
    pSource->setFixedTop(-3);
    pSource->setFixedRight(2);
    pSource->setFixedBottom(-1000);
    auto pDest = filled(20, 20, 0);
    pDest->putStretched<CopySource>({0, 0, 20, 20}, *pSource, 0);
    // Left, top and bottom count as 0: the centre is columns 0-5 of the source, repeated.
    EXPECT_EQ(pDest->getPixel(0, 0), at(0, 0));
    // Column 6 wraps round the 6-column centre to 0. No rows are fixed, so all 8 repeat and row 9
    // shows row 1.
    EXPECT_EQ(pDest->getPixel(6, 9), at(0, 1));
    // The right border of 2 starts at target column 18, so column 19 is source column 7, and row
    // 19 % 8 is 3.
    EXPECT_EQ(pDest->getPixel(19, 19), at(7, 3));
    EXPECT_EQ(touched(*pDest, 0).size(), 400u);
}

TEST(PictureCombiner, DyeThroughAStretchedMask)
{
    // A uniform alpha makes the expected colour the same in all pixels, wherever the mask's
    // borders and centre fall.
    auto pMask = filled(6, 6, 0x80000000);
    pMask->setAlphaChannel(true);
    pMask->setHorzResizable(true);
    pMask->setFixedLeft(1);
    pMask->setFixedRight(1);
    auto pDest = filled(10, 6, 0xFF102030);
    // This functor carries the dye colour, so a ready-made one is handed to the combiner.
    const DyeUsingAlphaMask dye(0xFFFF8000);
    PictureCombiner<DyeUsingAlphaMask>(*pDest, dye)
        .combineStretchedApplySourceAnimation({0, 0, 10, 6}, *pMask, 0, nullptr);
    // An empty result means the whole 10 × 6 area holds the reference colour, including the
    // columns beyond the mask's own 6.
    EXPECT_TRUE(touched(*pDest, PixelReference::dye(0x80000000, 0xFFFF8000, 0xFF102030)).empty());
}
