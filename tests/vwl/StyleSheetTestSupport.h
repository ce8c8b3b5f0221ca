// Readable forms of what a style-sheet parse yields, for comparing with tables.
#pragma once

#include "vwl/StyleParser2.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

namespace Vel::VWL::TestSupport
{

/// "i:12/1" for the integer 12 in pixels, "u:0xFF2C0000/6", "f:0.5/0", "b:1/3", "t:left/5".
inline std::string describeValue(const Property::tValue& value, Property::eUnit eUnit)
{
    // get_if gives null unless the variant holds that very type, so the prefix letter shows which
    // alternative was stored: a signed 1 prints as i:1 and an unsigned one as u:0x00000001.
    std::string str;
    if (const float* pFloat = std::get_if<float>(&value))
        str = fmt::format("f:{}", *pFloat);
    else if (const std::uint32_t* pUnsigned = std::get_if<std::uint32_t>(&value))
        str = fmt::format("u:0x{:08X}", *pUnsigned);
    else if (const std::int32_t* pInt = std::get_if<std::int32_t>(&value))
        str = fmt::format("i:{}", *pInt);
    else if (const bool* pBool = std::get_if<bool>(&value))
        str = fmt::format("b:{}", *pBool ? 1 : 0);
    else if (const std::string* pText = std::get_if<std::string>(&value))
        str = "t:" + *pText;
    else
        str = fmt::format("alternative {}", value.index());
    // The unit is written as its plain enum number, so tables depend on the order of
    // Property::eUnit.
    return fmt::format("{}/{}", str, static_cast<unsigned>(eUnit));
}

inline std::string describeAttributes(const AttibuteSelector& attributes)
{
    // Indexed by the operator's enum value; the entries must stay in the enum's order, and a new
    // operator needs an entry here or the look-up runs past the end.
    static const char* const s_pszOperators[] = {"?", "~", "=", "^=", "$=", "*=", "!="};
    std::vector<std::string> collParts;
    for (const auto& [symName, conditions] : attributes.getAttributes())
    {
        // One attribute can carry several conditions; each becomes a part of its own, such as
        // [x=one].
        for (const auto& [eOperator, strValue] : conditions)
        {
            collParts.push_back(fmt::format("[{}{}{}]", symName.std_string_view(),
                                            s_pszOperators[eOperator], strValue));
        }
    }
    // The map is ordered by symbol identity, which differs between runs.
    std::sort(collParts.begin(), collParts.end());
    std::string str;
    for (const std::string& strPart : collParts)
        str += strPart;
    return str;
}

// An empty type is written as *, while an empty style or id is left out: Bar with style title
// gives "Bar.title", and three empty symbols give "*".
inline std::string describeClass(vel::symbol symType, vel::symbol symStyle, vel::symbol symId)
{
    std::string str(symType.std_string_view());
    if (str.empty())
        str = "*";
    if (!symStyle.std_string_view().empty())
        str += fmt::format(".{}", symStyle.std_string_view());
    if (!symId.std_string_view().empty())
        str += fmt::format("#{}", symId.std_string_view());
    return str;
}

/// Farthest ancestor first, as in the sheet: «A :: B C», target states as «:down», «:!over».
inline std::string describeSelector(const Selector& selector)
{
    // Indexed by StateSelector::eState, so it needs the same order and at least eStateCount
    // entries.
    static const char* const s_pszStates[] = {"enabled", "selected", "down",   "over",
                                              "focus",   "input",    "dormant"};
    std::string str;
    const auto& parents = selector.getParents();
    // The parents are stored nearest first, so they are walked backwards to read as in the sheet.
    for (auto it = parents.rbegin(); it != parents.rend(); ++it)
    {
        // The separator belongs to the ancestor before it and is chosen by that ancestor's
        // bDirectParent, " :: " for a direct parent and a space otherwise.
        str += describeClass(it->symType, it->symStyle, it->symId) +
               describeAttributes(it->attributes) + (it->bDirectParent ? " :: " : " ");
    }
    const ClassSelector& target = selector.getTarget();
    str += describeClass(target.m_symType, target.m_symStyle, target.m_symId) +
           describeAttributes(selector.getTargetAttributes());
    for (std::uint32_t u = 0; u < StateSelector::eStateCount; ++u)
    {
        const std::int32_t iCondition =
            selector.getStates().getCondition(static_cast<StateSelector::eState>(u));
        // Free states are left out; of the others, all but eMustHold are written with an
        // exclamation mark, so a pressed-only target ends in ":down".
        if (iCondition != StateSelector::eFree)
            str += fmt::format(":{}{}", iCondition == StateSelector::eMustHold ? "" : "!",
                               s_pszStates[u]);
    }
    return str;
}

/// "L1 Bar, Label { a=i:1/0; b=t:x/5 }"; a selector whose line differs from the rule's
/// carries its own ("@3").
inline std::string describeRule(const StyleParser2::tRule& rule)
{
    std::string str = fmt::format("L{} ", rule.iLine);
    for (std::size_t u = 0; u < rule.collSelectors.size(); ++u)
    {
        const Selector& selector = rule.collSelectors[u];
        str += (u ? ", " : "") + describeSelector(selector);
        // Selectors of one rule can stand on different lines; only those that differ from the
        // rule's line are marked, which keeps the usual case short.
        if (selector.getLine() != rule.iLine)
            str += fmt::format("@{}", selector.getLine());
    }
    str += " {";
    for (std::size_t u = 0; u < rule.collDeclarations.size(); ++u)
    {
        const Property& property = rule.collDeclarations[u];
        // The semicolon goes before every declaration but the first, so none trails at the end; a
        // rule without declarations ends in "{ }".
        str += fmt::format("{} {}={}", u ? ";" : "", property.getName().std_string_view(),
                           describeValue(property.getValue(), property.getUnit()));
    }
    return str + " }";
}

inline std::vector<std::string> describeRules(const StyleParser2& parser)
{
    std::vector<std::string> coll;
    for (const StyleParser2::tRule& rule : parser.getRules())
        coll.push_back(describeRule(rule));
    return coll;
}

/// One entry per message, files in map order; the file is left out when empty.
inline std::vector<std::string> describeMessages(const StyleParser2& parser)
{
    std::vector<std::string> coll;
    for (const auto& [strFile, messages] : parser.getMessages())
    {
        for (const auto& [iLine, strText] : messages)
        {
            // "3| Expecting :" stands for "PARSER ERROR at line 3: Expecting :" filed at line 3.
            const std::string strPrefix = fmt::format("PARSER ERROR at line {}: ", iLine);
            const std::string strShort =
                strText.starts_with(strPrefix)
                    ? fmt::format("{}| {}", iLine, strText.substr(strPrefix.size()))
                    : fmt::format("{}: {}", iLine, strText);
            // With a file the entry reads like "App.txt:3| Expecting :".
            coll.push_back(strFile.empty() ? strShort : strFile + ":" + strShort);
        }
    }
    return coll;
}

} // namespace Vel::VWL::TestSupport
