// The updater on the desktop: without the controller's USB stack, its Help menu's web
// pages, the installed tree, and the product program with its real pauses.
#include "UpdaterFixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace Vel::Test
{
namespace
{

using namespace UpdaterLayout;
using namespace std::chrono_literals;

std::string readFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(UpdaterEndToEnd, WithoutTheSimulatorShowsNoDevice)
{
    // No testbed: libusb sees this machine's own USB, which has no controller (or no usbfs).
    ASSERT_STEP(session().startAlone());
    ASSERT_STEP(session().waitForWindow());
    ASSERT_STEP(session().waitForPage("page0"));
    ASSERT_STEP(session().click(kAction));
    ASSERT_NO_FATAL_FAILURE(expectPageStays("page0"));
    ASSERT_STEP(session().closeWindow());
    ASSERT_NO_FATAL_FAILURE(expectCleanExit(0));
}

TEST_F(UpdaterEndToEnd, RealProgramUpdatesWithItsRealPauses)
{
    ASSERT_STEP(session().startUnderSimulator({}, UpdaterSession::realProgram()));
    ASSERT_STEP(session().waitForWindow());
    ASSERT_STEP(session().waitForPage("page2"));
    ASSERT_STEP(session().click(kAction));
    ASSERT_STEP(session().waitForWheelTurn("page3"));
    ASSERT_STEP(session().waitForPage("page5"));
    ASSERT_STEP(session().click(kQuit));
    ASSERT_NO_FATAL_FAILURE(expectCleanExit(0));
    const std::optional<SimulatorReport> report = session().getReport();
    ASSERT_TRUE(report) << session().getLog();
    expectUpdated(*report);
}

} // namespace
} // namespace Vel::Test
