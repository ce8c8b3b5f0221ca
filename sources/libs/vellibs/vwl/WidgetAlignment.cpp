// The alignment texts of the style sheets.
#include "vwl/WidgetAlignment.h"

namespace Vel::VWL
{

// Maps style texts to alignment values by exact, case-sensitive comparison, each function testing
// its own words in turn and ending in the left value, so an empty or misspelt text raises no
// error.
eWidgetAlignment getHorizontalAlignment(const std::string& strText)
{
    if (strText == "right")
        return eWidgetAlignmentRight;
    if (strText == "center")
        return eWidgetAlignmentCenter;
    return eWidgetAlignmentLeft;
}

eWidgetAlignment getVerticalAlignment(const std::string& strText)
{
    if (strText == "top")
        return eWidgetAlignmentTop;
    if (strText == "bottom")
        return eWidgetAlignmentBottom;
    if (strText == "center")
        return eWidgetAlignmentCenter;
    return eWidgetAlignmentLeft;
}

} // namespace Vel::VWL
