// The name tables of the per-widget drawing cache: the colour properties and their roles.
#pragma once

#include "gp/Symbol.h"

#include <array>
#include <cstdint>

namespace Vel::VWL
{

class DrawingCache
{
public:
    /// One colour property and the role it fills.
    struct tColorTag
    {
        vel::symbol symName;
        std::int32_t iRole;
    };

    /// "background-color" 0, "foreground-color" 2, "selection-background-color" 1,
    /// "selection-foreground-color" 3, "dye-color" 4, "background-border-color" 5,
    /// "foreground-border-color" 6.
    static const std::array<tColorTag, 7> s_ColorTags;
    /// The same names with "-palette" appended, the same roles.
    static const std::array<tColorTag, 7> s_ColorPaletteTags;
};

} // namespace Vel::VWL
