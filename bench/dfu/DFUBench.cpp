// The host side of a whole firmware download against the simulated controller, timed for our
// DFU host and for dfu-util on the same controller in the same run.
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
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Both benchmarks plug a simulated controller into the shared simulated bus and send it the same
// image, one through DFUDevice in this process, the other by running dfu-util as a child.
// Connecting DFUDevice happens before its timed loop, while a timed dfu-util run also holds the
// start of the process and its own search for the device. main must have the preload active and
// the bus created before either of them runs.
extern char** environ;

namespace Sim = Vel::Q7R3Sim;
using namespace Vel::VHL2;

namespace
{

// Stands in for the sleep function during the DFUDevice benchmark, so pauses requested through it
// return at once.
void noPause(std::chrono::milliseconds)
{
}

// A manifestation-tolerant controller in DFU mode with 2,048-byte blocks and no poll waits.
Sim::ControllerConfig benchConfig()
{
    Sim::ControllerConfig config;
    config.collExpectedImage = Sim::expectedImage();
    config.uReenumerationDelay = 5;
    config.bStartInDFUMode = true;
    // 0x05 is 0x01 + 0x04: in the DFU attribute bits, able to download and manifestation-tolerant,
    // without upload (0x02).
    config.uAttributes = 0x05;
    config.uTransferSize = 2048;
    config.uPollTimeout = 0;
    config.uBusyCount = 0;
    config.uManifestTime = 0;
    return config;
}

// Connects `device` from the factory's callback and reads the result after deInit(). If no match
// has been reported by then, bConnected is still false and so is the answer.
bool connectInDFUMode(DFUDevice& device)
{
    USBDeviceFilter filter;
    filter.eDeviceType = eUSBDeviceTypeDeviceInterface;
    // The same pair of IDs as in dfu-util's "-d" argument below; the two must agree for both hosts
    // to reach the same controller.
    filter.uVendorID = 0x2E4A;
    filter.uProductID = 0x4B62;
    filter.registryClassName = "IOUSBDevice";
    bool bConnected = false;
    USBDeviceFactory factory;
    factory.setCallbacks(
        [&](const USBDeviceOSHandle& handle, const USBDeviceFilter&)
        {
            // Once a handle has connected, later matches are ignored; after a failed connect the
            // next match is tried.
            if (!bConnected)
                bConnected = device.connect(handle);
        },
        nullptr);
    factory.initWithDeviceFilter(filter, false);
    factory.deInit();
    // A device that connected but is not in DFU mode counts as a failure too.
    return bConnected && device.getMode() == DFUDevice::eModeDFU;
}

// The sleep function is global, so the previous one is kept and put back at the end. When the
// setup fails, SkipWithError makes the loop run zero times and control still reaches that cleanup.
void BM_DFUDeviceWriteImage(benchmark::State& state)
{
    const DETAIL::SleepFunction pfnSaved = DETAIL::s_pfnSleep.exchange(&noPause);
    Sim::Controller controller(benchConfig(), Sim::SimulatedBus::shared());
    DFUDevice device;
    if (!controller.waitUntilPlugged(true, std::chrono::seconds(5)) || !connectInDFUMode(device))
        state.SkipWithError("the simulated controller is not there in DFU mode");
    const std::vector<std::uint8_t> collImage = Sim::expectedImage();
    for (auto _ : state)
    {
        DFU::GetStatus status;
        if (!device.writeImage(collImage.data(), static_cast<unsigned>(collImage.size()), status))
        {
            state.SkipWithError("download failed");
            // SkipWithError does not leave the loop by itself.
            break;
        }
    }
    device.disconnect();
    DETAIL::s_pfnSleep = pfnSaved;
}

// The image goes through a file in the bus's folder, since dfu-util takes a path. File and spawn
// actions are prepared once, before the timed loop.
void BM_DfuUtilDownload(benchmark::State& state)
{
    Sim::Controller controller(benchConfig(), Sim::SimulatedBus::shared());
    if (!controller.waitUntilPlugged(true, std::chrono::seconds(5)))
        state.SkipWithError("the simulated controller is not there in DFU mode");
    const std::string strImage = Sim::SimulatedBus::shared().rootDir() + "/bench-image.bin";
    {
        const std::vector<std::uint8_t> collImage = Sim::expectedImage();
        // The stream closes at the end of this block, so the image is written out before dfu-util
        // opens it.
        std::ofstream file(strImage, std::ios::binary);
        file.write(reinterpret_cast<const char*>(collImage.data()),
                   static_cast<std::streamsize>(collImage.size()));
    }
    const char* const apArgs[] = {VEL_DFU_UTIL, "-d", "2e4a:4b62", "-D", strImage.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state)
    {
        pid_t pid = 0;
        int iStatus = 0;
        // The child inherits environ and with it LD_PRELOAD, which lets it see the simulated bus.
        // The order of the tests matters: iStatus is examined only after waitpid has returned this
        // child.
        if (posix_spawn(&pid, VEL_DFU_UTIL, &actions, nullptr, const_cast<char* const*>(apArgs),
                        environ) != 0 ||
            waitpid(pid, &iStatus, 0) != pid || !WIFEXITED(iStatus) || WEXITSTATUS(iStatus) != 0)
        {
            state.SkipWithError("dfu-util failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    std::remove(strImage.c_str());
}

} // namespace

// Each repetition calls the function anew, so the 15 results come from 15 controllers with one
// download each.
BENCHMARK(BM_DFUDeviceWriteImage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(15);
// Real time is needed here because this process mostly waits, and its own CPU time would leave out
// the child's work.
BENCHMARK(BM_DfuUtilDownload)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(15);

int main(int argc, char** argv)
{
    // The simulated bus needs the umockdev preload in this process and in dfu-util.
    if (!Sim::SimulatedBus::isPreloadActive())
    {
        // The dynamic linker reads LD_PRELOAD only when a program starts, hence the restart with
        // the same arguments. execv returns only on failure, so the lines after it are the error
        // path.
        setenv("LD_PRELOAD", "libumockdev-preload.so.0", 1);
        execv("/proc/self/exe", argv);
        std::perror("bench_dfu: cannot restart under the umockdev preload");
        return 1;
    }
    Sim::SimulatedBus::shared(); // before libusb is first used
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
