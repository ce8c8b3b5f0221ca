/*
 * Checks the building blocks of a selector on their own, without parser or widgets: each test
 * fills one block through its setters and reads it back. Empty texts become the empty symbol, a
 * repeated condition replaces the earlier one, and unknown state names change nothing. A new
 * selector starts without conditions, and its parent links are made from plain texts with no
 * attributes.
 */
#include "vwl/Selector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using namespace Vel::VWL;

namespace
{

TEST(ClassSelector, EmptyTextsGiveTheEmptySymbol)
{
    ClassSelector parts;
    parts.set("Bar", "", "caption");
    EXPECT_EQ(parts.m_symType, "Bar");
    EXPECT_EQ(parts.m_symStyle, emptyStdString);
    EXPECT_EQ(parts.m_symId, "caption");
    // A second call replaces the parts instead of adding to them: the type goes from "Bar" back to
    // empty.
    parts.set("", "title", "");
    EXPECT_EQ(parts.m_symType, emptyStdString);
    EXPECT_EQ(parts.m_symStyle, "title");
}

TEST(AttibuteSelector, KeepsOneValuePerNameAndOperator)
{
    const vel::symbol symState(std::string("state"));
    AttibuteSelector attributes;
    EXPECT_TRUE(attributes.empty());
    attributes.setAttribute(symState, AttibuteSelector::eRuleEqual, "a");
    attributes.setAttribute(symState, AttibuteSelector::eRulePrefix, "b");
    // Same name and operator as the first call, so "a" becomes "c"; the prefix condition between
    // them stays.
    attributes.setAttribute(symState, AttibuteSelector::eRuleEqual, "c");
    attributes.setAttribute(vel::symbol(std::string("other")), AttibuteSelector::eRuleEqual, "d");
    ASSERT_EQ(attributes.getAttributes().size(), 2u);
    const AttibuteSelector::tConditions& conditions = attributes.getAttributes().at(symState);
    // ElementsAre also checks the order, which is that of the operators.
    EXPECT_THAT(conditions,
                ::testing::ElementsAre(::testing::Pair(AttibuteSelector::eRuleEqual, "c"),
                                       ::testing::Pair(AttibuteSelector::eRulePrefix, "b")));
}

TEST(StateSelector, SetsKnownStatesOnly)
{
    StateSelector states;
    for (std::uint32_t u = 0; u < StateSelector::eStateCount; ++u)
        EXPECT_EQ(states.getCondition(static_cast<StateSelector::eState>(u)), StateSelector::eFree);
    states.setState(vel::symbol(std::string("down")), true);
    states.setState(vel::symbol(std::string("dormant")), false);
    states.setState(vel::symbol(std::string("pressed")), true);
    // Neither "pressed" nor "Down" is a known state. Were case ignored, this call would turn the
    // condition on "down" into eMustNotHold.
    states.setState(vel::symbol(std::string("Down")), false);
    EXPECT_EQ(states.getCondition(StateSelector::eStateDown), StateSelector::eMustHold);
    EXPECT_EQ(states.getCondition(StateSelector::eStateDormant), StateSelector::eMustNotHold);
    // The later demand on the same state wins.
    states.setState(vel::symbol(std::string("down")), false);
    EXPECT_EQ(states.getCondition(StateSelector::eStateDown), StateSelector::eMustNotHold);
    EXPECT_EQ(states.getCondition(StateSelector::eStateEnabled), StateSelector::eFree);
}

TEST(Selector, StartsEmptyAndMakesLinksWithoutConditions)
{
    const Selector selector(7, "main.css");
    EXPECT_EQ(selector.getLine(), 7);
    EXPECT_EQ(selector.getSourceName(), "main.css");
    EXPECT_EQ(selector.getTarget().m_symType, emptyStdString);
    EXPECT_TRUE(selector.getTargetAttributes().empty());
    EXPECT_TRUE(selector.getParents().empty());
    EXPECT_EQ(selector.getStates().getCondition(StateSelector::eStateOver), StateSelector::eFree);

    // The texts are type, style and id; the flag marks a direct parent.
    const Selector::tParentSelector link("Window<Pane>", "", "main", true);
    EXPECT_EQ(link.symType, "Window<Pane>");
    EXPECT_EQ(link.symStyle, emptyStdString);
    EXPECT_EQ(link.symId, "main");
    EXPECT_TRUE(link.bDirectParent);
    EXPECT_TRUE(link.attributes.empty());
}

} // namespace
