// The pixel transfers of picture compositing: copy, alpha blend and dye through a mask.
#pragma once

#include "gp/Point.h"
#include "gp/Rect.h"

#include <cstdint>

namespace Vel::UIA
{

class Picture;

namespace PictureCombinerFunctors
{

/// Each `transfer` moves the source rectangle at `source` point of the size of `target`
/// (origin-relative in the destination) unclipped: both must lie inside their pictures.

/// `Picture::copyAreaUC`: row copies, or composed over when the source has alpha.
struct CopySource
{
    void transfer(Picture& rDest, const Vel::GP::Rect& target, const Picture& source,
                  const Vel::GP::Point& sourcePoint) const;
};

/// Weighted by both alphas; the destination keeps its alpha, so nothing shows where it is
/// transparent.
struct BlendUsingAlpha
{
    static void combineArea(Picture& rDest, const Vel::GP::Rect& target, const Picture& source,
                            const Vel::GP::Point& sourcePoint);
    void transfer(Picture& rDest, const Vel::GP::Rect& target, const Picture& source,
                  const Vel::GP::Point& sourcePoint) const
    {
        combineArea(rDest, target, source, sourcePoint);
    }
};

/// Paints the dye colour through the alpha of the source, the mask; the destination keeps
/// its alpha.
class DyeUsingAlphaMask
{
public:
    explicit DyeUsingAlphaMask(std::uint32_t uDyeColour)
        : m_uDyeColour(uDyeColour)
    {
    }

    std::uint32_t getDyeColour() const { return m_uDyeColour; }
    void combineArea(Picture& rDest, const Vel::GP::Rect& target, const Picture& source,
                     const Vel::GP::Point& sourcePoint) const;
    void transfer(Picture& rDest, const Vel::GP::Rect& target, const Picture& source,
                  const Vel::GP::Point& sourcePoint) const
    {
        combineArea(rDest, target, source, sourcePoint);
    }

private:
    std::uint32_t m_uDyeColour;
};

} // namespace PictureCombinerFunctors

} // namespace Vel::UIA
