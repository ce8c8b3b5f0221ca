// The attribute conditions of a selector: per attribute name, one value per operator.
#pragma once

#include "gp/Symbol.h"
#include "vwl/SymbolIdentityOrder.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Vel::VWL
{

class Widget;

class AttibuteSelector
{
public:
    enum eRule : std::uint32_t
    {
        eRuleNone = 0,
        /// No sheet text makes it; tested as a substring.
        eRuleSubstring = 1,
        eRuleEqual = 2,    ///< "="
        eRulePrefix = 3,   ///< "^="
        eRuleSuffix = 4,   ///< "$="
        eRuleContains = 5, ///< "*="
        eRuleNotEqual = 6, ///< "!="
    };

    /// Ordered by the symbols' identity (their entries' addresses), not their texts.
    using tSymbolIdentityOrder = VWL::tSymbolIdentityOrder;
    using tConditions = std::map<eRule, std::string>;
    using tAttributes = std::map<vel::symbol, tConditions, tSymbolIdentityOrder>;

    /// What a built-in attribute gives: nothing, a flag or a text.
    using tValue = std::variant<std::monostate, bool, std::string>;

    /// One built-in attribute; the table ends with an entry of the empty name.
    struct tDescriptor
    {
        vel::symbol symName;
        tValue (*fnGet)(const Widget& widget);
    };
    static const tDescriptor s_Descriptors[5];

    /// Tests one condition (operator, text) against a value.
    struct tCheckValueVisitor
    {
        eRule eOperator;
        const std::string& strCondition;

        bool operator()(std::monostate) const noexcept { return false; }
        /// The operator is read only for "!=": the flag must then differ from the text's truth.
        bool operator()(bool bValue) const noexcept;
        bool operator()(const std::string& strValue) const noexcept;
    };

    /// Stores the value under (name, operator), replacing one stored there before.
    void setAttribute(vel::symbol symName, eRule eOperator, const std::string& strValue);

    const tAttributes& getAttributes() const noexcept { return m_mapAttributes; }
    bool empty() const noexcept { return m_mapAttributes.empty(); }

    /// Every name's conditions hold: the widget's own attribute of that name when it has one,
    /// else the built-in; a name that gives no value fails.
    bool doesApply(const Widget& widget) const;
    /// Every condition of one name holds for the value.
    static bool doesMatch(const tValue& value, const tConditions& conditions);
    /// The built-in path of `doesApply` for one name.
    static bool doesBuiltInApply(const Widget& widget, const tAttributes::value_type& entry);

private:
    tAttributes m_mapAttributes;
};

} // namespace Vel::VWL
