// Style sheets and the default sheet's manager: the built-in rules under the pane's states,
// loading, rule order, copies and the look-ups.
#include "vwl/StyleSheet.h"

#include "StyleLibraryFixture.h"
#include "TestWidgets.h"
#include "vwl/StyleProperties.h"
#include "vwl/StyleSheetManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Vel::VWL;
using namespace Vel::VWL::TestSupport;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{

const char* const kBackground = "background-color";

// The built-in sheet --------------------------------------------------------------------------

struct tBuiltInCase
{
    const char* pszName;
    bool bBar;
    bool bDown;
    bool bOver;
    // Expected colour as 0xAARRGGBB; the sheets below write #010203 and read back 0xFF010203, so
    // the alpha is filled in as opaque.
    std::uint32_t uBackground;
};

class BuiltInSheet : public StyleLibrary, public ::testing::WithParamInterface<tBuiltInCase>
{
};

TEST_P(BuiltInSheet, ColoursFollowThePanesStates)
{
    auto spRoot = TestWidget::make();
    // Both branches are converted to the base pointer because the conditional operator needs one
    // common type.
    auto spWidget = GetParam().bBar ? std::shared_ptr<Widget>(ClassWidget::make("Bar"))
                                    : std::shared_ptr<Widget>(TestWidget::make());
    spRoot->insertChildWidget(spWidget, "w");
    auto upPane = makePane(spRoot);
    if (GetParam().bDown)
    {
        // Pressed takes two facts, the down widget and a held left button; the test after the
        // table sets only the first and gets the plain colour.
        upPane->setDown(spWidget);
        upPane->holdLeftButton(true);
    }
    if (GetParam().bOver)
        upPane->setOver(spWidget);

    const StyleSheet* pSheet = upPane->getStyleSheet();
    // The pane has been given no sheet of its own here, so it must answer with the default one;
    // the look-ups below depend on that.
    ASSERT_EQ(pSheet, &defaultSheet());
    EXPECT_EQ(unsignedOf(*pSheet, *spWidget, kBackground), GetParam().uBackground);
    EXPECT_EQ(unsignedOf(*pSheet, *spWidget, "background-border-color"), 0xFF808080u);
    EXPECT_EQ(unsignedOf(*pSheet, *spWidget, "foreground-color"), 0xFF000000u);
    EXPECT_EQ(pSheet->findProperty(*spWidget, properties::spacing), nullptr)
        << "the bars' margin and spacing stand in a comment";
}

// The rows fix the precedence of the built-in rules: pressed beats hovered, and either state beats
// the Bar type. A hovered Bar is therefore 0xFFD0D0D0 and not its own 0xFF202020, and a widget
// both pressed and hovered gets the pressed 0xFFB0B0B0.
const tBuiltInCase s_builtInCases[] = {
    {"Plain", false, false, false, 0xFFC0C0C0},
    {"Pressed", false, true, false, 0xFFB0B0B0},
    {"Hovered", false, false, true, 0xFFD0D0D0},
    {"PressedAndHovered", false, true, true, 0xFFB0B0B0},
    {"Bar", true, false, false, 0xFF202020},
    {"PressedBar", true, true, false, 0xFFB0B0B0},
    {"HoveredBar", true, false, true, 0xFFD0D0D0},
};
INSTANTIATE_TEST_SUITE_P(States, BuiltInSheet, ::testing::ValuesIn(s_builtInCases),
                         caseName<tBuiltInCase>);

TEST_F(StyleLibrary, BuiltInSheetWithoutTheButtonHeldIsNotPressed)
{
    auto spRoot = TestWidget::make();
    auto upPane = makePane(spRoot);
    // The widget is down but no button is held, so the colour stays 0xFFC0C0C0 instead of the
    // pressed 0xFFB0B0B0.
    upPane->setDown(spRoot);
    EXPECT_EQ(unsignedOf(defaultSheet(), *spRoot, kBackground), 0xFFC0C0C0u);
    // The constant must equal the length without the terminator; the comparison also fails if a
    // zero byte inside the text cuts it short.
    EXPECT_EQ(std::strlen(StyleSheetManager::s_szBuiltInSheet),
              StyleSheetManager::kBuiltInSheetSize);
    EXPECT_EQ(StyleSheetManager::get(), &m_pContainer->getStyleSheetManager());
    EXPECT_EQ(m_pContainer->getStyleSheetManager().getSheets().size(), 1u);
    EXPECT_EQ(m_pContainer->getStyleSheetManager().getDefaultName(), "");
}

// Loading the default sheet ------------------------------------------------------------------

TEST_F(StyleLibrary, LoadDefaultReadsANameOnce)
{
    StyleSheetManager& manager = m_pContainer->getStyleSheetManager();
    const auto spWidget = ClassWidget::make("Bar");
    writeSheet("App.txt", "Bar { background-color: #010203; }\n");
    manager.loadDefault("App.txt");
    EXPECT_EQ(manager.getDefaultName(), "App.txt");
    EXPECT_EQ(unsignedOf(defaultSheet(), *spWidget, kBackground), 0xFF010203u);
    // The built-in sheet gives this property 0xFF000000 for a Bar, so an empty answer proves that
    // loading replaces the rules and does not merge them.
    EXPECT_EQ(unsignedOf(defaultSheet(), *spWidget, "foreground-color"), std::nullopt)
        << "the built-in rules are gone";

    // The same name again reads nothing, even though the file changed.
    writeSheet("App.txt", "Bar { background-color: #040506; }\n");
    manager.loadDefault("App.txt");
    EXPECT_EQ(unsignedOf(defaultSheet(), *spWidget, kBackground), 0xFF010203u);

    writeSheet("Other.txt", "Bar { background-color: #070809; }\n");
    // A different name is read, so it is the name that decides whether the file is opened. The
    // colour changes from 0xFF010203 to 0xFF070809.
    manager.loadDefault("Other.txt");
    EXPECT_EQ(unsignedOf(defaultSheet(), *spWidget, kBackground), 0xFF070809u);
    EXPECT_THAT(m_sink.take(), IsEmpty());
}

TEST_F(StyleLibrary, LoadDefaultOfAMissingSheetKeepsTheBuiltInRules)
{
    const auto spWidget = ClassWidget::make("Bar");
    ASSERT_EQ(unsignedOf(defaultSheet(), *spWidget, kBackground), 0xFF202020u);
    // The look-up above has filled the cache; without it the check for an emptied cache after the
    // load would prove nothing.
    ASSERT_FALSE(defaultSheet().getPropertyCacheMap().empty());
    m_pContainer->getStyleSheetManager().loadDefault("Missing.txt");
    EXPECT_TRUE(defaultSheet().getPropertyCacheMap().empty()) << "the cache is emptied anyway";
    EXPECT_EQ(unsignedOf(defaultSheet(), *spWidget, kBackground), 0xFF202020u);
    EXPECT_THAT(m_sink.take(),
                ElementsAre("VWL::ManagerContainer::getResourceStream - can't find resource: " +
                            sheetPath("Missing.txt")));
}

TEST_F(StyleLibrary, LoadDefaultOfAUtf16SheetKeepsTheBuiltInRules)
{
    const auto spWidget = ClassWidget::make("Bar");
    // The text is FF FE followed by B, a and r as two bytes each, 8 bytes in all. The length is
    // passed because the zero bytes would otherwise end the string after the B. The literal is
    // split because \xFEB would be read as one hex escape.
    writeSheet("Wide.txt", std::string("\xFF\xFE"
                                       "B\0a\0r\0",
                                       8));
    m_pContainer->getStyleSheetManager().loadDefault("Wide.txt");
    EXPECT_EQ(unsignedOf(defaultSheet(), *spWidget, kBackground), 0xFF202020u);
    EXPECT_THAT(m_sink.take(), ElementsAre("Stylesheet error: :0 - Unsupported buffer encoding"));
    EXPECT_THAT(defaultSheet().getMessages(), IsEmpty());
}

TEST_F(StyleLibrary, AFaultySheetReplacesTheBuiltInRulesAndKeepsItsMessages)
{
    const auto spWidget = ClassWidget::make("Bar");
    // The declaration lacks its value, which is a parse error but does not reject the sheet:
    // unlike a missing or wrongly encoded file, it still replaces the built-in rules.
    writeSheet("Faulty.txt", "Bar { width: ; }\n");
    m_pContainer->getStyleSheetManager().loadDefault("Faulty.txt");
    EXPECT_EQ(unsignedOf(defaultSheet(), *spWidget, kBackground), std::nullopt);
    EXPECT_EQ(intOf(defaultSheet(), *spWidget, "width"), 0) << "kept with the reset value";
    // Messages are grouped by file and then by line, so one fault gives one file entry holding one
    // message.
    ASSERT_EQ(defaultSheet().getMessages().size(), 1u);
    EXPECT_EQ(defaultSheet().getMessages().begin()->second.size(), 1u);
}

// Rule order and look-ups --------------------------------------------------------------------

struct tOrderCase
{
    const char* pszName;
    const char* pszSheet;
    // Style given to the Bar widget before the look-up; empty in the rows that test a widget
    // without one.
    const char* pszStyle;
    std::int32_t iExpected;
};

class RuleOrder : public StyleLibrary, public ::testing::WithParamInterface<tOrderCase>
{
};

TEST_P(RuleOrder, MostSpecificThenEarliestWins)
{
    StyleSheet sheet(*m_pContainer);
    // createDirect parses the text itself, so these cases need no sheet file.
    sheet.createDirect(GetParam().pszSheet);
    const auto spBar = ClassWidget::make("Bar");
    spBar->setStyle(GetParam().pszStyle);
    EXPECT_EQ(intOf(sheet, *spBar, "a"), GetParam().iExpected);
}

// Among rules of equal weight the first one wins, the reverse of CSS, and the same holds for
// repeated declarations within a rule: "a: 1; a: 2;" gives 1. Weight comes before order, so
// "*.title" placed second still beats "Bar" for a widget styled title and yields 2.
const tOrderCase s_orderCases[] = {
    {"EarlierRuleOfEqualWeight", "Bar { a: 1; } Bar { a: 2; }", "", 1},
    {"FirstDeclarationOfARule", "Bar { a: 1; a: 2; }", "", 1},
    {"StyleBeatsType", "Bar { a: 1; } *.title { a: 2; }", "title", 2},
    {"TypeWithoutTheStyle", "Bar { a: 1; } *.title { a: 2; }", "", 1},
    {"SelectorsOfOneRuleInOrder", "Bar, * { a: 1; } * { a: 2; }", "", 1},
};
INSTANTIATE_TEST_SUITE_P(Sheets, RuleOrder, ::testing::ValuesIn(s_orderCases),
                         caseName<tOrderCase>);

// Two insertions for the same symbol must merge into one list, sorted by falling specificity and,
// within equal specificity, by time of insertion.
TEST_F(StyleLibrary, TemporaryKeepsEqualSpecificityInInsertionOrder)
{
    StyleSheet sheet(*m_pContainer);
    const vel::symbol symA(std::string("a"));
    std::vector<Selector> collSelectors;
    for (const char* pszType : {"A", "B", "", "C"})
    {
        collSelectors.emplace_back(1, "");
        collSelectors.back().getTarget().set(pszType, "", "");
    }
    sheet.insertRulesIntoTemporary(collSelectors, Property(symA, std::int32_t(1), {}));
    // The list is cut down to its first selector, which is then renamed, so the second call
    // inserts just D with the value 2.
    collSelectors.erase(collSelectors.begin() + 1, collSelectors.end());
    collSelectors[0].getTarget().set("D", "", "");
    sheet.insertRulesIntoTemporary(collSelectors, Property(symA, std::int32_t(2), {}));

    std::vector<std::string> collOrder;
    for (const auto& [selector, property] : sheet.getTemporary().at(symA))
        collOrder.push_back(std::string(selector.getTarget().m_symType.std_string_view()) +
                            std::to_string(std::get<std::int32_t>(property.getValue())));
    // The four typed selectors weigh the same and keep their order across both calls, so D2
    // follows C1. The untyped selector was inserted third but is less specific and comes last; its
    // type is empty, which leaves only the value "1".
    EXPECT_THAT(collOrder, ElementsAre("A1", "B1", "C1", "D2", "1"));
}

TEST_F(StyleLibrary, CollectPropertyRulesTestsAttributesButNotStates)
{
    StyleSheet sheet(*m_pContainer);
    // The widget has x set to one and is not pressed. The third rule fails on its attribute and is
    // left out, while the :down rule is still collected, because states can change after the rules
    // were gathered.
    sheet.createDirect("*:down { a: 1; }\n*[x=one] { a: 2; }\n*[x=two] { a: 3; }\n* { a: 4; }\n");
    const auto spWidget = TestWidget::make();
    spWidget->setAttribute(vel::symbol(std::string("x")), "one");
    std::vector<std::int32_t> collValues;
    for (const StyleSheet::tRule* pRule :
         sheet.collectPropertyRules(*spWidget, vel::symbol(std::string("a"))))
        collValues.push_back(std::get<std::int32_t>(pRule->second.getValue()));
    EXPECT_THAT(collValues, ElementsAre(1, 2, 4));
    // Of the collected 1, 2 and 4, the look-up skips 1 for its unmet state and takes the next, 2.
    EXPECT_EQ(intOf(sheet, *spWidget, "a"), 2) << "the pressed rule needs the state";
}

TEST_F(StyleLibrary, FailingAttributeConditionsGiveNothing)
{
    StyleSheet sheet(*m_pContainer);
    sheet.createDirect("*[x=one] { a: 1; }\nBar *[x^=o] { a: 2; }\n");
    const auto spWidget = TestWidget::make();
    // The value two neither equals one nor starts with o, so both rules fail; the widget also has
    // no Bar above it. The symbol b is named by no rule at all, the other way to get null.
    spWidget->setAttribute(vel::symbol(std::string("x")), "two");
    EXPECT_EQ(sheet.findProperty(*spWidget, vel::symbol(std::string("a"))), nullptr);
    EXPECT_EQ(sheet.findProperty(*spWidget, vel::symbol(std::string("b"))), nullptr);
}

TEST_F(StyleLibrary, ACopyTakesTheRulesOnly)
{
    writeSheet("Copy.txt", "Bar { a: 1; }\nBar { b: ; }\n");
    StyleSheet sheet(*m_pContainer);
    sheet.load("Copy.txt");
    const auto spBar = ClassWidget::make("Bar");
    // These checks make sure that the source has rules, messages and temporary entries, so that
    // the empty containers of the copy mean something.
    ASSERT_EQ(intOf(sheet, *spBar, "a"), 1);
    ASSERT_FALSE(sheet.getMessages().empty());
    ASSERT_FALSE(sheet.getTemporary().empty());

    const StyleSheet copy(sheet);
    EXPECT_EQ(&copy.getResourceManager(), m_pContainer);
    EXPECT_EQ(copy.getRules().size(), sheet.getRules().size());
    EXPECT_TRUE(copy.getTemporary().empty());
    EXPECT_TRUE(copy.getMessages().empty());
    EXPECT_TRUE(copy.getPropertyCacheMap().empty());
    // The copy's cache is empty but must have its buckets reserved like a new sheet's. The
    // comparison is at least, since the standard library may round a bucket count up.
    EXPECT_GE(copy.getPropertyCacheMap().bucket_count(), StyleSheet::kCacheBuckets);
    EXPECT_EQ(copy.getPropertyCacheMap().max_load_factor(), 1.0f);
    EXPECT_EQ(intOf(copy, *spBar, "a"), 1);

    StyleSheet assigned(*m_pContainer);
    // Assignment goes through its own operator, so it is checked separately from the copy
    // constructor.
    assigned = sheet;
    EXPECT_TRUE(assigned.getMessages().empty());
    EXPECT_EQ(intOf(assigned, *spBar, "a"), 1);
}

TEST_F(StyleLibrary, TheCacheStartsWithItsBuckets)
{
    const StyleSheet sheet(*m_pContainer);
    EXPECT_GE(sheet.getPropertyCacheMap().bucket_count(), StyleSheet::kCacheBuckets);
    EXPECT_EQ(sheet.getPropertyCacheMap().max_load_factor(), 1.0f);
}

// Vocabulary ---------------------------------------------------------------------------------

TEST(StyleVocabulary, KeepsItsTextsAndOrder)
{
    // Two names for one symbol; rules written against either must find the same property.
    EXPECT_EQ(properties::pictureIncludesMargin, properties::pictureIncludeMargin);
    EXPECT_TRUE(properties::hasFocus == "HasFocus");
    EXPECT_FALSE(properties::hasFocus == vel::symbol(std::string("hasFocus")))
        << "the wizard's attribute is another symbol";
    EXPECT_TRUE(properties::values::auto_ == "auto");
    EXPECT_TRUE(properties::drawForeground == "draw_foreground");
    // The names are reached by index, so these two entries catch a shift in the array's order.
    EXPECT_TRUE(s_marginPropertyNames[4] == "margin-bottom");
    EXPECT_TRUE(s_marginPropertyNames[5] == "outer-margin");
}

} // namespace
