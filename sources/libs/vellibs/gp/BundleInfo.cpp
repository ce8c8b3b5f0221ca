// The bundle's information table.
#include "gp/BundleInfo.h"

#include <utility>

namespace vel::system
{

namespace
{
// Looks up text values by key in a table that it refers to but does not own.
std::span<const bundle_info_entry> g_collEntries;
} // namespace

const char* bundle_info::value(std::string_view key)
{
    for (const bundle_info_entry& entry : g_collEntries)
    {
        // The null test must come first, since the comparison reads the key's characters. Among
        // duplicate keys the first wins.
        if (entry.pszKey && entry.pszKey == key)
            return entry.pszValue;
    }
    return nullptr;
}

std::span<const bundle_info_entry>
bundle_info::install(std::span<const bundle_info_entry> collEntries)
{
    return std::exchange(g_collEntries, collEntries);
}

} // namespace vel::system
