// The attributes of a widget that attribute selectors match.
#pragma once

#include "gp/Symbol.h"

#include <map>
#include <optional>
#include <string>

namespace Vel::VWL
{

/// Symbol -> text, ordered by the symbols' texts so that walks are the same in every run.
class AttributesMap
{
public:
    /// True when the key is new or its text changed; false when the text was already stored.
    bool setAttribute(vel::symbol key, const std::string& strValue);
    std::optional<std::string> getAttribute(vel::symbol key) const;
    bool empty() const noexcept { return m_map.empty(); }

private:
    struct tSymbolOrder
    {
        bool operator()(const vel::symbol& a, const vel::symbol& b) const noexcept
        {
            return a.std_string_view() < b.std_string_view();
        }
    };
    std::map<vel::symbol, std::string, tSymbolOrder> m_map;
};

} // namespace Vel::VWL
