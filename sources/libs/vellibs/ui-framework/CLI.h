// The program's copy of its command line.
#pragma once

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace Vel::UIA
{

/// Written during launch, before other threads exist; read-only afterwards.
class CLI
{
public:
    /// Stores both as they are.
    static void setCommandLineArguments(int iArgc, char** ppArgv);
    /// Keeps a private copy that lives until the process ends; `s_argv` then points into
    /// it and, like the system's, ends with a null pointer after the last argument. A
    /// negative count or a null array count as no arguments. Always true.
    static bool parseCommandLineArguments(int iArgc, char** ppArgv);
    /// The file of an open request that arrived before the application existed.
    static void setCommandLineFile(const boost::filesystem::path& file);

    /// The copy's characters, each argument with its terminating zero; for tests.
    static const std::vector<char>& getBuffer() { return s_collCmdlBuffer; }

    static inline int s_argc = 0;
    static inline char** s_argv = nullptr;
    static inline std::string s_strOpenFileName;

private:
    static inline std::vector<char> s_collCmdlBuffer;
    /// One pointer per argument into the buffer, then the null pointer.
    static inline std::vector<char*> s_collCmdlArgs;
};

} // namespace Vel::UIA
