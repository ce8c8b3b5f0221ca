// Resources by numeric id and four-character type.
#include "ui-framework/ResourceFacade.h"

#include "gp/MemoryStream.h"
#include "gp/ResourceStream.h"

namespace Vel::UIA::ResourceFacade
{

// Looks a resource up in the in-memory map first and falls back to the compiled resources, so a
// map entry hides a compiled one of the same type and id. Either way the caller owns a stream set
// to the byte order it asked for.
ResourceMap g_theResourceMap;

std::unique_ptr<Vel::GP::Stream> getResource(unsigned uId, const char* pszType,
                                             Vel::GP::Endian::eByteOrder eOrder)
{
    if (!pszType)
        return nullptr;
    if (!g_theResourceMap.isEmpty())
    {
        if (const ResourceMap::ResEntry* pEntry =
                g_theResourceMap.find(ResourceMap::typeCode(pszType), uId))
        {
            // The stream reads the entry's bytes where they lie, so they must stay valid for as
            // long as it is used.
            auto pStream = std::make_unique<Vel::GP::MemoryStream>();
            // A read-only view: the storage never writes through the pointer.
            pStream->init(Vel::GP::IStorage::eRead, const_cast<void*>(pEntry->pData),
                          pEntry->uSize);
            pStream->setByteOrder(eOrder);
            return pStream;
        }
    }
    auto pStream = std::make_unique<Vel::GP::ResourceStream>();
    if (!pStream->init(nullptr, uId, pszType))
        return nullptr;
    pStream->setByteOrder(eOrder);
    return pStream;
}

void clearResourceMap()
{
    g_theResourceMap.clear();
}

} // namespace Vel::UIA::ResourceFacade
