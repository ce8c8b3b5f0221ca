// The panel drawer: what it draws from the drawing cache, and what it hands the renderer.
#include "vwl/PanelDrawer.h"

#include "StyleLibraryFixture.h"
#include "TestWidgets.h"
#include "ui-framework/Font.h"
#include "ui-framework/Picture.h"
#include "vwl/BackgroundDrawingCanvas.h"
#include "vwl/PaintContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace Vel::VWL;
using namespace Vel::VWL::TestSupport;
using Vel::GP::Point;
using Vel::GP::Rect;
using Vel::GP::Region;
using Vel::UIA::Font;

namespace
{

// Opaque 0xAARRGGBB values, the form in which pixel() returns a colour: a sheet's #FF0000 reads
// back as 0xFFFF0000, alpha included.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;

/// A "Button" that paints its panel and its text through a drawer; the crop override records
/// each text that reached the cropping step, with the width it was given.
class DrawerWidget : public Widget
{
public:
    // The override captures `this`, so the widget must stay at one address; the fixture keeps it
    // behind a shared_ptr. It hands the text back uncut, so a recorded width tells how much room
    // the drawer computed without the text itself changing.
    DrawerWidget()
    {
        drawer.setCropOverride(
            [this](std::string_view text, const Font&, int iMaxWidth)
            {
                collCropWidths.push_back(iMaxWidth);
                return std::string(text);
            });
    }
    vel::symbol getClass() const override
    {
        // The sheets' `Button` rules are meant for this class name; with another name here they
        // would no longer apply to the widget.
        static const vel::symbol s_sym(std::string("Button"));
        return s_sym;
    }
    void onPaint(PaintContext& context) override
    {
        // The background role goes through drawPanelItem, which gets no rectangle; the other roles
        // go through drawPanelRect with the whole widget spelled out, (0, 0) to (40, 30) in these
        // tests.
        if (eRolePainted == eRoleBackground)
            drawer.drawPanelItem(*this, context);
        else
            drawer.drawPanelRect(*this, {0, 0, getSize().x, getSize().y}, eRolePainted, context);
        // Without text the drawer's text path is not entered, so collCropWidths stays empty in
        // tests that set only panel properties.
        if (!strText.empty())
            drawer.drawTextItem(*this, strText, context, eTextRotationNone);
    }

    PanelDrawer drawer;
    eRole eRolePainted = eRoleBackground;
    std::string strText;
    std::vector<int> collCropWidths;
};

/// A 40 × 30 pane whose root is the drawer widget, painted whole into a canvas of its size.
class PanelDrawing : public StyleLibrary
{
protected:
    // Paints at once, so the picture files, eRolePainted and strText have to be set before the
    // call. The pane and the canvas share the size 40 × 30, which makes widget coordinates and
    // canvas pixels the same.
    void show(const std::string& strSheet)
    {
        defaultSheet().createDirect(strSheet);
        upPane = makePane(spWidget, {40, 30});
        canvas.onSize({40, 30});
        upPane->paint(canvas, Region(), Pane::ePaintAll);
    }
    std::uint32_t pixel(int x, int y) const { return canvas.getPicture().getPixel(x, y); }
    // Adds each comparison as 0 or 1 over all 1200 pixels. A result of 0 therefore means that the
    // whole canvas has exactly `uColour`; countNot(0) == 0 means that nothing was left on it.
    int countNot(std::uint32_t uColour) const
    {
        int iCount = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                iCount += pixel(x, y) != uColour;
        return iCount;
    }
    // Makes a square picture of a single colour under skin/pictures, where the sheets' url() names
    // are looked up. A single colour lets a pixel test tell picture from background wherever the
    // picture is stretched or repeated.
    void writePicture(const char* pszName, int iSide, std::uint32_t uColour) const
    {
        m_tree.writeFile(std::string("skin/pictures/") + pszName,
                         makePNG(iSide, iSide, std::vector<std::uint32_t>(iSide * iSide, uColour)));
    }

    std::shared_ptr<DrawerWidget> spWidget = std::make_shared<DrawerWidget>();
    std::unique_ptr<TestPane> upPane;
    BackgroundDrawingCanvas canvas;
};

TEST_F(PanelDrawing, FillAndBorderCoverTheWidget)
{
    show("Button { background-color: #FF0000; background-border-color: #0000FF; }\n");
    // The border is one pixel wide and lies inside the widget: the extreme corners (0, 0) and (39,
    // 29) are blue, while their diagonal neighbours (1, 1) and (38, 28) already show the fill.
    EXPECT_EQ(pixel(0, 0), kBlue);
    EXPECT_EQ(pixel(39, 29), kBlue);
    EXPECT_EQ(pixel(1, 1), kRed);
    EXPECT_EQ(pixel(38, 28), kRed);
}

TEST_F(PanelDrawing, OnlyTheBackgroundRoleHasAPicture)
{
    writePicture("p.png", 3, kGreen);
    // Under this role the fill comes from selection-background-color and the border from
    // foreground-border-color. The sheet names a green picture as well, yet the middle pixel (20,
    // 15) must stay red.
    spWidget->eRolePainted = eRoleSelectionBackground;
    show("Button { selection-background-color: #FF0000; foreground-border-color: #0000FF; "
         "image: url('p.png'); fixed: 1; }\n");
    EXPECT_EQ(pixel(0, 0), kBlue);
    EXPECT_EQ(pixel(1, 1), kRed);
    EXPECT_EQ(pixel(20, 15), kRed);
}

struct PictureMarginCase
{
    const char* pszName;
    const char* pszIncludes;
    // The colour expected in the margin itself: the fill if the picture stops at the inner
    // rectangle, the picture's own if it covers the margin too.
    std::uint32_t uCorner;
};

class PictureMargin : public PanelDrawing, public ::testing::WithParamInterface<PictureMarginCase>
{
};

TEST_P(PictureMargin, ThePictureCoversTheInnerRectUnlessItIncludesTheMargin)
{
    writePicture("p.png", 3, kGreen);
    show(std::string("Button { background-color: #FF0000; margin: 2; image: url('p.png'); "
                     "fixed: 1; ") +
         GetParam().pszIncludes + " }\n");
    // With a margin of 2 the inner rectangle runs from (2, 2) to (37, 27), since 40 - 2 - 1 = 37
    // and 30 - 2 - 1 = 27. The pixels tested here lie one step outside it, the next two are its
    // first and last.
    EXPECT_EQ(pixel(1, 1), GetParam().uCorner);
    EXPECT_EQ(pixel(38, 28), GetParam().uCorner);
    EXPECT_EQ(pixel(2, 2), kGreen);
    EXPECT_EQ(pixel(37, 27), kGreen);
}

const PictureMarginCase s_pictureMarginCases[] = {
    {"InnerRect", "", kRed},
    {"WholeWidget", "picture-includes-margin: yes;", kGreen},
};
INSTANTIATE_TEST_SUITE_P(StyleLibrary, PictureMargin, ::testing::ValuesIn(s_pictureMarginCases),
                         caseName<PictureMarginCase>);

TEST_F(PanelDrawing, ThePictureDisplacementMovesThePicture)
{
    // Stretchable, so that it does not fix the widget's size to its own.
    writePicture("p.png", 2, kGreen);
    show("Button { background-color: #FF0000; image: url('p.png'); fixed: 0; relative-left: 3; "
         "relative-top: 4; }\n");
    // The displacement (3, 4) puts the picture's first pixel at (3, 4), and it still reaches the
    // far corner. One column to the left, (2, 4), and one row up, (3, 3), show the fill, so each
    // axis is checked on its own.
    EXPECT_EQ(pixel(3, 4), kGreen);
    EXPECT_EQ(pixel(39, 29), kGreen);
    EXPECT_EQ(pixel(2, 4), kRed);
    EXPECT_EQ(pixel(3, 3), kRed);
}

TEST_F(PanelDrawing, ThePictureDisplacementMovesTheDyeMask)
{
    // The mask is opaque black, but the pixels it covers must come out in the dye colour, blue:
    // the mask tells where to dye, and its own colour is not shown.
    writePicture("m.png", 2, 0xFF000000);
    show("Button { background-color: #FF0000; dye-mask: url('m.png'); fixed: 0; "
         "dye-color: #0000FF; relative-left: 3; relative-top: 4; }\n");
    EXPECT_EQ(pixel(3, 4), kBlue);
    EXPECT_EQ(pixel(39, 29), kBlue);
    EXPECT_EQ(pixel(2, 4), kRed);
    EXPECT_EQ(pixel(3, 3), kRed);
}

TEST_F(PanelDrawing, AWidgetWithoutStyleDrawsNothing)
{
    spWidget->strText = "Text";
    // The empty sheet gives the widget no rule. The pixels show that no panel was painted, and the
    // empty width list shows that the text was dropped before the cropping step.
    show("");
    EXPECT_EQ(countNot(0), 0);
    EXPECT_TRUE(spWidget->collCropWidths.empty());
}

struct TextColourCase
{
    const char* pszName;
    const char* pszColour;
    bool bReachesTheRenderer;
};

class TextColour : public PanelDrawing, public ::testing::WithParamInterface<TextColourCase>
{
};

// Both colours have alpha 0, so pixels cannot tell them apart; the crop record can. The first is
// the number 0 and stops the text early, the second is 0x00FFFFFF, not zero, and gets as far as
// cropping exactly once.
TEST_P(TextColour, OnlyColourZeroSuppressesTheText)
{
    spWidget->strText = "Text";
    show(std::string("Button { foreground-color: ") + GetParam().pszColour + "; }\n");
    EXPECT_EQ(spWidget->collCropWidths.size(), GetParam().bReachesTheRenderer ? 1u : 0u);
    // Transparent colours leave the buffer alone either way.
    EXPECT_EQ(countNot(0), 0);
}

const TextColourCase s_textColourCases[] = {
    {"Zero", "rgba(0, 0, 0, 0)", false},
    {"TransparentWhite", "rgba(255, 255, 255, 0)", true},
};
INSTANTIATE_TEST_SUITE_P(StyleLibrary, TextColour, ::testing::ValuesIn(s_textColourCases),
                         caseName<TextColourCase>);

TEST_F(PanelDrawing, TheTextDisplacementShortensTheRoom)
{
    spWidget->strText = "Text";
    show("Button { foreground-color: #000000; margin: 2; foreground-relative-left: 5; }\n");
    // 40 less both margins less the displacement.
    EXPECT_EQ(spWidget->collCropWidths, (std::vector<int>{31}));
    // A rectangle passed in directly loses the displacement but not the margins: 20 - 5 = 15. A
    // quarter turn makes the text run along the height, which the left displacement does not
    // shorten, hence 10. A rotation value other than these two yields 0.
    const Rect rect{0, 0, 20, 10};
    EXPECT_EQ(spWidget->drawer.getMaxTextLength(rect, eTextRotationNone), 15);
    EXPECT_EQ(spWidget->drawer.getMaxTextLength(rect, eTextRotationQuarterTurn), 10);
    EXPECT_EQ(spWidget->drawer.getMaxTextLength(rect, static_cast<eTextRotation>(2)), 0);
}

struct FontCase
{
    const char* pszName;
    const char* pszFont;
};

class NoFont : public PanelDrawing, public ::testing::WithParamInterface<FontCase>
{
};

TEST_P(NoFont, TextIsDrawnAndMeasuredWithTheDefaultFont)
{
    spWidget->strText = "Text";
    show(std::string("Button { background-color: #FF0000; foreground-color: #000000; "
                     "horizontal-alignment: right; ") +
         GetParam().pszFont + " }\n");
    // Black text on the red fill: any pixel that is not red proves that glyphs were drawn although
    // the sheet gives no usable font.
    EXPECT_GT(countNot(kRed), 0);
    const Font* pDefault = m_pContainer->getFont(m_pContainer->getDefaultFontData());
    EXPECT_EQ(spWidget->drawer.getFont(*spWidget), pDefault);
    // Right alignment shifts the text by the room less its width, here measured with the default
    // font. The check for more than 0 makes sure that the text is narrower than 40, so the
    // equation is tested with a real shift.
    const int iOffset = spWidget->drawer.getHorizontalAlignmentOffset(*spWidget, "Text", 40);
    EXPECT_EQ(iOffset, 40 - pDefault->getStringWidth("Text", -1));
    EXPECT_GT(iOffset, 0);
}

const FontCase s_fontCases[] = {
    {"FontNo", "font: no;"},
    {"UnknownFontName", "font-name: url('NoSuchFace');"},
};
INSTANTIATE_TEST_SUITE_P(StyleLibrary, NoFont, ::testing::ValuesIn(s_fontCases),
                         caseName<FontCase>);

TEST_F(PanelDrawing, WithoutTheLibraryNothingIsDrawnOrMeasured)
{
    spWidget->strText = "Text";
    show("Button { background-color: #FF0000; foreground-color: #000000; }\n");
    // show() has already painted once with the library running. Its pixels and recorded width are
    // wiped so that the checks below see just the second paint, made after deInit().
    canvas.clear(0);
    spWidget->collCropWidths.clear();
    Lib::deInit();
    upPane->paint(canvas, Region(), Pane::ePaintAll);
    EXPECT_EQ(countNot(0), 0);
    EXPECT_TRUE(spWidget->collCropWidths.empty());
    EXPECT_EQ(spWidget->drawer.getFont(*spWidget), nullptr);
    EXPECT_EQ(spWidget->drawer.getHorizontalAlignmentOffset(*spWidget, "Text", 40), 0);
    // The pane and the widget belong to the library's earlier run, so they are let go before it
    // starts again. The final init() leaves the library running, as the test found it.
    upPane.reset();
    spWidget.reset();
    ASSERT_TRUE(Lib::init());
}

} // namespace
