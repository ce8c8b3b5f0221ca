// The colour name tables, interned by the library's static initialisation.
#include "vwl/DrawingCache.h"

#include <cstring>

namespace Vel::VWL
{

namespace
{
vel::symbol persistent(const char* pszText)
{
    return vel::symbol(pszText, std::strlen(pszText), vel::symbol::string_in_persistent_memory);
}
} // namespace

const std::array<DrawingCache::tColorTag, 7> DrawingCache::s_ColorTags = {{
    {persistent("background-color"), 0},
    {persistent("foreground-color"), 2},
    {persistent("selection-background-color"), 1},
    {persistent("selection-foreground-color"), 3},
    {persistent("dye-color"), 4},
    {persistent("background-border-color"), 5},
    {persistent("foreground-border-color"), 6},
}};

const std::array<DrawingCache::tColorTag, 7> DrawingCache::s_ColorPaletteTags = {{
    {persistent("background-color-palette"), 0},
    {persistent("foreground-color-palette"), 2},
    {persistent("selection-background-color-palette"), 1},
    {persistent("selection-foreground-color-palette"), 3},
    {persistent("dye-color-palette"), 4},
    {persistent("background-border-color-palette"), 5},
    {persistent("foreground-border-color-palette"), 6},
}};

} // namespace Vel::VWL
