// The one-line label: sizes for a text, the automatic size and the order of its styling.
#include "vwl/Label.h"

#include "StyleLibraryFixture.h"
#include "TestWidgets.h"
#include "ui-framework/Font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Vel::VWL;
using namespace Vel::VWL::TestSupport;
using Vel::GP::Point;
using Vel::UIA::Font;

namespace
{

class Labels : public StyleLibrary
{
protected:
    // Expected sizes are measured with the container's default font instead of being written as
    // numbers, so they hold for whatever metrics that font has. The pointer is dereferenced
    // unchecked: the default font must be loadable.
    const Font& font() const { return *m_pContainer->getFont(m_pContainer->getDefaultFontData()); }
    int widthOf(const char* pszText) const { return font().getStringWidth(pszText, -1); }
};

TEST_F(Labels, TwoLinesMeasureTheWiderLineAndTwoHeights)
{
    Label label;
    // The margins are left, top, right and bottom: widths grow by 1 + 3 and heights by 2 + 4.
    label.setMargin({1, 2, 3, 4});
    const std::string strText = "ab\nlonger line";
    EXPECT_EQ(label.getWidthForText(strText), widthOf("longer line") + 1 + 3);
    EXPECT_EQ(label.getHeightForText(strText), 2 * font().getCharHeight() + 2 + 4);
    EXPECT_EQ(label.getHeightForText(""), font().getCharHeight() + 2 + 4);

    // The quarter turn swaps the extents of the text but not the margins. The two line heights now
    // make the width, still with 1 + 3 added, and the wider line makes the height.
    label.setRotation(eTextRotationQuarterTurn);
    EXPECT_EQ(label.getWidthForText(strText), 2 * font().getCharHeight() + 1 + 3);
    EXPECT_EQ(label.getHeightForText(strText), widthOf("longer line") + 2 + 4);
}

TEST_F(Labels, AutoSizeFollowsTheTextUpToTheMaximum)
{
    // The maximum limits the width to 30 and leaves the height at one line.
    defaultSheet().createDirect("Label.capped { max-width: 30; }\n");
    auto spRoot = TestWidget::make({400, 300});
    auto spFree = std::make_shared<Label>();
    auto spCapped = std::make_shared<Label>();
    spFree->style("", "");
    spCapped->style("", "capped");
    spRoot->insertChildWidget(spFree, "free");
    spRoot->insertChildWidget(spCapped, "capped");
    auto upPane = makePane(spRoot, {400, 300});
    spFree->setAutoSize(true);
    spCapped->setAutoSize(true);
    const std::string strText = "a fairly long text";
    spFree->setText(strText);
    spCapped->setText(strText);
    // Read without an update of the pane in between: the size already follows when the text is
    // set.
    EXPECT_EQ(spFree->getSize(), (Point{widthOf(strText.c_str()), font().getCharHeight()}));
    EXPECT_EQ(spCapped->getSize(), (Point{30, font().getCharHeight()}));
}

TEST_F(Labels, WithoutAutoSizeTheStyledSizeStays)
{
    auto spRoot = TestWidget::make({400, 300});
    auto spLabel = std::make_shared<Label>();
    spLabel->style("text", "");
    spLabel->setSize({17, 9});
    spRoot->insertChildWidget(spLabel, "label");
    auto upPane = makePane(spRoot, {400, 300});
    // Taken after the pane exists, so the comparison does not depend on whether styling changed
    // the 17 by 9 set above.
    const Point styled = spLabel->getSize();
    spLabel->setText("a much longer text");
    // Gives a resize that waits for the next update the chance to show up before the size is
    // compared.
    updateOnce(*upPane);
    EXPECT_EQ(spLabel->getSize(), styled);
    EXPECT_EQ(spLabel->getText(), "a much longer text");
}

TEST(Label, StyleSetsTheTextBeforeTheStyleName)
{
    Label label;
    // The first argument is the text and the second the style name, and the label itself is
    // returned. The class stays "Label" whatever the style.
    EXPECT_EQ(label.style("Next", "wizardButton").getText(), "Next");
    EXPECT_EQ(label.getStyle(), vel::symbol(std::string("wizardButton")));
    EXPECT_EQ(label.getClass(), vel::symbol(std::string("Label")));
    EXPECT_TRUE(label.hasPaintFunction());
}

// Runs without the library fixture, so no font is at hand. The text adds nothing, and 1 + 3 = 4
// and 2 + 4 = 6 remain.
TEST(Label, WithoutAFontOnlyTheMarginsCount)
{
    Label label;
    label.setMargin({1, 2, 3, 4});
    EXPECT_EQ(label.getWidthForText("text"), 4);
    EXPECT_EQ(label.getHeightForText("text"), 6);
}

} // namespace
