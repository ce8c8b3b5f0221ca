// The portable defaults of the platform window interface.
#include "ui-framework/WindowImpl.h"

#include "gp/Region.h"
#include "ui-framework/Application.h"
#include "ui-framework/EventData.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/WindowBase.h"

namespace Vel::UIA::DETAIL
{

namespace
{

// Supplies portable behaviour for a platform window, so that a platform need only provide the pure
// operations. Positions and sizes, logical or physical, are all reduced to getRect and setRect,
// with option bits choosing content or frame and the unit. Events go to the window first and on to
// the application if asked. The object's life ends in viewDestroyed, which unhooks it from its
// window before anything is deleted.
WindowImpl::CoordOptions contentOption(bool bOption)
{
    return bOption ? WindowImpl::kContent : 0;
}

} // namespace

WindowImpl::WindowImpl(WindowBase& window)
    : m_window(window)
{
}

WindowImpl::~WindowImpl() = default;

void WindowImpl::maximize()
{
}

void WindowImpl::minimize()
{
}

void WindowImpl::normalSize()
{
}

void WindowImpl::idealSize()
{
    // A maximized or minimized window keeps its size, and the window is not even asked.
    if (!isNormalSize())
        return;
    SizeEventData data;
    // Bubbling is off so that the application cannot answer for this window. A handled event is
    // taken to mean that the handler filled in the size, which is then applied to the content
    // rather than the frame.
    if (sendEvent(eEventWindowIdealSize, &data, false))
        setSize(data.size, true);
}

bool WindowImpl::isMaximized() const
{
    return false;
}

bool WindowImpl::isMinimized() const
{
    return false;
}

bool WindowImpl::isNormalSize() const
{
    return !isMinimized() && !isMaximized();
}

bool WindowImpl::isIdealSize() const
{
    if (!isNormalSize())
        return false;
    SizeEventData data;
    // Asking changes nothing of this implementation; the window's handler may not either.
    if (!const_cast<WindowImpl*>(this)->sendEvent(eEventWindowIdealSize, &data, false))
        return true;
    // Compares the content size, the same measure that idealSize sets; a frame size would include
    // the window's borders and title bar.
    return data.size == getSize(true);
}

void WindowImpl::invalidateRegion(const GP::Region& region)
{
    // A single rectangle lives in the bounds alone, without items.
    if (region.isSingleRect())
    {
        invalidateRect(region.getBounds());
        return;
    }
    for (const GP::Region::Item* pItem = region.getFirst(); pItem; pItem = pItem->pNext)
        invalidateRect(pItem->value);
}

void WindowImpl::onSetParent(WindowBase*)
{
}

GP::Point WindowImpl::getPosition(bool bOption) const
{
    GP::Rect rect;
    getRect(rect, contentOption(bOption));
    return rect.topLeft();
}

void WindowImpl::setPosition(const GP::Point& position, bool bOption)
{
    GP::Rect rect;
    getRect(rect, contentOption(bOption));
    // Moves by the difference, so the size is kept: a left edge at 10 and a wanted x of 50 give a
    // shift of 40.
    rect.moveBy(position.x - rect.left, position.y - rect.top);
    setRect(rect, contentOption(bOption));
}

GP::Point WindowImpl::getPositionPhysical(bool bOption) const
{
    GP::Rect rect;
    // The two bits combine, so the content rectangle in physical pixels is asked for with 0x101.
    getRect(rect, contentOption(bOption) | kPhysical);
    return rect.topLeft();
}

void WindowImpl::setPositionPhysical(const GP::Point& position, bool bOption)
{
    GP::Rect rect;
    getRect(rect, contentOption(bOption) | kPhysical);
    rect.moveBy(position.x - rect.left, position.y - rect.top);
    setRect(rect, contentOption(bOption) | kPhysical);
}

GP::Point WindowImpl::getSize(bool bOption) const
{
    GP::Rect rect;
    getRect(rect, contentOption(bOption));
    return {rect.width(), rect.height()};
}

void WindowImpl::setSize(const GP::Point& size, bool bOption)
{
    GP::Rect rect;
    getRect(rect, contentOption(bOption));
    // The top-left corner stays put and only the far edges move: left 10 and width 300 give right
    // 310. The rectangle must therefore be read first, with the same options used to write it
    // back.
    rect.right = rect.left + size.x;
    rect.bottom = rect.top + size.y;
    setRect(rect, contentOption(bOption));
}

GP::Point WindowImpl::getSizePhysical(bool bOption) const
{
    GP::Rect rect;
    getRect(rect, contentOption(bOption) | kPhysical);
    return {rect.width(), rect.height()};
}

void WindowImpl::setSizePhysical(const GP::Point& size, bool bOption)
{
    GP::Rect rect;
    getRect(rect, contentOption(bOption) | kPhysical);
    rect.right = rect.left + size.x;
    rect.bottom = rect.top + size.y;
    setRect(rect, contentOption(bOption) | kPhysical);
}

void WindowImpl::setOSSizePhysical(const GP::Point& size, bool bOption)
{
    // Goes through the virtual call, so a platform that overrides setSizePhysical is served here
    // too.
    setSizePhysical(size, bOption);
}

void WindowImpl::getNormalSizeRect(GP::Rect& rect, bool bOption) const
{
    // Reads the current rectangle whatever the window's state, so while maximized this default
    // gives the maximized one.
    getRect(rect, contentOption(bOption));
}

void WindowImpl::setNormalSizeRect(const GP::Rect& rect, bool bOption)
{
    setRect(rect, contentOption(bOption));
}

void WindowImpl::getNormalSizeRectPhysical(GP::Rect& rect, bool bOption) const
{
    getRect(rect, contentOption(bOption) | kPhysical);
}

void WindowImpl::setNormalSizeRectPhysical(const GP::Rect& rect, bool bOption)
{
    setRect(rect, contentOption(bOption) | kPhysical);
}

float WindowImpl::getBackingScaleFactor() const
{
    return 1.0f;
}

float WindowImpl::devicePixelRatio() const
{
    return 1.0f;
}

void WindowImpl::setFullScreenMode(const GP::Point&)
{
}

bool WindowImpl::isFullScreenMode() const
{
    return false;
}

void WindowImpl::resetFullScreenMode()
{
}

void WindowImpl::setTrackMouseGlobal(bool)
{
}

void WindowImpl::startRelativeMouseMove()
{
}

void WindowImpl::stopRelativeMouseMove()
{
}

void WindowImpl::setViewMovedToWindowListener(std::function<void()>)
{
}

bool WindowImpl::hasViewMovedToWindowListener() const
{
    return false;
}

void WindowImpl::textInputResetMarkedRange()
{
}

bool WindowImpl::sendEvent(std::uint32_t uId, EventData* pData, bool bBubble)
{
    const bool bHandled = m_window.sendEvent(uId, pData);
    // A handled event stops here. Otherwise the application receives the same data object,
    // including anything the window's handler wrote into it.
    if (bHandled || !bBubble)
        return bHandled;
    Application* pApplication = Application::getApplication();
    return pApplication && pApplication->sendEvent(uId, pData);
}

bool WindowImpl::isCocoa() const
{
    // With the null default of getNativeView, WindowBase::getNSView still answers null until a
    // platform overrides that one.
    return true;
}

void* WindowImpl::getNativeView() const
{
    return nullptr;
}

void* WindowImpl::getOSHandle() const
{
    return nullptr;
}

void WindowImpl::viewDestroyed()
{
    WindowBase& window = m_window;
    const bool bDeleteWindow = m_bDeleteWindowObject;
    // Must come before the window is deleted: its destructor deletes whatever implementation it
    // still holds, which would be this object, and the last line would then delete it again.
    window.onImplDestroyed();
    if (bDeleteWindow)
        delete &window;
    // The object must have been made with new, and the caller may not touch it after this returns.
    // It goes last because the steps above still run inside it.
    delete this;
}

} // namespace Vel::UIA::DETAIL
