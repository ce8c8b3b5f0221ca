// The updater as its user meets it, under an Xvfb of the benchmark's own.
//   StartToFirstFrame: from starting the product program (no controller) to its first frame
//   showing the page, pixels polled, against a bare GTK window of the same size and fill.
//   WholeUpdate: from the UPDATE click to page 5 painted, the product program with its real
//   pauses under the simulated controller, split into the pauses the update runs (2.5 s
//   before looking for the controller in DFU mode, a 1 s round, 1 s after a tolerant
//   manifestation, 5 s before the reboot scan), the transfer (the same download timed in
//   this process against the simulator's default controller, its 1 s pause taken out) and
//   the rest: scans, connects, re-enumeration and paints.
// The reference pictures of the end-to-end suite tell the pages apart.
#include "e2e/harness/UpdaterLayout.h"
#include "e2e/harness/UpdaterSession.h"

#include "usb-devices/DFUDevice.h"
#include "usb-devices/Sleep.h"
#include "usb-devices/USBDeviceFactory.h"

#include "Controller.h"
#include "ExpectedImage.h"
#include "SimulatedBus.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unistd.h>

namespace Sim = Vel::Q7R3Sim;
using Vel::Test::Screenshot;
using Vel::Test::UpdaterSession;
using namespace std::chrono_literals;

namespace
{

/// The pauses of an update that a controller answering at once still costs, in seconds.
constexpr double kPauseFloor = 2.5 + 1.0 + 1.0 + 5.0;

double secondsBetween(std::chrono::steady_clock::time_point from,
                      std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

/// The colour most of the picture has.
unsigned long dominantColour(const Screenshot& shot)
{
    std::map<unsigned long, std::size_t> mapCounts;
    for (int iY = 0; iY < shot.getHeight(); ++iY)
        for (int iX = 0; iX < shot.getWidth(); ++iX)
            ++mapCounts[shot.getPixel(iX, iY)];
    unsigned long uBest = 0;
    std::size_t uMost = 0;
    for (const auto& [uColour, uCount] : mapCounts)
        if (uCount > uMost)
        {
            uBest = uColour;
            uMost = uCount;
        }
    return uBest;
}

void BM_StartToFirstFrame(benchmark::State& state, bool bUpdater)
{
    const std::optional<Screenshot> reference =
        Screenshot::load(UpdaterSession::referencePath("page0"));
    if (!reference)
    {
        state.SkipWithError("no reference picture of page 0 (the end-to-end suite makes it)");
        return;
    }
    const unsigned long uFill = dominantColour(*reference);
    char szFill[8];
    std::snprintf(szFill, sizeof szFill, "%06lx", uFill);
    for (auto _ : state)
    {
        UpdaterSession session("bench-start");
        if (!session.startDisplay())
        {
            state.SkipWithError(session.getError().c_str());
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool bStarted =
            bUpdater ? session.startAlone(UpdaterSession::realProgram())
                     : session.startCommand({VEL_BARE_GTK, std::to_string(reference->getWidth()),
                                             std::to_string(reference->getHeight()), szFill});
        const auto painted =
            !bStarted ? std::nullopt
            : bUpdater
                ? session.waitForFirstFrame("PQ7R3 Updater", [&](const Screenshot& shot)
                                            { return UpdaterSession::showsPage(shot, *reference); })
                : session.waitForFirstFrame("Bare GTK",
                                            [&](const Screenshot& shot)
                                            {
                                                return shot.getWidth() == reference->getWidth() &&
                                                       shot.getHeight() == reference->getHeight() &&
                                                       shot.isUniform() &&
                                                       shot.getPixel(0, 0) == uFill;
                                            });
        if (!painted)
        {
            state.SkipWithError(session.getError().c_str());
            break;
        }
        state.SetIterationTime(secondsBetween(start, *painted));
    }
}

/// Sleeps for real and keeps what it slept in pauses of a second or more.
std::mutex g_mtxPauses;
std::chrono::milliseconds g_longPauses{0};

void recordingSleep(std::chrono::milliseconds duration)
{
    Vel::VHL2::DETAIL::defaultSleep(duration);
    if (duration >= 1s)
    {
        std::lock_guard lock(g_mtxPauses);
        g_longPauses += duration;
    }
}

/// The download of the update, against the simulator's default controller in DFU mode, with
/// its real waits; seconds without the long pauses, or negative when it failed.
double transferSeconds()
{
    using namespace Vel::VHL2;
    Sim::ControllerConfig config;
    config.collExpectedImage = Sim::expectedImage();
    config.bStartInDFUMode = true;
    Sim::Controller controller(config, Sim::SimulatedBus::shared());
    DFUDevice device;
    bool bConnected = false;
    if (controller.waitUntilPlugged(true, 5s))
    {
        USBDeviceFilter filter;
        filter.eDeviceType = eUSBDeviceTypeDeviceInterface;
        filter.uVendorID = 0x2E4A;
        filter.uProductID = 0x4B62;
        filter.registryClassName = "IOUSBDevice";
        USBDeviceFactory factory;
        factory.setCallbacks(
            [&](const USBDeviceOSHandle& handle, const USBDeviceFilter&)
            {
                if (!bConnected)
                    bConnected = device.connect(handle);
            },
            nullptr);
        factory.initWithDeviceFilter(filter, false);
        factory.deInit();
    }
    if (!bConnected || device.getMode() != DFUDevice::eModeDFU)
        return -1.0;
    const DETAIL::SleepFunction pfnSaved = DETAIL::s_pfnSleep.exchange(&recordingSleep);
    g_longPauses = 0ms;
    const std::vector<std::uint8_t> collImage = Sim::expectedImage();
    DFU::GetStatus status;
    const auto start = std::chrono::steady_clock::now();
    const bool bWritten =
        device.writeImage(collImage.data(), static_cast<unsigned>(collImage.size()), status);
    const auto end = std::chrono::steady_clock::now();
    DETAIL::s_pfnSleep = pfnSaved;
    device.disconnect();
    if (!bWritten)
        return -1.0;
    return secondsBetween(start, end) - std::chrono::duration<double>(g_longPauses).count();
}

void BM_WholeUpdate(benchmark::State& state)
{
    const double dTransfer = transferSeconds();
    if (dTransfer < 0)
    {
        state.SkipWithError("the download against the simulator failed");
        return;
    }
    double dToUpdating = 0;
    double dToSuccess = 0;
    double dTotal = 0;
    for (auto _ : state)
    {
        UpdaterSession session("bench-update");
        bool bDone = session.startDisplay() &&
                     session.startUnderSimulator({}, UpdaterSession::realProgram()) &&
                     session.waitForWindow() && session.waitForPage("page2");
        const auto click = std::chrono::steady_clock::now();
        bDone = bDone && session.click(Vel::Test::UpdaterLayout::kAction) &&
                session.waitForPage("page3");
        const auto updating = std::chrono::steady_clock::now();
        bDone = bDone && session.waitForPage("page5");
        const auto success = std::chrono::steady_clock::now();
        if (!bDone)
        {
            state.SkipWithError(session.getError().c_str());
            break;
        }
        state.SetIterationTime(secondsBetween(click, success));
        dToUpdating += secondsBetween(click, updating);
        dToSuccess += secondsBetween(updating, success);
        dTotal += secondsBetween(click, success);
        session.click(Vel::Test::UpdaterLayout::kQuitAlone);
        session.waitForExit();
    }
    const double dRuns = double(state.iterations());
    if (dRuns == 0)
        return;
    state.counters["click_to_page3_s"] = dToUpdating / dRuns;
    state.counters["page3_to_page5_s"] = dToSuccess / dRuns;
    state.counters["pauses_s"] = kPauseFloor;
    state.counters["transfer_s"] = dTransfer;
    state.counters["floor_s"] = kPauseFloor + dTransfer;
    state.counters["scans_and_paints_s"] = dTotal / dRuns - kPauseFloor - dTransfer;
}

} // namespace

BENCHMARK_CAPTURE(BM_StartToFirstFrame, updater, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_StartToFirstFrame, bare_gtk, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_WholeUpdate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv)
{
    // The in-process download needs the umockdev preload here; the programs this starts
    // must not inherit it (the simulator sets up its own).
    if (!Sim::SimulatedBus::isPreloadActive())
    {
        setenv("LD_PRELOAD", "libumockdev-preload.so.0", 1);
        execv("/proc/self/exe", argv);
        std::perror("bench_updater_e2e: cannot restart under the umockdev preload");
        return 1;
    }
    unsetenv("LD_PRELOAD");
    Sim::SimulatedBus::shared(); // before libusb is first used
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
