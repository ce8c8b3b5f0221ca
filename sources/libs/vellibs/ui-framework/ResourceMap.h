// Resources held in memory by four-character type and numeric id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

namespace Vel::UIA
{

/// Type code (first character in the most significant byte) to id to bytes. The map does
/// not own the bytes; whoever adds an entry keeps them alive while it is listed.
class ResourceMap
{
public:
    struct ResEntry
    {
        const void* pData = nullptr;
        std::size_t uSize = 0;
    };
    using IdMap = std::map<std::uint32_t, ResEntry>;

    /// The first four characters of `pszType`, stopping at its terminator and padded with
    /// zero bytes.
    static std::uint32_t typeCode(const char* pszType);

    bool isEmpty() const { return m_mapTypes.empty(); }
    void add(std::uint32_t uType, std::uint32_t uId, const ResEntry& entry);
    /// Null when the type or the id is not listed.
    const ResEntry* find(std::uint32_t uType, std::uint32_t uId) const;
    void clear() { m_mapTypes.clear(); }

private:
    std::map<std::uint32_t, std::unique_ptr<IdMap>> m_mapTypes;
};

} // namespace Vel::UIA
