// Setting and testing the state conditions of a selector.
#include "vwl/StateSelector.h"

#include "vwl/Widget.h"

#include <cstring>

namespace Vel::VWL
{

namespace
{

// The flag declares that the text outlives the symbol, so pass string literals as the table below
// does, not a temporary buffer.
vel::symbol persistent(const char* pszText)
{
    return vel::symbol(pszText, std::strlen(pszText), vel::symbol::string_in_persistent_memory);
}

constexpr std::uint32_t kEnabledWithAncestors =
    Widget::eFlagEnabled | Widget::eFlagAncestorsEnabled;

bool isEnabled(const Widget& widget)
{
    // Comparing with the whole mask demands both bits: a widget with its own enabled flag still
    // fails when eFlagAncestorsEnabled is missing.
    return (widget.getFlags() & kEnabledWithAncestors) == kEnabledWithAncestors;
}

bool isSelected(const Widget& widget)
{
    return widget.getFlags() & Widget::eFlagSelected;
}

bool isDown(const Widget& widget)
{
    return widget.isDown();
}

bool isOver(const Widget& widget)
{
    return widget.isOver();
}

bool isFocus(const Widget& widget)
{
    return widget.isFocus();
}

bool isInput(const Widget& widget)
{
    return widget.isInput();
}

bool isDormant(const Widget& widget)
{
    return widget.isDormant();
}

} // namespace

// Rows share their index with eState and m_collConditions, so a new state needs its row at the
// position of its enumerator.
const StateSelector::tDescriptor StateSelector::s_StateDescriptors[eStateCount] = {
    {persistent("enabled"), &isEnabled}, {persistent("selected"), &isSelected},
    {persistent("down"), &isDown},       {persistent("over"), &isOver},
    {persistent("focus"), &isFocus},     {persistent("input"), &isInput},
    {persistent("dormant"), &isDormant},
};

StateSelector::StateSelector()
{
    m_collConditions.fill(eFree);
}

void StateSelector::setState(vel::symbol symName, bool bMustHold)
{
    for (std::uint32_t u = 0; u < eStateCount; ++u)
    {
        if (symName == s_StateDescriptors[u].symName)
        {
            // A later call for the same state overwrites the earlier one: "down" set to true and
            // then to false ends as eMustNotHold.
            m_collConditions[u] = bMustHold ? eMustHold : eMustNotHold;
            return;
        }
    }
}

bool StateSelector::doesApply(const Widget& widget) const
{
    for (std::uint32_t u = 0; u < eStateCount; ++u)
    {
        const std::int32_t iCondition = m_collConditions[u];
        if (iCondition == eFree)
            continue;
        // For a pressed widget, eMustNotHold compares true != false and rejects it, while
        // eMustHold compares true != true and goes on.
        if (s_StateDescriptors[u].fnHolds(widget) != (iCondition == eMustHold))
            return false;
    }
    return true;
}

std::uint32_t StateSelector::countConstrained() const noexcept
{
    std::uint32_t uCount = 0;
    for (const std::int32_t iCondition : m_collConditions)
        uCount += iCondition != eFree;
    return uCount;
}

} // namespace Vel::VWL
