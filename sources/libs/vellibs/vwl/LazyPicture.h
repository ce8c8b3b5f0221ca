// A picture looked up per backing scale factor: loaded on first use, then kept.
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

/// The picture handle of the style values and the painters. Each scale's picture is made
/// once and shared with every copy made afterwards. Main thread only: `resolve` fills the
/// cache of a constant object without a lock.
class LazyPicture
{
public:
    using tLoader = std::function<std::shared_ptr<const UIA::Picture>(float)>;

    LazyPicture();
    /// No loader; a non-null picture is the one for scale 1.0.
    explicit LazyPicture(std::shared_ptr<const UIA::Picture> spPicture);
    explicit LazyPicture(tLoader fnLoader);
    LazyPicture(const LazyPicture&);
    LazyPicture& operator=(const LazyPicture&);
    ~LazyPicture();

    /// The picture for `fScale` (compared exactly), owned by this object's cache; null when
    /// there is none. A scale without a picture of its own gets a nearest-neighbour copy of
    /// the 1.0 picture.
    const UIA::Picture* resolve(float fScale) const;
    /// Neither a loader nor a picture: nothing could ever resolve.
    bool isEmpty() const noexcept { return !m_fnLoader && m_mapCache.empty(); }

    /// No loader, no pictures: what readers that find no picture use.
    static const LazyPicture gEmptyPicture;

private:
    /// Stores the scaled copy of the 1.0 picture under `fScale`.
    const UIA::Picture* scaleFromUnit(const UIA::Picture& unit, float fScale) const;

    tLoader m_fnLoader;
    mutable std::map<float, std::shared_ptr<const UIA::Picture>> m_mapCache;
};

} // namespace Vel::VWL
