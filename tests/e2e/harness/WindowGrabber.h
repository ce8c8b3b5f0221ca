// Pictures of windows of one X display, taken with XGetImage.
#pragma once

#include "e2e/harness/Screenshot.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vel::Test
{

/// One connection to a display, kept for the many pictures a case polls. Not copyable; one
/// thread.
class WindowGrabber
{
public:
    WindowGrabber();
    ~WindowGrabber();
    WindowGrabber(const WindowGrabber&) = delete;
    WindowGrabber& operator=(const WindowGrabber&) = delete;

    /// Connects to strDisplay (":N"); whether it could.
    bool open(const std::string& strDisplay);
    /// Disconnects; before the server ends, whose loss Xlib would answer by ending the process.
    void close();
    /// The window's whole picture; none while it is not viewable or is gone.
    std::optional<Screenshot> grab(unsigned long uWindow);
    /// A shown top-level window named exactly strName; none while there is none.
    std::optional<unsigned long> findWindow(const std::string& strName);
    /// The shown top-level windows, named or not (popup menus have no name).
    std::vector<unsigned long> shownWindows();
    /// The window's position on the screen; none when it is gone.
    std::optional<tPixelRect> getGeometry(unsigned long uWindow);

private:
    struct tConnection;
    std::unique_ptr<tConnection> m_pConnection;
};

} // namespace Vel::Test
