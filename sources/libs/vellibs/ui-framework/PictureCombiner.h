// Compositing one picture into another: plain, tiled, per animation frame and nine-slice.
#pragma once

#include "ui-framework/Picture.h"
#include "ui-framework/PictureCombinerFunctors.h"

#include <concepts>

namespace Vel::UIA
{

/// Draws source pictures into the destination through the pixel transfer of `F`, clipped to
/// the destination's clip and bounds and to the source picture: a part cut off one side is
/// cut off the other alike. Lives on the stack for one drawing call; holds references only.
template <typename F>
class PictureCombiner
{
public:
    /// For the functors without state. A member template, so that instantiating the class
    /// for a functor with state does not instantiate it.
    template <typename G = F>
    requires std::default_initializable<G>
    explicit PictureCombiner(Picture& rDest)
        : m_rDest(rDest)
        , m_rFunctor(defaultFunctor<G>())
    {
    }
    /// `rFunctor` must outlive the combiner.
    PictureCombiner(Picture& rDest, const F& rFunctor)
        : m_rDest(rDest)
        , m_rFunctor(rFunctor)
    {
    }
    PictureCombiner(const PictureCombiner&) = delete;
    PictureCombiner& operator=(const PictureCombiner&) = delete;
    virtual ~PictureCombiner() = default;

    /// The source rectangle (sx, sy, w, h) at (x, y).
    void combine(int x, int y, int iWidth, int iHeight, const Picture& source, int iSourceX,
                 int iSourceY);
    /// Fills (x, y, w, h) with copies of the tile (sx, sy, tw, th), anchored at (x, y) however
    /// much clipping cuts off. An empty or inverted tile draws nothing.
    void combineAndRepeatSource(int x, int y, int iWidth, int iHeight, const Picture& source,
                                int iSourceX, int iSourceY, int iTileWidth, int iTileHeight);
    /// `pSourceRect` relative to the frame, null for the whole frame.
    void combineApplySourceAnimations(int x, int y, const Picture& source, unsigned uFrame,
                                      const Vel::GP::Rect* pSourceRect);
    /// Nine-slice placement with repeated middle parts, skipping areas the source's
    /// empty-area flags mark; origin and clip are as before afterwards.
    void combineStretchedApplySourceAnimation(const Vel::GP::Rect& target, const Picture& source,
                                              unsigned uFrame, const Vel::GP::Rect* pClip);

private:
    template <typename G>
    static const G& defaultFunctor()
    {
        static const G s_functor{};
        return s_functor;
    }
    /// Anchored tiling of a tile that lies inside the source and is narrower than `visible`.
    void repeatThroughStrip(const Vel::GP::Rect& visible, const Picture& source,
                            const Vel::GP::Rect& tile, std::int64_t iSkipX, std::int64_t iSkipY);
    /// The transfer of a target inside the destination's bounds, cut to the source picture.
    void transferInside(Vel::GP::Rect target, const Picture& source, std::int64_t iSourceX,
                        std::int64_t iSourceY);

    Picture& m_rDest;
    const F& m_rFunctor;
};

extern template class PictureCombiner<PictureCombinerFunctors::CopySource>;
extern template class PictureCombiner<PictureCombinerFunctors::BlendUsingAlpha>;
extern template class PictureCombiner<PictureCombinerFunctors::DyeUsingAlphaMask>;

} // namespace Vel::UIA
