// The file storage: open, lock, then truncate; transfers and seeks on stdio.
#include "gp/FileStorage.h"

#include "gp/FileLock.h"
#include "gp/FileStorageOSImpl.h"

#include <boost/filesystem/operations.hpp>

namespace Vel::GP
{

// Moves bytes between callers and one stdio handle, which the object owns from a successful open
// until close. open picks the stdio mode, takes the requested lock and only then empties the file;
// the members that describe the file are set once all of that has worked. read and write go
// through switchTransfer, which repositions the handle when the direction changes, and a transfer
// that is attempted leaves its outcome in the shared state. Destruction goes through close as
// well.
FileStorage::~FileStorage()
{
    close();
}

bool FileStorage::open(const boost::filesystem::path& path, eAccessMode eAccess,
                       eLockingMode eLocking)
{
    if (isOpen())
        close();

    boost::system::error_code error;
    const boost::filesystem::file_status status = boost::filesystem::status(path, error);
    const bool bExists = boost::filesystem::exists(status);
    // A missing file also sets the error code, yet the writing modes may create it, so that case
    // goes on.
    if (error && status.type() != boost::filesystem::file_not_found)
        return false;

    const char* pszMode = nullptr;
    bool bTruncate = false;
    switch (eAccess)
    {
    case eRead:
        if (boost::filesystem::is_directory(status))
            return false;
        pszMode = "rb";
        break;
    case eWrite:
        pszMode = "wb";
        bTruncate = true;
        break;
    case eReadWrite:
        // "r+b" needs an existing file and "w+b" creates one, hence the choice by existence.
        pszMode = bExists ? "r+b" : "w+b";
        bTruncate = !bExists;
        break;
    default:
        return false;
    }

    std::FILE* pFile = DETAIL::openFileWithoutTruncating(path, pszMode);
    if (!pFile)
    {
        m_eState = eFailed;
        return false;
    }
    bool bLocked = true;
    if (eLocking == eTryLock)
        bLocked = vel::filesystem::try_lock_file(vel::filesystem::file_handle(pFile));
    else if (eLocking == eLock)
        bLocked = vel::filesystem::lock_file(vel::filesystem::file_handle(pFile));
    else if (eLocking != eNoLock)
        bLocked = false;
    if (!bLocked || (bTruncate && !DETAIL::truncateFile(pFile)))
    {
        // Reached with the lock held only when truncation failed.
        if (bLocked && eLocking != eNoLock)
            vel::filesystem::unlock_file(vel::filesystem::file_handle(pFile));
        std::fclose(pFile);
        m_eState = eFailed;
        return false;
    }

    m_pFile = pFile;
    m_bLocked = eLocking != eNoLock;
    m_eAccessMode = eAccess;
    m_eState = eGood;
    m_path = path;
    m_eLastTransfer = eNoTransfer;
    const boost::uintmax_t uSize = boost::filesystem::file_size(path, error);
    m_iFileSize = error ? 0 : static_cast<std::int64_t>(uSize);
    return true;
}

void FileStorage::close()
{
    if (!isOpen())
        return;
    if (m_pFile)
    {
        if (m_bLocked)
        {
            // Buffered bytes must reach the file while the lock is still held; otherwise fclose
            // would write them after another process could have taken it.
            std::fflush(m_pFile);
            vel::filesystem::unlock_file(vel::filesystem::file_handle(m_pFile));
        }
        std::fclose(m_pFile);
    }
    m_pFile = nullptr;
    m_eAccessMode = eNoAccess;
    m_eState = eClosed;
    m_iFileSize = 0;
    m_path.clear();
    m_bLocked = false;
    m_eLastTransfer = eNoTransfer;
}

void FileStorage::switchTransfer(eLastTransfer eNext)
{
    // A seek by 0 keeps the position and meets stdio's rule for changing direction. The first
    // transfer after open or seek64 needs none.
    if (m_eLastTransfer != eNoTransfer && m_eLastTransfer != eNext)
        std::fseek(m_pFile, 0, SEEK_CUR);
    m_eLastTransfer = eNext;
}

std::size_t FileStorage::read(void* pBuffer, std::size_t count)
{
    if (!canTransfer() || !m_pFile)
        return 0;
    switchTransfer(eReading);
    const std::size_t uRead = std::fread(pBuffer, 1, count, m_pFile);
    if (uRead == count)
        m_eState = std::feof(m_pFile) ? eEnd : eGood;
    else
        m_eState = eFailed;
    return uRead;
}

std::size_t FileStorage::write(const void* pData, std::size_t count)
{
    if (!canTransfer() || !m_pFile)
        return 0;
    switchTransfer(eWriting);
    if (std::fwrite(pData, 1, count, m_pFile) == count)
    {
        m_eState = eGood;
        return count;
    }
    // stdio may have accepted part of the data, but a short write is reported as 0.
    m_eState = eFailed;
    return 0;
}

std::int64_t FileStorage::getPos64()
{
    if (!isOpen() || !m_pFile)
        return -1;
    const off_t iPos = ::ftello(m_pFile);
    if (iPos < 0)
        m_eState = eFailed;
    return iPos;
}

void FileStorage::seek64(std::int64_t offset, eSeekMode eMode)
{
    if (!m_pFile || eMode > eFromEnd || (eMode == eFromCurrent && !canTransfer()))
        return;
    static constexpr int s_whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (::fseeko(m_pFile, static_cast<off_t>(offset), s_whence[eMode]) != 0)
    {
        m_eState = eFailed;
        return;
    }
    // The seek just made also serves as the one between transfers, so either direction may follow.
    m_eLastTransfer = eNoTransfer;
    if (m_eState == eFailed)
        m_eState = eGood;
}

} // namespace Vel::GP
