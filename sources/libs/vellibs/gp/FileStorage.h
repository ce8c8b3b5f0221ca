// A storage over a stdio file, optionally holding an advisory lock on it.
#pragma once

#include "gp/IStorage.h"

#include <boost/filesystem/path.hpp>

#include <cstdio>

namespace Vel::GP
{

/// A storage over a file it opens and owns. With a lock, the whole file is locked
/// against other processes (and other opens) until `close`.
class FileStorage : public IStorage
{
public:
    FileStorage() = default;
    ~FileStorage() override;

    /// Opens `path` for reading ("rb"; a folder fails), writing (emptied) or both (kept
    /// when it exists, else created). A file opened for writing is emptied only once the
    /// lock is held, so a file another process keeps locked is left untouched. On failure
    /// of the open or the lock the state is eFailed; a status error, a folder or an unknown
    /// access mode leave the storage closed.
    bool open(const boost::filesystem::path& path, eAccessMode eAccess,
              eLockingMode eLocking = eNoLock);
    void close();

    std::size_t read(void* pBuffer, std::size_t count) override;
    std::size_t write(const void* pData, std::size_t count) override;
    std::int64_t getPos64() override;
    void seek64(std::int64_t offset, eSeekMode eMode) override;

    const boost::filesystem::path& getPath() const { return m_path; }
    /// The file's size when it was opened.
    std::int64_t getFileSize() const { return m_iFileSize; }
    bool isLocked() const { return m_bLocked; }

private:
    enum eLastTransfer
    {
        eNoTransfer,
        eReading,
        eWriting,
    };
    /// stdio needs a seek between a read and a write on one handle.
    void switchTransfer(eLastTransfer eNext);

    std::FILE* m_pFile = nullptr;
    boost::filesystem::path m_path;
    std::int64_t m_iFileSize = 0;
    bool m_bLocked = false;
    eLastTransfer m_eLastTransfer = eNoTransfer;
};

} // namespace Vel::GP
