// Storing and testing attribute conditions, and the built-in attributes.
#include "vwl/AttibuteSelector.h"

#include "vwl/Bar.h"
#include "vwl/Widget.h"

#include <cstring>

namespace Vel::VWL
{

namespace
{

// The flag tells the symbol that the text stays in memory, so pass only text that does, like the
// literals in s_Descriptors.
vel::symbol persistent(const char* pszText)
{
    return vel::symbol(pszText, std::strlen(pszText), vel::symbol::string_in_persistent_memory);
}

AttibuteSelector::tValue textOf(vel::symbol sym)
{
    return std::string(sym.std_string_view());
}

AttibuteSelector::tValue getClassText(const Widget& widget)
{
    return textOf(widget.getClass());
}

AttibuteSelector::tValue getStyleText(const Widget& widget)
{
    return textOf(widget.getStyle());
}

AttibuteSelector::tValue getIdText(const Widget& widget)
{
    return textOf(widget.getId());
}

/// Only bars have a stacking direction; every other widget has no such value.
AttibuteSelector::tValue getHorizontal(const Widget& widget)
{
    if (const Bar* pBar = dynamic_cast<const Bar*>(&widget))
        return pBar->isHorizontal();
    // The visitor answers false for monostate whatever the operator, so even a "!=" condition on
    // isHorizontal fails for a widget that is no bar.
    return std::monostate();
}

} // namespace

// The null fnGet of the last entry stops the walk in doesBuiltInApply. A new attribute goes before
// it, and the array size here and in the header grows with it.
const AttibuteSelector::tDescriptor AttibuteSelector::s_Descriptors[5] = {
    {persistent("getClass"), &getClassText},
    {persistent("getStyle"), &getStyleText},
    {persistent("getId"), &getIdText},
    {persistent("isHorizontal"), &getHorizontal},
    {vel::symbol(), nullptr},
};

bool AttibuteSelector::tCheckValueVisitor::operator()(bool bValue) const noexcept
{
    // The comparison is exact: "TRUE", "1" and an empty text all count as false, so a condition of
    // "1" holds for a bar that is not horizontal.
    const bool bTruth = strCondition == "true" || strCondition == "yes";
    if (eOperator == eRuleNotEqual)
        return bValue != bTruth;
    return bValue == bTruth;
}

bool AttibuteSelector::tCheckValueVisitor::operator()(const std::string& strValue) const noexcept
{
    // An empty condition text holds for prefix, suffix and substring tests, since every string
    // starts with, ends with and contains the empty string.
    switch (eOperator)
    {
    case eRuleEqual:
        return strValue == strCondition;
    case eRulePrefix:
        return strValue.starts_with(strCondition);
    case eRuleSuffix:
        return strValue.ends_with(strCondition);
    case eRuleSubstring:
    case eRuleContains:
        return strValue.find(strCondition) != std::string::npos;
    case eRuleNotEqual:
        return strValue != strCondition;
    default:
        return true;
    }
}

void AttibuteSelector::setAttribute(vel::symbol symName, eRule eOperator,
                                    const std::string& strValue)
{
    m_mapAttributes[symName][eOperator] = strValue;
}

bool AttibuteSelector::doesMatch(const tValue& value, const tConditions& conditions)
{
    for (const auto& [eOperator, strCondition] : conditions)
    {
        // Skipped before the visit, because the visitor would still compare a flag with the text
        // and would refuse a missing value.
        if (eOperator == eRuleNone)
            continue;
        if (!std::visit(tCheckValueVisitor{eOperator, strCondition}, value))
            return false;
    }
    return true;
}

bool AttibuteSelector::doesBuiltInApply(const Widget& widget, const tAttributes::value_type& entry)
{
    for (const tDescriptor* pDescriptor = s_Descriptors; pDescriptor->fnGet; ++pDescriptor)
    {
        if (pDescriptor->symName == entry.first)
            return doesMatch(pDescriptor->fnGet(widget), entry.second);
    }
    // An unknown name fails whatever its operators are, "!=" included.
    return false;
}

bool AttibuteSelector::doesApply(const Widget& widget) const
{
    for (const auto& entry : m_mapAttributes)
    {
        // The widget's own attribute hides the built-in of the same name, with no second try when
        // it fails. It is also compared as text: an own isHorizontal of "yes" does not equal
        // "true", though the built-in flag accepts both.
        if (const std::optional<std::string> own = widget.getAttribute(entry.first))
        {
            if (!doesMatch(tValue(*own), entry.second))
                return false;
        }
        else if (!doesBuiltInApply(widget, entry))
            return false;
    }
    return true;
}

} // namespace Vel::VWL
