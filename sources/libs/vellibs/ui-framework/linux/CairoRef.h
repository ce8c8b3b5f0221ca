// Owning handles for cairo references in the GTK half.
#pragma once

#include "gp/linux/UniqueRef.h"

#include <cairo.h>

namespace Vel::UIA::GTK
{

using UniqueCairoSurface = GP::DETAIL::UniqueRef<cairo_surface_t, &cairo_surface_destroy>;
using UniqueCairo = GP::DETAIL::UniqueRef<cairo_t, &cairo_destroy>;
using UniqueCairoRegion = GP::DETAIL::UniqueRef<cairo_region_t, &cairo_region_destroy>;

} // namespace Vel::UIA::GTK
