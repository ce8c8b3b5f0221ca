// The two maps of compiled resources, made on first use and kept until the process exits.
#include "gp/CompiledResources.h"

#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace vel::compiled_resources
{

namespace
{

struct NameHash
{
    std::size_t operator()(const vel::symbol& name) const noexcept
    {
        return static_cast<std::size_t>(name.hash());
    }
};

using IndexKey = std::pair<vel::symbol, std::uint32_t>;

struct Maps
{
    Maps()
    {
        mapByName.max_load_factor(1.0f);
        mapByNameAndIndex.max_load_factor(1.0f);
    }

    std::unordered_map<vel::symbol, resource_data, NameHash> mapByName;
    std::unordered_map<IndexKey, resource_data, type_index_key_hash> mapByNameAndIndex;
    // Registration runs during static initialisation, look-ups later; the lock keeps a late
    // registration from racing a look-up.
    std::mutex mtx;
};

// Never destroyed: static destructors elsewhere may still look resources up.
Maps& maps()
{
    static Maps* s_pMaps = new Maps;
    return *s_pMaps;
}

} // namespace

std::size_t type_index_key_hash::operator()(const IndexKey& key) const noexcept
{
    return static_cast<std::size_t>(key.first.hash() * 0x9E3779B97F4A8000ULL + key.second);
}

resource_data resolve_resource_data(vel::symbol name)
{
    Maps& m = maps();
    std::lock_guard lock(m.mtx);
    const auto it = m.mapByName.find(name);
    if (it == m.mapByName.end())
        throw std::runtime_error("resource not found");
    return it->second;
}

resource_data resolve_resource_data(vel::symbol name, unsigned uIndex)
{
    Maps& m = maps();
    std::lock_guard lock(m.mtx);
    const auto it = m.mapByNameAndIndex.find(IndexKey(name, uIndex));
    if (it == m.mapByNameAndIndex.end())
        throw std::runtime_error("resource not found");
    return it->second;
}

bool register_resource(vel::symbol name, resource_data data)
{
    Maps& m = maps();
    std::lock_guard lock(m.mtx);
    return m.mapByName.emplace(name, data).second;
}

bool register_resource(vel::symbol name, unsigned uIndex, resource_data data)
{
    Maps& m = maps();
    std::lock_guard lock(m.mtx);
    return m.mapByNameAndIndex.emplace(IndexKey(name, uIndex), data).second;
}

} // namespace vel::compiled_resources
