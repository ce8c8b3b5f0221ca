// Inner and outer margins of a widget.
#pragma once

#include <cstdint>

namespace Vel::VWL
{

struct Margin
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend constexpr bool operator==(const Margin&, const Margin&) noexcept = default;
};

} // namespace Vel::VWL
