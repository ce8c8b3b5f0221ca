// Where things are in the updater's window with the product's skin, in window pixels
// (the menu bar included), as the reference pictures show them.
#pragma once

#include "e2e/harness/Screenshot.h"
#include "e2e/harness/UpdaterSession.h"

namespace Vel::Test::UpdaterLayout
{

/// The ACTION button (RESCAN, UPDATE, RETRY) and the QUIT button beside it. On pages 1, 5
/// and 6 ACTION is hidden and QUIT (FINISH on page 5) takes its place.
inline constexpr tWindowPoint kAction{555, 327};
inline constexpr tWindowPoint kQuit{432, 327};
inline constexpr tWindowPoint kQuitAlone = kAction;
/// The About button of the title, and a place on the open about overlay.
inline constexpr tWindowPoint kAbout{575, 47};
inline constexpr tWindowPoint kOverlay{313, 200};
/// The Help menu's title in the menu bar.
inline constexpr tWindowPoint kHelpMenu{138, 12};
/// The first item of the open Help menu, relative to the window (the menu opens outside
/// it), and the distance between items.
inline constexpr tWindowPoint kHelpItem{230, 37};
inline constexpr int kHelpItemStep = 25;
/// Where the pointer rests between clicks: nothing there reacts to it.
inline constexpr tWindowPoint kRest{200, 40};
/// The inside of the about overlay's panel: around it, and through its rounded corners,
/// shows the page beneath.
inline constexpr tPixelRect kAboutPanel{100, 67, 426, 250};
/// The turning wheel, masked in every comparison.
inline constexpr tPixelRect kWheel{26, 210, 52, 56};

} // namespace Vel::Test::UpdaterLayout
