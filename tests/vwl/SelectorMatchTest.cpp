// Matching selectors against widgets: class ids, parent chains, attributes, states and the
// specificity that orders rules.
#include "vwl/Selector.h"

#include "TestWidgets.h"
#include "vwl/StyleParser2.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Vel::VWL;
using namespace Vel::VWL::TestSupport;

namespace
{

/// The one selector of «text { a: 1; }».
Selector parseSelector(const std::string& strText)
{
    // The block is appended because a rule with an empty block yields nothing; with one
    // declaration in it, a single selector text comes back as exactly one rule.
    StyleParser2 parser;
    parser.processString(strText + " { a: 1; }");
    // A broken text leaves no rule, and a comma in the text gives one rule with two selectors;
    // both are refused. The size test stands before the index, so an empty rule list is never
    // indexed.
    if (parser.getRules().size() != 1 || parser.getRules()[0].collSelectors.size() != 1)
    {
        // ADD_FAILURE records the failure and goes on. The fatal ASSERT macros need a function
        // that returns void, so they cannot be used here, and the caller gets an empty selector
        // instead.
        ADD_FAILURE() << "not one selector: " << strText;
        return Selector(0, "");
    }
    // Returned by value, since the parser that owns the rules ends with this function.
    return parser.getRules()[0].collSelectors[0];
}

/// One widget of «Class.style#id(key=value)»; style, id and attribute optional.
std::shared_ptr<ClassWidget> makeNode(const std::string& strSpec)
{
    // The parts are cut off from the back, each cut shortening strRest, until just the class is
    // left. "Bar.title#main(x=one)" gives the attribute "x=one", then the id "main", then the
    // style "title", then the class "Bar". Taking the attribute first keeps a "." or "#" inside
    // its value from being read as a separator.
    std::string strRest = strSpec;
    std::string strAttribute;
    if (const auto uOpen = strRest.find('('); uOpen != std::string::npos)
    {
        // The length leaves out both brackets: in "B(x=one)" the "(" is at 1 and the ")" at 7, so
        // 7 - 1 - 1 = 5 characters are taken.
        strAttribute = strRest.substr(uOpen + 1, strRest.find(')') - uOpen - 1);
        strRest.resize(uOpen);
    }
    std::string strId;
    if (const auto uHash = strRest.find('#'); uHash != std::string::npos)
    {
        strId = strRest.substr(uHash + 1);
        strRest.resize(uHash);
    }
    std::string strStyle;
    if (const auto uDot = strRest.find('.'); uDot != std::string::npos)
    {
        strStyle = strRest.substr(uDot + 1);
        strRest.resize(uDot);
    }
    auto sp = ClassWidget::make(strRest);
    if (!strStyle.empty())
        sp->setStyle(strStyle);
    // Set even when the text has no id; makeChain reads the id back as the name under which the
    // node is inserted.
    sp->setId(vel::symbol(strId));
    if (!strAttribute.empty())
    {
        // Cut at the first "=", so a value may hold further ones.
        const auto uEqual = strAttribute.find('=');
        sp->setAttribute(vel::symbol(strAttribute.substr(0, uEqual)),
                         strAttribute.substr(uEqual + 1));
    }
    return sp;
}

/// «A > B(x=one) > C»: root first; each node the only child of the one before.
std::vector<std::shared_ptr<ClassWidget>> makeChain(const std::string& strPath)
{
    // The result shares ownership of every node, so tests can hold plain references and pointers
    // into the tree for as long as they keep this vector.
    std::vector<std::shared_ptr<ClassWidget>> coll;
    std::istringstream stream(strPath);
    // Extraction splits at whitespace, so each ">" between nodes needs blanks around it. A class
    // such as "Window<Pane>" stays whole, because just a token that is ">" alone is skipped.
    for (std::string strNode; stream >> strNode;)
    {
        if (strNode == ">")
            continue;
        auto sp = makeNode(strNode);
        // The new node is hung below the last one before it is appended itself; after push_back,
        // back() would be the node and not its parent.
        if (!coll.empty())
            coll.back()->insertChildWidget(sp, std::string(sp->getId().std_string_view()));
        coll.push_back(sp);
    }
    return coll;
}

// Class ids ---------------------------------------------------------------------------------

struct tClassCase
{
    // One type of a selector against one class id of a widget.
    const char* pszName;
    const char* pszType;
    const char* pszClass;
    bool bApplies;
};

class ClassIds : public ::testing::TestWithParam<tClassCase>
{
};

// The type is set directly and the class id handed over as a symbol, so neither the parser nor a
// widget takes part in the result.
TEST_P(ClassIds, CutBeforeTheTemplateArgument)
{
    ClassSelector target;
    target.set(GetParam().pszType, "", "");
    EXPECT_EQ(target.doesClassIDapply(vel::symbol(std::string(GetParam().pszClass))),
              GetParam().bApplies);
}

// "LabelX" and "Win" rule out a plain prefix comparison in either direction. A type without an
// argument takes the class id cut before "<", so "Window" applies to "Window<Pane>"; a type with
// an argument must match whole, so "Window<Pane>" refuses both "Window<Other>" and "Window". An
// empty type sets no condition.
const tClassCase s_classCases[] = {
    {"SameType", "Label", "Label", true},
    {"LongerClass", "Label", "LabelX", false},
    {"ShorterClass", "Window", "Win", false},
    {"TemplateOfType", "Window", "Window<Pane>", true},
    {"SameTemplate", "Window<Pane>", "Window<Pane>", true},
    {"OtherTemplate", "Window<Pane>", "Window<Other>", false},
    {"TemplateTypeOnPlainClass", "Window<Pane>", "Window", false},
    {"FreeType", "", "Anything<At>", true},
};
// The last argument generates the test names. GoogleTest needs them unique within the suite and
// made of letters, digits and underscores, which also binds the first column of a new row.
INSTANTIATE_TEST_SUITE_P(Types, ClassIds, ::testing::ValuesIn(s_classCases), caseName<tClassCase>);

// Parent chains -----------------------------------------------------------------------------

struct tChainCase
{
    const char* pszName;
    const char* pszSelector;
    /// Root first; the last node is the widget tested.
    const char* pszTree;
    // The outcome with attribute conditions. It does not follow from bClassIdsApply, nor the other
    // way round: the last two rows have one true and the other false, in both directions.
    bool bApplies;
    /// Without attribute conditions.
    bool bClassIdsApply;
};

class ChainWalk : public ::testing::TestWithParam<tChainCase>
{
};

// Walks from the last node of the tree towards the root, once with attribute conditions and once
// without them. mayApply is checked in one direction only: it may say yes where the rule does not
// apply, but a no there would lose a rule.
TEST_P(ChainWalk, TakesNearestAncestorsAndRetriesTheFirstLink)
{
    const Selector selector = parseSelector(GetParam().pszSelector);
    const auto collTree = makeChain(GetParam().pszTree);
    const Widget& target = *collTree.back();
    EXPECT_EQ(selector.doesWidgetApply(target, true), GetParam().bApplies);
    EXPECT_EQ(selector.doClassIdsApply(target), GetParam().bClassIdsApply);
    // The cache's filter must keep every rule that applies for some attribute values.
    if (GetParam().bApplies || GetParam().bClassIdsApply)
    {
        EXPECT_TRUE(selector.mayApply(target));
    }
}

// In RetryTakesOuterLink the nearest B above C is the inner one; its parent Z is not the A that
// "::" demands, so the outer B is tried, whose parent is A. The retry concerns the link next to
// the target: in AttributesChooseTheOuterLink that link is C, there is one C, and a wrong B
// further up is not revised. DirectFirstLinkIsNotRetried fails at once, since the parent of B is
// Z.
const tChainCase s_chainCases[] = {
    {"RetryTakesOuterLink", "A :: B C", "A > B > Z > B > C", true, true},
    {"DirectFirstLinkIsNotRetried", "A :: B", "A > Z > B", false, false},
    {"RootHasNoAncestors", "A B", "B", false, false},
    {"AnyAncestorFar", "A B", "A > Z > Y > B", true, true},
    {"DirectChain", "A::B::C", "A > B > C", true, true},
    {"DirectChainBroken", "A::B::C", "A > X > B > C", false, false},
    {"UniversalUnderBar", "Bar *", "Bar > Label", true, true},
    {"UniversalOnRoot", "Bar *", "Label", false, false},
    {"TargetTypeMismatch", "A B", "A > C", false, false},
    {"LinkStyleAndId", "A.s#i C", "A.s#i > C", true, true},
    {"LinkStyleMismatch", "A.s C", "A.t > C", false, false},
    // Attributes decide which B the walk takes: with them it skips the inner B and reaches A;
    // without them it stops at the inner B and the direct link fails.
    {"AttributesChooseTheOuterLink", "A :: B[x=one] C D", "A > B(x=one) > B > C > D", true, false},
    {"LinkAttributeFails", "B[x=one] C", "B(x=two) > C", false, true},
};
INSTANTIATE_TEST_SUITE_P(Trees, ChainWalk, ::testing::ValuesIn(s_chainCases), caseName<tChainCase>);

// The position is an in-out argument, and after a failure it tells how far the walk came. For "A
// :: B C" it starts on C, takes B, and finds Z where the direct parent A is required, so it stays
// on Z, node 1 of the tree.
TEST(ChainWalk, LeavesThePositionWhereItStopped)
{
    const auto collTree = makeChain("A > Z > B > C");
    const Selector direct = parseSelector("A :: B C");
    const Widget* pPosition = collTree.back().get();
    EXPECT_FALSE(direct.doesClassChainApply(pPosition, true));
    EXPECT_EQ(pPosition, collTree[1].get()) << "stops on the ancestor the direct link refused";

    const Selector far = parseSelector("Q C");
    // Set back to the target, because the first walk moved it. No ancestor is a Q, so this walk
    // passes the root and leaves null.
    pPosition = collTree.back().get();
    EXPECT_FALSE(far.doesClassChainApply(pPosition, true));
    EXPECT_EQ(pPosition, nullptr) << "ran out of ancestors";
}

// Attributes --------------------------------------------------------------------------------

struct tAttributeCase
{
    const char* pszName;
    const char* pszSelector;
    // Expected on the widget with state "ok"; the next field is for "ok2", the last for a widget
    // without the attribute.
    bool bOnOk;
    bool bOnOk2;
    // False in every row: even "!=" needs the attribute to be there.
    bool bWithout;
};

class AttributeOperators : public ::testing::TestWithParam<tAttributeCase>
{
};

// The three labels share one chain for convenience. The selectors have a target and no links, so
// ancestors do not influence the result.
TEST_P(AttributeOperators, TestTheWidgetsText)
{
    const Selector selector = parseSelector(GetParam().pszSelector);
    const auto collTree = makeChain("Label(state=ok) > Label(state=ok2) > Label");
    EXPECT_EQ(selector.doesWidgetApply(*collTree[0], true), GetParam().bOnOk);
    EXPECT_EQ(selector.doesWidgetApply(*collTree[1], true), GetParam().bOnOk2);
    EXPECT_EQ(selector.doesWidgetApply(*collTree[2], true), GetParam().bWithout);
    // Without attribute conditions every one of them applies.
    EXPECT_TRUE(selector.doesWidgetApply(*collTree[2], false));
}

// The value "ok2" tells the operators apart: it begins with "ok", contains "k" and ends with "k2",
// but does not equal "ok". Several conditions on one name must all hold, so in TwoOperatorsOneName
// "ok2" passes "^=o" and still fails on "=ok".
const tAttributeCase s_attributeCases[] = {
    {"Equal", "*[state=ok]", true, false, false},
    {"Prefix", "*[state^=ok]", true, true, false},
    {"Contains", "*[state*=k]", true, true, false},
    {"Suffix", "*[state$=k2]", false, true, false},
    {"NotEqualOk", "*[state!=ok]", false, true, false},
    {"NotEqualOk2", "*[state!=ok2]", true, false, false},
    {"TwoOperatorsOneName", "*[state=ok][state^=o]", true, false, false},
    {"PrefixAndSuffix", "*[state^=o][state$=k2]", false, true, false},
    {"OtherName", "*[mode=ok]", false, false, false},
};
INSTANTIATE_TEST_SUITE_P(Texts, AttributeOperators, ::testing::ValuesIn(s_attributeCases),
                         caseName<tAttributeCase>);

struct tBuiltInCase
{
    const char* pszName;
    const char* pszSelector;
    const char* pszWidget;
    bool bApplies;
};

class BuiltInAttributes : public ::testing::TestWithParam<tBuiltInCase>
{
};

// Names such as getClass, getStyle and getId are answered from the widget itself, unless it
// carries an attribute of the same name, whose text is then tested instead.
TEST_P(BuiltInAttributes, AnswerUnlessTheWidgetHasItsOwn)
{
    const Selector selector = parseSelector(GetParam().pszSelector);
    const auto spWidget = makeNode(GetParam().pszWidget);
    EXPECT_EQ(selector.doesWidgetApply(*spWidget, true), GetParam().bApplies);
}

// A bar with its own getClass=Label fails "getClass=Bar" and passes "getClass=Label", so the
// built-in answer is hidden, not added. A Label has no value for isHorizontal: "=true", "=false"
// and "!=true" all fail, as for an unknown name.
const tBuiltInCase s_builtInCases[] = {
    {"ClassOfBar", "*[getClass=Bar]", "Bar", true},
    {"ClassOfLabel", "*[getClass=Bar]", "Label", false},
    {"OwnClassAttributeHidesBuiltIn", "*[getClass=Bar]", "Bar(getClass=Label)", false},
    {"OwnClassAttributeIsTested", "*[getClass=Label]", "Bar(getClass=Label)", true},
    {"Style", "*[getStyle^=ti]", "Bar.title", true},
    {"Id", "*[getId=main]", "Bar#main", true},
    {"IdNotEqual", "*[getId!=main]", "Bar#main", false},
    {"LabelIsNotHorizontal", "*[isHorizontal=true]", "Label", false},
    {"LabelIsNotVertical", "*[isHorizontal=false]", "Label", false},
    {"LabelIsNotNo", "*[isHorizontal=no]", "Label", false},
    {"LabelPrefix", "*[isHorizontal^=true]", "Label", false},
    {"LabelNotEqual", "*[isHorizontal!=true]", "Label", false},
    {"UnknownName", "*[nothing=x]", "Label", false},
};
INSTANTIATE_TEST_SUITE_P(Names, BuiltInAttributes, ::testing::ValuesIn(s_builtInCases),
                         caseName<tBuiltInCase>);

struct tFlagCase
{
    const char* pszName;
    AttibuteSelector::eRule eOperator;
    const char* pszCondition;
    bool bValue;
    bool bHolds;
};

class FlagValues : public ::testing::TestWithParam<tFlagCase>
{
};

// Calls the visitor directly with a flag, without a widget. The condition text is a named local
// declared before the visitor, so it outlives it.
TEST_P(FlagValues, ReadTheConditionsTruth)
{
    const std::string strCondition = GetParam().pszCondition;
    const AttibuteSelector::tCheckValueVisitor visitor{GetParam().eOperator, strCondition};
    EXPECT_EQ(visitor(GetParam().bValue), GetParam().bHolds);
    EXPECT_FALSE(visitor(std::monostate())) << "no value never holds";
}

// The condition text is first read as a truth value and then compared with the flag. "true" and
// "yes" read as true; "no", "false" and also "TRUE" read as false, so case matters. The prefix
// operator acts like equality. NotEqualNoOnTrue: "no" is false, the flag is true, they differ, so
// it holds.
const tFlagCase s_flagCases[] = {
    {"TrueIsTrue", AttibuteSelector::eRuleEqual, "true", true, true},
    {"YesIsTrue", AttibuteSelector::eRuleEqual, "yes", true, true},
    {"TrueIsNotFalse", AttibuteSelector::eRuleEqual, "true", false, false},
    {"FalseIsFalse", AttibuteSelector::eRuleEqual, "false", false, true},
    {"NoIsFalse", AttibuteSelector::eRuleEqual, "no", false, true},
    {"NoIsNotTrue", AttibuteSelector::eRuleEqual, "no", true, false},
    {"OtherTextIsFalse", AttibuteSelector::eRuleEqual, "TRUE", false, true},
    {"PrefixIgnored", AttibuteSelector::eRulePrefix, "true", true, true},
    {"NotEqualTrueOnTrue", AttibuteSelector::eRuleNotEqual, "true", true, false},
    {"NotEqualTrueOnFalse", AttibuteSelector::eRuleNotEqual, "true", false, true},
    {"NotEqualNoOnTrue", AttibuteSelector::eRuleNotEqual, "no", true, true},
};
INSTANTIATE_TEST_SUITE_P(Flags, FlagValues, ::testing::ValuesIn(s_flagCases), caseName<tFlagCase>);

TEST(AttibuteSelector, OrdersNamesByIdentity)
{
    const vel::symbol symA(std::string("attribute-a"));
    const vel::symbol symB(std::string("attribute-b"));
    AttibuteSelector attributes;
    attributes.setAttribute(symA, AttibuteSelector::eRuleEqual, "1");
    attributes.setAttribute(symB, AttibuteSelector::eRuleEqual, "2");
    // The expected order is asked of tSymbolIdentityOrder, because order by identity need not
    // follow the text; expecting "attribute-a" first would be wrong.
    const bool bAFirst = tSymbolIdentityOrder::entryOf(symA) < tSymbolIdentityOrder::entryOf(symB);
    EXPECT_EQ(attributes.getAttributes().begin()->first, bAFirst ? symA : symB);
}

// States ------------------------------------------------------------------------------------

TEST(StateSelector, TestsOnlyConstrainedStatesOfThePane)
{
    // The tested widget is a child, not the root. Down, over and input are set on the pane, while
    // enabled, selected, focus and dormant are set on the child.
    auto spRoot = TestWidget::make();
    auto spChild = TestWidget::make();
    spRoot->insertChildWidget(spChild, "child");
    auto upPane = makePane(spRoot);
    TestWidget& child = *spChild;

    // A fresh selector with a single condition for each question, so that no state can hide the
    // result of another.
    const auto holds = [&](const char* pszState, bool bMustHold)
    {
        StateSelector states;
        states.setState(vel::symbol(std::string(pszState)), bMustHold);
        return states.doesApply(child);
    };
    // Runs in parallel with abBefore, index by index; a new state needs an entry in both. At the
    // start only "enabled" holds.
    const char* const apszStates[] = {"enabled", "selected", "down",   "over",
                                      "focus",   "input",    "dormant"};
    const bool abBefore[] = {true, false, false, false, false, false, false};
    for (std::size_t u = 0; u < std::size(apszStates); ++u)
    {
        // Both demands are tested, since "must hold" and "must not hold" have to give opposite
        // answers for the same widget.
        EXPECT_EQ(holds(apszStates[u], true), abBefore[u]) << apszStates[u];
        EXPECT_EQ(holds(apszStates[u], false), !abBefore[u]) << apszStates[u];
    }
    // Without conditions the selector applies whatever the states are.
    EXPECT_TRUE(StateSelector().doesApply(child));

    // Pressed needs the left button held as well.
    upPane->setDown(spChild);
    EXPECT_FALSE(holds("down", true));
    upPane->holdLeftButton(true);
    // Disabled on purpose: selected, down, over, focus and dormant must still hold on a disabled
    // widget.
    child.setEnabled(false);
    child.setFlag(Widget::eFlagSelected, true);
    upPane->setOver(spChild);
    child.setFlag(Widget::eFlagCanFocus, true);
    child.setFocus();
    child.setFlag(Widget::eFlagCanInput, true);
    child.bDormant = true;
    EXPECT_TRUE(holds("selected", true));
    EXPECT_TRUE(holds("down", true));
    EXPECT_TRUE(holds("over", true));
    EXPECT_TRUE(holds("focus", true));
    EXPECT_TRUE(holds("dormant", true));
    EXPECT_FALSE(holds("enabled", true));
    // Input needs an enabled widget; enabled again, it takes the input.
    child.setEnabled(true);
    upPane->setInput(spChild);
    EXPECT_TRUE(holds("input", true));
    EXPECT_TRUE(holds("enabled", true));
}

// Specificity -------------------------------------------------------------------------------

struct tSpecificityCase
{
    const char* pszName;
    const char* pszSelector;
    // Each part adds its own weight: a type 1, an attribute name 0x10, a state 0x100, a style
    // 0x10000, an id 0x1000000. Links count like the target.
    std::uint32_t uSpecificity;
};

class Specificity : public ::testing::TestWithParam<tSpecificityCase>
{
};

TEST_P(Specificity, WeighsEachPart)
{
    EXPECT_EQ(parseSelector(GetParam().pszSelector).getSpecifity(), GetParam().uSpecificity);
}

// "Bar.title::Label#x" sums two types, one style and one id: 2 + 0x10000 + 0x1000000 = 0x1010002.
// Two operators on one attribute name count once, "*" adds nothing, and a negated state weighs as
// much as a plain one.
const tSpecificityCase s_specificityCases[] = {
    {"Type", "Bar", 1},
    {"Universal", "*", 0},
    {"TypeAndStyle", "Bar.title", 0x10001},
    {"TypeAndState", "Bar:down", 0x101},
    {"OneAttributeName", "Bar[state=ok][state^=o]", 0x11},
    {"TwoAttributeNames", "Bar[state=ok][mode=o]", 0x21},
    {"Link", "Bar Label", 2},
    {"LinkStyleAndTargetId", "Bar.title::Label#x", 0x1010002},
    {"LinkAttribute", "Bar[x=y] *", 0x11},
    {"TwoStates", "*:down:!over", 0x200},
};
INSTANTIATE_TEST_SUITE_P(Selectors, Specificity, ::testing::ValuesIn(s_specificityCases),
                         caseName<tSpecificityCase>);

TEST(Specificity, OfPartsNoSheetTextCanHoldAlone)
{
    // «#caption» and «:down» have no type, which the language demands.
    Selector caption(1, "");
    caption.getTarget().set("", "", "caption");
    EXPECT_EQ(caption.getSpecifity(), 0x1000000u);

    Selector down(1, "");
    down.getStates().setState(vel::symbol(std::string("down")), true);
    EXPECT_EQ(down.getSpecifity(), 0x100u);

    // 256 linked ids wrap around.
    Selector wrapped(1, "");
    // Each id adds 0x1000000, and 256 of them make 2 to the power of 32, which is 0 in 32 bits.
    for (int i = 0; i < 256; ++i)
        wrapped.getParents().emplace_back("", "", "id", false);
    EXPECT_EQ(wrapped.getSpecifity(), 0u);
}

} // namespace

namespace
{

TEST(ChainWalk, MayApplyCountsLinksAgainstDeepTrees)
{
    // Twelve A links over sixty ancestors of which eleven are A: no way to lay the chain on.
    // A search through every placement would not come back; one pass per link does.
    std::string strSelector;
    // Gives "A A ... A X", all joined by the ancestor relation, so every A may sit at any distance
    // above the next.
    for (int i = 0; i < 12; ++i)
        strSelector += "A ";
    const Selector selector = parseSelector(strSelector + "X");
    std::string strTree;
    // Every fifth node below index 55 is an A: 0, 5, up to 50, which makes eleven. Indices 0 to 59
    // are the ancestors, and X becomes node 60.
    for (int i = 0; i < 60; ++i)
        strTree += (i % 5 == 0 && i < 55) ? "A > " : "Z > ";
    auto collTree = makeChain(strTree + "X");
    EXPECT_FALSE(selector.mayApply(*collTree.back()));
    EXPECT_FALSE(selector.doesWidgetApply(*collTree.back(), false));

    // One more A anywhere above makes it fit.
    collTree[58] = makeNode("A");
    // The old branch goes first, so that node 57 has a single child again. Nodes 59 and 60 survive
    // because collTree owns them too, and the chain is then joined again from top to bottom.
    collTree[57]->eraseChild(*collTree[57]->getChildren().front());
    collTree[57]->insertChildWidget(collTree[58], "");
    collTree[58]->insertChildWidget(collTree[59], "");
    collTree[59]->insertChildWidget(collTree[60], "");
    EXPECT_TRUE(selector.mayApply(*collTree.back()));
    EXPECT_TRUE(selector.doesWidgetApply(*collTree.back(), false));
}

} // namespace
