// The sample program's window.
#include "SampleWindow.h"

#include "ui-framework/DeviceContext.h"
#include "ui-framework/EventIds.h"

#include <cstdio>

namespace Vel::Sample
{

// The picture must have its size before it is first filled, so both happen on creation, ahead of
// the timer. A tick redraws the picture and invalidates the window; the paint event then copies it
// to the screen.
bool SampleWindow::onEvent(std::uint32_t uId, UIA::EventData* pData)
{
    switch (uId)
    {
    case UIA::eEventWindowCreated:
        m_picture.setSize(kWidth, kHeight, true);
        paintBackBuffer();
        setEventTimer(0, -10);
        return true;
    case UIA::eEventTimer:
        paintBackBuffer();
        invalidate();
        return true;
    case UIA::eEventWindowPaint:
        if (auto* pPaint = static_cast<UIA::PaintEventData*>(pData); pPaint->pDeviceContext)
        {
            pPaint->pDeviceContext->updateFromPicture(m_picture, false);
            if (!m_bPainted)
            {
                m_bPainted = true;
                std::puts("painted");
                std::fflush(stdout);
            }
        }
        return true;
    default:
        return StandaloneWindow::onEvent(uId, pData);
    }
}

void SampleWindow::paintBackBuffer()
{
    m_picture.fillArea(0, 0, kWidth / 2, kHeight, 0xFFFF0000);
    // The right half takes the remainder of the odd width: 627 / 2 is 313, which leaves 314, so no
    // column stays unpainted.
    m_picture.fillArea(kWidth / 2, 0, kWidth - kWidth / 2, kHeight, 0xFF0000FF);
}

} // namespace Vel::Sample
