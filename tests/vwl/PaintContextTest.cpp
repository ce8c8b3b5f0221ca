/*
 * Draws rectangles, text, pictures and a dyed mask into a small in-memory canvas and checks that
 * the paint stays inside the region, the widget's clip and the given rectangle. The tests pass
 * rectangles in widget coordinates, while the region, the clip and the pixel checks use canvas
 * coordinates, 2 to the right and 3 down. ContextFixture supplies the canvas, region and clip and
 * tells which pixels may change; pixelsAre compares the finished picture with a colour function.
 * The gap between the two bands makes the context draw one shape in separate pieces.
 */
#include "vwl/PaintContext.h"

#include "TestWidgets.h"
#include "ui-framework/Font.h"
#include "ui-framework/FontEngine.h"
#include "ui-framework/Picture.h"
#include "vwl/BackgroundDrawingCanvas.h"
#include "vwl/LazyPicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using namespace Vel::VWL;
using Vel::GP::Point;
using Vel::GP::Rect;
using Vel::GP::Region;
using Vel::UIA::Picture;
using Vel::VWL::TestSupport::caseName;

namespace
{

constexpr std::uint32_t kPaper = 0xFF336699;
constexpr std::uint32_t kFill = 0xFF00FF00;
constexpr std::uint32_t kBorder = 0xFF000000;

/// A canvas of 20 × 20 at factor 1, its origin at a widget at (2, 3) whose clip is
/// (2, 3, 18, 18), repainting two bands: rows 0 to 6 and 10 to 13.
struct ContextFixture
{
    ContextFixture()
    {
        canvas.onSize({20, 20});
        canvas.clear(kPaper);
        canvas.setOrigin(kWidget);
        region.addFast({0, 0, 20, 6});
        region.addFast({0, 10, 20, 13});
    }

    /// Whether canvas pixel (x, y) may be drawn: in the region and the clip.
    bool paintable(int x, int y) const
    {
        // Right and bottom edges are exclusive, so the paintable pixels are columns 2 to 17 in
        // rows 3 to 5 and 10 to 12. The first band starts at row 0, but the clip cuts off rows 0
        // to 2.
        return region.testRect({x, y, x + 1, y + 1}) == Region::eInside &&
               clip.contains(Point{x, y});
    }

    static constexpr Point kWidget{2, 3};
    BackgroundDrawingCanvas canvas;
    Region region;
    Rect clip{2, 3, 18, 18};
};

/// `fnWant(x, y)` gives each canvas pixel's colour.
::testing::AssertionResult pixelsAre(const Picture& picture,
                                     const std::function<std::uint32_t(int, int)>& fnWant)
{
    // Stops at the first difference, row by row. The coordinates are written before std::hex, so
    // they read as decimal.
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (picture.getPixel(x, y) != fnWant(x, y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is 0x" << std::hex
                       << picture.getPixel(x, y) << ", want 0x" << fnWant(x, y);
    return ::testing::AssertionSuccess();
}

TEST(PaintContext, PiecesAreTheRegionInsideRectAndClipInWidgetCoordinates)
{
    ContextFixture f;
    const PaintContext context(f.canvas, f.region, f.clip);
    std::vector<Rect> collPieces;
    // Taking the origin (2, 3) off the canvas pieces gives the expected values: (2, 10, 12, 13)
    // becomes (0, 7, 10, 10).
    for (auto it = context.intersectBegin({0, 0, 10, 10}); !it.isDone(); it.next())
        collPieces.push_back(it.getRect());
    // Canvas (2, 3, 12, 13) meets the bands in (2, 3, 12, 6) and (2, 10, 12, 13).
    EXPECT_EQ(collPieces, (std::vector<Rect>{{0, 0, 10, 3}, {0, 7, 10, 10}}));
    EXPECT_EQ(context.getPass(), PaintContext::ePassBeforeChildren);
}

struct tFillCase
{
    const char* pszName;
    // A fill with alpha zero leaves the paper alone even when its red bits are set, as in
    // 0x00FF0000; a border of 0 means no outline.
    std::uint32_t uFill;
    std::uint32_t uBorder;
    bool bFilled;
    bool bOutlined;
};

class PaintContextFillTest : public ::testing::TestWithParam<tFillCase>
{
};

TEST_P(PaintContextFillTest, PerPieceOfTheRegion)
{
    ContextFixture f;
    PaintContext context(f.canvas, f.region, f.clip);
    const Rect rect{1, 1, 9, 11};
    context.drawFillRect(rect, GetParam().uFill, GetParam().uBorder);
    const Rect canvasRect = rect.movedBy(ContextFixture::kWidget.x, ContextFixture::kWidget.y);
    EXPECT_TRUE(pixelsAre(f.canvas.getPicture(),
                          [&](int x, int y)
                          {
                              if (!f.paintable(x, y) || !canvasRect.contains(Point{x, y}))
                                  return kPaper;
                              // The edge belongs to the whole rectangle, canvas (3, 4, 11, 14),
                              // not to its pieces. Rows 5 and 10, where the bands cut it,
                              // therefore show the border only at columns 3 and 10. The bottom
                              // edge, row 13, lies just below the second band.
                              const bool bEdge = x == canvasRect.left || y == canvasRect.top ||
                                                 x == canvasRect.right - 1 ||
                                                 y == canvasRect.bottom - 1;
                              if (bEdge && GetParam().bOutlined)
                                  return kBorder;
                              return GetParam().bFilled ? kFill : kPaper;
                          }));
}

INSTANTIATE_TEST_SUITE_P(Colours, PaintContextFillTest,
                         ::testing::Values(tFillCase{"TransparentFillNoBorder", 0x00FF0000, 0,
                                                     false, false},
                                           tFillCase{"FillOnly", kFill, 0, true, false},
                                           tFillCase{"BorderOnly", 0, kBorder, false, true},
                                           tFillCase{"FillAndBorder", kFill, kBorder, true, true}),
                         caseName<tFillCase>);

TEST(PaintContext, TextIsClippedToEachPiece)
{
    // Declared before the font that is made from its handle, so the engine is destroyed after it.
    Vel::UIA::FontEngine engine;
    const Vel::UIA::Font font(Vel::UIA::Font::CreateData{"", 1, 16, 0, engine.handle()});
    ContextFixture f;
    PaintContext context(f.canvas, f.region, f.clip);
    // Glyphs of 16 pixels over both bands and the gap between them.
    context.drawText("HHHH", {0, 0, 16, 15}, font, 0xFF000000, eTextAlignmentLeft,
                     eTextRotationNone);
    const Picture& picture = f.canvas.getPicture();
    int iInked = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (picture.getPixel(x, y) != kPaper)
            {
                ++iInked;
                EXPECT_TRUE(f.paintable(x, y)) << x << ", " << y;
            }
    // Without any ink the loop above would pass with nothing checked.
    EXPECT_GT(iInked, 0);
    // Each piece's clip is gone afterwards.
    EXPECT_FALSE(picture.isClipActive());
}

TEST(PaintContext, AClipThatMissesTheRectDrawsNothing)
{
    ContextFixture f;
    // The rectangle covers canvas columns 2 to 11 and this clip starts at 15, so the two never
    // meet, although the region crosses both.
    const Rect clip{15, 3, 18, 18};
    PaintContext context(f.canvas, f.region, clip);
    context.drawFillRect({0, 0, 10, 10}, kFill, kBorder);
    EXPECT_TRUE(pixelsAre(f.canvas.getPicture(), [](int, int) { return kPaper; }));
}

/// A picture of 4 × 3 whose pixel (x, y) is 0xFF000000 | y << 8 | x.
std::shared_ptr<Picture> numbered(int iWidth, int iHeight)
{
    auto sp = std::make_shared<Picture>();
    sp->setSize(iWidth, iHeight, true);
    // Each pixel holds its column in the lowest byte and its row in the next, so a painted pixel
    // tells which source pixel it came from. This holds for sizes up to 256.
    for (int y = 0; y < iHeight; ++y)
        for (int x = 0; x < iWidth; ++x)
            sp->getData()[y * iWidth + x] = 0xFF000000u | std::uint32_t(y) << 8 | std::uint32_t(x);
    return sp;
}

TEST(PaintContext, FixedPictureAtNaturalSizeAtTheTopLeftCorner)
{
    ContextFixture f;
    PaintContext context(f.canvas, f.region, f.clip);
    const auto spPicture = numbered(4, 6);
    context.drawPictureImpl({1, 1, 15, 15}, spPicture.get(), 0, ePictureCombineCopy);
    EXPECT_TRUE(pixelsAre(f.canvas.getPicture(),
                          [&](int x, int y)
                          {
                              // The rectangle's corner (1, 1) lands at canvas (3, 4), hence the
                              // offsets. The picture's six rows cover canvas rows 4 to 9, of which
                              // only 4 and 5 lie in a band.
                              const int sx = x - 3, sy = y - 4;
                              if (!f.paintable(x, y) || sx < 0 || sy < 0 || sx >= 4 || sy >= 6)
                                  return kPaper;
                              return 0xFF000000u | std::uint32_t(sy) << 8 | std::uint32_t(sx);
                          }));
    // A null picture is accepted; it is enough that the call returns.
    context.drawPictureImpl({1, 1, 15, 15}, nullptr, 0, ePictureCombineCopy);
}

TEST(PaintContext, ResizablePictureFillsTheRectByNineSlices)
{
    ContextFixture f;
    PaintContext context(f.canvas, f.region, f.clip);
    const auto spPicture = numbered(3, 3);
    spPicture->setHorzResizable(true);
    spPicture->setVertResizable(true);
    // One fixed pixel on each side of a 3 × 3 picture leaves just the middle column and row to
    // fill the rest.
    spPicture->setFixedLeft(1);
    spPicture->setFixedRight(1);
    spPicture->setFixedTop(1);
    spPicture->setFixedBottom(1);
    const Rect rect{0, 0, 12, 12};
    context.drawPictureImpl(rect, spPicture.get(), 0, ePictureCombineCopy);
    const Rect canvasRect = rect.movedBy(2, 3);
    EXPECT_TRUE(
        pixelsAre(f.canvas.getPicture(),
                  [&](int x, int y)
                  {
                      if (!f.paintable(x, y) || !canvasRect.contains(Point{x, y}))
                          return kPaper;
                      // Corners and borders fixed, the centre pixel repeated.
                      const int sx = x == canvasRect.left ? 0 : x == canvasRect.right - 1 ? 2 : 1;
                      // The rectangle is canvas (2, 3, 14, 15), so pixel (13, 3) is its top right
                      // corner and shows source (2, 0), 0xFF000002. The bottom edge, row 14, lies
                      // below the last band, so source row 2 is not seen.
                      const int sy = y == canvasRect.top ? 0 : y == canvasRect.bottom - 1 ? 2 : 1;
                      return 0xFF000000u | std::uint32_t(sy) << 8 | std::uint32_t(sx);
                  }));
}

TEST(PaintContext, DyeThroughAMaskPerPiece)
{
    ContextFixture f;
    PaintContext context(f.canvas, f.region, f.clip);
    auto spMask = std::make_shared<Picture>();
    spMask->setSize(2, 2, true);
    // Full alpha lets the dye through at full strength; the mask's own black must not show in the
    // result.
    spMask->clear(0xFF000000);
    spMask->setAlphaChannel(true);
    spMask->setHorzResizable(true);
    spMask->setVertResizable(true);
    const LazyPicture mask{std::shared_ptr<const Picture>(spMask)};
    const Rect rect{0, 0, 16, 15};
    context.dyeUsingStretchedAlphaMask(rect, kFill, mask, 0);
    const Rect canvasRect = rect.movedBy(2, 3);
    EXPECT_TRUE(pixelsAre(
        f.canvas.getPicture(),
        [&](int x, int y) {
            return f.paintable(x, y) && canvasRect.contains(Point{x, y}) ? 0xFF00FF00u : kPaper;
        }));
}

} // namespace
