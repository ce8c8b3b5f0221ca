// Typed stream reads and writes; byte order 1 takes values as stored.
#include "gp/Stream.h"

namespace Vel::GP
{

namespace
{
/// Reads exactly `count` bytes or yields zeros, so a short read never leaves part of a
/// value behind.
void readExactly(IStorage* pStorage, void* pBuffer, std::size_t count)
{
    auto* pBytes = static_cast<unsigned char*>(pBuffer);
    // A storage that is missing or delivers 3 of 4 bytes gives the same result: the whole buffer
    // is zeroed, including the bytes that did arrive.
    if (!pStorage || pStorage->read(pBytes, count) != count)
    {
        for (std::size_t i = 0; i < count; ++i)
            pBytes[i] = 0;
    }
}
} // namespace

Stream::Stream(IStorage* pStorage)
    : m_pStorage(pStorage)
{
}

Stream::~Stream() = default;

std::uint8_t Stream::readU8()
{
    std::uint8_t uValue = 0;
    readExactly(m_pStorage, &uValue, sizeof uValue);
    return uValue;
}

std::int8_t Stream::readS8()
{
    return static_cast<std::int8_t>(readU8());
}

std::uint16_t Stream::readU16()
{
    std::uint16_t uValue = 0;
    readExactly(m_pStorage, &uValue, sizeof uValue);
    // On a little-endian machine the stored bytes 12 34 load as 0x3412; any order other than
    // eLittleEndian swaps them to 0x1234. A failed read is 0 either way.
    return m_eByteOrder == Endian::eLittleEndian ? uValue : __builtin_bswap16(uValue);
}

std::uint32_t Stream::readU32()
{
    std::uint32_t uValue = 0;
    readExactly(m_pStorage, &uValue, sizeof uValue);
    return m_eByteOrder == Endian::eLittleEndian ? uValue : __builtin_bswap32(uValue);
}

std::int32_t Stream::readS32()
{
    // Only the type changes, the bits stay: FF FF FF FF reads as -1.
    return static_cast<std::int32_t>(readU32());
}

bool Stream::readBoolean()
{
    return readU8() != 0;
}

std::size_t Stream::writeU32(std::uint32_t uValue)
{
    if (!m_pStorage)
        return 0;
    // The swap works on the by-value parameter, so the caller's value keeps its order.
    if (m_eByteOrder != Endian::eLittleEndian)
        uValue = __builtin_bswap32(uValue);
    return m_pStorage->write(&uValue, sizeof uValue);
}

std::size_t Stream::writeS32(std::int32_t iValue)
{
    return writeU32(static_cast<std::uint32_t>(iValue));
}

std::size_t Stream::writeBoolean(bool bValue)
{
    if (!m_pStorage)
        return 0;
    const std::uint8_t uByte = bValue ? 1 : 0;
    return m_pStorage->write(&uByte, sizeof uByte);
}

template <>
std::optional<std::vector<unsigned char>> toStdVectorRaw<unsigned char>(Stream& rStream)
{
    IStorage* pStorage = rStream.getStorage();
    if (!pStorage)
        return std::nullopt;
    // The size is taken from the position after seeking to the end. The stream's earlier position
    // is not restored: after a full read it stands behind the last byte.
    pStorage->seek64(0, IStorage::eFromEnd);
    const std::int64_t iSize = pStorage->getPos64();
    if (iSize < 0)
        return std::nullopt;
    pStorage->seek64(0, IStorage::eFromStart);
    std::vector<unsigned char> collBytes(static_cast<std::size_t>(iSize));
    // An empty storage skips the read and yields an empty vector, which callers can tell from the
    // nullopt of a failure.
    if (iSize > 0 && pStorage->read(collBytes.data(), collBytes.size()) != collBytes.size())
        return std::nullopt;
    return collBytes;
}

} // namespace Vel::GP
