// A stream that embeds the file storage it reads and writes.
#pragma once

#include "gp/FileStorage.h"
#include "gp/Stream.h"

namespace Vel::GP
{

/// A stream of type `StreamT` over an embedded file storage; users open the storage
/// themselves (`getFileStorage().open(...)`), and destruction closes it.
template <typename StreamT>
class FileStreamBase : public StreamT
{
public:
    FileStreamBase()
        : StreamT(&m_storage)
    {
    }

    FileStorage& getFileStorage() { return m_storage; }

protected:
    FileStorage m_storage;
};

class FileStream : public FileStreamBase<Stream>
{
};

} // namespace Vel::GP
