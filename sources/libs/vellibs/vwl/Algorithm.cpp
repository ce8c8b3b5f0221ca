// Names of the margin style properties.
#include "vwl/Algorithm.h"

#include "vwl/StyleProperties.h"

namespace Vel::VWL::Algorithm
{

vel::symbol getMarginPropertyName(MarginType eType, MarginBorder eBorder)
{
    if (eType < 0 || eType > 1 || eBorder < 0 || eBorder > 4)
        return vel::symbol();
    return s_marginPropertyNames[static_cast<std::size_t>(eType * 5 + eBorder)];
}

} // namespace Vel::VWL::Algorithm
