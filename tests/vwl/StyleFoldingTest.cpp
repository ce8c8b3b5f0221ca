// Folding declarations into the derived picture, displacement and font properties, rule by
// rule, beside the declarations under their own names.
#include "vwl/StyleSheet.h"

#include "StyleLibraryFixture.h"
#include "StyleSheetTestSupport.h"
#include "TestWidgets.h"

#include "ui-framework/Font.h"
#include "ui-framework/Picture.h"
#include "vwl/StyleProperties.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace Vel::VWL;
using namespace Vel::VWL::TestSupport;

namespace
{

/// A point as "(x,y)/9"; a picture as its frames, fixed borders (top, bottom, left, right)
/// and resizable bits once resolved, or "none"; fonts are compared apart.
std::string describeProperty(const Property& property)
{
    // The types that folding creates are described here, and every other value goes on to
    // describeValue. The number after the "/" is the unit.
    const Property::tValue& value = property.getValue();
    if (const auto* pPoint = std::get_if<Vel::GP::Point>(&value))
        return fmt::format("({},{})/{}", pPoint->x, pPoint->y, unsigned(property.getUnit()));
    if (const auto* pPicture = std::get_if<LazyPicture>(&value))
    {
        // Null stands for the empty picture, as "image: no" gives it, and is written as "none"
        // instead of being read.
        const Vel::UIA::Picture* pResolved = pPicture->resolve(1.0f);
        if (!pResolved)
            return fmt::format("none/{}", unsigned(property.getUnit()));
        return fmt::format("{}f {},{},{},{} r{}/{}", pResolved->getNumAnimations(),
                           pResolved->getFixedTop(), pResolved->getFixedBottom(),
                           pResolved->getFixedLeft(), pResolved->getFixedRight(),
                           pResolved->getResizableBits(), unsigned(property.getUnit()));
    }
    // The text says just that there is a font; the test compares the font pointer itself.
    if (std::holds_alternative<const Vel::UIA::Font*>(value))
        return fmt::format("font/{}", unsigned(property.getUnit()));
    return describeValue(value, property.getUnit());
}

// The fields a row sets over the container's default font data; everything else in the record
// stays at the default.
struct tFontRecord
{
    const char* pszName;
    std::int32_t iResourceId;
    std::int32_t iSize;
    // Bold is 0x01, and a font-family adds 0x08, which makes 0x09 for the two together. Hinting
    // with italic gives 0x12.
    std::uint8_t uOptions;
};

struct tFoldingCase
{
    const char* pszName;
    const char* pszDeclarations;
    /// "name=value" of every property the rule files, names in text order.
    std::vector<std::string> collExpected;
    // Empty means that no font is looked up; that none was filed already shows in the list of
    // names.
    std::optional<tFontRecord> font;
};

// StyleLibrary is a test fixture already, so the parameter comes in through WithParamInterface.
// TestWithParam would bring a second testing::Test base.
class Folding : public StyleLibrary, public ::testing::WithParamInterface<tFoldingCase>
{
protected:
    void SetUp() override
    {
        // Called explicitly because this override replaces it; without the call the fixture's own
        // preparation would not run.
        StyleLibrary::SetUp();
        // Four frames stacked, and a font file of the name the sheets give.
        m_tree.writeFile("skin/pictures/a.png", makePNG(4, 16, distinctPixels(4, 16, 0xFF102030)));
        // Stored without an extension, since the rows name it as plain "Face".
        m_tree.writeFile("skin/fonts/Face", defaultFontBytes());
    }
};

TEST_P(Folding, FilesDerivedPropertiesBesideTheDeclarations)
{
    StyleSheet sheet(*m_pContainer);
    sheet.createDirect(std::string("Bar { ") + GetParam().pszDeclarations + " }\n");
    const auto spBar = ClassWidget::make("Bar");

    std::vector<std::string> collFiled;
    const Property* pFont = nullptr;
    for (const auto& [symName, rules] : sheet.getRules())
    {
        // The sheet has one rule, so each name, declared or derived, may be filed just once.
        ASSERT_EQ(rules.size(), 1u) << symName.std_string_view();
        collFiled.push_back(std::string(symName.std_string_view()) + "=" +
                            describeProperty(rules[0].second));
        // Looked up through a widget instead of taken from the rules, so that matching and lookup
        // are covered as well.
        if (symName == properties::font)
            pFont = sheet.findProperty(*spBar, symName);
    }
    // The rules do not come in text order, so they are sorted here, by name alone. Comparing the
    // whole strings would put "dye-mask-animations=" before "dye-mask=", because "-" sorts before
    // "=".
    const auto nameOf = [](const std::string& str) { return str.substr(0, str.find('=')); };
    std::sort(collFiled.begin(), collFiled.end(),
              [&](const std::string& a, const std::string& b) { return nameOf(a) < nameOf(b); });
    EXPECT_EQ(collFiled, GetParam().collExpected);

    if (GetParam().font)
    {
        Vel::UIA::Font::CreateData expected = m_pContainer->getDefaultFontData();
        expected.strName = GetParam().font->pszName;
        expected.iResourceId = GetParam().font->iResourceId;
        expected.iPixelSize = GetParam().font->iSize;
        expected.uOptions = GetParam().font->uOptions;
        ASSERT_NE(pFont, nullptr);
        // Two levels can be null: the variant may hold another type, and the font pointer inside
        // may be null.
        const auto* ppFont = std::get_if<const Vel::UIA::Font*>(&pFont->getValue());
        ASSERT_NE(ppFont, nullptr);
        ASSERT_NE(*ppFont, nullptr);
        // The font cache hands out one font per record.
        EXPECT_EQ(*ppFont, m_pContainer->getFont(expected));
    }
}

// Units in the expected texts: 0 none, 1 px, 2 percent, 3 boolean, 4 url, 5 identifier, 7 font, 8
// picture, 9 point. A vertical border sets resizable bit 1, a horizontal one bit 2, so "fixed: 3"
// gives "3,3,3,3 r3" and left with right alone r2. A declaration with an unsuitable unit is still
// filed under its own name but not folded, as "fixed: 1%" with its "0,0,0,0" shows. A size of 12
// equals the default and therefore makes no font.
const tFoldingCase s_foldingCases[] = {
    {"PictureWithFramesAndBorders",
     "image: url('a.png'); animations: 4; fixed: 3;",
     {"animations=i:4/0", "fixed=i:3/0", "image=t:a.png/4", "picture=4f 3,3,3,3 r3/8"},
     std::nullopt},
    {"PictureOfNoIsEmpty", "image: no;", {"image=t:no/5", "picture=none/8"}, std::nullopt},
    {"OtherIdentifierIsNoPicture", "image: yes;", {"image=t:yes/5"}, std::nullopt},
    {"FixedTopAndBottomAreVertical",
     "image: url('a.png'); fixed-top: 2px; fixed-bottom: 1;",
     {"fixed-bottom=i:1/0", "fixed-top=i:2/1", "image=t:a.png/4", "picture=0f 2,1,0,0 r1/8"},
     std::nullopt},
    {"FixedLeftAndRightAreHorizontal",
     "image: url('a.png'); fixed-right: 2; fixed-left: 1px;",
     {"fixed-left=i:1/1", "fixed-right=i:2/0", "image=t:a.png/4", "picture=0f 0,0,1,2 r2/8"},
     std::nullopt},
    {"DyeMaskTakesItsOwnFrames",
     "dye-mask: url('a.png'); dye-mask-animations: 2; fixed-left: 1; animations: 3;",
     {"animations=i:3/0", "dye-mask=t:a.png/4", "dye-mask-animations=i:2/0",
      "dye-mask-picture=2f 0,0,1,0 r2/8", "fixed-left=i:1/0"},
     std::nullopt},
    {"DefaultSizeMakesNoFont", "font-size: 12;", {"font-size=i:12/0"}, std::nullopt},
    {"SizeMakesAFont",
     "font-size: 14;",
     {"font=font/7", "font-size=i:14/0"},
     tFontRecord{"", 1, 14, 0}},
    {"FamilyAndBold",
     "font-family: Face; font-style: bold;",
     {"font=font/7", "font-family=t:Face/5", "font-style=t:bold/5"},
     tFontRecord{"Face", 0, 12, 0x09}},
    {"FileNameWithoutFamilyFlag",
     "font-name: url('Face'); font-size: 10px;",
     {"font=font/7", "font-name=t:Face/4", "font-size=i:10/1"},
     tFontRecord{"Face", 0, 10, 0}},
    {"HintingAndItalic",
     "font-hinting: true; font-style: italic; font-resid: 1;",
     {"font=font/7", "font-hinting=b:1/3", "font-resid=i:1/0", "font-style=t:italic/5"},
     tFontRecord{"", 1, 12, 0x12}},
    {"UnknownStyleChangesNothing", "font-style: Bold;", {"font-style=t:Bold/5"}, std::nullopt},
    {"FloatSizeIsNotFolded", "font-size: 12.5;", {"font-size=f:12.5/0"}, std::nullopt},
    {"WrongUnitsAreNotFolded",
     "font-resid: 2px; relative-left: 2%; image: url('a.png'); fixed: 1%;",
     {"fixed=i:1/2", "font-resid=i:2/1", "image=t:a.png/4", "picture=0f 0,0,0,0 r0/8",
      "relative-left=i:2/2"},
     std::nullopt},
    {"RelativeLeftAlone",
     "relative-left: 3;",
     {"picture-displacement=(3,0)/9", "relative-left=i:3/0"},
     std::nullopt},
    {"RelativeTopAndLeft",
     "relative-top: 4; relative-left: 1px;",
     {"picture-displacement=(1,4)/9", "relative-left=i:1/1", "relative-top=i:4/0"},
     std::nullopt},
    {"TextDisplacement",
     "foreground-relative-top: -2px; foreground-relative-left: 5;",
     {"foreground-relative-left=i:5/0", "foreground-relative-top=i:-2/1",
      "text-displacement=(5,-2)/9"},
     std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Declarations, Folding, ::testing::ValuesIn(s_foldingCases),
                         caseName<tFoldingCase>);

TEST_F(StyleLibrary, ADeclaredDerivedNameComesBeforeTheFoldedOne)
{
    // This test runs on the plain fixture, so it writes the picture itself. "x.png" is not
    // written, and the declared value stays a text.
    m_tree.writeFile("skin/pictures/a.png", makePNG(2, 2, distinctPixels(2, 2, 0xFF102030)));
    StyleSheet sheet(*m_pContainer);
    sheet.createDirect("Bar { picture: url('x.png'); image: url('a.png'); }\n");
    const auto& rules = sheet.getRules().at(properties::picture);
    // Both values are kept under one name. The declared one comes first although it is not a
    // picture, and the folded one follows.
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(describeProperty(rules[0].second), "t:x.png/4");
    EXPECT_EQ(describeProperty(rules[1].second), "0f 0,0,0,0 r0/8");
}

// Both rules match the widget once its style is "title", and the more specific one supplies the
// font. It folds its own declarations over the defaults, so no 14 comes in from the other rule.
TEST_F(StyleLibrary, FoldingNeverCombinesRules)
{
    StyleSheet sheet(*m_pContainer);
    sheet.createDirect("Bar { font-size: 14; }\nBar.title { font-style: bold; }\n");
    const auto spBar = ClassWidget::make("Bar");
    spBar->setStyle("title");
    Vel::UIA::Font::CreateData bold = m_pContainer->getDefaultFontData();
    bold.uOptions |= 0x01;
    const Property* pFont = sheet.findProperty(*spBar, properties::font);
    ASSERT_NE(pFont, nullptr);
    // The default size with bold: the less specific rule's 14 is not taken over.
    EXPECT_EQ(std::get<const Vel::UIA::Font*>(pFont->getValue()), m_pContainer->getFont(bold));
    // Each rule files a font of its own, so nothing is lost; lookup chooses between them.
    EXPECT_EQ(sheet.getRules().at(properties::font).size(), 2u);
}

} // namespace
