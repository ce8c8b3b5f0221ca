// The abstract byte store under every stream: a position and a four-valued state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vel::GP
{

/// A byte store with a position. Storages never throw: they report through their state
/// and the byte counts they return. Reading and writing are allowed only in the states
/// eGood and eEnd; an absolute seek that succeeds makes a failed storage usable again.
class IStorage
{
public:
    enum eAccessMode : std::uint32_t
    {
        eNoAccess = 0,
        eRead = 1,
        eWrite = 2,
        eReadWrite = 3,
    };

    enum eSeekMode : std::uint32_t
    {
        eFromStart = 0,
        eFromCurrent = 1,
        eFromEnd = 2,
    };

    enum eLockingMode : std::uint32_t
    {
        eNoLock = 0,
        /// Fail at once when another process holds the lock.
        eTryLock = 1,
        /// Wait for the lock.
        eLock = 2,
    };

    enum eState : std::uint32_t
    {
        eClosed = 0,
        eGood = 1,
        /// The position reached the end of the data.
        eEnd = 2,
        eFailed = 3,
    };

    IStorage() = default;
    IStorage(const IStorage&) = delete;
    IStorage& operator=(const IStorage&) = delete;
    virtual ~IStorage();

    virtual bool isOpen() const { return m_eState != eClosed; }
    /// Returns the bytes read; fewer than `count` sets eFailed.
    virtual std::size_t read(void* pBuffer, std::size_t count) = 0;
    /// Returns the bytes written.
    virtual std::size_t write(const void* pData, std::size_t count) = 0;
    virtual long getPos() { return static_cast<long>(getPos64()); }
    /// The position in bytes, or -1 when closed or unknown.
    virtual std::int64_t getPos64() = 0;
    virtual void seek(int offset, eSeekMode eMode) { seek64(offset, eMode); }
    virtual void seek64(std::int64_t offset, eSeekMode eMode) = 0;

    eAccessMode getAccessMode() const { return m_eAccessMode; }
    eState getState() const { return m_eState; }

protected:
    bool canTransfer() const { return m_eState == eGood || m_eState == eEnd; }
    /// The seek of a storage of `iSize` bytes whose position is `rPosition`, for the modes
    /// eFromStart to eFromEnd: a relative seek needs state eGood or eEnd; a target inside 0
    /// to `iSize` becomes the position, with state eEnd at `iSize` and eGood before it; any
    /// other target leaves the position and sets eFailed.
    void seekInside(std::int64_t offset, eSeekMode eMode, std::int64_t iSize,
                    std::int64_t& rPosition);

    eAccessMode m_eAccessMode = eNoAccess;
    eState m_eState = eClosed;
};

} // namespace Vel::GP
