// Servers the tests start for themselves (Xvfb, dbus-daemon), each of which says on a pipe
// that it is ready.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace Vel::Test
{

/// A started server: its process id (-1 when it did not start) and the line it wrote once it
/// was ready (Xvfb's display number, dbus-daemon's address).
struct tServerProcess
{
    pid_t pid = -1;
    std::string strReadyLine;
};

/// Starts strProgram with the argument list (argv[0] first) that fnArguments makes for the
/// number of the pipe's writing end, and waits at most `limit` between the bytes of the
/// line the server writes there once it listens. The server is killed when the test process
/// ends, however that ends. With bQuiet its standard error goes to /dev/null. A server that
/// gives no line is killed, and the answer's pid is -1.
tServerProcess startServer(const std::string& strProgram,
                           const std::function<std::vector<std::string>(int iReadyFd)>& fnArguments,
                           bool bQuiet, std::chrono::milliseconds limit);

} // namespace Vel::Test
