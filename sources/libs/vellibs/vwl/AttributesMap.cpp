// Attribute storage with change detection.
#include "vwl/AttributesMap.h"

namespace Vel::VWL
{

bool AttributesMap::setAttribute(vel::symbol key, const std::string& strValue)
{
    // try_emplace leaves an existing text alone, so the old value is still there to compare with
    // the new one.
    auto [it, bInserted] = m_map.try_emplace(key, strValue);
    if (bInserted)
        return true;
    if (it->second == strValue)
        return false;
    it->second = strValue;
    return true;
}

std::optional<std::string> AttributesMap::getAttribute(vel::symbol key) const
{
    const auto it = m_map.find(key);
    // An attribute stored with an empty text comes back as an empty string, which differs from
    // nullopt.
    if (it == m_map.end())
        return std::nullopt;
    return it->second;
}

} // namespace Vel::VWL
