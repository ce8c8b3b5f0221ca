// Owning handles for libudev references in the Linux halves.
#pragma once

#include "gp/linux/UniqueRef.h"

#include <libudev.h>

namespace Vel::GP::DETAIL
{

using UniqueUdev = UniqueRef<udev, &udev_unref>;
using UniqueUdevMonitor = UniqueRef<udev_monitor, &udev_monitor_unref>;
using UniqueUdevDevice = UniqueRef<udev_device, &udev_device_unref>;
using UniqueUdevEnumerate = UniqueRef<udev_enumerate, &udev_enumerate_unref>;

} // namespace Vel::GP::DETAIL
