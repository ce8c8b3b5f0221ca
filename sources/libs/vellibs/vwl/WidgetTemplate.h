// A widget whose look and post-layout step are installed as callables.
#pragma once

#include "vwl/Widget.h"

#include <functional>
#include <utility>

namespace Vel::VWL
{

class PaintContext;

/// `T` is the deriving widget type; the callables receive it, not the base.
template <typename T>
class WidgetTemplate : public Widget
{
public:
    using tPaintFunction = std::function<void(const T&, PaintContext&)>;
    using tChildsAlignedFunction = std::function<void(T&)>;

    /// Draws nothing without a paint function.
    void onPaint(PaintContext& context) override
    {
        if (m_fnPaint)
            m_fnPaint(static_cast<const T&>(*this), context);
    }
    void onChildsAligned() override
    {
        if (m_fnChildsAligned)
            m_fnChildsAligned(static_cast<T&>(*this));
    }

    void setPaintFunction(tPaintFunction fn) { m_fnPaint = std::move(fn); }
    void setChildsAlignedFunction(tChildsAlignedFunction fn) { m_fnChildsAligned = std::move(fn); }
    bool hasPaintFunction() const noexcept { return static_cast<bool>(m_fnPaint); }

private:
    tPaintFunction m_fnPaint;
    tChildsAlignedFunction m_fnChildsAligned;
};

} // namespace Vel::VWL
