// A read storage over a resource linked into the program.
#pragma once

#include "gp/MemoryStorage.h"

namespace Vel::GP
{

/// A read storage over the bytes of a resource, looked up by kind and id or by kind and
/// name. There is no bundle resource map on this platform: the look-up goes to the
/// resources compiled into the program, whose bytes live for the whole run.
class ResourceStorage : public IStorage
{
public:
    ResourceStorage() = default;
    ~ResourceStorage() override;

    /// The bundle may be null. The compiled-in look-up takes `kind` as the resource's name
    /// and `id` as its index.
    bool init(void* pBundle, unsigned id, const char* kind);
    /// The compiled-in look-up takes `kind` as the resource's name.
    bool init(void* pBundle, const char* name, const char* kind);
    /// On failure writes "cannot resolve resource: <name> <id>" to standard error.
    bool initWithCompiledResource(unsigned id, const char* name);
    /// On failure writes "cannot resolve resource: <name>" to standard error.
    bool initWithCompiledResource(const char* name);
    void close();

    std::size_t read(void* pBuffer, std::size_t count) override;
    std::size_t write(const void* pData, std::size_t count) override;
    std::int64_t getPos64() override;
    void seek64(std::int64_t offset, eSeekMode eMode) override;

private:
    bool initOver(const void* pData, std::size_t size);

    MemoryStorage m_inner;
};

} // namespace Vel::GP
