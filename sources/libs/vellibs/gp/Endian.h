// Byte orders of the values a stream reads and writes.
#pragma once

#include <cstdint>

namespace Vel::GP::Endian
{

/// The byte order of multi-byte values in a stored file or block. The host is
/// little-endian: order 1 reads values as stored, any other order swaps their bytes.
enum eByteOrder : std::uint32_t
{
    eLittleEndian = 1,
    eBigEndian = 2,
};

} // namespace Vel::GP::Endian
