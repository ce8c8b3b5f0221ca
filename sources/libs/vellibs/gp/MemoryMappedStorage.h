// A storage over a memory-mapped region of a file.
#pragma once

#include "gp/IStorage.h"

#include <boost/filesystem/path.hpp>

namespace Vel::GP
{

/// A storage over a region of a file mapped into memory. The mapping cannot grow: writes
/// past the region's end are short. The storage owns the descriptor and the mapping.
class MemoryMappedStorage : public IStorage
{
public:
    MemoryMappedStorage() = default;
    ~MemoryMappedStorage() override;

    /// Maps `length` bytes of the file from byte `offset` (the rest of the file when
    /// `length` is negative), shared and writable with eReadWrite or eWrite access. The
    /// region must lie inside the file. False (and state eFailed) on failure.
    bool open(const boost::filesystem::path& path, eAccessMode eAccess, std::int64_t offset = 0,
              std::int64_t length = -1);
    /// Schedules written pages for the file, unmaps and closes the descriptor.
    void close();

    bool isOpen() const override { return m_bOpen; }
    std::size_t read(void* pBuffer, std::size_t count) override;
    std::size_t write(const void* pData, std::size_t count) override;
    std::int64_t getPos64() override;
    void seek64(std::int64_t offset, eSeekMode eMode) override;

private:
    int m_iFileDescriptor = -1;
    unsigned char* m_pMapped = nullptr;
    std::int64_t m_iPosition = 0;
    bool m_bOpen = false;
    std::int64_t m_iDataLength = 0;
    /// Where the data starts inside the page-aligned mapping.
    std::int64_t m_iDataOffset = 0;
    bool m_bWritable = false;
};

} // namespace Vel::GP
