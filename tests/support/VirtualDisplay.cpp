// The X display of the GTK tests: one Xvfb of the process's own, driven through GLib and xdotool.
#include "support/VirtualDisplay.h"

#include "support/ServerProcess.h"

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
/// The full path of `pszProgram` on PATH; empty when it is not there.
std::string findOnPath(const char* pszProgram)
{
    const char* pszPath = std::getenv("PATH");
    const std::string strPath = pszPath ? pszPath : "/usr/bin:/bin";
    std::size_t uStart = 0;
    while (uStart <= strPath.size())
    {
        const std::size_t uEnd = std::min(strPath.find(':', uStart), strPath.size());
        const std::string strCandidate = strPath.substr(uStart, uEnd - uStart) + "/" + pszProgram;
        if (::access(strCandidate.c_str(), X_OK) == 0)
            return strCandidate;
        uStart = uEnd + 1;
    }
    return {};
}

/// The process's server; its destructor ends it at exit.
class Server
{
public:
    ~Server() { stop(); }

    bool start()
    {
        std::lock_guard lock(m_mtx);
        if (!m_bTried)
        {
            m_bTried = true;
            launch();
        }
        return m_strError.empty();
    }

    std::string getError()
    {
        std::lock_guard lock(m_mtx);
        return m_strError;
    }

    void kill()
    {
        std::lock_guard lock(m_mtx);
        if (m_pid > 0)
            ::kill(m_pid, SIGKILL);
    }

private:
    void launch()
    {
        const std::string strXvfb = findOnPath("Xvfb");
        if (strXvfb.empty())
        {
            m_strError = "Xvfb is not installed";
            return;
        }
        // Xvfb writes the display's number once it listens; 30 s without it is a failure.
        const tServerProcess server = startServer(
            strXvfb,
            [](int iReadyFd)
            {
                return std::vector<std::string>{
                    "Xvfb", "-displayfd",  std::to_string(iReadyFd), "-nolisten", "tcp", "-screen",
                    "0",    "1280x1024x24"};
            },
            false, std::chrono::seconds(30));
        m_pid = server.pid;
        if (m_pid <= 0)
        {
            m_strError = "Xvfb did not start";
            return;
        }
        ::setenv("DISPLAY", (":" + server.strReadyLine).c_str(), 1);
        ::setenv("GDK_BACKEND", "x11", 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        ::unsetenv("WAYLAND_DISPLAY");
    }

    void stop()
    {
        std::lock_guard lock(m_mtx);
        if (m_pid <= 0)
            return;
        // A server that does not end within 10 s is killed.
        ::kill(m_pid, SIGTERM);
        bool bEnded = false;
        for (int i = 0; i < 1000 && !bEnded; ++i)
        {
            bEnded = ::waitpid(m_pid, nullptr, WNOHANG) != 0;
            if (!bEnded)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!bEnded)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

    std::mutex m_mtx;
    bool m_bTried = false;
    pid_t m_pid = -1;
    std::string m_strError;
};

Server& server()
{
    static Server s_server;
    return s_server;
}
} // namespace

bool VirtualDisplay::isAvailable()
{
    return !findOnPath("Xvfb").empty() && !findOnPath("xdotool").empty();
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
