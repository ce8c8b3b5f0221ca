/*
 * Draws lines into small opaque black pictures in white and checks which pixels changed, as
 * reported by touched. Exact pixel lists pin down drawLineUC; its result on a larger picture then
 * serves as the expectation for drawLine, which has to cut lines at the picture and clip edges.
 * The anti-aliased drawLineAA is checked by channel values, which equal the coverage for white on
 * black, and by the bounds it has to keep.
 */
#include "ui-framework/Picture.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace Vel::UIA;
using PictureTestSupport::filled;
using PictureTestSupport::touched;

namespace
{

using Pixels = std::vector<std::pair<int, int>>;

// Orders by row, then by column, to match the order of the touched result, since the vectors are
// compared element by element. The list is taken by value, so the caller's stays as it was.
Pixels sorted(Pixels coll)
{
    std::sort(coll.begin(), coll.end(),
              [](auto a, auto b)
              { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
    return coll;
}

} // namespace

TEST(PictureLines, BresenhamInEveryOctant)
{
    // From (0, 0) towards (5, 2), ties stepping: the first octant; the others mirror and
    // transpose it.
    const Pixels collBase = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
    // The three bits of iOctant choose the transform: 1 mirrors x, 2 mirrors y, 4 swaps the axes.
    // Octant 5 swaps and mirrors x, so (5, 2) maps to (10 - 2, 10 + 5) = (8, 15).
    for (int iOctant = 0; iOctant < 8; ++iOctant)
    {
        const bool bSwap = (iOctant & 4) != 0;
        const int sx = (iOctant & 1) ? -1 : 1;
        const int sy = (iOctant & 2) ? -1 : 1;
        const auto map = [&](std::pair<int, int> p)
        {
            const int a = bSwap ? p.second : p.first;
            const int b = bSwap ? p.first : p.second;
            return std::pair<int, int>{10 + sx * a, 10 + sy * b};
        };
        Pixels collExpected;
        for (auto p : collBase)
            collExpected.push_back(map(p));
        // The end goes through the same map as the pixels but is missing from collBase, because
        // the end point is not drawn.
        const auto end = map({5, 2});
        auto pPicture = filled(21, 21, 0xFF000000);
        pPicture->drawLineUC(10, 10, end.first, end.second, 0xFFFFFFFF);
        EXPECT_EQ(touched(*pPicture, 0xFF000000), sorted(collExpected)) << "octant " << iOctant;
    }
}

TEST(PictureLines, TiesStepAndTheEndPointIsNotDrawn)
{
    // The exact rows at x = 1 and x = 3 are 0.5 and 1.5. Both ties step forward, to rows 1 and 2,
    // and (4, 2) is left out as the end.
    auto pPicture = filled(8, 8, 0xFF000000);
    pPicture->drawLineUC(0, 0, 4, 2, 0xFFFFFFFF);
    EXPECT_EQ(touched(*pPicture, 0xFF000000), (Pixels{{0, 0}, {1, 1}, {2, 1}, {3, 2}}));
    // With start and end equal, the excluded end point is the whole line, so nothing is drawn.
    auto pDot = filled(4, 4, 0xFF000000);
    pDot->drawLineUC(2, 2, 2, 2, 0xFFFFFFFF);
    EXPECT_TRUE(touched(*pDot, 0xFF000000).empty());
}

TEST(PictureLines, ClippedLinesDrawTheSamePixelsAsTheWholeLine)
{
    struct tLine
    {
        int xa, ya, xb, yb;
    };
    // The sixth and seventh lines pass the picture completely and expect an empty set; the last
    // one lies inside even the clip rectangle. The others cross one or more edges.
    const std::vector<tLine> collLines = {{-5, 2, 15, 2},   {-3, -3, 20, 20}, {12, -4, -6, 13},
                                          {4, -20, 6, 30},  {-30, 1, 40, 9},  {-2, -9, -1, 30},
                                          {-9, -9, -1, -1}, {3, 4, 6, 7}};
    for (bool bClip : {false, true})
    {
        for (const tLine& l : collLines)
        {
            // The whole line on a larger picture whose origin puts the small picture's
            // pixels at (50, 50).
            auto pWhole = filled(110, 110, 0xFF000000);
            // Coordinates here run from -30 to 40, so with the origin they fall between 20 and 90.
            // The whole line fits in 110 by 110 and drawLineUC needs no clipping.
            pWhole->setOrigin({50, 50});
            pWhole->drawLineUC(l.xa, l.ya, l.xb, l.yb, 0xFFFFFFFF);
            std::set<std::pair<int, int>> collExpected;
            // The clip rectangle is half open: {2, 2, 8, 8} admits columns and rows 2 to 7.
            const int iLow = bClip ? 2 : 0;
            const int iHigh = bClip ? 8 : 10;
            for (auto [x, y] : touched(*pWhole, 0xFF000000))
                if (x - 50 >= iLow && x - 50 < iHigh && y - 50 >= iLow && y - 50 < iHigh)
                    collExpected.insert({x - 50, y - 50});

            auto pPicture = filled(10, 10, 0xFF000000);
            if (bClip)
                pPicture->setClipRect({2, 2, 8, 8});
            // Cutting the line must not restart its stepping at the edge. A start rounded to the
            // edge would shift later steps and give other pixels than the whole line.
            pPicture->drawLine(l.xa, l.ya, l.xb, l.yb, 0xFFFFFFFF);
            const Pixels collTouched = touched(*pPicture, 0xFF000000);
            const std::set<std::pair<int, int>> collDrawn(collTouched.begin(), collTouched.end());
            EXPECT_EQ(collDrawn, collExpected)
                << l.xa << "," << l.ya << " to " << l.xb << "," << l.yb << " clip " << bClip;
        }
    }
}

TEST(PictureLines, DrawLineWithAnOriginStaysInsideThePicture)
{
    auto pPicture = filled(10, 10, 0xFF000000);
    pPicture->setOrigin({5, 5});
    // Row 4 from the origin is picture row 9, the last one, and x reaches past both sides, so
    // exactly the ten pixels of that row change.
    pPicture->drawLine(-100, 4, 100, 4, 0xFFFFFFFF);
    EXPECT_EQ(touched(*pPicture, 0xFF000000).size(), 10u);
}

TEST(PictureLines, AntiAliasedHorizontalLine)
{
    auto pPicture = filled(6, 5, 0xFF000000);
    pPicture->drawLineAA(0.0f, 2.0f, 4.0f, 2.0f, 0xFFFFFFFF);
    // Half coverage at both end columns, full coverage between, nothing on the row below
    // (its share is alpha 0 over an opaque pixel).
    EXPECT_EQ(pPicture->getPixel(0, 2), 0xFF7F7F7Fu);
    for (int x = 1; x < 4; ++x)
        EXPECT_EQ(pPicture->getPixel(x, 2), 0xFFFFFFFFu) << x;
    // Unlike in drawLineUC, the column of the end point is painted, at half coverage: 255 / 2 cut
    // to 127, or 0x7F.
    EXPECT_EQ(pPicture->getPixel(4, 2), 0xFF7F7F7Fu);
    EXPECT_EQ(touched(*pPicture, 0xFF000000).size(), 5u);
}

TEST(PictureLines, AntiAliasedLineSplitsCoverageBetweenTwoRows)
{
    auto pPicture = filled(8, 6, 0xFF000000);
    // A quarter of the way from row 2 to row 3 along the whole line.
    pPicture->drawLineAA(0.0f, 2.25f, 6.0f, 2.25f, 0xFFFFFFFF);
    // Column 3 lies well away from both ends, so only the split between the rows affects the
    // value. One channel is enough because the line is white.
    const std::uint32_t uUpper = pPicture->getPixel(3, 2) & 0xFF;
    const std::uint32_t uLower = pPicture->getPixel(3, 3) & 0xFF;
    EXPECT_GT(uUpper, uLower);
    // Three quarters of 255 is 191.25 and one quarter is 63.75; the tolerance of 1 leaves the
    // rounding open.
    EXPECT_NEAR(double(uUpper), 191.0, 1.0);
    EXPECT_NEAR(double(uLower), 63.0, 1.0);
}

TEST(PictureLines, AntiAliasedLinesStayInsideClipAndPicture)
{
    struct tCase
    {
        const char* pszName;
        bool bClip;
        float xa, ya, xb, yb;
    };
    // With clipping off the bounds are (0, 0, width, height) from the origin, within the
    // picture: the row below the last must never be written.
    const std::vector<tCase> collCases = {
        {"last row", false, -20.0f, 4.0f, 20.0f, 4.0f},
        {"steep through the corner", false, 4.0f, -30.0f, 4.7f, 30.0f},
        {"clip", true, -20.0f, -20.0f, 20.0f, 20.0f},
        {"huge", false, -1.0e30f, 0.0f, 1.0e30f, 1.0f},
    };
    for (const tCase& c : collCases)
    {
        auto pPicture = filled(10, 10, 0xFF000000);
        pPicture->setOrigin({5, 5});
        // From the origin at (5, 5) the clip reaches picture columns and rows 3 to 7. Its negative
        // part admits nothing, though: the checks below still demand at least 5, the origin
        // itself.
        if (c.bClip)
            pPicture->setClipRect({-2, -2, 3, 3});
        // The end points of the huge case do not fit an int, so they must be cut down before they
        // are turned into pixel positions.
        pPicture->drawLineAA(c.xa, c.ya, c.xb, c.yb, 0xFFFFFFFF);
        for (auto [x, y] : touched(*pPicture, 0xFF000000))
        {
            EXPECT_GE(x, 5) << c.pszName;
            EXPECT_GE(y, 5) << c.pszName;
            if (c.bClip)
            {
                EXPECT_LT(x, 8) << c.pszName;
                EXPECT_LT(y, 8) << c.pszName;
            }
        }
    }
}
