// The widget window: a framework window, the pane of its widget tree and its back buffer.
#pragma once

#include "gp/Region.h"
#include "ui-framework/DeviceContext.h"
#include "ui-framework/EventData.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/HEventTimer.h"
#include "vwl/BackgroundDrawingCanvas.h"
#include "vwl/WindowingPane.h"

#include <cstdint>
#include <memory>

namespace Vel::VWL
{

/// Turns the framework window class `T` into a widget window. Once the native window exists
/// it ticks with the master timer: widget timers, layout, then the changed region is
/// invalidated on the native window and painted into the back buffer, which the native
/// paint request copies to the screen (the platform paints later in its own loop, after the
/// back buffer is done). Owns the canvas; the pane owns the tree. Main thread only.
///
/// The one `onEvent` override serves both bases: the window side receives every event and
/// hands the pane its share through `WindowingPane::onEvent`.
template <typename T>
class Window : public T, public WindowingPane
{
public:
    Window()
        : m_pCanvas(std::make_unique<BackgroundDrawingCanvas>())
    {
    }

    ~Window() override
    {
        endTimer();
        m_pCanvas.reset();
        textInputEnd();
        m_redrawRegion.clear();
    }

    bool onEvent(std::uint32_t uId, UIA::EventData* pData) override
    {
        const bool bWindowAnswer = T::onEvent(uId, pData);
        switch (uId)
        {
        case UIA::eEventWindowClosing:
            endTimer();
            return bWindowAnswer || WindowingPane::onEvent(uId, pData);
        case UIA::eEventWindowCreated:
            m_pCanvas->setBackingScaleFactor(T::getBackingScaleFactor());
            T::invalidate();
            // A second native window must not leave the first subscription ticking too.
            endTimer();
            m_hTimer = T::setEventTimer(0, kTimerOrderKey);
            [[fallthrough]];
        case UIA::eEventWindowSizeChanged:
            WindowingPane::setSize(T::getSize(true));
            m_pCanvas->onSize(WindowingPane::getSize());
            [[fallthrough]];
        case UIA::eEventWindowWillShow:
            redrawWholeWindow();
            return true;
        case UIA::eEventWindowPaint:
        {
            auto* pPaint = static_cast<UIA::PaintEventData*>(pData);
            if (!T::useOffscreenPictureInsteadOfPaintEvent() && pPaint && pPaint->pDeviceContext)
                pPaint->pDeviceContext->updateFromPicture(m_pCanvas->getPicture(),
                                                          T::hasAlphaBlending());
            return true;
        }
        case UIA::eEventWindowScaleChanged:
            if (pData)
                m_pCanvas->setBackingScaleFactor(static_cast<UIA::ScaleEventData*>(pData)->fScale);
            redrawWholeWindow();
            return true;
        case UIA::eEventWindowSizeLimits:
        case UIA::eEventWindowIdealSize:
            return bWindowAnswer;
        case UIA::eEventTimer:
            WindowingPane::executeTimers();
            WindowingPane::update(m_redrawRegion);
            if (!m_redrawRegion.isEmpty())
            {
                T::invalidateRegion(m_redrawRegion);
                performRedraw(false);
            }
            return true;
        default:
            return bWindowAnswer || WindowingPane::onEvent(uId, pData);
        }
    }

    /// Paints the collected region into the back buffer and empties it; a window that shows
    /// off-screen pictures gets the buffer when it is visible or `bForce` is set. Nothing
    /// while the pane has no area.
    void performRedraw(bool bForce)
    {
        if (!hasArea())
            return;
        WindowingPane::paint(*m_pCanvas, m_redrawRegion, ePaintAll);
        m_redrawRegion.clear();
        if (T::useOffscreenPictureInsteadOfPaintEvent() && (T::isVisible() || bForce))
            T::updateOffscreenPicture(m_pCanvas->getPicture());
    }

    /// Lays out, invalidates what changed and paints the whole tree.
    void redrawWholeWindow()
    {
        WindowingPane::update(m_redrawRegion);
        if (!m_redrawRegion.isEmpty())
            T::invalidateRegion(m_redrawRegion);
        m_redrawRegion.clear();
        if (hasArea())
        {
            // The empty region paints the whole root.
            WindowingPane::paint(*m_pCanvas, m_redrawRegion, ePaintAll);
            m_redrawRegion.clear();
        }
        if (T::useOffscreenPictureInsteadOfPaintEvent())
            T::updateOffscreenPicture(m_pCanvas->getPicture());
    }

    UIA::WindowBase* getWindow() override { return this; }

    /// Null while the window is not subscribed to the master timer.
    UIA::HEventTimer getTimer() const noexcept { return m_hTimer; }
    /// The back buffer; null only during destruction.
    BackgroundDrawingCanvas* getCanvas() const noexcept { return m_pCanvas.get(); }

    /// Served after the subscriptions with higher keys within a tick.
    static constexpr std::int32_t kTimerOrderKey = -10;

private:
    bool hasArea() const noexcept
    {
        const GP::Point& size = WindowingPane::getSize();
        return size.x > 0 && size.y > 0;
    }

    void endTimer()
    {
        if (!m_hTimer)
            return;
        T::killEventTimer(m_hTimer);
        m_hTimer = nullptr;
    }

    UIA::HEventTimer m_hTimer = nullptr;
    std::unique_ptr<BackgroundDrawingCanvas> m_pCanvas;
    /// Window coordinates; empty between ticks.
    GP::Region m_redrawRegion;
};

} // namespace Vel::VWL
