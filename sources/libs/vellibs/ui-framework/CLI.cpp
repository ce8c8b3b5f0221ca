// The program's copy of its command line.
#include "ui-framework/CLI.h"

#include "gp/Filesystem.h"

#include <cstring>

namespace Vel::UIA
{

void CLI::setCommandLineArguments(int iArgc, char** ppArgv)
{
    s_argc = iArgc;
    s_argv = ppArgv;
}

bool CLI::parseCommandLineArguments(int iArgc, char** ppArgv)
{
    // A negative count would turn into a huge size in the cast below, and a null array could not
    // be read, so both become zero arguments.
    if (iArgc < 0 || !ppArgv)
        iArgc = 0;
    const auto uCount = static_cast<std::size_t>(iArgc);
    // Code that walks to the terminating null, as with the system's array, stays inside.
    s_collCmdlArgs.assign(uCount + 1, nullptr);
    setCommandLineArguments(iArgc, ppArgv);

    // The buffer gets its full size before any pointer into it is taken, because growing it later
    // could move the characters. For "app" and "-x" that is 4 + 3 = 7 bytes.
    std::size_t uTotal = 0;
    for (std::size_t u = 0; u < uCount; ++u)
        uTotal += (ppArgv[u] ? std::strlen(ppArgv[u]) : 0) + 1;
    s_collCmdlBuffer.assign(uTotal, '\0');

    char* pNext = s_collCmdlBuffer.data();
    for (std::size_t u = 0; u < uCount; ++u)
    {
        // A null entry becomes an empty string: nothing is copied, and its one byte stays the zero
        // from the fill.
        const std::size_t uLength = ppArgv[u] ? std::strlen(ppArgv[u]) : 0;
        if (uLength)
            std::memcpy(pNext, ppArgv[u], uLength);
        s_collCmdlArgs[u] = pNext;
        pNext += uLength + 1;
    }
    setCommandLineArguments(iArgc, s_collCmdlArgs.data());
    return true;
}

void CLI::setCommandLineFile(const boost::filesystem::path& file)
{
    s_strOpenFileName = vel::filesystem::to_utf8_string(file);
}

} // namespace Vel::UIA
