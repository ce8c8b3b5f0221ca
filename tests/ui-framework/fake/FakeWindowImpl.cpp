// The tests' platform window.
#include "fake/FakeWindowImpl.h"

#include "ui-framework/EventData.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/WindowBase.h"

#include <cstdio>

namespace Vel::UIA
{

// Replaces the native window with an object that logs most calls as text lines and answers from
// plain fields. Tests reach the newest one through getLatest, set its fields or rectangles, and
// read the log with getCalls. Rectangles live in a map keyed by the exact option value. Creation
// stores its data and then sends the created event, while destroy goes straight on to
// viewDestroyed.
DETAIL::WindowImpl* DETAIL::createStandaloneWindowImpl(WindowBase& window)
{
    return new Fake::WindowImpl(window);
}

namespace Fake
{

namespace
{

std::string describe(const char* pszName, WindowImpl::CoordOptions options, const GP::Rect& r)
{
    char text[96];
    // The longest name used, invalidateRect, needs 73 characters with eight hex digits and four
    // 11-character numbers, so 96 is enough. A longer line would be cut off, not overrun the
    // buffer.
    std::snprintf(text, sizeof text, "%s 0x%x %d %d %d %d", pszName, options, r.left, r.top,
                  r.right, r.bottom);
    return text;
}

} // namespace

WindowImpl::WindowImpl(WindowBase& window)
    : DETAIL::WindowImpl(window)
{
    s_pLatest = this;
    ++s_iLive;
}

WindowImpl::~WindowImpl()
{
    // Clears the pointer only for the newest object; an older one that is still alive does not
    // become the latest again.
    if (s_pLatest == this)
        s_pLatest = nullptr;
    --s_iLive;
}

bool WindowImpl::updateOffscreenPicture(const Picture&)
{
    record("updateOffscreenPicture");
    return true;
}

void WindowImpl::setTitle(const char* pszTitle)
{
    // pszTitle must not be null, because it is appended as a C string.
    record(std::string("setTitle ") + pszTitle);
}

void WindowImpl::setMenu(const HMenuBar&)
{
    record("setMenu");
}

void WindowImpl::setWindowIcon(AppModule*, int iId)
{
    record("setWindowIcon " + std::to_string(iId));
}

void WindowImpl::setCursor(void*)
{
    record("setCursor");
}

void WindowImpl::resetCursor()
{
    record("resetCursor");
}

void WindowImpl::show(bool bVisible)
{
    record(bVisible ? "show 1" : "show 0");
    m_bVisible = bVisible;
}

void WindowImpl::activate()
{
    record("activate");
}

void WindowImpl::destroy()
{
    // Logged first, so that anything recorded during viewDestroyed comes after it.
    record("destroy");
    viewDestroyed();
}

void WindowImpl::invalidate()
{
    record("invalidate");
}

void WindowImpl::invalidateRect(const GP::Rect& rect)
{
    // There are no options in this call, so the line always shows 0x0, as in "invalidateRect 0x0 1
    // 2 3 4".
    record(describe("invalidateRect", 0, rect));
}

void WindowImpl::update()
{
    record("update");
}

void WindowImpl::getState(WindowState& state)
{
    record("getState");
    state.iShowState = m_bVisible ? 1 : 0;
}

void WindowImpl::restoreState(const WindowState&)
{
    record("restoreState");
}

void WindowImpl::toScreen(GP::Point& point) const
{
    // With the default offset of (100, 50), the point (10, 20) becomes (110, 70); fromScreen
    // subtracts the same offset. These conversions are not logged.
    point.x += m_screenOffset.x;
    point.y += m_screenOffset.y;
}

void WindowImpl::toScreen(GP::Rect& rect) const
{
    rect.moveBy(m_screenOffset.x, m_screenOffset.y);
}

void WindowImpl::fromScreen(GP::Point& point) const
{
    point.x -= m_screenOffset.x;
    point.y -= m_screenOffset.y;
}

void WindowImpl::setKeyFocus()
{
    record("setKeyFocus");
    m_bFocusHeld = true;
}

bool WindowImpl::releaseKeyFocus()
{
    record("releaseKeyFocus");
    // Answers the state before the release. The flag starts as true, so a first release gives true
    // and a second gives false unless setKeyFocus came between.
    const bool bHeld = m_bFocusHeld;
    m_bFocusHeld = false;
    return bHeld;
}

void WindowImpl::startRelativeMouseMove()
{
    record("startRelativeMouseMove");
}

void WindowImpl::textInputResetMarkedRange()
{
    record("textInputResetMarkedRange");
}

void WindowImpl::setModified(bool bModified)
{
    record(bModified ? "setModified 1" : "setModified 0");
}

void* WindowImpl::getOSHandle() const
{
    // Any address that is not null; nobody dereferences it.
    return const_cast<WindowImpl*>(this);
}

void WindowImpl::getRect(GP::Rect& rect, CoordOptions options) const
{
    // Filled before logging, so the line shows the answer and not what the caller passed in.
    rect = takeRect(options);
    record(describe("getRect", options, rect));
}

void WindowImpl::setRect(const GP::Rect& rect, CoordOptions options)
{
    record(describe("setRect", options, rect));
    // No conversion between options takes place: a rectangle set under 0x101 is not seen under
    // 0x100.
    m_rects[options] = rect;
}

GP::Rect WindowImpl::takeRect(CoordOptions options) const
{
    const auto it = m_rects.find(options);
    // Uses find because operator[] would insert an entry and cannot be called in a const method.
    return it == m_rects.end() ? GP::Rect{} : it->second;
}

void WindowImpl::createWindowAndAttach(const WindowCreateData& createData, int iWindowClass)
{
    m_createData = createData;
    m_iWindowClass = iWindowClass;
    // Only the content rectangle comes from the creation data; other options keep what they had,
    // or zeros.
    m_rects[kContent] = createData.rect;
    record("createWindowAndAttach " + std::to_string(iWindowClass));
    EventData data;
    // Sent last, so handlers find the creation data, class and content rectangle in place, and the
    // creation line precedes whatever they cause to be logged.
    sendEvent(eEventWindowCreated, &data, false);
}

} // namespace Fake

} // namespace Vel::UIA
