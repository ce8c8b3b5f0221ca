// A helper program beside the tests' main loop.
#include "ChildProcess.h"

#include "support/VirtualDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace Vel::Test
{

ChildProcess::ChildProcess(const std::vector<std::string>& collArguments,
                           const std::string& strInput)
{
    // Borrows the characters of collArguments, which outlive the spawn call; the null at the end
    // is how the callee finds the last argument.
    std::vector<gchar*> collArgv;
    for (const std::string& strArgument : collArguments)
        collArgv.push_back(const_cast<gchar*>(strArgument.c_str()));
    collArgv.push_back(nullptr);
    int iInFd = -1;
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib would reap the child itself, and the watch below
    // could not report its exit status.
    if (!g_spawn_async_with_pipes(nullptr, collArgv.data(), nullptr,
                                  static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH |
                                                           G_SPAWN_DO_NOT_REAP_CHILD |
                                                           G_SPAWN_STDERR_TO_DEV_NULL),
                                  nullptr, nullptr, &m_pid, &iInFd, &m_iOutFd, nullptr, nullptr))
    {
        m_pid = 0;
        return;
    }
    for (std::size_t uDone = 0; uDone < strInput.size();)
    {
        // A pipe may take only part of the bytes, so uDone moves on by what was written and the
        // loop offers the rest.
        const ssize_t iWritten = ::write(iInFd, strInput.data() + uDone, strInput.size() - uDone);
        if (iWritten <= 0)
            break;
        uDone += static_cast<std::size_t>(iWritten);
    }
    ::close(iInFd);
    // The callback runs from the main loop, so m_bExited stays false, even for a program that has
    // ended, until the loop is run.
    m_uWatch = g_child_watch_add(
        m_pid,
        [](GPid, gint iStatus, gpointer pSelf)
        {
            auto* pChild = static_cast<ChildProcess*>(pSelf);
            pChild->m_bExited = true;
            pChild->m_iStatus = iStatus;
            // GLib drops a child watch once it has fired; keeping the id would make the destructor
            // remove a source that is gone.
            pChild->m_uWatch = 0;
        },
        this);
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0 && !m_bExited)
    {
        ::kill(m_pid, SIGTERM);
        // Runs the loop so that the watch can reap the child.
        waitForExit(std::chrono::seconds(10));
    }
    // Still set only if the exit was never seen; the callback holds a pointer to this object and
    // must not outlive it.
    if (m_uWatch)
        g_source_remove(m_uWatch);
    if (m_pid > 0)
        g_spawn_close_pid(m_pid);
    if (m_iOutFd >= 0)
        ::close(m_iOutFd);
}

bool ChildProcess::waitForExit(std::chrono::milliseconds limit)
{
    return m_pid > 0 && VirtualDisplay::pumpUntil([this] { return m_bExited; }, limit);
}

std::string ChildProcess::takeOutput()
{
    std::string strOutput;
    if (m_iOutFd < 0)
        return strOutput;
    char buffer[4096];
    for (;;)
    {
        // Blocks until the program writes or closes its end; 0 means end of output, so a second
        // call gives an empty string.
        const ssize_t iRead = ::read(m_iOutFd, buffer, sizeof buffer);
        if (iRead <= 0)
            break;
        strOutput.append(buffer, static_cast<std::size_t>(iRead));
    }
    return strOutput;
}

std::string ChildProcess::run(const std::vector<std::string>& collArguments,
                              const std::string& strInput)
{
    ChildProcess child(collArguments, strInput);
    child.waitForExit(std::chrono::seconds(20));
    return child.takeOutput();
}

} // namespace Vel::Test
