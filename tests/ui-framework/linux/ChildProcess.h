// A helper program the GTK tests run beside their main loop (xclip, xdotool).
#pragma once

#include <glib.h>

#include <chrono>
#include <string>
#include <vector>

namespace Vel::Test
{

/// Runs a program found on PATH with the given bytes on its standard input, keeping its
/// standard output. The main loop must run while it works when it talks to this process
/// (an xclip reading our clipboard). Killed on destruction when still running. Main thread.
class ChildProcess
{
public:
    ChildProcess(const std::vector<std::string>& collArguments, const std::string& strInput);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool isStarted() const { return m_pid > 0; }
    /// Runs the main loop until the program has ended or `limit` has passed; whether it ended.
    bool waitForExit(std::chrono::milliseconds limit);
    bool hasExited() const { return m_bExited; }
    /// The exit status as waitpid gives it.
    int getStatus() const { return m_iStatus; }
    /// Its standard output; complete once it has ended.
    std::string takeOutput();

    /// Runs a program to its end and answers its output; the main loop runs meanwhile.
    static std::string run(const std::vector<std::string>& collArguments,
                           const std::string& strInput = {});

private:
    GPid m_pid = 0;
    int m_iOutFd = -1;
    bool m_bExited = false;
    int m_iStatus = -1;
    guint m_uWatch = 0;
};

} // namespace Vel::Test
