// One Xvfb server owned by an object: the display of a GTK test process, or one of an
// end-to-end case's own.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>

namespace Vel::Test
{

/// Starts Xvfb on a free display number and ends it with the object (or with the process
/// however that ends). Not copyable. `kill` from any thread; the rest from the thread that
/// started it, as the server is tied to that thread's life.
class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    /// Full path of `pszProgram` on PATH; empty when it is not there.
    static std::string findOnPath(const char* pszProgram);

    /// Starts the server with one screen of `strScreen` (width x height x depth) and waits
    /// until it listens; answers whether it runs. A second call answers the first's outcome.
    bool start(const std::string& strScreen = "1280x1024x24");
    /// ":N" once it runs; empty before.
    std::string getDisplayName() const;
    /// What went wrong in `start`; empty while all is well.
    std::string getError() const;
    /// Kills the server at once: its clients lose the display.
    void kill();
    /// Ends the server (SIGTERM, SIGKILL after 10 s) and waits for it.
    void stop();

private:
    mutable std::mutex m_mtx;
    bool m_bTried = false;
    pid_t m_pid = -1;
    std::string m_strDisplay;
    std::string m_strError;
};

} // namespace Vel::Test
