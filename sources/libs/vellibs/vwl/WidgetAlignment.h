// Alignment inside a rectangle, and the stacking direction of a box layout.
#pragma once

#include <cstdint>
#include <string>

namespace Vel::VWL
{

/// As an alignment one horizontal value (left, right or 0 for centred) ORed with one vertical
/// value (top, bottom or 0). As a direction of `Widget::arrangeChilds` exactly one value;
/// anything else, combinations included, arranges nothing.
enum eWidgetAlignment : std::uint32_t
{
    eWidgetAlignmentCenter = 0,
    eWidgetAlignmentRight = 1,   ///< direction: left to right
    eWidgetAlignmentBottom = 16, ///< direction: top to bottom
    eWidgetAlignmentTop = 256,   ///< direction: bottom to top
    eWidgetAlignmentLeft = 4096, ///< direction: right to left
};

/// The style texts "left", "right", "center"; any other text, "top" and "bottom" included,
/// gives left.
eWidgetAlignment getHorizontalAlignment(const std::string& strText);
/// The style texts "top", "bottom", "center"; any other text, "left" and "right" included,
/// gives the left bit, not top: the sheets' texts have always been read so.
eWidgetAlignment getVerticalAlignment(const std::string& strText);

} // namespace Vel::VWL
