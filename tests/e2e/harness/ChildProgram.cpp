// Starting, waiting for and ending the programs of an end-to-end case.
#include "e2e/harness/ChildProgram.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program. entries() starts from it.
extern char** environ;

namespace Vel::Test
{

namespace
{
/// Forks and execs; the child's standard output goes to iOutFd, its standard error to
/// iErrFd. Only async-signal-safe calls in the child: the test process has threads.
pid_t spawn(const std::vector<std::string>& collArguments, const ChildEnvironment& environment,
            int iOutFd, int iErrFd)
{
    // The argument and environment arrays are built before the fork, because allocating in the
    // child could hang on a lock held by another thread. They point into collArguments and
    // collEntries, which must outlive the exec.
    std::vector<char*> collArgv;
    for (const std::string& str : collArguments)
        collArgv.push_back(const_cast<char*>(str.c_str()));
    collArgv.push_back(nullptr);
    const std::vector<std::string> collEntries = environment.entries();
    std::vector<char*> collEnvp;
    for (const std::string& str : collEntries)
        collEnvp.push_back(const_cast<char*>(str.c_str()));
    collEnvp.push_back(nullptr);
    // The descriptor closes on exec, but its dup2 copy on standard input doesn't inherit that flag
    // and stays open.
    const int iNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Taken before the fork, for the child to compare with.
    const pid_t pidParent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent ended before prctl() took effect, no death signal would come. A changed
        // parent id reveals that, and the child gives up.
        if (::getppid() != pidParent)
            ::_exit(127);
        ::setpgid(0, 0);
        ::dup2(iNull, STDIN_FILENO);
        ::dup2(iOutFd, STDOUT_FILENO);
        ::dup2(iErrFd, STDERR_FILENO);
        ::execvpe(collArgv[0], collArgv.data(), collEnvp.data());
        ::_exit(127);
    }
    ::close(iNull);
    // Negative when the fork failed. A failed exec still gives a valid pid and shows later as exit
    // status 127.
    return pid;
}

// A signal's number is added to 128, as shells do: SIGKILL, 9, gives 137.
std::optional<int> statusOf(int iStatus)
{
    if (WIFEXITED(iStatus))
        return WEXITSTATUS(iStatus);
    if (WIFSIGNALED(iStatus))
        return 128 + WTERMSIG(iStatus);
    return std::nullopt;
}
} // namespace

ChildEnvironment& ChildEnvironment::set(const std::string& strName, const std::string& strValue)
{
    m_mapChanges[strName] = strValue;
    return *this;
}

ChildEnvironment& ChildEnvironment::remove(const std::string& strName)
{
    // An empty value marks the removal; a later set() of the same name replaces it.
    m_mapChanges[strName] = std::nullopt;
    return *this;
}

std::vector<std::string> ChildEnvironment::entries() const
{
    std::vector<std::string> coll;
    for (char** ppEntry = environ; *ppEntry; ++ppEntry)
    {
        const std::string strEntry = *ppEntry;
        // Inherited entries with a changed name are dropped, whether set or removed, so that a set
        // variable appears once. An entry without '=' is compared whole.
        if (!m_mapChanges.contains(strEntry.substr(0, strEntry.find('='))))
            coll.push_back(strEntry);
    }
    for (const auto& [strName, value] : m_mapChanges)
        if (value)
            coll.push_back(strName + "=" + *value);
    return coll;
}

ChildProgram::ChildProgram(const std::vector<std::string>& collArguments,
                           const ChildEnvironment& environment, const std::string& strLogFile)
{
    const std::string strLog = strLogFile.empty() ? "/dev/null" : strLogFile;
    // Append mode keeps earlier text and lets both output streams share the file without
    // overwriting each other.
    const int iLog = ::open(strLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // m_pid stays -1, so isStarted() is false and the other methods do nothing.
    if (iLog < 0)
        return;
    m_pid = spawn(collArguments, environment, iLog, iLog);
    ::close(iLog);
}

ChildProgram::~ChildProgram()
{
    if (m_pid <= 0 || m_iExit)
        return;
    // A program still running at the end of a case failed it already; it goes now, the
    // simulator first so that it can still report.
    signal(SIGTERM);
    if (!waitForExit(std::chrono::seconds(10)))
    {
        signal(SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

// Polls every 20 ms. None means that it hasn't ended yet or that waitpid() failed; a limit of zero
// still looks once.
std::optional<int> ChildProgram::waitForExit(std::chrono::milliseconds limit)
{
    // A child can be reaped once, so its status is kept and later calls return it.
    if (m_pid <= 0 || m_iExit)
        return m_iExit;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        int iStatus = 0;
        const pid_t pid = ::waitpid(m_pid, &iStatus, WNOHANG);
        if (pid == m_pid)
        {
            m_iExit = statusOf(iStatus);
            // Once the child is reaped m_iExit must hold a value, since signal() and the
            // destructor take it as the sign that the pid is no longer theirs.
            if (!m_iExit)
                m_iExit = 127;
            return m_iExit;
        }
        if (pid < 0 || std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ChildProgram::signal(int iSignal)
{
    // A negative pid addresses the whole group, which the child created under its own pid, so its
    // descendants in that group get the signal too.
    if (m_pid > 0 && !m_iExit)
        ::kill(-m_pid, iSignal);
}

// Reads the output until it ends, then waits for the process, both against one deadline. iExit
// stays none when the pipe or fork failed or the time ran out.
ChildProgram::tResult ChildProgram::run(const std::vector<std::string>& collArguments,
                                        const ChildEnvironment& environment,
                                        std::chrono::milliseconds limit)
{
    tResult result;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;
    // Its complaints go to ours, where a failing case shows them.
    const pid_t pid = spawn(collArguments, environment, fds[1], STDERR_FILENO);
    ::close(fds[1]);
    if (pid <= 0)
    {
        ::close(fds[0]);
        return result;
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        // Worked out anew each round, so a program that keeps writing can't stretch the limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd reading{fds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&reading, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[4096];
        const ssize_t iRead = ::read(fds[0], buffer, sizeof buffer);
        // Zero is the end of the output: every copy of the pipe's write end is closed, which is
        // why the parent closed its own above.
        if (iRead <= 0)
            break;
        result.strOutput.append(buffer, static_cast<std::size_t>(iRead));
    }
    ::close(fds[0]);
    // Its output has ended; the process itself may take a moment more.
    int iStatus = 0;
    pid_t pidEnded = ::waitpid(pid, &iStatus, WNOHANG);
    while (pidEnded == 0 && std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pidEnded = ::waitpid(pid, &iStatus, WNOHANG);
    }
    // Still running at the deadline: the group is killed and the child reaped. The output read so
    // far is returned without a status.
    if (pidEnded == 0)
    {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &iStatus, 0);
        return result;
    }
    result.iExit = statusOf(iStatus);
    return result;
}

} // namespace Vel::Test
