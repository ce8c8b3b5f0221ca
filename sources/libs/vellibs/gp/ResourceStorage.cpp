// The resource storage over the compiled-resource table.
#include "gp/ResourceStorage.h"

#include "gp/CompiledResources.h"
#include "gp/Symbol.h"

#include <cstring>
#include <exception>
#include <iostream>

namespace Vel::GP
{

// Serves reads from resource bytes compiled into the program by wrapping them in an inner memory
// storage. Both init forms end in a look-up that closes the storage, resolves the bytes and hands
// them to initOver. After that, reads, writes and seeks go to the inner storage, and its state is
// copied back so that this object reports the same one.
ResourceStorage::~ResourceStorage() = default;

bool ResourceStorage::init(void* /*pBundle*/, unsigned id, const char* kind)
{
    return initWithCompiledResource(id, kind);
}

bool ResourceStorage::init(void* /*pBundle*/, const char* /*name*/, const char* kind)
{
    return initWithCompiledResource(kind);
}

bool ResourceStorage::initOver(const void* pData, std::size_t size)
{
    // The bytes are constant program data: the inner storage only reads them.
    m_inner.init(eRead, const_cast<void*>(pData), size);
    m_eAccessMode = eRead;
    m_eState = m_inner.getState();
    return true;
}

bool ResourceStorage::initWithCompiledResource(unsigned id, const char* name)
{
    // Closing before the look-up means a failed one leaves the storage closed, not still open on
    // the previous resource.
    close();
    // strlen needs a real string, so a null name is looked up as an empty one.
    const char* pszName = name ? name : "";
    try
    {
        const auto data = vel::compiled_resources::resolve_resource_data(
            vel::symbol(pszName, std::strlen(pszName)), id);
        return initOver(data.data(), data.size());
    }
    catch (const std::exception&)
    {
        std::cerr << "cannot resolve resource: " << pszName << ' ' << id << std::endl;
        return false;
    }
}

bool ResourceStorage::initWithCompiledResource(const char* name)
{
    close();
    const char* pszName = name ? name : "";
    try
    {
        const auto data = vel::compiled_resources::resolve_resource_data(
            vel::symbol(pszName, std::strlen(pszName)));
        return initOver(data.data(), data.size());
    }
    catch (const std::exception&)
    {
        std::cerr << "cannot resolve resource: " << pszName << std::endl;
        return false;
    }
}

void ResourceStorage::close()
{
    m_inner.close();
    m_eAccessMode = eNoAccess;
    m_eState = eClosed;
}

std::size_t ResourceStorage::read(void* pBuffer, std::size_t count)
{
    // A refused transfer reports zero bytes and leaves the state as it was.
    if (!canTransfer())
        return 0;
    const std::size_t uRead = m_inner.read(pBuffer, count);
    m_eState = m_inner.getState();
    return uRead;
}

std::size_t ResourceStorage::write(const void* pData, std::size_t count)
{
    if (!canTransfer())
        return 0;
    const std::size_t uWritten = m_inner.write(pData, count);
    m_eState = m_inner.getState();
    return uWritten;
}

std::int64_t ResourceStorage::getPos64()
{
    // Position 0 is valid in an open storage, so a closed one answers -1.
    return isOpen() ? m_inner.getPos64() : -1;
}

void ResourceStorage::seek64(std::int64_t offset, eSeekMode eMode)
{
    if (!isOpen())
        return;
    m_inner.seek64(offset, eMode);
    m_eState = m_inner.getState();
}

} // namespace Vel::GP
