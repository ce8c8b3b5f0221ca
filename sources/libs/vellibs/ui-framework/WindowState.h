// A saved window placement, filled and applied by the platform window.
#pragma once

#include "gp/Point.h"

#include <cstdint>

namespace Vel::UIA
{

struct WindowState
{
    std::int32_t iShowState = 0; ///< 0 hidden, 1 visible, 2 minimized
    GP::Point position;          ///< the frame's top-left corner in screen coordinates
    GP::Point size;              ///< the content size
    std::int32_t iReserved1 = 0;
    std::int32_t iReserved2 = 0;
    std::int32_t iWindowKind = 0; ///< 3 normal, 4 floating, 5 panel
    std::int32_t iReserved3 = 0;

    friend bool operator==(const WindowState&, const WindowState&) = default;
};

} // namespace Vel::UIA
