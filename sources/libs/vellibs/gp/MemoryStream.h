// A stream that embeds the memory storage it reads.
#pragma once

#include "gp/MemoryStorage.h"
#include "gp/Stream.h"

namespace Vel::GP
{

/// A stream of type `StreamT` over an embedded memory storage, closed until `init`.
template <typename StreamT>
class MemoryStreamBase : public StreamT
{
public:
    MemoryStreamBase()
        : StreamT(&m_storage)
    {
    }

    /// Opens the embedded storage over the caller's block, which must outlive the stream.
    bool init(IStorage::eAccessMode eAccess, void* pData, std::size_t size)
    {
        return m_storage.init(eAccess, pData, size);
    }
    MemoryStorage& getMemoryStorage() { return m_storage; }

protected:
    MemoryStorage m_storage;
};

class MemoryStream : public MemoryStreamBase<Stream>
{
};

} // namespace Vel::GP
