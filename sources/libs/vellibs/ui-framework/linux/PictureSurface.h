// Cairo surfaces of framework pictures, for cursors, drag images and the window's drawing.
#pragma once

#include "ui-framework/linux/CairoRef.h"

#include <cstdint>

namespace Vel::UIA
{
class Picture;
} // namespace Vel::UIA

namespace Vel::UIA::DETAIL
{

/// A CAIRO_FORMAT_RGB24 surface over the picture's own pixels, no copy: the alpha byte is
/// ignored. The picture must outlive the surface and keep its size meanwhile. Null for an
/// empty picture.
GTK::UniqueCairoSurface wrapPictureAsOpaqueSurface(const Picture& picture);

/// A new premultiplied ARGB32 surface with the picture's pixels: alpha taken from the
/// pixels when the picture says it has an alpha channel (premultiplied first unless
/// `bPremultiplied`), else opaque. Null for an empty picture or when cairo has no memory.
GTK::UniqueCairoSurface createSurfaceFromPicture(const Picture& picture, bool bPremultiplied);

/// Writes `uCount` pixels of 0xAARRGGBB straight alpha as premultiplied ones, each channel
/// rounded to nearest.
void premultiplyPixels(const std::uint32_t* pSource, std::uint32_t* pDest, std::size_t uCount);

} // namespace Vel::UIA::DETAIL
