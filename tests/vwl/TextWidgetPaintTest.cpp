// What the bar, the labels and the button put on a canvas: their panel, and text except the bar.
#include "vwl/Bar.h"
#include "vwl/Button.h"
#include "vwl/Label.h"
#include "vwl/MultilineLabel.h"

#include "StyleLibraryFixture.h"
#include "TestWidgets.h"
#include "ui-framework/Picture.h"
#include "vwl/BackgroundDrawingCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

using namespace Vel::VWL;
using namespace Vel::VWL::TestSupport;
using Vel::GP::Region;

namespace
{

// Matches the sheet's #FF0000 with full alpha. Pixels are compared for equality, so a blended edge
// pixel of a glyph counts neither as red nor as black.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlack = 0xFF000000;

struct tPaintCase
{
    const char* pszName;
    // A function and not a finished widget: the table is built when the tests are registered,
    // while the widget has to be made after `SetUp` has started the library.
    std::function<std::shared_ptr<Widget>()> fnMake;
    bool bDrawsText;
};

// `StyleLibrary` already derives from `::testing::Test`, so the parameter comes in through
// `WithParamInterface`; `TestWithParam` would add a second `Test` base.
class WidgetPaint : public StyleLibrary, public ::testing::WithParamInterface<tPaintCase>
{
};

// Paints each widget alone in a pane and counts the two sheet colours. Red shows that the panel
// was drawn, black that text was drawn.
TEST_P(WidgetPaint, PanelEverywhereTextOnlyFromTextWidgets)
{
    // Has to come before `makePane`, whose layout already reads the sheet. The `*` selector lets
    // one rule serve all four widget classes.
    defaultSheet().createDirect("* { background-color: #FF0000; foreground-color: #000000; }\n");
    std::shared_ptr<Widget> spWidget = GetParam().fnMake();
    // The pane, the canvas and the loops below share the size 40 × 30; change them together, or
    // the pixel count no longer covers the painted area.
    auto upPane = makePane(spWidget, {40, 30});
    BackgroundDrawingCanvas canvas;
    canvas.onSize({40, 30});
    upPane->paint(canvas, Region(), Pane::ePaintAll);
    int iRed = 0;
    int iBlack = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const std::uint32_t uPixel = canvas.getPicture().getPixel(x, y);
            // The comparison adds 1 or 0.
            iRed += uPixel == kRed;
            iBlack += uPixel == kBlack;
        }
    EXPECT_GT(iRed, 0);
    // One fully black pixel is enough to prove text, so the check doesn't depend on glyph shapes.
    EXPECT_EQ(iBlack > 0, GetParam().bDrawsText);
    if (!GetParam().bDrawsText)
    {
        // Without text nothing may cover the panel: all 1200 pixels have to be red, not just some.
        EXPECT_EQ(iRed, 40 * 30);
    }
}

INSTANTIATE_TEST_SUITE_P(TextWidgets, WidgetPaint,
                         ::testing::Values(tPaintCase{"Bar",
                                                      []
                                                      {
                                                          auto sp = std::make_shared<Bar>();
                                                          sp->style(eWidgetAlignmentRight, "");
                                                          return sp;
                                                      },
                                                      false},
                                           tPaintCase{"Label",
                                                      []
                                                      {
                                                          auto sp = std::make_shared<Label>();
                                                          sp->style("WW", "");
                                                          return sp;
                                                      },
                                                      true},
                                           tPaintCase{"Button",
                                                      []
                                                      {
                                                          auto sp = std::make_shared<Button>();
                                                          sp->style("WW", "");
                                                          return sp;
                                                      },
                                                      true},
                                           tPaintCase{"MultilineLabel",
                                                      []
                                                      {
                                                          auto sp =
                                                              std::make_shared<MultilineLabel>();
                                                          // The text has a space between two words, unlike the
                                                          // single word of the label and button rows.
                                                          sp->setText("WW WW");
                                                          return sp;
                                                      },
                                                      true}),
                         caseName<tPaintCase>);

} // namespace
