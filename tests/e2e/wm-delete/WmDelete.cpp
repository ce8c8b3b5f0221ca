// Sends WM_DELETE_WINDOW to one window, as the close box of a window manager does.
// Usage: e2e_wm_delete WINDOW-ID (decimal or 0x hex), on $DISPLAY.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace
{
bool g_bFailed = false;

int onXError(Display*, XErrorEvent*)
{
    g_bFailed = true;
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    char* pszEnd = nullptr;
    const unsigned long uWindow = argc == 2 ? std::strtoul(argv[1], &pszEnd, 0) : 0;
    if (uWindow == 0 || !pszEnd || *pszEnd != '\0')
    {
        std::fprintf(stderr, "usage: e2e_wm_delete WINDOW-ID\n");
        return 2;
    }
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
    {
        std::fprintf(stderr, "e2e_wm_delete: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(onXError);
    const Window window = static_cast<Window>(uWindow);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(pDisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(pDisplay, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(pDisplay, window, False, NoEventMask, &event);
    // The round trip reports a window that is gone as an error rather than a silent success.
    XSync(pDisplay, False);
    XCloseDisplay(pDisplay);
    if (g_bFailed)
    {
        std::fprintf(stderr, "e2e_wm_delete: no such window %s\n", argv[1]);
        return 1;
    }
    return 0;
}
