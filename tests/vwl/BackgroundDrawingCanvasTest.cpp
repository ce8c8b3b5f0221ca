/*
 * Draws on a canvas in logical units and compares the physical pixels of its picture with exact
 * expectations. Most tests take a paper-coloured canvas from makeCanvas, call a drawing method and
 * hand the picture to pixelsAre, which wants one colour inside a rectangle and another everywhere
 * else. Source rectangles are checked with a picture whose pixels encode their own position, and
 * text by the bounding box of its ink, since the tests do not fix the shapes of glyphs.
 */
#include "vwl/BackgroundDrawingCanvas.h"

#include "TestWidgets.h"
#include "ui-framework/Font.h"
#include "ui-framework/FontEngine.h"
#include "vwl/LazyPicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

using namespace Vel::VWL;
using Vel::GP::Point;
using Vel::GP::Rect;
using Vel::UIA::Picture;
using Vel::VWL::TestSupport::caseName;

namespace
{

// Both colours are opaque, so full coverage gives exactly the ink, and neither is 0, the value of
// a cleared new buffer, so lost paper can be told from kept paper.
constexpr std::uint32_t kInk = 0xFF0000FF;
constexpr std::uint32_t kPaper = 0xFF336699;

/// The pixels of the picture inside `rect` equal `uInside`, all others `uOutside`.
::testing::AssertionResult pixelsAre(const Picture& picture, const Rect& rect,
                                     std::uint32_t uInside, std::uint32_t uOutside)
{
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            // An empty rectangle contains no point: passing `{}` demands uOutside for the whole
            // picture, and uInside no longer matters.
            const std::uint32_t uWant = rect.contains(Point{x, y}) ? uInside : uOutside;
            if (picture.getPixel(x, y) != uWant)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is 0x" << std::hex
                       << picture.getPixel(x, y) << ", want 0x" << uWant;
        }
    return ::testing::AssertionSuccess();
}

/// A canvas of the logical size at the factor, cleared to paper.
std::unique_ptr<BackgroundDrawingCanvas> makeCanvas(float fScale, Point size)
{
    auto up = std::make_unique<BackgroundDrawingCanvas>();
    // The factor comes first so that onSize already allocates the physical size, and the clear
    // comes last because a new size or factor leaves the pixels at 0.
    up->setBackingScaleFactor(fScale);
    up->onSize(size);
    up->clear(kPaper);
    return up;
}

// Scaling ------------------------------------------------------------------------------------

struct tScaleCase
{
    const char* pszName;
    float fScale;
    Rect logical;
    Rect physical;
};

class CanvasScaleTest : public ::testing::TestWithParam<tScaleCase>
{
};

TEST_P(CanvasScaleTest, FillRectScalesEachEdge)
{
    const auto upCanvas = makeCanvas(GetParam().fScale, {10, 10});
    upCanvas->fillRect(GetParam().logical, kInk);
    EXPECT_TRUE(pixelsAre(upCanvas->getPicture(), GetParam().physical, kInk, kPaper));
}

TEST_P(CanvasScaleTest, SetAreaColorScalesEachEdge)
{
    const auto upCanvas = makeCanvas(GetParam().fScale, {10, 10});
    // Colour 0 shows that the area is overwritten: blending a fully transparent colour would leave
    // the paper.
    upCanvas->setAreaColor(GetParam().logical, 0x00000000);
    EXPECT_TRUE(pixelsAre(upCanvas->getPicture(), GetParam().physical, 0, kPaper));
}

// Halves round away from zero: the odd case has the edges 1.5, 4.5, 4.5 and 7.5, which become 2,
// 5, 5 and 8. In the case before, a width scaled by itself, 3 × 1.5 = 4.5, would round to 5
// instead of 4.
INSTANTIATE_TEST_SUITE_P(
    Factors, CanvasScaleTest,
    ::testing::Values(tScaleCase{"One", 1.0f, {1, 1, 4, 4}, {1, 1, 4, 4}},
                      tScaleCase{"Two", 2.0f, {1, 1, 4, 4}, {2, 2, 8, 8}},
                      // lroundf(1.5) is 2, lroundf(6.0) is 6: the width is the edges' difference.
                      tScaleCase{"OneAndAHalf", 1.5f, {1, 1, 4, 4}, {2, 2, 6, 6}},
                      tScaleCase{"OneAndAHalfOdd", 1.5f, {1, 3, 3, 5}, {2, 5, 5, 8}}),
    caseName<tScaleCase>);

struct tOriginCase
{
    const char* pszName;
    float fScale;
    Point origin;
    Point scaled;
};

class CanvasOriginTest : public ::testing::TestWithParam<tOriginCase>
{
};

TEST_P(CanvasOriginTest, StoredScaledAndReadBackLogical)
{
    const auto upCanvas = makeCanvas(GetParam().fScale, {20, 20});
    upCanvas->setOrigin(GetParam().origin);
    EXPECT_EQ(upCanvas->getScaledOrigin(), GetParam().scaled);
    EXPECT_EQ(upCanvas->getPicture().getOrigin(), GetParam().scaled);
    // The rounding has to be undone: at 1.5 the origin (3, 5) is stored as (5, 8), and 5 / 1.5 is
    // 3.33, 8 / 1.5 is 5.33, yet the logical values must come back exactly.
    EXPECT_EQ(upCanvas->getOrigin(), GetParam().origin);
    upCanvas->resetOrigin();
    EXPECT_EQ(upCanvas->getOrigin(), (Point{0, 0}));
    EXPECT_EQ(upCanvas->getPicture().getOrigin(), (Point{0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Factors, CanvasOriginTest,
                         ::testing::Values(tOriginCase{"Two", 2.0f, {3, 5}, {6, 10}},
                                           tOriginCase{"OneAndAHalf", 1.5f, {3, 5}, {5, 8}}),
                         caseName<tOriginCase>);

TEST(CanvasOrigin, DrawingIsRelativeToTheOrigin)
{
    const auto upCanvas = makeCanvas(2.0f, {10, 10});
    upCanvas->setOrigin({2, 1});
    upCanvas->fillRect({0, 0, 1, 1}, kInk);
    EXPECT_TRUE(pixelsAre(upCanvas->getPicture(), {4, 2, 6, 4}, kInk, kPaper));
}

// Sizing -------------------------------------------------------------------------------------

TEST(CanvasSize, SameSizeKeepsThePixelsNewSizeClears)
{
    const auto upCanvas = makeCanvas(2.0f, {6, 4});
    ASSERT_EQ(upCanvas->getPicture().getWidth(), 12);
    ASSERT_EQ(upCanvas->getPicture().getHeight(), 8);
    upCanvas->onSize({6, 4});
    EXPECT_TRUE(pixelsAre(upCanvas->getPicture(), {}, 0, kPaper));
    upCanvas->onSize({5, 4});
    EXPECT_EQ(upCanvas->getPicture().getWidth(), 10);
    EXPECT_EQ(upCanvas->getLogicalSize(), (Point{5, 4}));
    EXPECT_TRUE(pixelsAre(upCanvas->getPicture(), {}, 0, 0));
}

TEST(CanvasSize, NewFactorReallocatesClearsAndKeepsTheOrigin)
{
    const auto upCanvas = makeCanvas(1.0f, {6, 4});
    upCanvas->setOrigin({1, 1});
    upCanvas->setBackingScaleFactor(1.0f);
    EXPECT_TRUE(pixelsAre(upCanvas->getPicture(), {}, 0, kPaper));
    upCanvas->setBackingScaleFactor(1.5f);
    EXPECT_EQ(upCanvas->getPicture().getWidth(), 9);
    EXPECT_EQ(upCanvas->getPicture().getHeight(), 6);
    EXPECT_TRUE(pixelsAre(upCanvas->getPicture(), {}, 0, 0));
    // The canvas keeps the scaled origin computed at factor 1, although 1 × 1.5 would round to 2,
    // while the picture's own origin is back at 0. The next setOrigin makes the two agree again.
    EXPECT_EQ(upCanvas->getScaledOrigin(), (Point{1, 1}));
    EXPECT_EQ(upCanvas->getPicture().getOrigin(), (Point{0, 0}));
}

TEST(CanvasSize, APictureOwnedElsewhereKeepsItsSize)
{
    Picture picture;
    picture.setSize(3, 3, true);
    picture.clear(kPaper);
    {
        // Built on an existing picture, the canvas draws into that very object, and onSize neither
        // resizes nor clears it. The inner scope destroys the canvas before the last checks, so
        // they also show that the picture outlives it.
        BackgroundDrawingCanvas canvas(picture);
        canvas.onSize({8, 8});
        EXPECT_EQ(&canvas.getPicture(), &picture);
    }
    EXPECT_EQ(picture.getWidth(), 3);
    EXPECT_TRUE(pixelsAre(picture, {}, 0, kPaper));
}

// Pixels and lines ---------------------------------------------------------------------------

TEST(CanvasPixel, StaysInsideTheBufferWhenTheOriginMoves)
{
    // Without a clip the clip rectangle is the picture's size from the origin; a pixel
    // inside it may still lie past the buffer (AddressSanitizer watches the write).
    const auto upCanvas = makeCanvas(1.0f, {10, 10});
    upCanvas->setOrigin({8, 8});
    // 8 + 5 is 13, past the last index 9, though 5 is inside the 10 × 10 clip; the later (1, 1)
    // lands on 9, the last pixel of the buffer.
    upCanvas->setPixel({5, 5}, kInk);
    EXPECT_TRUE(pixelsAre(upCanvas->getPicture(), {}, 0, kPaper));
    upCanvas->setPixel({1, 1}, kInk);
    EXPECT_TRUE(pixelsAre(upCanvas->getPicture(), {9, 9, 10, 10}, kInk, kPaper));
}

TEST(CanvasPixel, HonoursTheClip)
{
    const auto upCanvas = makeCanvas(2.0f, {10, 10});
    upCanvas->setClip({2, 2, 3, 3});
    upCanvas->setPixel({1, 1}, kInk);
    upCanvas->setPixel({2, 2}, kInk);
    // One logical point colours one physical pixel, (4, 4), not the 2 × 2 block that fillRect
    // covers for one unit.
    EXPECT_TRUE(pixelsAre(upCanvas->getPicture(), {4, 4, 5, 5}, kInk, kPaper));
}

struct tStrokeCase
{
    const char* pszName;
    std::function<void(Canvas&)> fnDraw;
    /// Physical pixels of full coverage; nothing outside `reach` changes.
    Rect covered;
    // Pixels inside `reach` but outside `covered` go unchecked, which leaves room for partly
    // covered edges; where both are equal, the check is exact.
    Rect reach;
};

class CanvasStrokeTest : public ::testing::TestWithParam<tStrokeCase>
{
};

TEST_P(CanvasStrokeTest, OneLogicalUnitWideAndBlindToTheClip)
{
    const auto upCanvas = makeCanvas(2.0f, {10, 6});
    // The clip is (0, 0, 2, 2) in pixels and none of the strokes in the table touches it, so the
    // ink found shows that at this factor strokes ignore the clip.
    upCanvas->setClip({0, 0, 1, 1});
    GetParam().fnDraw(*upCanvas);
    const Picture& picture = upCanvas->getPicture();
    const Rect& covered = GetParam().covered;
    const Rect& reach = GetParam().reach;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const std::uint32_t uPixel = picture.getPixel(x, y);
            if (covered.contains(Point{x, y}))
            {
                EXPECT_EQ(uPixel, kInk) << x << ", " << y;
            }
            else if (!reach.contains(Point{x, y}))
            {
                EXPECT_EQ(uPixel, kPaper) << x << ", " << y;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(AtFactorTwo, CanvasStrokeTest,
                         ::testing::Values(
                             // Length 3 from (1, 1): x 2 to 8, centred on row 2.
                             tStrokeCase{"Horizontal",
                                         [](Canvas& c) {
                                             c.drawLineH({1, 1}, 3, kInk);
                                         },
                                         {2, 1, 8, 3},
                                         {2, 1, 8, 3}},
                             tStrokeCase{"Vertical",
                                         [](Canvas& c) {
                                             c.drawLineV({2, 0}, 2, kInk);
                                         },
                                         {3, 0, 5, 4},
                                         {3, 0, 5, 4}},
                             tStrokeCase{"Line",
                                         [](Canvas& c) {
                                             // Centred on y = 4; the end x, 5 × 2 = 10, is
                                             // exclusive, so the stroke has no cap beyond its end
                                             // point.
                                             c.drawLine({1, 2}, {5, 2}, kInk, false);
                                         },
                                         {2, 3, 10, 5},
                                         {2, 3, 10, 5}},
                             tStrokeCase{"MovedByTheOrigin",
                                         [](Canvas& c)
                                         {
                                             c.setOrigin({1, 1});
                                             c.drawLineH({0, 0}, 2, kInk);
                                         },
                                         {2, 1, 6, 3},
                                         {2, 1, 6, 3}},
                             // Truncated products: (0.75 × 2, 1.6 × 2) → (1, 3).
                             tStrokeCase{"AntiAliased",
                                         [](Canvas& c)
                                         { c.drawLineAA(0.75f, 1.6f, 4.0f, 1.6f, kInk); },
                                         {1, 2, 8, 4},
                                         {1, 2, 8, 4}}),
                         caseName<tStrokeCase>);

TEST(CanvasStroke, PartlyCoveredRowsBlend)
{
    // At 1.5 the stroke is 1.5 pixels wide around row 3 (lroundf(2 × 1.5)): rows 2 and 3 are
    // three quarters covered; the length is scaled by the truncated factor, 4 × 1.
    const auto upCanvas = makeCanvas(1.5f, {10, 6});
    upCanvas->clear(0xFF000000);
    upCanvas->drawLineH({0, 2}, 4, 0xFFFFFFFF);
    const Picture& picture = upCanvas->getPicture();
    for (const int y : {2, 3})
        for (int x = 0; x < 4; ++x)
        {
            // The stroke spans y 2.25 to 3.75, three quarters of each row; 0.75 × 255 is about
            // 191, or 0xBF, and the tolerance takes up rounding in the blend.
            EXPECT_NEAR(int(picture.getPixel(x, y) & 0xFF), 0xC0, 4) << x << ", " << y;
        }
    for (int x = 0; x < 6; ++x)
    {
        EXPECT_EQ(picture.getPixel(x, 1), 0xFF000000u);
        EXPECT_EQ(picture.getPixel(x, 4), 0xFF000000u);
    }
    // The first pixel past the length: 4 × 1 ends at x 4, whereas 4 × 1.5 would have reached x 6.
    EXPECT_EQ(picture.getPixel(4, 2), 0xFF000000u);
}

TEST(CanvasStroke, FarEndPointsDrawNothing)
{
    const auto upCanvas = makeCanvas(2.0f, {10, 6});
    // An enormous length, an infinite end and a start about a million units to the left: each
    // stroke would show if it were cut to the picture, so untouched paper means it is dropped
    // whole.
    upCanvas->drawLineH({1, 1}, std::numeric_limits<std::int32_t>::max(), kInk);
    upCanvas->drawLineAA(0.0f, 1.0f, std::numeric_limits<float>::infinity(), 1.0f, kInk);
    upCanvas->drawLine({-(1 << 20), 1}, {5, 1}, kInk, false);
    EXPECT_TRUE(pixelsAre(upCanvas->getPicture(), {}, 0, kPaper));
}

TEST(CanvasLines, FactorOneDrawsThroughThePictureAndItsClip)
{
    const auto upCanvas = makeCanvas(1.0f, {10, 6});
    upCanvas->setClip({0, 0, 4, 6});
    // At factor 1 the clip counts, unlike in CanvasStrokeTest: length 6 from x 1 would end at 7,
    // and the clip cuts it at 4.
    upCanvas->drawLineH({1, 1}, 6, kInk);
    EXPECT_TRUE(pixelsAre(upCanvas->getPicture(), {1, 1, 4, 2}, kInk, kPaper));
}

// Pictures -----------------------------------------------------------------------------------

std::shared_ptr<Picture> numbered(int iWidth, int iHeight)
{
    // Each pixel names its own position, y in the second lowest byte and x in the lowest:
    // 0xFF000302 is x 2, y 3. This holds up to 256 in each direction.
    auto sp = std::make_shared<Picture>();
    sp->setSize(iWidth, iHeight, true);
    for (int y = 0; y < iHeight; ++y)
        for (int x = 0; x < iWidth; ++x)
            sp->getData()[y * iWidth + x] = 0xFF000000u | std::uint32_t(y) << 8 | std::uint32_t(x);
    return sp;
}

TEST(CanvasPicture, SourceRectangleScaledForPicturesNotForLazyOnes)
{
    const auto spSource = numbered(8, 8);
    const Rect source{1, 1, 2, 2};

    const auto upPlain = makeCanvas(2.0f, {6, 6});
    upPlain->drawPicture({1, 1}, *spSource, 0, &source, ePictureCombineCopy);
    // Scaled: the source's (2, 2, 4, 4) at (2, 2).
    EXPECT_EQ(upPlain->getPicture().getPixel(2, 2), 0xFF000202u);
    EXPECT_EQ(upPlain->getPicture().getPixel(3, 3), 0xFF000303u);
    EXPECT_EQ(upPlain->getPicture().getPixel(4, 4), kPaper);

    // The callback returns the same picture whatever the factor, so the different result comes
    // from how the source rectangle is treated, not from other pixels.
    const LazyPicture lazy([spSource](float) { return std::shared_ptr<const Picture>(spSource); });
    const auto upLazy = makeCanvas(2.0f, {6, 6});
    upLazy->drawPicture({1, 1}, lazy, 0, &source, ePictureCombineCopy);
    // Unscaled: the source's (1, 1, 2, 2), one pixel at (2, 2).
    EXPECT_EQ(upLazy->getPicture().getPixel(2, 2), 0xFF000101u);
    EXPECT_EQ(upLazy->getPicture().getPixel(3, 3), kPaper);
}

TEST(CanvasPicture, ALazyPictureWithoutAPictureDrawsNothing)
{
    const auto upCanvas = makeCanvas(2.0f, {6, 6});
    upCanvas->drawPicture({0, 0}, LazyPicture::gEmptyPicture, 0, nullptr, ePictureCombineCopy);
    upCanvas->drawPictureStretched({0, 0, 6, 6}, LazyPicture::gEmptyPicture, 0, nullptr,
                                   ePictureCombineBlend);
    upCanvas->dyeUsingStretchedAlphaMask({0, 0, 6, 6}, kInk, LazyPicture::gEmptyPicture, 0,
                                         nullptr);
    EXPECT_TRUE(pixelsAre(upCanvas->getPicture(), {}, 0, kPaper));
}

// Text ---------------------------------------------------------------------------------------

class CanvasTextTest : public ::testing::Test
{
protected:
    CanvasTextTest()
        : m_font(Vel::UIA::Font::CreateData{"", 1, 14, 0, m_engine.handle()})
    {
    }

    /// The smallest rectangle around the pixels that are not paper.
    static Rect inked(const Picture& picture)
    {
        // Starts inside out, so the first inked pixel sets all four edges; without ink, right
        // stays at -1, which the tests check before they use the box.
        Rect r{1 << 20, 1 << 20, -1, -1};
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (picture.getPixel(x, y) != kPaper)
                    r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
                         std::max(r.bottom, y + 1)};
        return r;
    }

    // Declared before m_font, whose initialiser takes the engine's handle; the other order would
    // use an engine not yet built and destroy it before the font.
    Vel::UIA::FontEngine m_engine;
    Vel::UIA::Font m_font;
};

TEST_F(CanvasTextTest, StopsAtTheFirstZeroByte)
{
    const auto upWhole = makeCanvas(1.0f, {120, 30});
    upWhole->drawText("Wide", {0, 0, 120, 30}, m_font, kInk, eTextAlignmentLeft, eTextRotationNone);
    const auto upCut = makeCanvas(1.0f, {120, 30});
    // The length 9 keeps the zero byte and the second word in the string; built from the literal
    // alone it would end after the first word and the test would prove nothing.
    upCut->drawText(std::string("Wide\0Wide", 9), {0, 0, 120, 30}, m_font, kInk, eTextAlignmentLeft,
                    eTextRotationNone);
    // Two blank pictures would also be equal, so there has to be ink.
    EXPECT_NE(inked(upWhole->getPicture()).right, -1);
    EXPECT_EQ(inked(upCut->getPicture()), inked(upWhole->getPicture()));
}

TEST_F(CanvasTextTest, QuarterTurnReadsUpwardsFromTheBottomLeft)
{
    const Rect rect{5, 5, 35, 115};
    const auto upCanvas = makeCanvas(1.0f, {40, 120});
    upCanvas->drawText("Wide text", rect, m_font, kInk,
                       eTextAlignment(eTextAlignmentLeft | eTextAlignmentBottom),
                       eTextRotationQuarterTurn);
    const Rect ink = inked(upCanvas->getPicture());
    ASSERT_NE(ink.right, -1);
    EXPECT_TRUE(rect.contains(ink))
        << ink.left << ", " << ink.top << ", " << ink.right << ", " << ink.bottom;
    // Taller than wide, at the left edge (the line's top) and the bottom (the text's start).
    EXPECT_GT(ink.height(), 2 * ink.width());
    EXPECT_LT(ink.left - rect.left, rect.right - ink.right);
    // The text starts within 5 pixels of the bottom and leaves more than 20 free at the top, so it
    // does not fill the height and the bottom alignment really shows.
    EXPECT_LT(rect.bottom - ink.bottom, 5);
    EXPECT_GT(ink.top - rect.top, 20);
    EXPECT_EQ(m_font.getBackingScaleFactor(), 1.0f);
}

TEST_F(CanvasTextTest, QuarterTurnKeepsToTheClipAndTheBuffer)
{
    const auto upCanvas = makeCanvas(2.0f, {40, 60});
    upCanvas->setOrigin({10, 0});
    upCanvas->setClip({0, 30, 40, 60});
    // A quarter of the rectangle lies right of the buffer.
    upCanvas->drawText("Wide text", {0, 0, 40, 60}, m_font, kInk, eTextAlignmentCenter,
                       eTextRotationQuarterTurn);
    const Rect ink = inked(upCanvas->getPicture());
    ASSERT_NE(ink.right, -1);
    // Left is the origin, 10 × 2 = 20, and top the clip's 30 × 2 = 60; right and bottom are the
    // buffer's own 80 and 120.
    EXPECT_TRUE((Rect{20, 60, 80, 120}).contains(ink));
    EXPECT_EQ(m_font.getBackingScaleFactor(), 2.0f);
}

} // namespace
