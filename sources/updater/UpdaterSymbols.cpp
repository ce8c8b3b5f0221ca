// The wizard's attribute names, interned in this one unit: nothing here may be read during
// another unit's static initialisation.
#include "UpdaterSymbols.h"

#include <cstring>

namespace Vel
{

namespace
{
vel::symbol persistent(const char* pszText)
{
    return vel::symbol(pszText, std::strlen(pszText), vel::symbol::string_in_persistent_memory);
}
} // namespace

const vel::symbol s_symIcon = persistent("icon");
const vel::symbol s_symBackground = persistent("background");
const vel::symbol s_symStep = persistent("step");
const vel::symbol s_symProduct = persistent("product");
const vel::symbol s_symTitleLength = persistent("titleLength");
const vel::symbol s_symState = persistent("state");
const vel::symbol s_symHasFocus = persistent("hasFocus");

} // namespace Vel
