// The wizard's busy indicator: a bar whose "step" attribute turns through twelve values.
#pragma once

#include "vwl/Bar.h"

#include <cstdint>

namespace Vel
{

/// The wizard calls `onTimer` itself on its own polling ticks; the wheel is never armed as a
/// widget timer. The skin maps "S0" to "S11" to pictures. Main thread only.
class SpinningProgressWheel : public VWL::Bar
{
public:
    static constexpr std::uint32_t kSteps = 12;

    SpinningProgressWheel() = default;

    /// One animation call: while running, every second call advances the step and sets the
    /// "step" attribute ("S1", ..., "S11", then "S0").
    void onTimer() override;

    /// Starts or stops the animation; starting sets the call counter and the step to 0.
    void setRunning(bool bRunning);
    bool isRunning() const noexcept { return m_bRunning; }
    std::int32_t getCallCounter() const noexcept { return m_iCallCounter; }
    std::uint32_t getStep() const noexcept { return m_uStep; }

private:
    bool m_bRunning = false;
    std::int32_t m_iCallCounter = 0;
    std::uint32_t m_uStep = 0;
};

} // namespace Vel
