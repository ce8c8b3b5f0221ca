// The firmware image this build carries, which the simulated controller accepts by default.
#pragma once

#include <cstdint>
#include <vector>

namespace Vel::Q7R3Sim
{

/// A copy of the image the build embeds (the maker's image or the generated test image).
std::vector<std::uint8_t> expectedImage();

} // namespace Vel::Q7R3Sim
