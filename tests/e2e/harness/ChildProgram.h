// A program an end-to-end case starts: the updater under the simulator, xdotool, the close
// helper.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Vel::Test
{

/// The environment of a child: this process's own with some variables set and some removed.
class ChildEnvironment
{
public:
    ChildEnvironment& set(const std::string& strName, const std::string& strValue);
    ChildEnvironment& remove(const std::string& strName);
    /// NAME=VALUE entries for exec.
    std::vector<std::string> entries() const;

private:
    std::map<std::string, std::optional<std::string>> m_mapChanges;
};

/// One started program; killed (with its process group) when the object goes and it still
/// runs, and with this process however that ends. Used from the thread that started it.
class ChildProgram
{
public:
    /// Starts collArguments (argv[0] a path, or a name looked up on PATH) in a process group
    /// of its own, standard output and error appended to strLogFile (/dev/null when empty).
    ChildProgram(const std::vector<std::string>& collArguments, const ChildEnvironment& environment,
                 const std::string& strLogFile);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool isStarted() const { return m_pid > 0; }
    /// Waits until it has ended or `limit` has passed; its exit status (128 + signal when a
    /// signal ended it) once it ended.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);
    /// Sends `iSignal` to its process group while it runs.
    void signal(int iSignal);

    /// Runs a program to its end (at most `limit`, then it is killed); its exit status and
    /// standard output.
    struct tResult
    {
        std::optional<int> iExit;
        std::string strOutput;
    };
    static tResult run(const std::vector<std::string>& collArguments,
                       const ChildEnvironment& environment, std::chrono::milliseconds limit);

private:
    pid_t m_pid = -1;
    std::optional<int> m_iExit;
};

} // namespace Vel::Test
