// A probe process of the GTK tests.
#include "ProbeProcess.h"

#include <glib.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace Vel::UIA::Test
{

ProbeProcess::ProbeProcess(const std::vector<std::string>& collArguments,
                           const Environment& collEnvironment)
    : ProbeProcess(VEL_UIA_PROBE, collArguments, collEnvironment)
{
}

ProbeProcess::ProbeProcess(const std::string& strProgram,
                           const std::vector<std::string>& collArguments,
                           const Environment& collEnvironment)
{
    std::vector<gchar*> collArgv;
    std::string strProbe = strProgram;
    collArgv.push_back(strProbe.data());
    // The argument array needs writable text, so it points into these copies. The vector must not
    // grow after the pointers are taken.
    std::vector<std::string> collCopies(collArguments);
    for (std::string& strArgument : collCopies)
        collArgv.push_back(strArgument.data());
    collArgv.push_back(nullptr);

    // A copy of this process's environment, which itself stays unchanged. Both calls below take
    // the array over and may return another, so the result has to be assigned back.
    gchar** ppEnvironment = g_get_environ();
    for (const auto& [strName, pszValue] : collEnvironment)
        ppEnvironment = pszValue ? g_environ_setenv(ppEnvironment, strName.c_str(), pszValue, TRUE)
                                 : g_environ_unsetenv(ppEnvironment, strName.c_str());
    GPid pid = 0;
    // Without G_SPAWN_DO_NOT_REAP_CHILD, GLib would reap the process itself and waitpid could not
    // get its status. On failure the pid and the pipes stay -1, which the other methods check for.
    if (g_spawn_async_with_pipes(nullptr, collArgv.data(), ppEnvironment, G_SPAWN_DO_NOT_REAP_CHILD,
                                 nullptr, nullptr, &pid, &m_iInput, &m_iOutput, &m_iErrors,
                                 nullptr))
        m_pid = pid;
    g_strfreev(ppEnvironment);
}

ProbeProcess::~ProbeProcess()
{
    // A program that does not end with its input (a test that failed half-way) is ended.
    closeInput();
    // 100 rounds of 50 ms make the 5 s of grace.
    for (int i = 0; i < 100 && m_pid > 0; ++i)
    {
        int iStatus = 0;
        if (::waitpid(m_pid, &iStatus, WNOHANG) == m_pid)
            m_pid = -1;
        else
            ::usleep(50000);
    }
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
    // Reaps the process after the kill; returns at once when the loop has already done so.
    wait();
    if (m_iOutput >= 0)
        ::close(m_iOutput);
    if (m_iErrors >= 0)
        ::close(m_iErrors);
}

std::string ProbeProcess::readErrors()
{
    std::string strErrors;
    char buffer[256];
    // Ends only when the other side closes the pipe, so a program that waits for its input to end
    // needs closeInput first.
    while (m_iErrors >= 0)
    {
        const ssize_t iRead = ::read(m_iErrors, buffer, sizeof buffer);
        if (iRead < 0 && errno == EINTR)
            continue;
        if (iRead <= 0)
            break;
        strErrors.append(buffer, static_cast<std::size_t>(iRead));
    }
    return strErrors;
}

std::string ProbeProcess::readLine()
{
    std::string strLine;
    char c = 0;
    while (m_iOutput >= 0)
    {
        // The 30 s hold for each byte, not for the whole line. On a timeout the part read so far
        // is returned.
        pollfd waiting{m_iOutput, POLLIN, 0};
        if (::poll(&waiting, 1, 30000) == 0)
            break;
        // One byte at a time, so nothing beyond the line end is taken from the pipe. Hence no rest
        // has to be kept between calls, and poll sees all that is left.
        const ssize_t iRead = ::read(m_iOutput, &c, 1);
        if (iRead < 0 && errno == EINTR)
            continue;
        if (iRead <= 0 || c == '\n')
            break;
        strLine += c;
    }
    // Also recorded when empty, at the end of the output or on a timeout.
    m_collLines.push_back(strLine);
    return strLine;
}

bool ProbeProcess::waitForLine(const std::string& strLine)
{
    for (;;)
    {
        const std::string strRead = readLine();
        if (strRead == strLine)
            return true;
        // An empty line printed by the program looks the same as the end, so none may come before
        // the awaited one.
        if (strRead.empty())
            return false;
    }
}

void ProbeProcess::signal(int iSignal)
{
    if (m_pid > 0)
        ::kill(m_pid, iSignal);
}

void ProbeProcess::closeInput()
{
    if (m_iInput >= 0)
        ::close(std::exchange(m_iInput, -1));
}

int ProbeProcess::wait()
{
    // A program that reads until its input ends would otherwise never finish, and the wait below
    // would hang.
    closeInput();
    // Already reaped or never started: the remembered status, -1 if there is none.
    if (m_pid <= 0)
        return m_iStatus;
    int iStatus = 0;
    while (::waitpid(m_pid, &iStatus, 0) < 0 && errno == EINTR)
    {
    }
    m_pid = -1;
    // Exit code 0 gives 0; an end by a signal such as SIGKILL gives -1.
    m_iStatus = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    return m_iStatus;
}

std::string runShell(const std::string& strCommand)
{
    std::string strOutput;
    if (FILE* pPipe = ::popen(strCommand.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pPipe))
            strOutput += buffer;
        // A command that succeeds without printing also gives an empty string. Callers that need
        // to tell the two apart append "&& echo ok".
        if (::pclose(pPipe) != 0)
            return {};
    }
    while (!strOutput.empty() && strOutput.back() == '\n')
        strOutput.pop_back();
    return strOutput;
}

} // namespace Vel::UIA::Test
