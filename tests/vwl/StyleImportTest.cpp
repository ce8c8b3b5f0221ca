// Imports of style sheets through the resource manager: read once, tried again when missing,
// constants across imports, and names that would leave the sheet folder.
#include "vwl/StyleSheet.h"

#include "StyleLibraryFixture.h"
#include "StyleSheetTestSupport.h"
#include "TestWidgets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vel::VWL;
using namespace Vel::VWL::TestSupport;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{

/// Each rule's value for the name, most specific first.
std::vector<std::string> valuesOf(const StyleSheet& sheet, const char* pszName)
{
    std::vector<std::string> coll;
    // A name that no rule sets gives an empty vector instead of a failure, so a test can check
    // with IsEmpty() that a property never got in.
    const auto it = sheet.getRules().find(vel::symbol(std::string(pszName)));
    if (it != sheet.getRules().end())
        for (const auto& [selector, property] : it->second)
            coll.push_back(describeValue(property.getValue(), property.getUnit()));
    return coll;
}

/// "file|line|text" of every message the sheet kept.
std::vector<std::string> messagesOf(const StyleSheet& sheet)
{
    std::vector<std::string> coll;
    // The sheet's own text is filed under the empty name, so its entries start with "|", as in
    // "|2|...". The ordered expectations below rely on these coming before the entries of a named
    // import.
    for (const auto& [strFile, messages] : sheet.getMessages())
        for (const auto& [iLine, strText] : messages)
            coll.push_back(strFile + "|" + std::to_string(iLine) + "|" + strText);
    return coll;
}

TEST_F(StyleLibrary, ASheetImportingItselfIsReadOnce)
{
    // The inner import is refused with a message and reading goes on after it. Were the sheet read
    // a second time, the value of a would be listed twice.
    writeSheet("Self.txt", "@import url('Self.txt');\nBar { a: 1; }\n");
    StyleSheet sheet(*m_pContainer);
    sheet.load("Self.txt");
    EXPECT_THAT(valuesOf(sheet, "a"), ElementsAre("i:1/0"));
    EXPECT_THAT(messagesOf(sheet),
                ElementsAre("|1|PARSER ERROR at line 1: recursive import of stylesheet Self.txt"));
}

TEST_F(StyleLibrary, TwoImportsOfOneSheetReadItOnce)
{
    // There is no cycle here, yet the second import gets the same message as a sheet importing
    // itself: what counts is that the name was read before. The bad rule in Part.txt would also
    // give its message twice on a second reading.
    writeSheet("Main.txt", "@import url('Part.txt');\n@import url('Part.txt');\nBar { a: 1; }\n");
    writeSheet("Part.txt", "Bar { b: 2; }\nBar { c }\n");
    StyleSheet sheet(*m_pContainer);
    sheet.load("Main.txt");
    EXPECT_THAT(valuesOf(sheet, "a"), ElementsAre("i:1/0"));
    EXPECT_THAT(valuesOf(sheet, "b"), ElementsAre("i:2/0"));
    // The imported sheet's own messages are filed under its name.
    EXPECT_THAT(messagesOf(sheet),
                ElementsAre("|2|PARSER ERROR at line 2: recursive import of stylesheet Part.txt",
                            "Part.txt|2|PARSER ERROR at line 2: Expecting :"));
}

TEST_F(StyleLibrary, AMissingImportIsTriedEachTime)
{
    writeSheet("Main.txt", "@import url('Missing.txt');\n@import url('Missing.txt');\n"
                           "Bar { a: 1; }\n");
    StyleSheet sheet(*m_pContainer);
    sheet.load("Main.txt");
    EXPECT_THAT(valuesOf(sheet, "a"), ElementsAre("i:1/0"));
    EXPECT_THAT(messagesOf(sheet),
                ElementsAre("|1|PARSER ERROR at line 1: Failed to import stylesheet Missing.txt",
                            "|2|PARSER ERROR at line 2: Failed to import stylesheet Missing.txt"));
    // Each attempt sends two texts to the sink, first the container's with the full path and then
    // the sheet's error, so two attempts give four texts in this order.
    const std::string strMissing =
        "VWL::ManagerContainer::getResourceStream - can't find resource: " +
        sheetPath("Missing.txt");
    EXPECT_THAT(m_sink.take(),
                ElementsAre(strMissing,
                            "Stylesheet error: :1 - PARSER ERROR at line 1: Failed to import "
                            "stylesheet Missing.txt",
                            strMissing,
                            "Stylesheet error: :2 - PARSER ERROR at line 2: Failed to import "
                            "stylesheet Missing.txt"));
}

TEST_F(StyleLibrary, ImportedConstantsAreVisibleAfterTheImportOnly)
{
    writeSheet("Main.txt", "Bar { a: $c; }\n@import url('Consts.txt');\nLabel { a: $c; }\n");
    writeSheet("Consts.txt", "@define $c #112233;\n");
    StyleSheet sheet(*m_pContainer);
    sheet.load("Main.txt");
    const auto spBar = ClassWidget::make("Bar");
    const auto spLabel = ClassWidget::make("Label");
    EXPECT_EQ(intOf(sheet, *spBar, "a"), 0);
    EXPECT_EQ(unsignedOf(sheet, *spLabel, "a"), 0xFF112233u);
    EXPECT_THAT(messagesOf(sheet),
                ElementsAre("|1|PARSER ERROR at line 1: use of undefined constant c"));
}

TEST_F(StyleLibrary, ImportsNestAndComeFromTheSheetFolder)
{
    writeSheet("Main.txt", "@import url('sub/A.txt');\nBar { a: 1; }\n");
    // B.txt is looked up in the sheet folder, not beside sub/A.txt. No sub/B.txt is written, so a
    // look-up relative to the importing sheet would lose c.
    writeSheet("sub/A.txt", "@import url('B.txt');\nBar { b: 2; }\n");
    writeSheet("B.txt", "Bar { c: 3; }\n");
    StyleSheet sheet(*m_pContainer);
    sheet.load("Main.txt");
    EXPECT_THAT(valuesOf(sheet, "a"), ElementsAre("i:1/0"));
    EXPECT_THAT(valuesOf(sheet, "b"), ElementsAre("i:2/0"));
    EXPECT_THAT(valuesOf(sheet, "c"), ElementsAre("i:3/0"));
    EXPECT_THAT(messagesOf(sheet), IsEmpty());
}

struct tRefusedImport
{
    const char* pszName;
    /// "<tree>" stands for the test's folder.
    const char* pszImport;
};

class RefusedImports : public StyleLibrary, public ::testing::WithParamInterface<tRefusedImport>
{
};

// Every name would reach a sheet the test wrote, were it opened as given.
TEST_P(RefusedImports, AreFailedImportsWithTheName)
{
    // The three values tell which file was reached should a name get through: 1 is in the tree's
    // root, 2 in the skin folder, 3 in the sheet folder itself.
    m_tree.writeFile("outside.txt", "Bar { stolen: 1; }\n");
    m_tree.writeFile("skin/outside.txt", "Bar { stolen: 2; }\n");
    writeSheet("Inside.txt", "Bar { stolen: 3; }\n");
    std::string strImport = GetParam().pszImport;
    // The table cannot hold the folder's path, which is known only once the test runs, so the six
    // characters of "<tree>" are swapped for it here. The message must then quote the full name.
    if (strImport.starts_with("<tree>"))
        strImport.replace(0, 6, m_tree.path().string());
    writeSheet("Main.txt", "@import url('" + strImport + "');\nBar { a: 1; }\n");

    StyleSheet sheet(*m_pContainer);
    sheet.load("Main.txt");
    EXPECT_THAT(valuesOf(sheet, "a"), ElementsAre("i:1/0"));
    EXPECT_THAT(valuesOf(sheet, "stolen"), IsEmpty());
    EXPECT_THAT(messagesOf(sheet),
                ElementsAre("|1|PARSER ERROR at line 1: Failed to import stylesheet " + strImport));

    // A parser without a sheet would look beside the importing file: refused the same way.
    StyleParser2 parser;
    parser.processString("@import url('" + strImport + "');\n");
    EXPECT_THAT(parser.getRules(), IsEmpty());
    EXPECT_THAT(describeMessages(parser),
                ElementsAre("1| Failed to import stylesheet " + strImport));
}

// Two of these names lead back into the sheet folder and are refused all the same: the form of the
// name decides, not where it ends.
const tRefusedImport s_refusedImports[] = {
    {"Absolute", "<tree>/outside.txt"},
    {"AbsoluteInsideTheSkin", "<tree>/skin/stylesheets/Inside.txt"},
    {"Parent", "../outside.txt"},
    {"ParentInside", "sub/../Inside.txt"},
    {"ParentTwice", "../../outside.txt"},
};
INSTANTIATE_TEST_SUITE_P(Names, RefusedImports, ::testing::ValuesIn(s_refusedImports),
                         caseName<tRefusedImport>);

} // namespace
