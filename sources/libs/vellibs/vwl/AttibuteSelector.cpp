// Storing attribute conditions.
#include "vwl/AttibuteSelector.h"

namespace Vel::VWL
{

void AttibuteSelector::setAttribute(vel::symbol symName, eRule eOperator,
                                    const std::string& strValue)
{
    m_mapAttributes[symName][eOperator] = strValue;
}

} // namespace Vel::VWL
