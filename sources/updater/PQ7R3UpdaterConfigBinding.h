// The product's configuration: its texts and the eight callbacks bound to the one upgrade
// logic. Shared by the module and the tests, so both run the same binding.
#pragma once

#include "FirmwareUpdaterConfig.h"

#include <memory>

namespace Vel
{

class PQ7R3UpdaterUpgradeLogic;

/// The logic must outlive the configuration. Main thread.
std::unique_ptr<FirmwareUpdaterConfig> createPQ7R3UpdaterConfig(PQ7R3UpdaterUpgradeLogic& logic);

} // namespace Vel
