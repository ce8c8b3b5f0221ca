// Starting and ending an Xvfb of a test's own.
#include "support/XvfbServer.h"

#include "support/ServerProcess.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Vel::Test
{

XvfbServer::~XvfbServer()
{
    stop();
}

// Tries each PATH entry in order, and the first executable hit wins. For "/usr/bin:/bin" the first
// entry ends at 8, the next starts at 9 and ends at the size, 13; the start then becomes 14 and
// the loop stops.
std::string XvfbServer::findOnPath(const char* pszProgram)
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

bool XvfbServer::start(const std::string& strScreen)
{
    std::lock_guard lock(m_mtx);
    // A failed start is not tried again. The lock is held through the whole wait, so a kill from
    // another thread blocks until the outcome is known.
    if (m_bTried)
        return m_strError.empty();
    m_bTried = true;
    const std::string strXvfb = findOnPath("Xvfb");
    if (strXvfb.empty())
    {
        m_strError = "Xvfb is not installed";
        return false;
    }
    // Xvfb writes the display's number once it listens; 30 s without it is a failure.
    const tServerProcess server = startServer(
        strXvfb,
        [&strScreen](int iReadyFd)
        {
            return std::vector<std::string>{"Xvfb",      "-displayfd", std::to_string(iReadyFd),
                                            "-nolisten", "tcp",        "-screen",
                                            "0",         strScreen};
        },
        false, std::chrono::seconds(30));
    if (server.pid <= 0)
    {
        m_strError = "Xvfb did not start";
        return false;
    }
    // A positive m_pid is what lets kill and stop act. A ready line of "99" makes the display
    // ":99".
    m_pid = server.pid;
    m_strDisplay = ":" + server.strReadyLine;
    return true;
}

std::string XvfbServer::getDisplayName() const
{
    std::lock_guard lock(m_mtx);
    return m_strDisplay;
}

std::string XvfbServer::getError() const
{
    std::lock_guard lock(m_mtx);
    return m_strError;
}

void XvfbServer::kill()
{
    // m_pid stays set, so stop still reaps the process; until then its id cannot pass to another
    // one.
    std::lock_guard lock(m_mtx);
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
}

void XvfbServer::stop()
{
    std::lock_guard lock(m_mtx);
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    // 1000 rounds of 10 ms make the 10 s. waitpid gives 0 while the server runs; its pid or an
    // error ends the wait.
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
    // Makes a second stop, such as the destructor's after an explicit one, do nothing.
    m_pid = -1;
}

} // namespace Vel::Test
