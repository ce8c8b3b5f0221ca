// Integer point of the UI side: positions, sizes and offsets.
#pragma once

#include <cstdint>

namespace Vel::GP
{

/// A point (or a size: x is the width, y the height) in signed 32-bit coordinates.
struct Point
{
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend constexpr bool operator==(const Point&, const Point&) noexcept = default;
};

} // namespace Vel::GP
