// Starting a test's own server and waiting for its ready line.
#include "support/ServerProcess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Vel::Test
{

// Runs in three steps: pipe and arguments, fork and exec, then reading the ready line. Each early
// return hands back the default server, whose pid of -1 tells the caller that nothing is left
// running.
tServerProcess startServer(const std::string& strProgram,
                           const std::function<std::vector<std::string>(int iReadyFd)>& fnArguments,
                           bool bQuiet, std::chrono::milliseconds limit)
{
    tServerProcess server;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return server;
    // The pipe comes first, as the arguments carry its number. collArgv points into these strings,
    // and both are built before the fork because the child must not allocate.
    const std::vector<std::string> collArguments = fnArguments(fds[1]);
    std::vector<char*> collArgv;
    for (const std::string& strArgument : collArguments)
        collArgv.push_back(const_cast<char*>(strArgument.c_str()));
    collArgv.push_back(nullptr);
    const int iNull = bQuiet ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    const pid_t pidParent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        // Only async-signal-safe calls until exec: the parent may have threads. The server
        // goes when this process does, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before the prctl call sends no death signal any more; the changed
        // parent id reveals that.
        if (::getppid() != pidParent)
            ::_exit(127);
        ::fcntl(fds[1], F_SETFD, 0);
        if (iNull >= 0)
            ::dup2(iNull, STDERR_FILENO);
        ::execv(strProgram.c_str(), collArgv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (iNull >= 0)
        ::close(iNull);
    std::string strLine;
    if (pid > 0)
    {
        pollfd ready = {fds[0], POLLIN, 0};
        char c;
        // The parent's writing end is closed by now, so a server that exits early gives end of
        // file and ends the loop at once. "42" and a newline yield "42".
        while (::poll(&ready, 1, static_cast<int>(limit.count())) == 1 &&
               ::read(fds[0], &c, 1) == 1 && c != '\n')
            strLine += c;
    }
    ::close(fds[0]);
    if (pid <= 0)
        return server;
    // A failed exec also ends here, and waitpid leaves no zombie behind.
    if (strLine.empty())
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return server;
    }
    server.pid = pid;
    server.strReadyLine = strLine;
    return server;
}

} // namespace Vel::Test
