// XGetImage of a window, in the window's own pixels.
#include "e2e/harness/WindowGrabber.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>

namespace Vel::Test
{

namespace
{
/// Set by the error handler: the window went away between two calls.
bool g_bXError = false;

// Xlib's default handler prints the error and ends the process. This one only notes it, and Xlib
// ignores the value returned.
int onXError(Display*, XErrorEvent*)
{
    g_bXError = true;
    return 0;
}

// Moves a channel down to bit 0 and scales it to 0..255. With mask 0xFF0000, pixel 0x336699 gives
// 0x33, or 51. With the five-bit mask 0xF800 the maximum is 31, so a value of 16 becomes 16 * 255
// / 31 = 131.
std::uint8_t channelOf(unsigned long uPixel, unsigned long uMask)
{
    // An empty mask would mean a shift by the full width of the type and a division by zero.
    if (uMask == 0)
        return 0;
    const unsigned long uValue = (uPixel & uMask) >> std::countr_zero(uMask);
    const unsigned long uMax = uMask >> std::countr_zero(uMask);
    return static_cast<std::uint8_t>(uValue * 255 / uMax);
}
} // namespace

// Owns the connection: destroying it closes the display, if one was opened.
struct WindowGrabber::tConnection
{
    Display* pDisplay = nullptr;
    ~tConnection()
    {
        if (pDisplay)
            XCloseDisplay(pDisplay);
    }
};

// Defined here, where tConnection is complete, because the owning pointer needs the full type to
// delete it.
WindowGrabber::WindowGrabber() = default;
WindowGrabber::~WindowGrabber() = default;

// After a failure m_pConnection exists but holds a null display, which is why the other methods
// test both. The error handler applies to the whole process and stays in place after close.
bool WindowGrabber::open(const std::string& strDisplay)
{
    m_pConnection = std::make_unique<tConnection>();
    m_pConnection->pDisplay = XOpenDisplay(strDisplay.c_str());
    // A window that vanishes under a request must fail that request, not the process.
    XSetErrorHandler(onXError);
    return m_pConnection->pDisplay != nullptr;
}

void WindowGrabber::close()
{
    m_pConnection.reset();
}

std::optional<Screenshot> WindowGrabber::grab(unsigned long uWindow)
{
    if (!m_pConnection || !m_pConnection->pDisplay)
        return std::nullopt;
    Display* pDisplay = m_pConnection->pDisplay;
    // The flag is shared by all calls, so each one clears what an earlier error may have left.
    g_bXError = false;
    XWindowAttributes attributes{};
    // XGetImage fails with an error on a window that is not viewable, so such windows are turned
    // away first.
    if (!XGetWindowAttributes(pDisplay, uWindow, &attributes) || g_bXError ||
        attributes.map_state != IsViewable)
        return std::nullopt;
    XImage* pImage = XGetImage(pDisplay, uWindow, 0, 0, unsigned(attributes.width),
                               unsigned(attributes.height), AllPlanes, ZPixmap);
    // Makes the server answer everything sent so far, so that a late error has reached the flag
    // before it is tested.
    XSync(pDisplay, False);
    if (!pImage || g_bXError)
    {
        if (pImage)
            XDestroyImage(pImage);
        return std::nullopt;
    }
    // Three bytes per pixel, red, green, blue, row by row from the top: 640 x 400 pixels take
    // 768000 bytes. The cast comes first so that the product is computed as size_t.
    std::vector<std::uint8_t> coll;
    coll.reserve(std::size_t(pImage->width) * pImage->height * 3);
    for (int iY = 0; iY < pImage->height; ++iY)
        for (int iX = 0; iX < pImage->width; ++iX)
        {
            const unsigned long uPixel = XGetPixel(pImage, iX, iY);
            coll.push_back(channelOf(uPixel, pImage->red_mask));
            coll.push_back(channelOf(uPixel, pImage->green_mask));
            coll.push_back(channelOf(uPixel, pImage->blue_mask));
        }
    Screenshot shot(pImage->width, pImage->height, std::move(coll));
    XDestroyImage(pImage);
    return shot;
}

// Takes the first viewable window whose title equals strName exactly; hidden ones with that title
// are passed over.
std::optional<unsigned long> WindowGrabber::findWindow(const std::string& strName)
{
    if (!m_pConnection || !m_pConnection->pDisplay)
        return std::nullopt;
    Display* pDisplay = m_pConnection->pDisplay;
    g_bXError = false;
    Window root = 0;
    Window parent = 0;
    Window* pChildren = nullptr;
    unsigned uCount = 0;
    if (!XQueryTree(pDisplay, DefaultRootWindow(pDisplay), &root, &parent, &pChildren, &uCount))
        return std::nullopt;
    std::optional<unsigned long> found;
    // Without a window manager the top-level windows are the root's own children.
    for (unsigned u = 0; u < uCount && !found; ++u)
    {
        char* pszName = nullptr;
        XWindowAttributes attributes{};
        if (XFetchName(pDisplay, pChildren[u], &pszName) && pszName)
        {
            if (strName == pszName && XGetWindowAttributes(pDisplay, pChildren[u], &attributes) &&
                attributes.map_state == IsViewable)
                found = pChildren[u];
            XFree(pszName);
        }
    }
    if (pChildren)
        XFree(pChildren);
    XSync(pDisplay, False);
    // An error on any of the windows discards even a match already found; waitForFirstFrame simply
    // asks again.
    if (g_bXError)
        return std::nullopt;
    return found;
}

// Keeps the server's order, bottom to top, on which waitForSecondWindow's choice rests. A window
// that vanishes during the walk fails its own query and is left out, without spoiling the list.
std::vector<unsigned long> WindowGrabber::shownWindows()
{
    std::vector<unsigned long> coll;
    if (!m_pConnection || !m_pConnection->pDisplay)
        return coll;
    Display* pDisplay = m_pConnection->pDisplay;
    g_bXError = false;
    Window root = 0;
    Window parent = 0;
    Window* pChildren = nullptr;
    unsigned uCount = 0;
    if (!XQueryTree(pDisplay, DefaultRootWindow(pDisplay), &root, &parent, &pChildren, &uCount))
        return coll;
    for (unsigned u = 0; u < uCount; ++u)
    {
        XWindowAttributes attributes{};
        // GDK keeps 1 x 1 helper windows of its own; they are no one's idea of a window.
        if (XGetWindowAttributes(pDisplay, pChildren[u], &attributes) &&
            attributes.map_state == IsViewable && attributes.width > 1 && attributes.height > 1)
            coll.push_back(pChildren[u]);
    }
    if (pChildren)
        XFree(pChildren);
    XSync(pDisplay, False);
    return coll;
}

std::optional<tPixelRect> WindowGrabber::getGeometry(unsigned long uWindow)
{
    if (!m_pConnection || !m_pConnection->pDisplay)
        return std::nullopt;
    Display* pDisplay = m_pConnection->pDisplay;
    g_bXError = false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(pDisplay, uWindow, &attributes) || g_bXError)
        return std::nullopt;
    int iX = 0;
    int iY = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, so the window's 0,0 is translated to
    // the root to get its place on the screen.
    XTranslateCoordinates(pDisplay, uWindow, attributes.root, 0, 0, &iX, &iY, &child);
    XSync(pDisplay, False);
    if (g_bXError)
        return std::nullopt;
    return tPixelRect{iX, iY, attributes.width, attributes.height};
}

} // namespace Vel::Test
