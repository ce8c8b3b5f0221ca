// Setting the state conditions of a selector.
#include "vwl/StateSelector.h"

namespace Vel::VWL
{

namespace
{
constexpr const char* s_pszStateNames[StateSelector::eStateCount] = {
    "enabled", "selected", "down", "over", "focus", "input", "dormant",
};
} // namespace

StateSelector::StateSelector()
{
    m_collConditions.fill(eFree);
}

void StateSelector::setState(vel::symbol symName, bool bMustHold)
{
    for (std::uint32_t u = 0; u < eStateCount; ++u)
    {
        if (symName == s_pszStateNames[u])
        {
            m_collConditions[u] = bMustHold ? eMustHold : eMustNotHold;
            return;
        }
    }
}

} // namespace Vel::VWL
