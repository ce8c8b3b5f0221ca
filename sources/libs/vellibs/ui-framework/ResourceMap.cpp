// Resources held in memory by four-character type and numeric id.
#include "ui-framework/ResourceMap.h"

namespace Vel::UIA
{

// Packs a type name into a number that keys an outer map, whose inner maps hold the entries by id.
// Adding makes the inner map on a type's first use, and lookups walk the same two levels.
std::uint32_t ResourceMap::typeCode(const char* pszType)
{
    std::uint32_t uCode = 0;
    bool bEnded = false;
    for (int i = 0; i < 4; ++i)
    {
        // Once the terminator is met no further character is read, so "AB" gives 0x41420000.
        if (!bEnded && pszType[i] == '\0')
            bEnded = true;
        const std::uint32_t uByte = bEnded ? 0 : static_cast<unsigned char>(pszType[i]);
        uCode = uCode << 8 | uByte;
    }
    return uCode;
}

void ResourceMap::add(std::uint32_t uType, std::uint32_t uId, const ResEntry& entry)
{
    // A new type is listed with a null pointer here, so its inner map must be made at once: find
    // dereferences it unchecked. An id already listed is overwritten.
    auto& pIds = m_mapTypes[uType];
    if (!pIds)
        pIds = std::make_unique<IdMap>();
    (*pIds)[uId] = entry;
}

const ResourceMap::ResEntry* ResourceMap::find(std::uint32_t uType, std::uint32_t uId) const
{
    const auto itType = m_mapTypes.find(uType);
    if (itType == m_mapTypes.end())
        return nullptr;
    const auto itId = itType->second->find(uId);
    // The pointer leads into the map itself, so it must not be used after clear.
    return itId == itType->second->end() ? nullptr : &itId->second;
}

} // namespace Vel::UIA
