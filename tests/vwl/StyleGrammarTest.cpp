// The sheet language through the parser: what each text yields as rules and messages.
#include "vwl/StyleParser2.h"

#include "StyleSheetTestSupport.h"
#include "TestWidgets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vel::VWL;
using namespace Vel::VWL::TestSupport;
using ::testing::ElementsAreArray;

namespace
{

// One sheet text with everything the parser must make of it; an empty list demands that there are
// no rules or no messages.
struct tSheetCase
{
    const char* pszName;
    const char* pszSheet;
    // Each text is "L" with the line of the rule, the selectors, then the declarations as
    // name=type:value/unit. The types are i integer, f float, b boolean, u colour and t text. The
    // units are 0 none, 1 px, 2 percent, 3 boolean, 4 url, 5 identifier and 6 colour, so "12px" is
    // "i:12/1".
    std::vector<std::string> collRules;
    /// "line| text" for "PARSER ERROR at line <line>: text".
    std::vector<std::string> collMessages;
};

// GoogleTest finds this function through the namespace of the type and uses it to show the
// parameter. Without it a failing row would be printed as raw bytes.
void PrintTo(const tSheetCase& sheetCase, std::ostream* pOut)
{
    *pOut << sheetCase.pszName;
}

void expectParse(const std::string& strSheet, const std::vector<std::string>& collRules,
                 const std::vector<std::string>& collMessages)
{
    // A new parser for each text, so that no rule, constant or message of an earlier one can show
    // up.
    StyleParser2 parser;
    // Every text parses to its end; errors show only as messages.
    EXPECT_TRUE(parser.processString(strSheet));
    // The matcher checks number, order and exact text, so a rule or message too many fails as well
    // as a missing one.
    EXPECT_THAT(describeRules(parser), ElementsAreArray(collRules));
    EXPECT_THAT(describeMessages(parser), ElementsAreArray(collMessages));
}

// Shared by three tables: the single test below is instantiated for valid sheets, for expectation
// points and for recovery, and the prefix of the test name tells which.
class StyleGrammarSheet : public ::testing::TestWithParam<tSheetCase>
{
};

// Rules and messages are checked together, because reading goes on after an error: a row with
// messages can still expect rules.
TEST_P(StyleGrammarSheet, YieldsItsRulesAndMessages)
{
    expectParse(GetParam().pszSheet, GetParam().collRules, GetParam().collMessages);
}

// Texts that are read without a message.
const tSheetCase s_validSheets[] = {
    {"Empty", "", {}, {}},
    {"OnlyWhitespaceAndComments", " \t/* a\n b */ // c\n\r\n\r", {}, {}},
    {"EmptyBlockGivesNothing", "Bar { }", {}, {}},
    {"EmptyBlockWithItsSemicolon", "Bar { ; }", {}, {}},
    {"NoFinalSemicolon", "Bar { a: 1 }", {"L1 Bar { a=i:1/0 }"}, {}},
    {"FinalSemicolon", "Bar { a: 1; }", {"L1 Bar { a=i:1/0 }"}, {}},
    {"NoBlanks", "Bar{a:1}", {"L1 Bar { a=i:1/0 }"}, {}},
    {"TwoRulesOnOneLine",
     "Bar{x:1} Label{y:2}",
     {"L1 Bar { x=i:1/0 }", "L1 Label { y=i:2/0 }"},
     {}},
    {"LineAfterEmptyLinesAndAComment", "\n\n\n// note\nBar { a: 1; }", {"L5 Bar { a=i:1/0 }"}, {}},
    {"LineOfTheFirstSimpleSelector", "Bar\n  Label { a: 1; }", {"L1 Bar Label { a=i:1/0 }"}, {}},
    {"BraceOnTheNextLineIsNoRelation", "Bar\n{ a: 1; }", {"L1 Bar { a=i:1/0 }"}, {}},
    {"CommaOnTheNextLineIsNoRelation", "Bar\n, Label { a: 1; }", {"L1 Bar, Label { a=i:1/0 }"}, {}},
    {"DirectRelation", "Bar::Label { a: 1; }", {"L1 Bar :: Label { a=i:1/0 }"}, {}},
    {"DirectRelationWithBlanks", "Bar :: Label { a: 1; }", {"L1 Bar :: Label { a=i:1/0 }"}, {}},
    {"DirectRelationOverLines", "Bar\n::\nLabel { a: 1; }", {"L1 Bar :: Label { a=i:1/0 }"}, {}},
    {"MixedRelations", "A :: B C { a: 1; }", {"L1 A :: B C { a=i:1/0 }"}, {}},
    {"AnyTypeWithState",
     "*:down { background-color:rgb(176, 176, 176); }",
     {"L1 *:down { background-color=u:0xFFB0B0B0/6 }"},
     {}},
    {"AnyTypeBelowBar", "Bar * { a: 1; }", {"L1 Bar * { a=i:1/0 }"}, {}},
    {"TemplateArgument", "Window<Pane> { a: 1; }", {"L1 Window<Pane> { a=i:1/0 }"}, {}},
    {"TemplateArgumentAfterAnyTypeIgnored", "*< Pane > { a: 1; }", {"L1 * { a=i:1/0 }"}, {}},
    {"AllParts",
     "Bar.title#caption[state=ok]:down { a: 1; }",
     {"L1 Bar.title#caption[state=ok]:down { a=i:1/0 }"},
     {}},
    {"EmptyStyleAndId", "Bar.# { a: 1; }", {"L1 Bar { a=i:1/0 }"}, {}},
    {"AttributeBlanksInsideBrackets",
     "Bar[ state=ok ] { a: 1; }",
     {"L1 Bar[state=ok] { a=i:1/0 }"},
     {}},
    {"AttributeOperators",
     "Bar[a^=x][b$=x][c*=x][d!=x] { a: 1; }",
     {"L1 Bar[a^=x][b$=x][c*=x][d!=x] { a=i:1/0 }"},
     {}},
    {"LaterAttributeConditionReplaces",
     "Bar[s=a][s^=b][s=c] { a: 1; }",
     {"L1 Bar[s=c][s^=b] { a=i:1/0 }"},
     {}},
    {"LinksKeepAttributesDropStates",
     "Bar[s=x]:down Label:!over:focus:nothing { a: 1; }",
     {"L1 Bar[s=x] Label:!over:focus { a=i:1/0 }"},
     {}},
    {"LaterStateConditionReplaces", "Bar:down:!down { a: 1; }", {"L1 Bar:!down { a=i:1/0 }"}, {}},
    {"SeveralSelectors",
     "Bar, Label.x ,\n Button { a: 1; }",
     {"L1 Bar, Label.x, Button { a=i:1/0 }"},
     {}},
    {"Integers",
     "Bar { a: 12px; b: 12 px ; c: 12; d: 50%; e: +7; f: -3 /* x */ px; }",
     {"L1 Bar { a=i:12/1; b=i:12/1; c=i:12/0; d=i:50/2; e=i:7/0; f=i:-3/1 }"},
     {}},
    {"Floats",
     "Bar { a: 12.5px; b: 12.0px; c: -0.5; d: 2e3px; e: .5; f: 5.; g: 3000000000; }",
     {"L1 Bar { a=f:12.5/1; b=f:12/1; c=f:-0.5/0; d=f:2000/1; e=f:0.5/0; f=f:5/0; "
      "g=f:3000000000/0 }"},
     {}},
    {"NonFiniteFloats", "Bar { a: inf; b: -Infinity; }", {"L1 Bar { a=f:inf/0; b=f:-inf/0 }"}, {}},
    {"Booleans", "Bar { a: true; b: false; }", {"L1 Bar { a=b:1/3; b=b:0/3 }"}, {}},
    {"Identifiers",
     "Bar { a: bold; b: no; c: red; d: _x-1; }",
     {"L1 Bar { a=t:bold/5; b=t:no/5; c=t:red/5; d=t:_x-1/5 }"},
     {}},
    {"Urls",
     "Bar { a: url('a b.png'); b: URL ( \"c.png\" ); c: url(''); }",
     {"L1 Bar { a=t:a b.png/4; b=t:c.png/4; c=t:/4 }"},
     {}},
    {"Colours",
     "Bar { a: rgb(300, 0, 0); b: RGBA(0,0,0,128); c: #12; d: #80FF0000; e: #20c0ff; "
     "f: rgba( 1 , 2 , 3 , 4 ); }",
     {"L1 Bar { a=u:0xFF2C0000/6; b=u:0x80000000/6; c=u:0xFF000012/6; d=u:0xFFFF0000/6; "
      "e=u:0xFF20C0FF/6; f=u:0x04010203/6 }"},
     {}},
    {"ADeclarationTwice", "Bar { a: 1; a: 2; }", {"L1 Bar { a=i:1/0; a=i:2/0 }"}, {}},
    {"BytesAbove127InCommentsAndStrings",
     "/* \xC3\xA9 */ Bar { a: url('\xC3\xA9.png'); }",
     {"L1 Bar { a=t:\xC3\xA9.png/4 }"},
     {}},
};
// In the rows above a colour component wraps at 8 bits: 300 is 256 + 44, so rgb(300, 0, 0) becomes
// 0xFF2C0000. The fourth rgba number is the top byte, 128 giving 0x80000000, while a "#" colour
// always gets 0xFF there, even for eight digits. 3000000000 does not fit a signed 32-bit integer
// and is read as a float. A state on a parent link is dropped, and so is an unknown state on the
// target, both without a message.
INSTANTIATE_TEST_SUITE_P(Valid, StyleGrammarSheet, ::testing::ValuesIn(s_validSheets),
                         caseName<tSheetCase>);

// One row per place where an element is expected, with its text and how reading goes on.
const tSheetCase s_expectationPoints[] = {
    {"ConstIdentifierName",
     "Bar { a: $; b: 1; }\nLabel { c: 1; }",
     {"L1 Bar { a=i:0/0 }", "L2 Label { c=i:1/0 }"},
     {"1| Expecting Identifier"}},
    {"TemplateArgIdentifier",
     "Window<>\n{ a: 1; }\nLabel { c: 1; }",
     {"L3 Label { c=i:1/0 }"},
     {"1| Expecting Identifier"}},
    {"TemplateArgClose",
     "Window<Pane]\n{ a: 1; }\nLabel { c: 1; }",
     {"L3 Label { c=i:1/0 }"},
     {"1| Expecting >"}},
    {"QuotedStringDoubleQuote",
     "Bar { a: url(\"x); \n}",
     {"L1 Bar { a=i:0/0 }"},
     {"1| Expecting \""}},
    {"QuotedStringSingleQuote",
     "Bar { a: url('x); \n}",
     {"L1 Bar { a=i:0/0 }"},
     {"1| Expecting '"}},
    {"AttributeOperator",
     "Bar[state = ok] { a: 1; }",
     {"L1 Bar { a=i:1/0 }"},
     {"1| Expecting unnamed-rule"}},
    {"AttributeValue",
     "Bar[step=3] { a: 1; }",
     {"L1 Bar { a=i:1/0 }"},
     {"1| Expecting Identifier"}},
    {"AttributeCondition",
     "Bar[=ok] { a: 1; }",
     {"L1 Bar { a=i:1/0 }"},
     {"1| Expecting attribute declaration"}},
    {"AttributeCloseKeepsTheCondition",
     "Bar[state=ok x] Label { a: 1; }",
     {"L1 Bar[state=ok] Label { a=i:1/0 }"},
     {"1| Expecting ]"}},
    {"StateName",
     "Bar:!\n{ a: 1; }\nLabel { c: 1; }",
     {"L3 Label { c=i:1/0 }"},
     {"1| Expecting Identifier"}},
    {"StateNameAfterSplitRelation", "Bar: :Label\n{ a: 1; }", {}, {"1| Expecting Identifier"}},
    {"UrlOpen", "Bar { a: url 'x'; }", {"L1 Bar { a=i:0/0 }"}, {"1| Expecting ("}},
    {"RgbOpen", "Bar { a: rgbish; }", {"L1 Bar { a=i:0/0 }"}, {"1| Expecting ("}},
    {"RgbaOpen", "Bar { a: rgba; }", {"L1 Bar { a=i:0/0 }"}, {"1| Expecting ("}},
    {"UrlString", "Bar { a: url(x); }", {"L1 Bar { a=i:0/0 }"}, {"1| Expecting string"}},
    {"RgbComponents", "Bar { a: rgb(x); }", {"L1 Bar { a=i:0/0 }"}, {"1| Expecting unnamed-rule"}},
    {"RgbaComponents",
     "Bar { a: rgba(-1,2,3,4); }",
     {"L1 Bar { a=i:0/0 }"},
     {"1| Expecting unnamed-rule"}},
    {"UrlClose", "Bar { a: url('x'; }", {"L1 Bar { a=i:0/0 }"}, {"1| Expecting )"}},
    {"RgbClose", "Bar { a: rgb(1,2,3; }", {"L1 Bar { a=i:0/0 }"}, {"1| Expecting )"}},
    {"RgbTrailingComma", "Bar { a: rgb(1,2,3,); }", {"L1 Bar { a=i:0/0 }"}, {"1| Expecting )"}},
    {"HexDigits",
     "Bar { a: #zz; b: 1; }\nLabel { c: 1; }",
     {"L1 Bar { a=i:0/0 }", "L2 Label { c=i:1/0 }"},
     {"1| Expecting unsigned-integer"}},
    {"HexBeyond32Bits",
     "Bar { a: #123456789; }",
     {"L1 Bar { a=i:0/0 }"},
     {"1| Expecting unsigned-integer"}},
    {"DeclarationColon", "Bar { a 1; b: 2; }", {"L1 Bar { a=i:0/0 }"}, {"1| Expecting :"}},
    {"DeclarationValue", "Bar { a: ; b: 2; }", {"L1 Bar { a=i:0/0 }"}, {"1| Expecting sequence"}},
    {"DeclarationValueBeyondFloat",
     "Bar { a: 1e39; }\nLabel { b: 1e400; }",
     {"L1 Bar { a=i:0/0 }", "L2 Label { b=i:0/0 }"},
     {"1| Expecting sequence", "2| Expecting sequence"}},
    {"StyleOpen",
     "Window < Pane > { a: 1; }\nLabel { c: 1; }",
     {"L2 Label { c=i:1/0 }"},
     {"1| Expecting selector relation operator or {"}},
    {"StyleClose",
     "Bar { a: 1 b: 2; }\nLabel { c: 1; }",
     {"L2 Label { c=i:1/0 }"},
     {"1| Expecting } or ;"}},
    {"StyleCloseAfterTwoSemicolons", "Bar { a: 1;; }", {}, {"1| Expecting } or ;"}},
    {"StyleCloseAfterBoolean",
     "Bar { a: trueColor; }\nLabel { c: 1; }",
     {"L2 Label { c=i:1/0 }"},
     {"1| Expecting } or ;"}},
    {"ConstantBodyBlank",
     "@define $c;\nBar { a: $c; }",
     {"L2 Bar { a=i:0/0 }"},
     {"1| Expecting WS", "2| use of undefined constant c"}},
    {"ConstantBodyValue",
     "@define $c ;\nBar { a: 1; }",
     {"L2 Bar { a=i:1/0 }"},
     {"1| Expecting Property"}},
    {"ConstantName",
     "@define $ 1;\nBar { a: 1; }",
     {"L2 Bar { a=i:1/0 }"},
     {"1| Expecting Identifier"}},
    {"ConstantKeywordBlank",
     "@define$c 1;\nBar { a: 1; }",
     {"L2 Bar { a=i:1/0 }"},
     {"1| Expecting WS"}},
    {"ImportKeywordBlank",
     "@import'x';\nBar { a: 1; }",
     {"L2 Bar { a=i:1/0 }"},
     {"1| Expecting WS"}},
    {"ConstantNameAndValue",
     "@define c 1;\nBar { a: 1; }",
     {"L2 Bar { a=i:1/0 }"},
     {"1| Expecting unnamed-rule"}},
    {"ImportUrl", "@import x;\nBar { a: 1; }", {"L2 Bar { a=i:1/0 }"}, {"1| Expecting URL"}},
    // The constant is defined before the ";" is looked for; "1" before "x" reads as a float.
    {"ATDeclarationSemicolon",
     "@define $c 1 x\nBar { a: $c; }",
     {"L2 Bar { a=f:1/0 }"},
     {"1| Expecting ;"}},
    {"StylesheetEnd",
     "% x\nBar { a: 1; }",
     {"L2 Bar { a=i:1/0 }"},
     {"1| Expecting statement, whitespace or eoi"}},
    {"ByteAbove127OutsideCommentsAndStrings",
     "\xC3\xA9\nBar { a: 1; }",
     {"L2 Bar { a=i:1/0 }"},
     {"1| Expecting statement, whitespace or eoi"}},
    {"WrongComponentCount",
     "Bar { a: rgb(1,2); b: rgba(1,2,3); c: 1; }",
     {"L1 Bar { a=u:0x00000000/6; b=u:0x00000000/6; c=i:1/0 }"},
     {"1| invalid color declaration", "1| invalid color declaration"}},
    {"ClosingBraceInACommentDoesNotEndTheSkip",
     "Bar { a: #zz /* } */ ; b: 1; }\nLabel { c: 1; }",
     {"L1 Bar { a=i:0/0 }", "L2 Label { c=i:1/0 }"},
     {"1| Expecting unsigned-integer"}},
    {"SkipCountsEachLF",
     "Bar { a: #zz\n\n b: 1; }\nLabel { c: 1; }",
     {"L1 Bar { a=i:0/0 }", "L4 Label { c=i:1/0 }"},
     {"1| Expecting unsigned-integer"}},
    {"SkipCountsNoLoneCR",
     "Bar { a: #zz\r\r b: 1; }\rLabel { c: 1; }",
     {"L1 Bar { a=i:0/0 }", "L2 Label { c=i:1/0 }"},
     {"1| Expecting unsigned-integer"}},
    {"StylesheetSkipEndsAtLFNotCR",
     "% x\rBar { a: 1; }",
     {},
     {"1| Expecting statement, whitespace or eoi"}},
    {"UnclosedBlockCommentCountsWhatItRead",
     "/*\n\n\n x",
     {},
     {"4| Expecting statement, whitespace or eoi"}},
    {"DeclarationErrorAtTheEnd", "Bar { a:", {}, {"1| Expecting sequence", "1| Expecting } or ;"}},
};
// How much an error costs depends on its place. A bad value is filed as integer 0 and the rest of
// its block is lost: "Bar { a: $; b: 1; }" yields a=i:0/0 and no b. A bad attribute condition
// costs just itself, so "Bar[step=3]" becomes "Bar". A missing "}" or ";" costs the whole rule. In
// each case the rule on the next line is read normally. "unnamed-rule" is the name Qi gives a rule
// without one, so naming that rule in the grammar changes these rows.
INSTANTIATE_TEST_SUITE_P(Expecting, StyleGrammarSheet, ::testing::ValuesIn(s_expectationPoints),
                         caseName<tSheetCase>);

// Recovery that leaves nothing of a broken rule behind.
const tSheetCase s_recoveryFaults[] = {
    // The selector read before the error does not join the next rule.
    {"BrokenRuleLeavesNoSelector",
     "Bar Label > x { a: 1; }\nButton { b: 2; }",
     {"L2 Button { b=i:2/0 }"},
     {"1| Expecting selector relation operator or {"}},
    // Nor do declarations read before the error.
    {"BrokenRuleLeavesNoDeclaration",
     "Bar { a: 1; b: 2 c }\nButton { d: 3; }",
     {"L2 Button { d=i:3/0 }"},
     {"1| Expecting } or ;"}},
    // The parts of the broken simple selector do not join the next one.
    {"BrokenSimpleSelectorLeavesNoParts",
     "Bar.x[s=y]: :Label\n, Button { a: 1; }",
     {"L2 Button { a=i:1/0 }"},
     {"1| Expecting Identifier"}},
    // Without a "}" the skip of a declaration cannot go back into a comment it had read.
    {"DeclarationSkipNeverGoesBack", "Bar { a //}", {}, {"1| Expecting :", "1| Expecting } or ;"}},
};
// BrokenRuleLeavesNoDeclaration drops even "a: 1", which had been read in full, unlike a bad
// value, which leaves its rule standing. In BrokenSimpleSelectorLeavesNoParts the list goes on
// after the broken selector: Button gets the block, without the style x or the condition s=y, and
// the rule takes its line, 2. The last row reports twice, once for the declaration and once for
// the block that never closes.
INSTANTIATE_TEST_SUITE_P(Recovery, StyleGrammarSheet, ::testing::ValuesIn(s_recoveryFaults),
                         caseName<tSheetCase>);

// One kind of line break, put in place of every LF of the same sheet.
struct tLineBreakCase
{
    const char* pszName;
    const char* pszBreak;
};

class StyleGrammarLineBreaks : public ::testing::TestWithParam<tLineBreakCase>
{
};

// Each kind of line break counts once, also where Qi reads whitespace twice.
TEST_P(StyleGrammarLineBreaks, CountOnceEach)
{
    std::string strSheet = "// top\n"
                           "Bar {\n"
                           "  a: 1;\n"
                           "}\n"
                           "\n"
                           "Label { b: $u; }\n"
                           "/* two\n"
                           "lines */ Button\n"
                           "::\n"
                           "Icon { c: 2 ;\n"
                           "\n"
                           "}\n"
                           "X { d: #zz; }\n"
                           "Y { e 1; }";
    std::string strConverted;
    // Each LF is replaced as a whole and other characters are copied, so the LF case reads the
    // sheet unchanged.
    for (char c : strSheet)
        strConverted += c == '\n' ? std::string(GetParam().pszBreak) : std::string(1, c);
    expectParse(
        strConverted,
        {"L2 Bar { a=i:1/0 }", "L6 Label { b=i:0/0 }", "L8 Button :: Icon { c=i:2/0 }",
         "L13 X { d=i:0/0 }", "L14 Y { e=i:0/0 }"},
        {"6| use of undefined constant u", "13| Expecting unsigned-integer", "14| Expecting :"});
}

// CRLF is the case where two characters must make one break.
const tLineBreakCase s_lineBreaks[] = {
    {"LF", "\n"},
    {"CRLF", "\r\n"},
    {"CR", "\r"},
};
INSTANTIATE_TEST_SUITE_P(Kinds, StyleGrammarLineBreaks, ::testing::ValuesIn(s_lineBreaks),
                         caseName<tLineBreakCase>);

TEST(StyleGrammar, SelectorsCarryTheSourceNameAndTheRuleLine)
{
    StyleParser2 parser;
    ASSERT_TRUE(parser.processString(std::string("\nBar,\nLabel { a: 1; }")));
    ASSERT_EQ(parser.getRules().size(), 1u);
    const StyleParser2::tRule& rule = parser.getRules().front();
    // Checked with ASSERT because index 1 is read further down.
    ASSERT_EQ(rule.collSelectors.size(), 2u);
    for (const Selector& selector : rule.collSelectors)
    {
        EXPECT_EQ(selector.getLine(), 2);
        // A text that comes from no file gets this fixed source name.
        EXPECT_EQ(selector.getSourceName(), "(StyleParser2::processString)");
    }
    // The comma ends the first selector, and the line break after it is not an ancestor relation,
    // so Bar does not become a parent of Label.
    EXPECT_EQ(rule.collSelectors[1].getParents().size(), 0u);
}

} // namespace
