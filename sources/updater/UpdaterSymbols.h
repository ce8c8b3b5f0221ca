// The attribute names the wizard sets and the skin's style sheet selects on, interned once
// during static initialisation.
#pragma once

#include "gp/Symbol.h"

namespace Vel
{

/// "icon": the info panel's icon label ("info", "ok", "error").
extern const vel::symbol s_symIcon;
/// "background": the info panel ("info", "ok", "error").
extern const vel::symbol s_symBackground;
/// "step": the progress wheel ("S0" to "S11").
extern const vel::symbol s_symStep;
/// "product": the device picture (the product code).
extern const vel::symbol s_symProduct;
/// "titleLength": the about title ("large" for a long title).
extern const vel::symbol s_symTitleLength;
/// "state": the installed-firmware value ("success", "fail", "neutral").
extern const vel::symbol s_symState;
/// "hasFocus": the ACTION and QUIT buttons ("true", "false").
extern const vel::symbol s_symHasFocus;

} // namespace Vel
