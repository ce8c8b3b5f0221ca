// The pane's paint pass through a real canvas.
#include "vwl/Pane.h"

#include "TestWidgets.h"
#include "ui-framework/Picture.h"
#include "vwl/BackgroundDrawingCanvas.h"
#include "vwl/PaintContext.h"
#include "vwl/Widget.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Vel::VWL;
using Vel::GP::Point;
using Vel::GP::Rect;
using Vel::GP::Region;
using Vel::UIA::Picture;
using Vel::VWL::TestSupport::makePane;
using Vel::VWL::TestSupport::TestPane;
using Vel::VWL::TestSupport::TestWidget;
using Vel::VWL::TestSupport::updateOnce;

namespace
{

constexpr std::uint32_t kPaper = 0xFF336699;
constexpr std::uint32_t kRootColour = 0xFF202020;
constexpr std::uint32_t kChildColour = 0xFFC0C0C0;

using Log = std::vector<std::string>;

/// Fills its whole rectangle with its colour and logs "name/pass@origin".
class PaintingWidget : public TestWidget
{
public:
    PaintingWidget(std::string strName, std::uint32_t uColour, Log& rLog)
        : m_strName(std::move(strName))
        , m_uColour(uColour)
        , m_rLog(rLog)
    {
    }

    void onPaint(PaintContext& context) override
    {
        // The canvas origin is the widget's corner while it paints, which is why the fill below
        // starts at (0, 0). The pass is logged as a number, 1 before the children and 2 after
        // them.
        const Point origin = context.getCanvas().getOrigin();
        m_rLog.push_back(m_strName + "/" + std::to_string(int(context.getPass())) + "@" +
                         std::to_string(origin.x) + "," + std::to_string(origin.y));
        context.drawFillRect({0, 0, getSize().x, getSize().y}, m_uColour, 0);
    }

private:
    std::string m_strName;
    std::uint32_t m_uColour;
    Log& m_rLog;
};

/// A root of 40 × 30 and a child at (10, 10) of 10 × 10, on a canvas of 50 × 40 in paper.
struct PaintFixture : ::testing::Test
{
    PaintFixture()
    {
        spRoot = std::make_shared<PaintingWidget>("root", kRootColour, log);
        spChild = std::make_shared<PaintingWidget>("child", kChildColour, log);
        spChild->setSize({10, 10});
        spChild->setPos({10, 10});
        spRoot->insertChildWidget(spChild, "child");
        upPane = makePane(spRoot, {40, 30});
        // The canvas is 10 wider and 10 higher than the root, so paint spilling over the root's
        // edges would show on the paper.
        canvas.onSize({50, 40});
        canvas.clear(kPaper);
    }

    /// What the whole tree paints at canvas pixel (x, y).
    static std::uint32_t treeColour(int x, int y)
    {
        // The child is tested first because it lies on top of the root.
        if (Rect{10, 10, 20, 20}.contains(Point{x, y}))
            return kChildColour;
        return Rect{0, 0, 40, 30}.contains(Point{x, y}) ? kRootColour : kPaper;
    }

    ::testing::AssertionResult pixelsAre(const std::function<std::uint32_t(int, int)>& fnWant)
    {
        const Picture& picture = canvas.getPicture();
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (picture.getPixel(x, y) != fnWant(x, y))
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is 0x" << std::hex
                           << picture.getPixel(x, y) << ", want 0x" << fnWant(x, y);
        return ::testing::AssertionSuccess();
    }

    // Declared first and so destroyed last, since both widgets write to it through a reference.
    Log log;
    std::shared_ptr<PaintingWidget> spRoot;
    std::shared_ptr<PaintingWidget> spChild;
    std::unique_ptr<TestPane> upPane;
    BackgroundDrawingCanvas canvas;
};

TEST_F(PaintFixture, TwoRectangleRegionChangesOnlyItsPixels)
{
    Region region;
    region.addFast({0, 0, 15, 5});
    // This rectangle starts inside the child and runs past the root's right edge at 40, so columns
    // 40 to 44 must stay paper.
    region.addFast({12, 12, 45, 20});
    upPane->paint(canvas, region, Pane::ePaintAll);
    EXPECT_TRUE(pixelsAre(
        [&](int x, int y) {
            return region.testRect({x, y, x + 1, y + 1}) == Region::eInside ? treeColour(x, y)
                                                                            : kPaper;
        }));
    // Each widget is painted once for the whole region, not once per rectangle.
    EXPECT_EQ(log, (Log{"root/1@0,0", "child/1@10,10"}));
}

TEST_F(PaintFixture, EmptyRegionPaintsTheWholeRoot)
{
    // An empty region stands for the whole root, not for nothing to paint; later tests here rely
    // on that.
    upPane->paint(canvas, Region(), Pane::ePaintAll);
    EXPECT_TRUE(pixelsAre(treeColour));
}

TEST_F(PaintFixture, RegionAwayFromAChildLeavesItUnpainted)
{
    // The region starts at column 25 and the child ends at 20, so the child's onPaint is not
    // called at all.
    upPane->paint(canvas, Region(Rect{25, 0, 40, 30}), Pane::ePaintAll);
    EXPECT_EQ(log, (Log{"root/1@0,0"}));
}

TEST_F(PaintFixture, ForegroundPassRunsAfterTheChildren)
{
    // The root keeps its pass before the children and gains one after them, while the child trades
    // the first for the second. The child's single entry therefore stands between the root's two.
    spRoot->setFlag(Widget::eFlagPaintAfterChildren, true);
    spChild->setFlag(Widget::eFlagPaintBeforeChildren, false);
    spChild->setFlag(Widget::eFlagPaintAfterChildren, true);
    upPane->paint(canvas, Region(), Pane::ePaintAll);
    EXPECT_EQ(log, (Log{"root/1@0,0", "child/2@10,10", "root/2@0,0"}));
    // The root's second fill covers the child.
    EXPECT_EQ(canvas.getPicture().getPixel(15, 15), kRootColour);
}

TEST_F(PaintFixture, InactiveWidgetsAreNotPainted)
{
    spChild->setActive(false);
    updateOnce(*upPane);
    upPane->paint(canvas, Region(), Pane::ePaintAll);
    EXPECT_EQ(log, (Log{"root/1@0,0"}));
}

TEST_F(PaintFixture, RootModeClearsTheRegionInsideTheRootFirst)
{
    // With this flag off the root draws nothing, so the clearing shows by itself. The child lies
    // outside the region, which starts at (30, 20). Cut to the root, the region becomes (30, 20,
    // 40, 30); those pixels turn to 0 and the rest keep the paper.
    spRoot->setFlag(Widget::eFlagPaintBeforeChildren, false);
    upPane->paint(canvas, Region(Rect{30, 20, 50, 40}), Pane::ePaintRoot);
    EXPECT_TRUE(pixelsAre(
        [](int x, int y) {
            return Rect{30, 20, 40, 30}.contains(Point{x, y}) ? 0u : kPaper;
        }));
}

TEST_F(PaintFixture, OverlayModePaintsOnlyTheOverlaysWithoutClearing)
{
    // The child stays in the root's tree and is an overlay as well. The root is not painted in
    // this mode, and its area keeps the paper instead of turning to 0.
    upPane->addOverlayWidget(spChild);
    upPane->paint(canvas, Region(), Pane::ePaintOverlays);
    EXPECT_EQ(log, (Log{"child/1@10,10"}));
    EXPECT_TRUE(pixelsAre(
        [](int x, int y) {
            return Rect{10, 10, 20, 20}.contains(Point{x, y}) ? kChildColour : kPaper;
        }));
}

TEST_F(PaintFixture, PaneTakesTheCanvasFactor)
{
    canvas.setBackingScaleFactor(2.0f);
    upPane->paint(canvas, Region(), Pane::ePaintAll);
    EXPECT_EQ(upPane->getBackingScaleFactor(), 2.0f);
    EXPECT_EQ(spChild->getBackingScaleFactor(), 2.0f);
    // At factor 2 the child covers canvas pixels 20 to 39 both ways, so (39, 39) is its last and
    // (40, 40) is root again. The factor was set on the canvas alone; the pane and the child have
    // it after the paint.
    EXPECT_EQ(canvas.getPicture().getPixel(39, 39), kChildColour);
    EXPECT_EQ(canvas.getPicture().getPixel(40, 40), kRootColour);
}

TEST(PanePaint, NothingWithoutARootOrWithAnEmptyRoot)
{
    BackgroundDrawingCanvas canvas;
    canvas.onSize({10, 10});
    canvas.clear(kPaper);
    Pane empty;
    // This pane and the one with the empty root paint to the same canvas, so one check of its 10 ×
    // 10 = 100 pixels at the end covers both.
    empty.paint(canvas, Region(), Pane::ePaintAll);
    const auto upPane = makePane(TestWidget::make({0, 0}), {0, 0});
    upPane->paint(canvas, Region(), Pane::ePaintAll);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(canvas.getPicture().getData()[i], kPaper);
}

} // namespace
