// Integer rectangle of the UI side.
#pragma once

#include "gp/Point.h"

#include <algorithm>
#include <cstdint>

namespace Vel::GP
{

/// Left, top, right, bottom in signed 32-bit coordinates; right and bottom are exclusive, so
/// (0, 0, 10, 10) holds 100 pixels. A rectangle is empty unless left < right and top < bottom.
struct Rect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr bool isEmpty() const noexcept { return !(left < right && top < bottom); }
    constexpr std::int32_t width() const noexcept { return right - left; }
    constexpr std::int32_t height() const noexcept { return bottom - top; }
    constexpr Point topLeft() const noexcept { return {left, top}; }

    /// True when both are non-empty and share at least one pixel.
    constexpr bool overlaps(const Rect& other) const noexcept
    {
        return !isEmpty() && !other.isEmpty() && left < other.right && other.left < right &&
               top < other.bottom && other.top < bottom;
    }
    /// Edge comparison only: an empty `other` inside the edges counts as contained.
    constexpr bool contains(const Rect& other) const noexcept
    {
        return left <= other.left && top <= other.top && right >= other.right &&
               bottom >= other.bottom;
    }
    constexpr bool contains(const Point& point) const noexcept
    {
        return left <= point.x && point.x < right && top <= point.y && point.y < bottom;
    }
    /// The common part; empty (not necessarily zero) when they do not overlap.
    constexpr Rect intersection(const Rect& other) const noexcept
    {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
    constexpr void moveBy(std::int32_t dx, std::int32_t dy) noexcept
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    constexpr Rect movedBy(std::int32_t dx, std::int32_t dy) const noexcept
    {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }

    friend constexpr bool operator==(const Rect&, const Rect&) noexcept = default;
};

} // namespace Vel::GP
