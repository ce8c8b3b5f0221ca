// The portable side of a framework window.
#include "ui-framework/WindowBase.h"

#include "ui-framework/DisplayManager.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/WindowImpl.h"

namespace Vel::UIA
{

// Forwards window operations to a platform object that may be absent, which is why the calls test
// the pointer first. setImpl installs that object and owns it from then on. It ends either by
// deletion here or by its own doing, in which case it first reports through onImplDestroyed. The
// auto-delete wish is held on both sides, so it can be set before or after the platform object
// exists.
WindowBase::WindowBase() = default;

WindowBase::~WindowBase()
{
    // When the implementation is the one deleting this window, it has already cleared the pointer
    // through onImplDestroyed, so it is not deleted a second time here.
    delete m_pImpl;
}

void WindowBase::setCursor(void* pCursor)
{
    if (m_pImpl)
        m_pImpl->setCursor(pCursor);
}

void WindowBase::resetCursor()
{
    if (m_pImpl)
        m_pImpl->resetCursor();
}

void* WindowBase::timerResponseClientData()
{
    return nullptr;
}

void* WindowBase::getNSView() const
{
    return m_pImpl && m_pImpl->isCocoa() ? m_pImpl->getNativeView() : nullptr;
}

void* WindowBase::getOSHandle() const
{
    return m_pImpl ? m_pImpl->getOSHandle() : nullptr;
}

void WindowBase::setAutoDelete(bool bAutoDelete)
{
    // Kept here even without an implementation, because setImpl passes it on to one that arrives
    // later.
    m_bAutoDelete = bAutoDelete;
    if (m_pImpl)
        m_pImpl->setDeleteWindowObject(bAutoDelete);
}

void WindowBase::destroy()
{
    if (m_pImpl)
        m_pImpl->destroy();
}

void WindowBase::onImplDestroyed()
{
    // The caller, WindowImpl::viewDestroyed, deletes itself afterwards; a delete here would free
    // it twice.
    m_pImpl = nullptr;
}

bool WindowBase::isVisible() const
{
    return m_pImpl && m_pImpl->isVisible();
}

void WindowBase::setWindowIcon(AppModule* pModule, int iId)
{
    if (m_pImpl)
        m_pImpl->setWindowIcon(pModule, iId);
}

void WindowBase::show(bool bVisible)
{
    // Sent only on the way from hidden to shown: showing a visible window again, or hiding it,
    // sends nothing.
    if (bVisible && (!m_pImpl || !m_pImpl->isVisible()))
    {
        EventData data;
        sendEvent(eEventWindowWillShow, &data);
    }
    // The handler of 1000013 may have destroyed the native window.
    if (m_pImpl)
        m_pImpl->show(bVisible);
}

void WindowBase::invalidate()
{
    if (m_pImpl)
        m_pImpl->invalidate();
}

void WindowBase::invalidateRegion(const GP::Region& region)
{
    if (m_pImpl)
        m_pImpl->invalidateRegion(region);
}

GP::Point WindowBase::getSize(bool bOption) const
{
    return m_pImpl ? m_pImpl->getSize(bOption) : GP::Point{};
}

float WindowBase::getBackingScaleFactor() const
{
    // Callers ask before the window exists too (layout of a window being built).
    return m_pImpl ? m_pImpl->getBackingScaleFactor() : 1.0f;
}

void WindowBase::toScreen(GP::Point& point) const
{
    if (m_pImpl)
        m_pImpl->toScreen(point);
}

void WindowBase::setKeyFocus()
{
    if (m_pImpl)
        m_pImpl->setKeyFocus();
}

bool WindowBase::releaseKeyFocus()
{
    return m_pImpl && m_pImpl->releaseKeyFocus();
}

void WindowBase::startRelativeMouseMove()
{
    if (m_pImpl)
        m_pImpl->startRelativeMouseMove();
}

void WindowBase::stopRelativeMouseMove()
{
    if (m_pImpl)
        m_pImpl->stopRelativeMouseMove();
}

bool WindowBase::updateOffscreenPicture(const Picture& picture)
{
    return m_bUseOffscreenPicture && m_pImpl && m_pImpl->updateOffscreenPicture(picture);
}

void WindowBase::textInputResetMarkedRange()
{
    // A text input may end after its native window went away.
    if (m_pImpl)
        m_pImpl->textInputResetMarkedRange();
}

WindowState WindowBase::fixupWindowState(WindowState state)
{
    // The displays' union need not start at (0, 0): a display left of or above the main
    // one gives it negative edges.
    const GP::Rect& bounds = DisplayManager::s_rectDisplayBounds;
    // With bounds from (-1920, 0) to (1440, 900), a window at (-100, 50) stays and one at (1500,
    // 50) goes to (0, 0). Only the position is tested, so a window that starts inside may still
    // reach past an edge.
    const bool bInside = bounds.left <= state.position.x && state.position.x <= bounds.right &&
                         bounds.top <= state.position.y && state.position.y <= bounds.bottom;
    if (!bInside)
        state.position = {};
    return state;
}

void WindowBase::setImpl(DETAIL::WindowImpl* pImpl)
{
    // Deleting null does nothing, so this also serves the first implementation, and passing null
    // just drops the current one.
    delete m_pImpl;
    m_pImpl = pImpl;
    // A new implementation starts with its flag false, so only true needs handing over.
    if (m_pImpl && m_bAutoDelete)
        m_pImpl->setDeleteWindowObject(true);
}

} // namespace Vel::UIA
