// The per-widget rule cache: when entries go, and that looking up through it answers exactly as
// testing every rule does.
#include "vwl/StyleSheet.h"

#include "StyleLibraryFixture.h"
#include "TestWidgets.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Vel::VWL;
using namespace Vel::VWL::TestSupport;

namespace
{

const vel::symbol& symA()
{
    // Built at the first call and kept for the rest of the program, so the tests share one symbol.
    static const vel::symbol s_sym(std::string("a"));
    return s_sym;
}

const vel::symbol& symX()
{
    static const vel::symbol s_sym(std::string("x"));
    return s_sym;
}

bool isCached(const StyleSheet& sheet, const Widget& widget)
{
    // Entries are keyed by the widget's address. This takes a reference and so needs a living
    // widget; tests that ask about a destroyed one query the map with the old pointer instead.
    return sheet.getPropertyCacheMap().contains(&widget);
}

TEST_F(StyleLibrary, AnAttributeChangeIsSeenWithoutDroppingTheEntry)
{
    StyleSheet sheet(*m_pContainer);
    sheet.createDirect("*[x=one] { a: 1; }\n");
    const auto spWidget = TestWidget::make();
    // A look-up that finds nothing still creates an entry. That entry has to remember the rule
    // whose attribute condition fails now, because setAttribute does not drop it and the next
    // look-up must find the rule.
    EXPECT_EQ(sheet.findProperty(*spWidget, symA()), nullptr);
    ASSERT_TRUE(isCached(sheet, *spWidget));
    spWidget->setAttribute(symX(), "one");
    EXPECT_TRUE(isCached(sheet, *spWidget));
    EXPECT_EQ(intOf(sheet, *spWidget, "a"), 1);
}

TEST_F(StyleLibrary, SetStyleDropsTheSubtreesEntries)
{
    StyleSheet sheet(*m_pContainer);
    // The second rule ties the child's value to the parent's style, so dropping only the parent's
    // entry would leave the child with a stale answer.
    sheet.createDirect("*.title { a: 1; }\n*.title * { a: 2; }\n");
    const auto spParent = TestWidget::make();
    const auto spChild = TestWidget::make();
    spParent->insertChildWidget(spChild, "c");
    // These look-ups fill both entries. Without them the checks after setStyle would pass even if
    // nothing were ever dropped.
    EXPECT_EQ(intOf(sheet, *spParent, "a"), std::nullopt);
    EXPECT_EQ(intOf(sheet, *spChild, "a"), std::nullopt);

    spParent->setStyle("title");
    EXPECT_FALSE(isCached(sheet, *spParent));
    EXPECT_FALSE(isCached(sheet, *spChild));
    EXPECT_EQ(intOf(sheet, *spParent, "a"), 1);
    EXPECT_EQ(intOf(sheet, *spChild, "a"), 2);
}

TEST_F(StyleLibrary, MovingASubtreeRestylesItAtTheNextLookUp)
{
    StyleSheet sheet(*m_pContainer);
    // A space matches an ancestor at any distance, so "A C" applies although M stands between the
    // two.
    sheet.createDirect("A C { a: 1; }\nB C { a: 2; }\n");
    const auto spRoot = ClassWidget::make("R");
    const auto spA = ClassWidget::make("A");
    const auto spB = ClassWidget::make("B");
    const auto spMiddle = ClassWidget::make("M");
    const auto spC = ClassWidget::make("C");
    spRoot->insertChildWidget(spA, "a");
    spRoot->insertChildWidget(spB, "b");
    spA->insertChildWidget(spMiddle, "m");
    spMiddle->insertChildWidget(spC, "c");
    // Fills the entry of C while it is still under A, so that a stale one would show after the
    // move.
    EXPECT_EQ(intOf(sheet, *spC, "a"), 1);

    // Only the moved widget's parent changes: its child must not keep rules matched under A.
    spB->insertChildWidget(spMiddle, "m");
    EXPECT_EQ(intOf(sheet, *spC, "a"), 2);
}

TEST_F(StyleLibrary, ANewIdDropsTheSubtreesEntries)
{
    StyleSheet sheet(*m_pContainer);
    sheet.createDirect("*#main * { a: 1; }\n");
    const auto spParent = TestWidget::make();
    const auto spChild = TestWidget::make();
    spParent->insertChildWidget(spChild, "c");
    // Caches the miss on the child. Only the parent's id changes next, so the new id has to clear
    // entries below the widget as well.
    EXPECT_EQ(intOf(sheet, *spChild, "a"), std::nullopt);
    spParent->setId(vel::symbol(std::string("main")));
    EXPECT_EQ(intOf(sheet, *spChild, "a"), 1);
}

TEST_F(StyleLibrary, ARootMovedToAnotherPaneIsMatchedUnderItsNewId)
{
    writeSheet("Ids.txt", "*#first * { a: 1; }\n*#second * { a: 2; }\n");
    m_pContainer->getStyleSheetManager().loadDefault("Ids.txt");
    auto spRoot = TestWidget::make();
    auto spChild = TestWidget::make();
    spRoot->insertChildWidget(spChild, "c");
    auto upFirst = std::make_unique<TestPane>();
    // setRoot also gives the root its id, here "first", which is what "*#first *" matches for the
    // child.
    upFirst->setRoot(spRoot, "first");
    EXPECT_EQ(intOf(*upFirst->getStyleSheet(), *spChild, "a"), 1);

    auto upSecond = std::make_unique<TestPane>();
    // The root leaves the first pane and takes the id "second". An entry kept from the first pane
    // would still answer 1 instead of 2.
    upSecond->setRoot(spRoot, "second");
    EXPECT_EQ(upFirst->getRoot(), nullptr);
    EXPECT_EQ(intOf(*upSecond->getStyleSheet(), *spChild, "a"), 2);
}

TEST_F(StyleLibrary, ADestroyedWidgetLeavesNoEntry)
{
    StyleSheet sheet(*m_pContainer);
    sheet.createDirect("* { a: 1; }\n");
    auto spRoot = TestWidget::make();
    auto spChild = TestWidget::make();
    spRoot->insertChildWidget(spChild, "c");
    auto upPane = makePane(spRoot);
    // Kept only as keys for the cache maps. They are never dereferenced once the widgets are gone.
    const Widget* pChild = spChild.get();
    const Widget* pRoot = spRoot.get();
    EXPECT_EQ(intOf(sheet, *spChild, "a"), 1);
    // Puts the child into a second sheet's cache, as destroying a widget must clear its entry in
    // every sheet that has looked it up, not just in one.
    EXPECT_TRUE(unsignedOf(defaultSheet(), *spChild, "background-color"));
    ASSERT_TRUE(isCached(sheet, *pChild));
    ASSERT_TRUE(isCached(defaultSheet(), *pChild));

    spChild.reset();
    // With the test's own pointer already reset, this lets go of the parent's, and the child is
    // destroyed.
    spRoot->clearChildren();
    EXPECT_FALSE(sheet.getPropertyCacheMap().contains(pChild));
    EXPECT_FALSE(defaultSheet().getPropertyCacheMap().contains(pChild));

    upPane.reset();
    // Looks the root up again after its pane has gone, so that there is an entry to remove when
    // the root is destroyed without a pane.
    EXPECT_EQ(intOf(sheet, *spRoot, "a"), 1);
    spRoot.reset();
    EXPECT_FALSE(sheet.getPropertyCacheMap().contains(pRoot));
}

TEST_F(StyleLibrary, WidgetsOutlivingTheLibraryTouchNoFreedSheet)
{
    auto spRoot = TestWidget::make();
    auto spChild = TestWidget::make();
    spRoot->insertChildWidget(spChild, "c");
    auto upPane = makePane(spRoot);
    EXPECT_TRUE(unsignedOf(*upPane->getStyleSheet(), *spChild, "background-color"));
    // The library goes first here, while the pane and both widgets are still alive. The calls that
    // follow are ones that would normally drop cache entries, and they must cope with there being
    // no sheet manager.
    Lib::deInit();
    EXPECT_EQ(StyleSheetManager::get(), nullptr);
    EXPECT_EQ(upPane->getStyleSheet(), nullptr);
    // AddressSanitizer reports any access to the freed default sheet here.
    spChild->setStyle("title");
    spRoot->clearChildren();
    spChild.reset();
    upPane.reset();
    spRoot.reset();
    // Started again because TearDown calls Lib::deInit() and expects a running library.
    ASSERT_TRUE(Lib::init());
}

// Through the cache, exactly as every rule tested in full --------------------------------------

TEST_F(StyleLibrary, TheCacheKeepsARuleThatOnlyAttributesLetApply)
{
    StyleSheet sheet(*m_pContainer);
    // The walk goes up from D. With x=one on the outer B, the inner B fails the condition and is
    // passed over, and the outer one has A as its direct parent, so the rule applies. A cache that
    // matched types alone would stop at the inner B, find no A directly above it and wrongly
    // discard the rule.
    sheet.createDirect("A :: B[x=one] C D { a: 1; }\n");
    const auto spA = ClassWidget::make("A");
    const auto spOuter = ClassWidget::make("B");
    const auto spInner = ClassWidget::make("B");
    const auto spC = ClassWidget::make("C");
    const auto spD = ClassWidget::make("D");
    spA->insertChildWidget(spOuter, "");
    spOuter->insertChildWidget(spInner, "");
    spInner->insertChildWidget(spC, "");
    spC->insertChildWidget(spD, "");
    spOuter->setAttribute(symX(), "one");
    EXPECT_EQ(intOf(sheet, *spD, "a"), 1);
    // The same attribute on the inner B instead: the walk stops there and A is no parent.
    spOuter->setAttribute(symX(), "two");
    spInner->setAttribute(symX(), "one");
    EXPECT_EQ(intOf(sheet, *spD, "a"), std::nullopt);
}

/// The answer without the cache: the first rule of the name that applies now.
const Property* findDirectly(const StyleSheet& sheet, const Widget& widget, vel::symbol symName)
{
    const auto it = sheet.getRules().find(symName);
    if (it == sheet.getRules().end())
        return nullptr;
    // Rules of one name are stored most specific first, so the first that applies wins. The result
    // points into the sheet's own rules, which lets the caller compare addresses: the same rule
    // must be found, not merely an equal value.
    for (const StyleSheet::tRule& rule : it->second)
        if (rule.first.doesWidgetApply(widget, true) && rule.first.getStates().doesApply(widget))
            return &rule.second;
    return nullptr;
}

class RandomStyles
{
public:
    explicit RandomStyles(std::uint32_t uSeed)
        : m_random(uSeed)
    {
    }

    // Gives 0 to iCount - 1, so iCount must be at least 1. The engine's sequence is fixed by the
    // standard but the distribution's is not, so one seed may build other trees with another
    // standard library.
    int pick(int iCount) { return std::uniform_int_distribution<int>(0, iCount - 1)(m_random); }

    std::string simpleSelector()
    {
        // Few types and many attribute conditions: walks that attributes steer are common.
        static const char* const apszTypes[] = {"*", "A", "B", "B"};
        // Repeated entries act as weights: three of four selectors have no style, and "[x=one]"
        // comes up twice as often as each other condition.
        static const char* const apszStyles[] = {"", "", "", ".s"};
        static const char* const apszIds[] = {"", "", "", "#i"};
        static const char* const apszAttributes[] = {"",         "[x=one]", "[x=one]",
                                                     "[x!=two]", "[x^=o]",  "[y$=e]"};
        return std::string(apszTypes[pick(4)]) + apszStyles[pick(4)] + apszIds[pick(4)] +
               apszAttributes[pick(6)];
    }

    std::string sheet(int iRules)
    {
        std::string strSheet;
        for (int iRule = 0; iRule < iRules; ++iRule)
        {
            // Zero to three links before the last part, so a selector has one to four parts.
            const int iLinks = pick(4);
            for (int i = 0; i < iLinks; ++i)
                strSheet += simpleSelector() + (pick(2) == 0 ? " :: " : " ");
            strSheet += simpleSelector() + (pick(5) == 0 ? ":!enabled" : "");
            // The rule's number is its value, so each value occurs once in a sheet and a mismatch
            // can be traced to its rule. With pick(3) giving 1, rule 7 ends in "{ p1: 7; }".
            // Doubled braces print as single ones.
            strSheet += fmt::format(" {{ p{}: {}; }}\n", pick(3), iRule);
        }
        return strSheet;
    }

    void styleNode(Widget& widget)
    {
        static const char* const apszStyles[] = {"", "s", "t"};
        static const char* const apszIds[] = {"", "i"};
        static const char* const apszValues[] = {"", "one", "two", "on"};
        widget.setStyle(apszStyles[pick(3)]);
        widget.setId(vel::symbol(std::string(apszIds[pick(2)])));
        // A 0 leaves x as it was instead of clearing it, so a widget styled again may keep its
        // earlier value.
        if (const int iValue = pick(4))
            widget.setAttribute(symX(), apszValues[iValue]);
        if (pick(2))
            widget.setAttribute(vel::symbol(std::string("y")), apszValues[pick(4)]);
        // Nothing here enables a widget again, so repeated styling can only add disabled ones,
        // which the ":!enabled" rules need.
        if (pick(6) == 0)
            widget.setEnabled(false);
    }

    std::vector<std::shared_ptr<ClassWidget>> tree(int iNodes)
    {
        static const char* const apszTypes[] = {"A", "B", "B", "C"};
        std::vector<std::shared_ptr<ClassWidget>> coll;
        for (int i = 0; i < iNodes; ++i)
        {
            auto sp = ClassWidget::make(apszTypes[pick(4)]);
            styleNode(*sp);
            // Parents among the last few nodes: deep trees, where chains have room to walk.
            if (!coll.empty())
            {
                const int iCount = static_cast<int>(coll.size());
                // Picks one of the last three nodes, held at 0 for the first few: with 10 nodes
                // the parent is 9, 8 or 7, with 1 node it is 0. The new node is added to the list
                // only afterwards, so it cannot become its own parent.
                const int iParent = std::max(0, iCount - 1 - pick(3));
                coll[static_cast<std::size_t>(iParent)]->insertChildWidget(
                    sp, std::string(sp->getId().std_string_view()));
            }
            coll.push_back(sp);
        }
        return coll;
    }

private:
    std::mt19937 m_random;
};

TEST_F(StyleLibrary, RandomTreesAndSheetsAnswerAsWithoutTheCache)
{
    constexpr std::uint32_t kSeed = 20261219;
    std::cout << "seed " << kSeed << '\n';
    RandomStyles random(kSeed);
    const vel::symbol asymNames[] = {vel::symbol(std::string("p0")), vel::symbol(std::string("p1")),
                                     vel::symbol(std::string("p2"))};
    int iFound = 0;
    // Without a failure this reaches 200 rounds x 2 passes x 25 widgets x 3 names = 30000, so more
    // than 3000 look-ups must find a rule.
    int iChecked = 0;
    for (int iRound = 0; iRound < 200; ++iRound)
    {
        StyleSheet sheet(*m_pContainer);
        const std::string strSheet = random.sheet(30);
        sheet.createDirect(strSheet);
        // The list keeps every widget alive however the tree is rearranged. Its size must match
        // the pick(25) calls below, which index into it.
        const auto collTree = random.tree(25);
        const auto compareAll = [&](const char* pszWhen)
        {
            for (const auto& spWidget : collTree)
            {
                for (const vel::symbol& symName : asymNames)
                {
                    const Property* pExpected = findDirectly(sheet, *spWidget, symName);
                    // A failure leaves only this lambda, not the test, so the seed, round and
                    // sheet text are printed with it to make the case repeatable.
                    ASSERT_EQ(sheet.findProperty(*spWidget, symName), pExpected)
                        << pszWhen << ", round " << iRound << ", seed " << kSeed << ":\n"
                        << strSheet;
                    iFound += pExpected != nullptr;
                    ++iChecked;
                }
            }
        };
        // Also fills the cache for every widget, hits and misses alike, which gives the changes
        // below something to invalidate.
        compareAll("fresh");
        // Changes of every kind between look-ups, all through the cache filled above.
        for (int iChange = 0; iChange < 20; ++iChange)
        {
            auto& spWidget = collTree[static_cast<std::size_t>(random.pick(25))];
            // One change in three moves a widget together with its subtree; the others give it a
            // new style, id and perhaps new attributes.
            if (random.pick(3) == 0)
            {
                auto& spParent = collTree[static_cast<std::size_t>(random.pick(25))];
                spParent->insertChildWidget(spWidget,
                                            std::string(spWidget->getId().std_string_view()));
            }
            else
                random.styleNode(*spWidget);
        }
        // Any entry that a change should have dropped, but did not, now differs from the direct
        // answer.
        compareAll("after changes");
    }
    // The sheets and trees are rich enough to find rules, not only to miss them.
    EXPECT_GT(iFound, iChecked / 10);
}

} // namespace
