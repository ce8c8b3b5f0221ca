// The resources linked into the program (the default font, the icon, built-in pictures),
// looked up by name or by name and index. CMake fills the table: vel_embed_resources() in
// cmake/VelResources.cmake embeds files into a target and registers them at start-up.
#pragma once

#include "gp/Symbol.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace vel::compiled_resources
{

/// Bytes of one resource; they live in the program image for the whole run.
using resource_data = std::span<const std::byte>;

/// Hash of a (name, index) key: the name's hash times 0x9E3779B97F4A8000 plus the index.
struct type_index_key_hash
{
    std::size_t operator()(const std::pair<vel::symbol, std::uint32_t>& key) const noexcept;
};

/// The registered bytes; throws std::runtime_error("resource not found") when absent.
resource_data resolve_resource_data(vel::symbol name);
resource_data resolve_resource_data(vel::symbol name, unsigned uIndex);

/// Registers bytes under a name, or under a name and index. The first registration of a key
/// wins; a later one answers false. Normally called from the code vel_embed_resources()
/// generates, during static initialisation; safe from any thread.
bool register_resource(vel::symbol name, resource_data data);
bool register_resource(vel::symbol name, unsigned uIndex, resource_data data);

} // namespace vel::compiled_resources
