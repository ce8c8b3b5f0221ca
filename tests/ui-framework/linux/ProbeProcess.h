// A probe process of the GTK tests (probe/UiaProbe.cpp) with its own environment.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace Vel::UIA::Test
{

/// Started with this process's environment changed by `collEnvironment` (a null value
/// removes the variable); its standard input stays open until `closeInput` or the end.
class ProbeProcess
{
public:
    using Environment = std::vector<std::pair<std::string, const char*>>;

    /// The probe program with these arguments.
    ProbeProcess(const std::vector<std::string>& collArguments, const Environment& collEnvironment);
    /// Another program.
    ProbeProcess(const std::string& strProgram, const std::vector<std::string>& collArguments,
                 const Environment& collEnvironment);
    /// Closes the input and waits for the end; a process still there after 5 s is killed.
    ~ProbeProcess();
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    bool isStarted() const { return m_pid > 0; }
    /// The next line of its output without the line end; empty at the end of the output or
    /// when none came within 30 s.
    std::string readLine();
    /// Reads lines until one is `strLine`; false at the end of the output or after 30 s
    /// without output.
    bool waitForLine(const std::string& strLine);
    /// The lines read so far.
    const std::vector<std::string>& getLines() const { return m_collLines; }
    /// Everything it wrote on standard error; waits for the end of that output.
    std::string readErrors();
    void signal(int iSignal);
    pid_t getPid() const { return m_pid; }
    void closeInput();
    /// Waits for the end; the exit status, or -1 when it did not exit normally.
    int wait();

private:
    pid_t m_pid = -1;
    int m_iInput = -1;
    int m_iOutput = -1;
    int m_iErrors = -1;
    int m_iStatus = -1;
    std::vector<std::string> m_collLines;
};

/// What a shell command printed, without the last line end; empty when it failed.
std::string runShell(const std::string& strCommand);

} // namespace Vel::UIA::Test
