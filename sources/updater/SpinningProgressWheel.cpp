// The wizard's busy indicator.
#include "SpinningProgressWheel.h"

#include "UpdaterSymbols.h"
#include "gp/Format.h"

namespace Vel
{

void SpinningProgressWheel::onTimer()
{
    if (!m_bRunning)
        return;
    ++m_iCallCounter;
    // Odd calls only count: after a start, call 2 sets "S1" and call 24 takes the step from 11
    // back to 0.
    if (m_iCallCounter % 2 != 0)
        return;
    m_uStep = (m_uStep + 1) % kSteps;
    setAttribute(s_symStep, GP::formatText("S%u", m_uStep));
}

void SpinningProgressWheel::setRunning(bool bRunning)
{
    m_bRunning = bRunning;
    if (bRunning)
    {
        // Makes every start begin a full cycle.
        m_iCallCounter = 0;
        m_uStep = 0;
    }
}

} // namespace Vel
