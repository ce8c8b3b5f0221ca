// The controller firmware the updater carries.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vel::FW
{

/// Size of the Q7 R3 controller firmware in bytes.
inline constexpr std::size_t kPelmarSorvelQ7R3Size = 223476;

/// The Q7 R3 controller firmware exactly as the maker delivers it, linked into the program's
/// read-only data (the build refuses an image of another size). It lives for the whole run of
/// the process. The updater never looks inside it: it only sends it to the controller.
extern const std::uint8_t PelmarSorvelQ7R3[kPelmarSorvelQ7R3Size];

} // namespace Vel::FW
