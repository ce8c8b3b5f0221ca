// q7r3-sim: runs a command with one simulated Q7 R3 controller plugged in and reports what
// the controller saw.
#include "CommandLine.h"
#include "Controller.h"
#include "ExpectedImage.h"
#include "Report.h"
#include "SimulatedBus.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Runs a command against a simulated controller and reports on that controller afterwards. Without
// the preload library the program first executes itself again with a changed environment, so
// `main` can run from the top twice. The second pass builds bus, announcing port and controller in
// that order, and the command inherits the environment set up by then. While the command runs,
// termination signals are passed on to it through `g_iChild`. Its exit status becomes the
// program's own unless the simulator itself fails.
extern char** environ;

namespace
{
constexpr const char* kPreload = "libumockdev-preload.so.0";
constexpr const char* kReexecMarker = "Q7R3_SIM_REEXEC";

// Shared between `runCommand` and the signal handler, hence a type that a handler may access; 0
// means there is no child to signal.
volatile sig_atomic_t g_iChild = 0;

void forwardSignal(int iSignal)
{
    // A pid of 0 would make `kill` signal the simulator's whole process group.
    if (g_iChild > 0)
        kill(g_iChild, iSignal);
}

/// Runs this program again with the umockdev preload in front of LD_PRELOAD. Returns only
/// on failure.
int reexecUnderPreload(char** argv)
{
    // The marker survives the exec, so arriving here with it set means the preload was already
    // tried; giving up now prevents an endless chain of restarts.
    if (std::getenv(kReexecMarker))
    {
        std::fprintf(stderr, "q7r3-sim: %s did not load; is umockdev installed?\n", kPreload);
        return 127;
    }
    const char* pszOld = std::getenv("LD_PRELOAD");
    std::string strPreload = kPreload;
    // Libraries already listed are kept behind ours: `libx.so` becomes
    // `libumockdev-preload.so.0:libx.so`.
    if (pszOld && *pszOld)
        strPreload += std::string(":") + pszOld;
    setenv("LD_PRELOAD", strPreload.c_str(), 1);
    // A sanitizer runtime must otherwise come first in the library list.
    const char* pszAsan = std::getenv("ASAN_OPTIONS");
    std::string strAsan = "verify_asan_link_order=0";
    if (pszAsan && *pszAsan)
        strAsan = std::string(pszAsan) + ":" + strAsan;
    setenv("ASAN_OPTIONS", strAsan.c_str(), 1);
    setenv(kReexecMarker, "1", 1);
    execv("/proc/self/exe", argv);
    std::fprintf(stderr, "q7r3-sim: cannot run itself again: %s\n", std::strerror(errno));
    return 127;
}

// Replaces the contents of `coll` with the raw bytes of the file. An empty file counts as success
// and leaves `coll` empty; if the file cannot be opened, `coll` stays untouched.
bool readFile(const std::string& strPath, std::vector<std::uint8_t>& coll)
{
    std::ifstream in(strPath, std::ios::binary);
    if (!in)
        return false;
    coll.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

/// The bus with, on request, one line on standard error naming the controller when it first
/// plugs in (the demo shows what the updater is about to find).
class AnnouncingPort : public Vel::Q7R3Sim::IBusPort
{
public:
    AnnouncingPort(Vel::Q7R3Sim::IBusPort& bus, bool bAnnounce)
        : m_bus(bus)
        , m_bPending(bAnnounce)
    {
    }

    void plug(Vel::Q7R3Sim::Controller& controller, unsigned uSession,
              const std::vector<std::uint8_t>& collDescriptors) override
    {
        m_bus.plug(controller, uSession, collDescriptors);
        // The exchange lets only the first plug through, and uses up the announcement even if the
        // descriptors are too short. 14 bytes are needed because `word(12)` reads bytes 12 and 13.
        if (!m_bPending.exchange(false) || collDescriptors.size() < 14)
            return;
        // Reads a little-endian 16-bit value: bytes 0x34, 0x12 give 0x1234.
        const auto word = [&](std::size_t u)
        { return static_cast<unsigned>(collDescriptors[u] | (collDescriptors[u + 1] << 8)); };
        const std::string strSerial = controller.serialNumber();
        std::fprintf(stderr, "q7r3-sim: plugged in %04x:%04x release %04x serial %s (%s mode)\n",
                     word(8), word(10), word(12),
                     strSerial.empty() ? "none" : ("\"" + strSerial + "\"").c_str(),
                     controller.isDFUMode() ? "DFU" : "application");
    }
    void unplug(unsigned uSession) override { m_bus.unplug(uSession); }

private:
    Vel::Q7R3Sim::IBusPort& m_bus;
    std::atomic<bool> m_bPending;
};

/// Starts the command and waits for it; answers its exit status (128 + signal when killed).
int runCommand(const std::vector<std::string>& collCommand)
{
    std::vector<char*> collArgv;
    for (const std::string& str : collCommand)
        collArgv.push_back(const_cast<char*>(str.c_str()));
    // `posix_spawnp` finds the end of the arguments by this null pointer.
    collArgv.push_back(nullptr);

    pid_t iPid = 0;
    const int iError = posix_spawnp(&iPid, collArgv[0], nullptr, nullptr, collArgv.data(), environ);
    // The spawn call returns its error number directly, so `errno` is not consulted here.
    if (iError != 0)
    {
        std::fprintf(stderr, "q7r3-sim: cannot run %s: %s\n", collArgv[0], std::strerror(iError));
        return 127;
    }
    g_iChild = iPid;
    int iStatus = 0;
    while (waitpid(iPid, &iStatus, 0) < 0)
    {
        // A signal handled during the wait may interrupt it; the child is still running then, so
        // wait again.
        if (errno != EINTR)
        {
            std::fprintf(stderr, "q7r3-sim: waiting for %s failed: %s\n", collArgv[0],
                         std::strerror(errno));
            return 127;
        }
    }
    // Once reaped, the pid may be reused by an unrelated process, so forwarding must stop.
    g_iChild = 0;
    if (WIFEXITED(iStatus))
        return WEXITSTATUS(iStatus);
    // A command ended by SIGTERM (15) gives 143.
    if (WIFSIGNALED(iStatus))
        return 128 + WTERMSIG(iStatus);
    return 127;
}
} // namespace

int main(int argc, char** argv)
{
    using namespace Vel::Q7R3Sim;

    tCommandLine commandLine;
    std::string strError;
    if (!parseCommandLine(argc, argv, commandLine, strError))
    {
        std::fprintf(stderr, "q7r3-sim: %s\nTry 'q7r3-sim --help'.\n", strError.c_str());
        return 2;
    }
    if (commandLine.bHelp)
    {
        std::cout << usageText();
        return 0;
    }
    // Checked after parsing, so help and usage errors work without umockdev.
    if (!SimulatedBus::isPreloadActive())
        return reexecUnderPreload(argv);
    // Keeps the marker out of the command's environment, where a nested run of this program would
    // mistake it for its own.
    unsetenv(kReexecMarker);

    ControllerConfig config = commandLine.config;
    if (commandLine.strImageFile.empty())
        config.collExpectedImage = expectedImage();
    else if (!readFile(commandLine.strImageFile, config.collExpectedImage))
    {
        std::fprintf(stderr, "q7r3-sim: cannot read %s\n", commandLine.strImageFile.c_str());
        return 2;
    }

    // Ctrl-C reaches the command through the terminal; the simulator outlives it to report.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, forwardSignal);
    std::signal(SIGHUP, forwardSignal);

    int iExit = 0;
    try
    {
        SimulatedBus bus;
        AnnouncingPort port(bus, commandLine.bAnnounce);
        // Declared last and so destroyed first, while the port and the bus behind it still exist.
        Controller controller(config, port);
        iExit = runCommand(commandLine.collCommand);
        // A re-enumeration the command set off still counts for the final state.
        const auto settle = std::chrono::milliseconds(
            10000 + config.uPlugDelay +
            std::max(config.uReenumerationDelay, config.uReturnDelay.value_or(0)) +
            config.uSelfResetDelay + config.uManifestTime);
        // The limit grows with the configured delays. Plug delay 100, re-enumeration 500, return
        // 2000, self-reset 0 and manifest 50 give 12150 ms; an unset return delay counts as 0.
        controller.waitUntilSettled(settle);

        if (commandLine.strReportFile.empty())
            writeReport(std::cerr, controller);
        else
        {
            std::ofstream out(commandLine.strReportFile);
            writeReport(out, controller);
            if (!out)
            {
                std::fprintf(stderr, "q7r3-sim: cannot write %s\n",
                             commandLine.strReportFile.c_str());
                // A failure of the command takes precedence: status 3 stays 3, and only 0 turns
                // into 2.
                if (iExit == 0)
                    iExit = 2;
            }
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "q7r3-sim: %s\n", e.what());
        return 2;
    }
    return iExit;
}
