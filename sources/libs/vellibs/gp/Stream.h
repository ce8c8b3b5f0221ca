// Typed reads and writes over a storage in a chosen byte order.
#pragma once

#include "gp/Endian.h"
#include "gp/IStorage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Vel::GP
{

/// Reads and writes typed values over a storage it does not own. Reads do not report a
/// short read: a value that did not arrive whole reads as 0 and the storage's state
/// tells the caller.
class Stream
{
public:
    explicit Stream(IStorage* pStorage);
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    virtual ~Stream();

    IStorage* getStorage() const { return m_pStorage; }
    Endian::eByteOrder getByteOrder() const { return m_eByteOrder; }
    void setByteOrder(Endian::eByteOrder eOrder) { m_eByteOrder = eOrder; }

    std::uint8_t readU8();
    std::int8_t readS8();
    std::uint16_t readU16();
    std::uint32_t readU32();
    std::int32_t readS32();
    /// Any non-zero byte is true.
    bool readBoolean();

    /// Each returns the storage's write result in bytes.
    std::size_t writeU32(std::uint32_t uValue);
    std::size_t writeS32(std::int32_t iValue);
    /// Writes the byte 1 or 0.
    std::size_t writeBoolean(bool bValue);

protected:
    IStorage* m_pStorage;
    Endian::eByteOrder m_eByteOrder = Endian::eLittleEndian;
};

/// Every byte of the stream's storage, read from its start: nothing when the stream has no
/// storage, its size is negative or the read comes back short. Defined for unsigned char.
template <typename T>
std::optional<std::vector<T>> toStdVectorRaw(Stream& rStream);

template <>
std::optional<std::vector<unsigned char>> toStdVectorRaw<unsigned char>(Stream& rStream);

} // namespace Vel::GP
