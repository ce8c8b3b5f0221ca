// From the start of a program to the first finished paint of its window, under an Xvfb of
// the benchmark's own: the sample program on the whole framework against a bare GTK program
// showing a 627 x 335 drawing area. Each program writes "painted" once its first paint
// has drawn; it is then ended, which is not timed.
#include "support/VirtualDisplay.h"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace
{

/// Starts `pszProgram` with a runtime folder of its own and answers the seconds until it
/// wrote "painted"; negative when it did not within 30 s.
double timeToFirstPaint(const char* pszProgram, const std::string& strRuntime)
{
    gchar* collArgv[] = {const_cast<gchar*>(pszProgram), nullptr};
    gchar** ppEnvironment =
        g_environ_setenv(g_get_environ(), "XDG_RUNTIME_DIR", strRuntime.c_str(), TRUE);
    ppEnvironment = g_environ_setenv(ppEnvironment, "NO_AT_BRIDGE", "1", TRUE);
    GPid pid = 0;
    gint iOutput = -1;
    const auto start = std::chrono::steady_clock::now();
    const gboolean bStarted =
        g_spawn_async_with_pipes(nullptr, collArgv, ppEnvironment, G_SPAWN_DO_NOT_REAP_CHILD,
                                 nullptr, nullptr, &pid, nullptr, &iOutput, nullptr, nullptr);
    g_strfreev(ppEnvironment);
    if (!bStarted)
        return -1.0;
    std::string strOutput;
    double dSeconds = -1.0;
    for (;;)
    {
        pollfd waiting{iOutput, POLLIN, 0};
        if (::poll(&waiting, 1, 30000) <= 0)
            break;
        char buffer[256];
        const ssize_t iRead = ::read(iOutput, buffer, sizeof buffer);
        if (iRead <= 0)
            break;
        strOutput.append(buffer, static_cast<std::size_t>(iRead));
        if (strOutput.find("painted\n") != std::string::npos)
        {
            dSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    ::kill(pid, SIGTERM);
    int iStatus = 0;
    ::waitpid(pid, &iStatus, 0);
    ::close(iOutput);
    return dSeconds;
}

void runStartBenchmark(benchmark::State& state, const char* pszProgram)
{
    if (!Vel::Test::VirtualDisplay::start())
    {
        state.SkipWithError(Vel::Test::VirtualDisplay::getError().c_str());
        return;
    }
    gchar* pszRuntime = g_dir_make_tmp("uia-bench-XXXXXX", nullptr);
    const std::string strRuntime = pszRuntime;
    g_free(pszRuntime);
    for (auto _ : state)
    {
        const double dSeconds = timeToFirstPaint(pszProgram, strRuntime);
        if (dSeconds < 0)
        {
            state.SkipWithError("no first paint");
            break;
        }
        state.SetIterationTime(dSeconds);
    }
    const std::string strCommand = "rm -rf '" + strRuntime + "'";
    if (std::system(strCommand.c_str()) != 0)
        state.SkipWithError("could not remove the runtime folder");
}

void BM_SampleStartToFirstPaint(benchmark::State& state)
{
    runStartBenchmark(state, VEL_UIA_SAMPLE);
}
BENCHMARK(BM_SampleStartToFirstPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_BareGtkStartToFirstPaint(benchmark::State& state)
{
    runStartBenchmark(state, VEL_BARE_GTK);
}
BENCHMARK(BM_BareGtkStartToFirstPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

BENCHMARK_MAIN();
