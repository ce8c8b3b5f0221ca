// The attribute conditions of a selector: per attribute name, one value per operator.
#pragma once

#include "gp/Symbol.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Vel::VWL
{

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

    /// Ordered by the symbols' identity, not their texts.
    struct tSymbolIdentityOrder
    {
        bool operator()(const vel::symbol& a, const vel::symbol& b) const noexcept
        {
            const std::string_view viewA = a.std_string_view();
            const std::string_view viewB = b.std_string_view();
            if (viewA.data() != viewB.data())
                return std::less<const char*>()(viewA.data(), viewB.data());
            return viewA.size() < viewB.size();
        }
    };
    using tConditions = std::map<eRule, std::string>;
    using tAttributes = std::map<vel::symbol, tConditions, tSymbolIdentityOrder>;

    /// Stores the value under (name, operator), replacing one stored there before.
    void setAttribute(vel::symbol symName, eRule eOperator, const std::string& strValue);

    const tAttributes& getAttributes() const noexcept { return m_mapAttributes; }
    bool empty() const noexcept { return m_mapAttributes.empty(); }

private:
    tAttributes m_mapAttributes;
};

} // namespace Vel::VWL
