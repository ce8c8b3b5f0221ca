// The X display of the GTK tests: one Xvfb of the process's own, driven through GLib and xdotool.
#include "support/VirtualDisplay.h"

#include "support/XvfbServer.h"

#include <gtk/gtk.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// GTK, fontconfig and the X libraries keep process-lifetime allocations that the leak
// checker of the sanitizer build would otherwise report at exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
           "leak:libfontconfig.so\nleak:libpango\nleak:libX11.so\nleak:libcairo.so\n"
           "leak:libgio-2.0.so\nleak:libharfbuzz.so\nleak:libatk\nleak:libgdk_pixbuf\n";
}

namespace Vel::Test
{

namespace
{
/// The process's server; its destructor ends it at exit.
class Server
{
public:
    bool start()
    {
        std::lock_guard lock(m_mtx);
        if (!m_bTried)
        {
            m_bTried = true;
            if (m_xvfb.start())
            {
                ::setenv("DISPLAY", m_xvfb.getDisplayName().c_str(), 1);
                ::setenv("GDK_BACKEND", "x11", 1);
                ::setenv("NO_AT_BRIDGE", "1", 1);
                ::unsetenv("WAYLAND_DISPLAY");
            }
        }
        return m_xvfb.getError().empty();
    }

    std::string getError() { return m_xvfb.getError(); }

    void kill() { m_xvfb.kill(); }

private:
    std::mutex m_mtx;
    bool m_bTried = false;
    XvfbServer m_xvfb;
};

Server& server()
{
    static Server s_server;
    return s_server;
}
} // namespace

bool VirtualDisplay::isAvailable()
{
    return !XvfbServer::findOnPath("Xvfb").empty() && !XvfbServer::findOnPath("xdotool").empty();
}

bool VirtualDisplay::start()
{
    return server().start();
}

bool VirtualDisplay::startGtk()
{
    return start() && gtk_init_check(nullptr, nullptr);
}

std::string VirtualDisplay::getError()
{
    return server().getError();
}

struct VirtualDisplay::Deadline::tState
{
    std::mutex mtx;
    std::condition_variable cvEnded;
    bool bEnded = false;
};

VirtualDisplay::Deadline::Deadline(std::chrono::milliseconds limit)
    : m_pState(std::make_shared<tState>())
{
    std::thread(
        [pState = m_pState, limit]
        {
            std::unique_lock lock(pState->mtx);
            if (!pState->cvEnded.wait_for(lock, limit, [&] { return pState->bEnded; }))
                server().kill();
        })
        .detach();
}

VirtualDisplay::Deadline::~Deadline()
{
    {
        std::lock_guard lock(m_pState->mtx);
        m_pState->bEnded = true;
    }
    m_pState->cvEnded.notify_all();
}

bool VirtualDisplay::pumpUntil(const std::function<bool()>& fnCondition,
                               std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // Wakes a blocking iteration at least every 10 ms, so the limit holds on a quiet loop.
    const guint uWake = g_timeout_add(
        10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool bMet = fnCondition();
    while (!bMet && std::chrono::steady_clock::now() < end)
    {
        g_main_context_iteration(nullptr, TRUE);
        bMet = fnCondition();
    }
    g_source_remove(uWake);
    return bMet;
}

std::future<bool> VirtualDisplay::pressKeyIn(const std::string& strTitle, const std::string& strKey)
{
    // `search` is asked again until the window is there: this xdotool ends with BadWindow when
    // any window goes while it looks (a dialog's passing popups, the program's own windows), so
    // its --sync would not wait. The pointer move fails the same way for a window that went
    // since, and is retried with the search. The retries end with this process, whose server
    // goes with it: a later server may get the same display number. `key` runs on its own:
    // chained after `search` it would go to the found window as a synthetic event, which GTK
    // ignores.
    const std::string strCommand =
        "end=$(($(date +%s) + 60)); W=; while [ \"$(date +%s)\" -lt \"$end\" ] && "
        "kill -0 $PPID 2>/dev/null; do "
        "W=$(xdotool search --onlyvisible --name '^" +
        strTitle +
        "$' 2>/dev/null | head -n 1); "
        "[ -n \"$W\" ] && xdotool mousemove 600 400 mousemove --window \"$W\" 20 20 2>/dev/null "
        "&& break; W=; sleep 0.1; done; [ -n \"$W\" ] && xdotool key '" +
        strKey + "'";
    return std::async(std::launch::async,
                      [strCommand] { return std::system(strCommand.c_str()) == 0; });
}

} // namespace Vel::Test
