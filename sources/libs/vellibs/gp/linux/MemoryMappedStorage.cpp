// The memory-mapped storage on mmap(2).
#include "gp/MemoryMappedStorage.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vel::GP
{

// Gives stream-like reading and writing over a region of a regular file mapped into memory. open
// checks the request, maps the region and records it only once everything has succeeded; read and
// write then copy at a shared position and update the state, and close undoes the mapping.
// Transfers stay inside the region, so writing never makes the file longer.
MemoryMappedStorage::~MemoryMappedStorage()
{
    close();
}

bool MemoryMappedStorage::open(const boost::filesystem::path& path, eAccessMode eAccess,
                               std::int64_t offset, std::int64_t length)
{
    // The previous region is given up even if this call then fails.
    close();
    if (eAccess == eNoAccess || eAccess > eReadWrite || offset < 0)
    {
        m_eState = eFailed;
        return false;
    }
    const bool bWritable = (eAccess & eWrite) != 0;
    // A shared mapping with write permission needs a descriptor open for both reading and writing,
    // so O_WRONLY would not do.
    const int iFd = ::open(path.c_str(), (bWritable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    struct stat info = {};
    if (iFd < 0 || ::fstat(iFd, &info) != 0 || !S_ISREG(info.st_mode) || offset > info.st_size)
    {
        if (iFd >= 0)
            ::close(iFd);
        m_eState = eFailed;
        return false;
    }
    // Bytes past the end of the file would fault when touched: the region stays inside.
    const std::int64_t iAvailable = info.st_size - offset;
    if (length < 0)
        length = iAvailable;
    if (length > iAvailable)
    {
        ::close(iFd);
        m_eState = eFailed;
        return false;
    }
    const std::int64_t iPage = ::sysconf(_SC_PAGESIZE);
    // mmap accepts only page-aligned offsets. With 4096-byte pages, offset 5000 maps from 4096 and
    // the data starts 904 bytes into the mapping.
    const std::int64_t iDataOffset = offset % iPage;
    void* pMapped = nullptr;
    // mmap refuses a length of 0, so an empty region stays open without a mapping and starts at
    // its end.
    if (length > 0)
    {
        pMapped = ::mmap(nullptr, static_cast<std::size_t>(length + iDataOffset),
                         bWritable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, iFd,
                         offset - iDataOffset);
        if (pMapped == MAP_FAILED)
        {
            ::close(iFd);
            m_eState = eFailed;
            return false;
        }
    }
    m_iFileDescriptor = iFd;
    m_pMapped = static_cast<unsigned char*>(pMapped);
    m_iDataLength = length;
    m_iDataOffset = iDataOffset;
    m_bWritable = bWritable;
    m_iPosition = 0;
    m_bOpen = true;
    m_eAccessMode = eAccess;
    m_eState = length == 0 ? eEnd : eGood;
    return true;
}

void MemoryMappedStorage::close()
{
    if (m_pMapped)
    {
        // Must equal the length given to mmap, including the bytes before the data.
        const auto uMappedLength = static_cast<std::size_t>(m_iDataLength + m_iDataOffset);
        // MS_ASYNC does not wait for the data to reach the disk.
        if (m_bWritable)
            ::msync(m_pMapped, uMappedLength, MS_ASYNC);
        ::munmap(m_pMapped, uMappedLength);
    }
    if (m_iFileDescriptor >= 0)
        ::close(m_iFileDescriptor);
    // With the members reset, a second close finds nothing to release.
    m_iFileDescriptor = -1;
    m_pMapped = nullptr;
    m_iPosition = 0;
    m_bOpen = false;
    m_iDataLength = 0;
    m_iDataOffset = 0;
    m_bWritable = false;
    m_eAccessMode = eNoAccess;
    m_eState = eClosed;
}

std::size_t MemoryMappedStorage::read(void* pBuffer, std::size_t count)
{
    if (!m_bOpen || !canTransfer())
        return 0;
    const auto uRemaining = static_cast<std::size_t>(m_iDataLength - m_iPosition);
    // With 10 bytes, position 8 and count 5, 2 bytes are copied and the state becomes eFailed; a
    // count of 2 would give eEnd.
    const std::size_t uCopied = count <= uRemaining ? count : uRemaining;
    if (uCopied > 0)
        std::memcpy(pBuffer, m_pMapped + m_iDataOffset + m_iPosition, uCopied);
    m_iPosition += static_cast<std::int64_t>(uCopied);
    if (uCopied < count)
        m_eState = eFailed;
    else if (m_iPosition == m_iDataLength)
        m_eState = eEnd;
    return uCopied;
}

std::size_t MemoryMappedStorage::write(const void* pData, std::size_t count)
{
    if (!m_bOpen || !m_bWritable || !canTransfer())
        return 0;
    const auto uRemaining = static_cast<std::size_t>(m_iDataLength - m_iPosition);
    const std::size_t uCopied = count <= uRemaining ? count : uRemaining;
    if (uCopied > 0)
        std::memcpy(m_pMapped + m_iDataOffset + m_iPosition, pData, uCopied);
    m_iPosition += static_cast<std::int64_t>(uCopied);
    // Unlike read, a short write returns 0, although the bytes that fitted are in the mapping and
    // the position has moved to the end.
    if (uCopied < count)
    {
        m_eState = eFailed;
        return 0;
    }
    if (m_iPosition == m_iDataLength)
        m_eState = eEnd;
    return count;
}

std::int64_t MemoryMappedStorage::getPos64()
{
    return m_bOpen ? m_iPosition : -1;
}

void MemoryMappedStorage::seek64(std::int64_t offset, eSeekMode eMode)
{
    // Without an open region or with an unknown mode, the position stays as it is.
    if (m_bOpen && eMode <= eFromEnd)
        seekInside(offset, eMode, m_iDataLength, m_iPosition);
}

} // namespace Vel::GP
