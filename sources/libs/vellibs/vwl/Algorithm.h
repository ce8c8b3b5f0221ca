// Helpers of the widget library that belong to no widget.
#pragma once

#include "gp/Symbol.h"

namespace Vel::VWL::Algorithm
{

enum MarginType : int
{
    eMarginInner = 0,
    eMarginOuter = 1,
};

enum MarginBorder : int
{
    eMarginAll = 0,
    eMarginLeft = 1,
    eMarginRight = 2,
    eMarginTop = 3,
    eMarginBottom = 4,
};

/// The style property that sets one margin, "margin-left" or "outer-margin" and so on; the
/// empty symbol for values outside the enumerations.
vel::symbol getMarginPropertyName(MarginType eType, MarginBorder eBorder);

} // namespace Vel::VWL::Algorithm
