// Names of the margin style properties.
#include "vwl/Algorithm.h"

#include <array>
#include <cstring>

namespace Vel::VWL::Algorithm
{

namespace
{
vel::symbol persistent(const char* pszText)
{
    return vel::symbol(pszText, std::strlen(pszText), vel::symbol::string_in_persistent_memory);
}
} // namespace

vel::symbol getMarginPropertyName(MarginType eType, MarginBorder eBorder)
{
    static const std::array<std::array<vel::symbol, 5>, 2> s_names{{
        {persistent("margin"), persistent("margin-left"), persistent("margin-right"),
         persistent("margin-top"), persistent("margin-bottom")},
        {persistent("outer-margin"), persistent("outer-margin-left"),
         persistent("outer-margin-right"), persistent("outer-margin-top"),
         persistent("outer-margin-bottom")},
    }};
    if (eType < 0 || eType > 1 || eBorder < 0 || eBorder > 4)
        return vel::symbol();
    return s_names[static_cast<std::size_t>(eType)][static_cast<std::size_t>(eBorder)];
}

} // namespace Vel::VWL::Algorithm
