// The report the simulator writes at the end of a run: requests, received image, final state.
#pragma once

#include "Controller.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace Vel::Q7R3Sim
{

/// CRC-32 (IEEE 802.3, as zlib and `crc32` compute it).
std::uint32_t crc32Of(const std::vector<std::uint8_t>& coll);

/// Writes the requests in order, the received image's length and CRC-32, and the final mode
/// and release. Line formats (tests parse them):
///   request <n> <record as formatRecord writes it>
///   image <length> bytes crc32 <8 hex digits>
///   expected <length> bytes crc32 <8 hex digits>   (the image the controller accepts)
///   final <application|dfu|unplugged> <vid>:<pid> release <4 hex digits> state <name> status
///   <name>
void writeReport(std::ostream& out, const Controller& controller);

} // namespace Vel::Q7R3Sim
