// Narrowing 64-bit intermediate results back to 32 bits without wrapping.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Vel::GP
{

/// iValue clamped to the signed 32-bit range: coordinates and offsets summed in 64 bits stay
/// at the nearest edge instead of wrapping around.
inline std::int32_t saturate(std::int64_t iValue)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(iValue, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

} // namespace Vel::GP
