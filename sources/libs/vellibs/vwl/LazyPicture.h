// A picture resolved per backing scale factor: a loader makes the picture for a scale on
// demand and a cache keeps each one made.
#pragma once

#include <functional>
#include <map>
#include <memory>

namespace Vel::UIA
{
class Picture;
} // namespace Vel::UIA

namespace Vel::VWL
{

/// Style values of unit picture hold one. Copies share the pictures of the cache.
class LazyPicture
{
public:
    using tLoader = std::function<std::shared_ptr<const UIA::Picture>(float fScale)>;

    /// No loader, empty cache.
    LazyPicture() = default;

protected:
    tLoader m_fnLoader;
    /// Scale -> picture, keys compared exactly; filled by the constant resolve.
    mutable std::map<float, std::shared_ptr<const UIA::Picture>> m_collCache;
};

} // namespace Vel::VWL
