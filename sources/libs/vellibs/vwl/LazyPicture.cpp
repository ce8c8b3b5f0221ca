// Lazy pictures: per-scale look-up with a nearest-neighbour fallback from the 1.0 picture.
#include "vwl/LazyPicture.h"

#include "ui-framework/Picture.h"

#include <cmath>
#include <utility>

namespace Vel::VWL
{

const LazyPicture LazyPicture::gEmptyPicture;

LazyPicture::LazyPicture() = default;

LazyPicture::LazyPicture(std::shared_ptr<const UIA::Picture> spPicture)
{
    if (spPicture)
        m_mapCache.emplace(1.0f, std::move(spPicture));
}

LazyPicture::LazyPicture(tLoader fnLoader)
    : m_fnLoader(std::move(fnLoader))
{
}

LazyPicture::LazyPicture(const LazyPicture&) = default;
LazyPicture& LazyPicture::operator=(const LazyPicture&) = default;
LazyPicture::~LazyPicture() = default;

const UIA::Picture* LazyPicture::resolve(float fScale) const
{
    // A NaN key would break the map's ordering; no screen has such a scale.
    if (!std::isfinite(fScale) || fScale <= 0.0f)
        return nullptr;
    if (const auto it = m_mapCache.find(fScale); it != m_mapCache.end())
        return it->second.get();

    const auto itUnit = m_mapCache.find(1.0f);
    if (!m_fnLoader)
        return itUnit != m_mapCache.end() ? scaleFromUnit(*itUnit->second, fScale) : nullptr;

    if (auto spPicture = m_fnLoader(fScale))
        return m_mapCache.emplace(fScale, std::move(spPicture)).first->second.get();
    if (itUnit != m_mapCache.end())
        return scaleFromUnit(*itUnit->second, fScale);
    // The loader has just failed for 1.0 itself: asking again would load and report twice.
    if (fScale == 1.0f)
        return nullptr;
    auto spUnit = m_fnLoader(1.0f);
    if (!spUnit)
        return nullptr;
    const UIA::Picture& unit = *m_mapCache.emplace(1.0f, std::move(spUnit)).first->second;
    return scaleFromUnit(unit, fScale);
}

const UIA::Picture* LazyPicture::scaleFromUnit(const UIA::Picture& unit, float fScale) const
{
    std::shared_ptr<const UIA::Picture> spCopy =
        unit.cloneAndScale(fScale, UIA::Picture::eSamplingNearest);
    return m_mapCache.emplace(fScale, std::move(spCopy)).first->second.get();
}

} // namespace Vel::VWL
