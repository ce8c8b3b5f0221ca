// The platform identity of one found USB device, as discovery reports it.
#pragma once

#include <cstdint>

namespace Vel::VHL2
{

/// Names one device by its registry service: on this platform an id in the process-wide
/// service table (see linux/USBServiceTable.h); 0 names nothing. Copied by value; it owns
/// no reference, so whoever hands one out keeps the service alive while it is used.
struct USBDeviceOSHandle
{
    std::uint32_t uService = 0;
};

} // namespace Vel::VHL2
