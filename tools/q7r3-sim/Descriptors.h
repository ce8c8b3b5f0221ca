// The descriptors the simulated controller presents in each mode, faults included.
#pragma once

#include "ControllerConfig.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vel::Q7R3Sim
{

/// What the descriptors depend on besides the configuration.
struct tIdentity
{
    bool bDFUMode = false;
    std::uint16_t uRelease = 0;
    std::string strSerialNumber;
    /// The configuration fault the descriptors show; unset means the configuration's.
    std::optional<eConfigFault> eConfigurationFault;
};

std::vector<std::uint8_t> deviceDescriptor(const ControllerConfig& config,
                                           const tIdentity& identity);
/// The configuration descriptor with its interfaces and the DFU functional descriptor, as
/// many bytes as wTotalLength says; empty for a device without configuration.
std::vector<std::uint8_t> configurationDescriptor(const ControllerConfig& config,
                                                  const tIdentity& identity);
/// The number of the DFU interface in the configuration descriptor.
std::uint16_t dfuInterfaceNumber(const ControllerConfig& config);
/// String descriptor `uIndex` (0 is the language list); none when the device has no such string.
std::optional<std::vector<std::uint8_t>>
stringDescriptor(const ControllerConfig& config, const tIdentity& identity, std::uint8_t uIndex);

} // namespace Vel::Q7R3Sim
