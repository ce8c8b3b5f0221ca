// A stream that embeds the resource storage it reads.
#pragma once

#include "gp/ResourceStorage.h"
#include "gp/Stream.h"

namespace Vel::GP
{

/// A stream over an embedded resource storage, closed until one of the `init` calls.
class ResourceStream : public Stream
{
public:
    ResourceStream()
        : Stream(&m_storage)
    {
    }

    bool init(void* pBundle, unsigned id, const char* kind)
    {
        return m_storage.init(pBundle, id, kind);
    }
    bool init(void* pBundle, const char* name, const char* kind)
    {
        return m_storage.init(pBundle, name, kind);
    }
    bool initWithCompiledResource(const char* name)
    {
        return m_storage.initWithCompiledResource(name);
    }
    ResourceStorage& getResourceStorage() { return m_storage; }

private:
    ResourceStorage m_storage;
};

} // namespace Vel::GP
