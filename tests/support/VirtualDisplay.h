// The X display of the GTK tests: one Xvfb of the process's own, driven through GLib and xdotool.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

namespace Vel::Test
{

/// One Xvfb per test process, started by the first test that asks and ended with the
/// process: GTK stays on the display it opened first, so the display must outlive every
/// GTK call. Main thread, except where a member says otherwise.
class VirtualDisplay
{
public:
    /// Whether Xvfb and xdotool are installed.
    static bool isAvailable();

    /// Starts the server on the first call, before GTK has opened a display, and points GDK
    /// at it (DISPLAY, GDK_BACKEND=x11, NO_AT_BRIDGE=1, no WAYLAND_DISPLAY); answers whether
    /// it runs. Later calls answer the same. The server ends when this process does.
    static bool start();
    /// `start`, then initialises GTK on the display; answers whether both succeeded.
    static bool startGtk();
    /// What went wrong in `start`; empty while all is well.
    static std::string getError();

    /// While it lives, a watchdog kills the server once `limit` has passed: GDK then ends the
    /// process, so a modal loop that waits for a key that never comes fails instead of
    /// hanging. Any thread.
    class Deadline
    {
    public:
        explicit Deadline(std::chrono::milliseconds limit);
        ~Deadline();
        Deadline(const Deadline&) = delete;
        Deadline& operator=(const Deadline&) = delete;

    private:
        struct tState;
        std::shared_ptr<tState> m_pState;
    };

    /// Runs the default main context until `fnCondition` answers true or `limit` has passed;
    /// answers its last answer. Also from inside a dispatch of that context.
    static bool pumpUntil(const std::function<bool()>& fnCondition,
                          std::chrono::milliseconds limit);

    /// Presses `strKey` (an xdotool key name) in the window titled exactly `strTitle` (plain
    /// words and digits: it goes into a pattern) once it
    /// is shown, from a thread of its own; the pointer goes into the window first, as there
    /// is no window manager to give it the focus. Waits at most 60 s for the window; the
    /// future answers whether the key went out. Any thread.
    static std::future<bool> pressKeyIn(const std::string& strTitle, const std::string& strKey);
};

} // namespace Vel::Test
