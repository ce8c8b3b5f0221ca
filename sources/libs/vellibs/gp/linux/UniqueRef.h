// Owning handles for the C libraries' references: one std::unique_ptr per kind, whose
// deleter gives the reference back the way that library wants. Header-only; a target that
// uses a kind links that kind's library itself (see GLibRef.h and UdevRef.h).
#pragma once

#include <memory>

namespace Vel::GP::DETAIL
{

/// Calls pfnRelease on a non-null pointer; unique_ptr never calls it with null.
template <auto pfnRelease>
struct ReleaseWith
{
    template <typename T>
    void operator()(T* p) const noexcept
    {
        pfnRelease(p);
    }
};

/// One reference of type T, given back with pfnRelease.
template <typename T, auto pfnRelease>
using UniqueRef = std::unique_ptr<T, ReleaseWith<pfnRelease>>;

} // namespace Vel::GP::DETAIL
