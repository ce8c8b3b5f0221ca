// The memory storage: bounds, states and growth of a memory block.
#include "gp/MemoryStorage.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace Vel::GP
{

// Keeps a byte position inside a memory block that is either borrowed or owned. init or initOwned
// must come first, since a closed storage transfers nothing. read, write and seek64 share the
// position, size and state and keep the position between 0 and the size. A write beyond the end
// asks growFor for room, which may replace an owned block, so pointers from getData do not survive
// such a write.
MemoryStorage::~MemoryStorage()
{
    close();
}

bool MemoryStorage::init(eAccessMode eAccess, void* pData, std::size_t size)
{
    // Frees an owned block before the new pointer is stored, so pData must not point into this
    // storage's own block.
    close();
    m_eAccessMode = eAccess;
    m_pData = static_cast<unsigned char*>(pData);
    m_iSize = static_cast<std::int64_t>(size);
    m_bOwnsData = false;
    m_bFixedSize = true;
    m_iPosition = 0;
    m_eState = eGood;
    return true;
}

bool MemoryStorage::initOwned(std::size_t size, std::size_t growthStep, float growthFactor)
{
    close();
    unsigned char* pData = nullptr;
    if (size > 0)
    {
        // The nothrow form turns a failed allocation into a state, as storages never throw; the
        // trailing parentheses zero the bytes.
        pData = new (std::nothrow) unsigned char[size]();
        if (!pData)
        {
            m_eState = eFailed;
            return false;
        }
    }
    m_eAccessMode = eReadWrite;
    m_pData = pData;
    m_iSize = static_cast<std::int64_t>(size);
    m_bOwnsData = true;
    m_bFixedSize = false;
    m_uGrowthStep = growthStep;
    m_fGrowthFactor = growthFactor;
    m_iPosition = 0;
    m_eState = eGood;
    return true;
}

void MemoryStorage::close()
{
    if (m_bOwnsData)
        delete[] m_pData;
    m_pData = nullptr;
    m_bOwnsData = false;
    m_bFixedSize = true;
    m_iSize = 0;
    m_iPosition = 0;
    m_uGrowthStep = 0;
    m_fGrowthFactor = 0.0f;
    m_eAccessMode = eNoAccess;
    m_eState = eClosed;
}

std::size_t MemoryStorage::roomLeft() const
{
    return m_iPosition < m_iSize ? static_cast<std::size_t>(m_iSize - m_iPosition) : 0;
}

std::size_t MemoryStorage::read(void* pBuffer, std::size_t count)
{
    if (!canTransfer())
        return 0;
    std::size_t uCopied = count;
    // With size 10 and position 8, a read of 4 copies 2 bytes, moves to 10 and sets eFailed; a
    // read of 2 ends in eEnd.
    if (roomLeft() < count)
    {
        m_eState = eFailed;
        uCopied = roomLeft();
    }
    // An empty block may have a null pointer, which must not reach memcpy even for zero bytes.
    if (uCopied > 0)
        std::memcpy(pBuffer, m_pData + m_iPosition, uCopied);
    m_iPosition += static_cast<std::int64_t>(uCopied);
    if (m_iPosition == m_iSize && m_eState != eFailed)
        m_eState = eEnd;
    return uCopied;
}

std::size_t MemoryStorage::write(const void* pData, std::size_t count)
{
    if (!canTransfer())
        return 0;
    if (!(m_eAccessMode & eWrite))
    {
        m_eState = eFailed;
        return 0;
    }
    std::size_t uWritten = count;
    // Must precede the copy, because growFor may change m_pData. A block that cannot grow returns
    // the room left, so the part that fits is still written, with state eFailed.
    if (roomLeft() < count)
        uWritten = growFor(count);
    if (uWritten > 0)
        std::memcpy(m_pData + m_iPosition, pData, uWritten);
    m_iPosition += static_cast<std::int64_t>(uWritten);
    if (m_iPosition == m_iSize && m_eState != eFailed)
        m_eState = eEnd;
    return uWritten;
}

std::size_t MemoryStorage::growFor(std::size_t count)
{
    const std::size_t uRoomLeft = roomLeft();
    constexpr std::uint64_t uMaxSize =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 2);
    const std::uint64_t uPosition = static_cast<std::uint64_t>(m_iPosition);
    // Subtracting from the limit avoids the overflow that position + count could have.
    if (!m_bOwnsData || m_bFixedSize || count > uMaxSize - uPosition)
    {
        m_eState = eFailed;
        return uRoomLeft;
    }
    // Room it already has: rounding the size to the step could only shrink the block.
    if (count <= uRoomLeft)
        return count;
    const std::uint64_t uNeeded = uPosition + count;
    std::uint64_t uNewSize = static_cast<std::uint64_t>(m_iSize);
    if (m_uGrowthStep > 0)
    {
        // Rounded up to the step, or just what is needed when the next step is out of reach.
        uNewSize = uNeeded / m_uGrowthStep * m_uGrowthStep;
        if (uNewSize < uNeeded)
            uNewSize = m_uGrowthStep > uMaxSize - uNewSize ? uNeeded : uNewSize + m_uGrowthStep;
    }
    else if (m_fGrowthFactor > 0.0f)
    {
        // An empty block (or a tiny factor) adds less than one byte per round: such a
        // round takes the whole remainder at once instead of looping for ever.
        while (uNewSize < uNeeded)
        {
            // With factor 0.5, a full block of 100 bytes that needs 130 grows by 50 to 150 in one
            // round.
            const double dStep = std::floor(static_cast<double>(uNewSize) * m_fGrowthFactor);
            if (dStep < 1.0 || dStep >= static_cast<double>(uMaxSize - uNewSize))
                uNewSize = uNeeded;
            else
                uNewSize += static_cast<std::uint64_t>(dStep);
        }
    }
    else
    {
        m_eState = eFailed;
        return uRoomLeft;
    }
    if (uNewSize > uMaxSize)
        uNewSize = uNeeded;

    unsigned char* pNew = new (std::nothrow) unsigned char[uNewSize]();
    if (!pNew)
    {
        m_eState = eFailed;
        return uRoomLeft;
    }
    // Only bytes before the position are kept. Here count exceeds the old room, so the caller's
    // write covers the remaining old bytes; a direct caller must likewise fill all count bytes.
    if (m_pData && uPosition > 0)
        std::memcpy(pNew, m_pData, std::min<std::uint64_t>(uPosition, m_iSize));
    delete[] m_pData;
    m_pData = pNew;
    m_iSize = static_cast<std::int64_t>(uNewSize);
    m_eState = eGood;
    return count;
}

std::int64_t MemoryStorage::getPos64()
{
    return m_eState == eClosed ? -1 : m_iPosition;
}

void MemoryStorage::seek64(std::int64_t offset, eSeekMode eMode)
{
    if (m_eState == eClosed)
        return;
    if (eMode > eFromEnd)
    {
        // An unknown mode seeks to the current position.
        offset = m_iPosition;
        // As an absolute seek to a valid position this also clears eFailed.
        eMode = eFromStart;
    }
    seekInside(offset, eMode, m_iSize, m_iPosition);
}

} // namespace Vel::GP
