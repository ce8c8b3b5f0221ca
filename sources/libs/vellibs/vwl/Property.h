// One style declaration, or a property derived from several: a typed value, a name, a unit.
#pragma once

#include "gp/Point.h"
#include "gp/Symbol.h"
#include "vwl/LazyPicture.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace Vel::UIA
{
class Font;
} // namespace Vel::UIA

namespace Vel::VWL
{

class Property
{
public:
    enum eUnit : std::uint32_t
    {
        eUnitNone = 0,
        eUnitPixels = 1,
        eUnitPercent = 2,
        eUnitBool = 3,
        eUnitURL = 4,
        eUnitText = 5,
        eUnitColor = 6,
        eUnitFont = 7,
        eUnitPicture = 8,
        eUnitPoint = 9,
    };

    /// The sheet language makes the first five; font, point and picture come from folding
    /// declarations together. Colours are unsigned 0xAARRGGBB.
    using tValue = std::variant<float, std::uint32_t, std::int32_t, bool, std::string,
                                const UIA::Font*, GP::Point, LazyPicture>;

    Property() = default;
    Property(vel::symbol symName, tValue value, eUnit eUnitOfValue)
        : m_value(std::move(value))
        , m_symName(symName)
        , m_eUnit(eUnitOfValue)
    {
    }

    /// The value read as a flag, or null when it is none: a bool; a whole number without
    /// unit (not 0 is true); a text of unit text that is exactly "yes", "true", "no" or
    /// "false".
    const bool* getBoolValue() const;

    const tValue& getValue() const noexcept { return m_value; }
    vel::symbol getName() const noexcept { return m_symName; }
    eUnit getUnit() const noexcept { return m_eUnit; }

    tValue m_value{std::int32_t(0)};
    vel::symbol m_symName;
    eUnit m_eUnit = eUnitNone;
};

} // namespace Vel::VWL
