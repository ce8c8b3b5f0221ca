// Orders interned symbols by identity: a symbol is the address of its table entry, so the order
// costs one pointer comparison. It differs between runs; nothing may depend on it but lookups.
#pragma once

#include "gp/Symbol.h"

#include <bit>
#include <functional>
#include <type_traits>

namespace Vel::VWL
{

struct tSymbolIdentityOrder
{
    static_assert(std::is_trivially_copyable_v<vel::symbol> &&
                      sizeof(vel::symbol) == sizeof(const void*),
                  "a symbol is one pointer to its table entry");

    static const void* entryOf(const vel::symbol& sym) noexcept
    {
        return std::bit_cast<const void*>(sym);
    }
    bool operator()(const vel::symbol& a, const vel::symbol& b) const noexcept
    {
        return std::less<const void*>()(entryOf(a), entryOf(b));
    }
};

} // namespace Vel::VWL
