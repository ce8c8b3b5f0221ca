// Where things are in the updater's window with the product's skin, in window pixels
// (the menu bar included), as the reference pictures show them.
#pragma once

#include "e2e/harness/Screenshot.h"
#include "e2e/harness/UpdaterSession.h"

namespace Vel::Test::UpdaterLayout
{

/// The ACTION button (RESCAN, UPDATE, RETRY) and the QUIT button (FINISH on page 5).
inline constexpr tWindowPoint kAction{560, 330};
inline constexpr tWindowPoint kQuit{460, 330};
/// The About button of the title, and a place on the open about overlay.
inline constexpr tWindowPoint kAbout{590, 40};
inline constexpr tWindowPoint kOverlay{313, 200};
/// The Help menu's title in the menu bar.
inline constexpr tWindowPoint kHelpMenu{20, 10};
/// Where the pointer rests between clicks: nothing there reacts to it.
inline constexpr tWindowPoint kRest{200, 40};
/// The turning wheel, masked in every comparison.
inline constexpr tPixelRect kWheel{0, 0, 0, 0};

} // namespace Vel::Test::UpdaterLayout
