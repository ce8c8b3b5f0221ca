// GoogleTest fixture that plugs one simulated controller into the test process's USB bus.
#pragma once

#include "Controller.h"
#include "ExpectedImage.h"
#include "SimulatedBus.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Vel::Q7R3Sim
{

/// Each test gets a fresh controller on the process's shared bus (plugged in before the
/// test body, pulled out after it) and reads what the controller saw through `requests()`.
/// The test executable must run under libumockdev-preload (CTest sets LD_PRELOAD). Derived
/// fixtures change the controller in `configure`, or call `replug` from the test body.
class ControllerFixture : public ::testing::Test
{
public:
    /// The build's image, strict DFU behaviour and short delays for tests.
    static ControllerConfig testConfig()
    {
        ControllerConfig config;
        config.collExpectedImage = expectedImage();
        config.uPollTimeout = 1;
        config.uManifestTime = 2;
        config.uReenumerationDelay = 5;
        config.uSelfResetDelay = 1;
        return config;
    }

protected:
    virtual void configure(ControllerConfig&) {}

    void SetUp() override
    {
        ASSERT_TRUE(SimulatedBus::isPreloadActive())
            << "run this test under umockdev-wrapper (LD_PRELOAD=libumockdev-preload.so.0)";
        ControllerConfig config = testConfig();
        configure(config);
        replug(config);
    }

    void TearDown() override { m_pController.reset(); }

    /// Pulls the current controller out and plugs in a new one made from `config`.
    void replug(const ControllerConfig& config)
    {
        m_pController.reset();
        m_pController = std::make_unique<Controller>(config, SimulatedBus::shared());
    }

    Controller& controller() { return *m_pController; }
    /// Bus 1, this address: where libusb finds the controller now (0 while off the bus).
    unsigned deviceAddress() const { return SimulatedBus::shared().deviceAddress(*m_pController); }
    std::vector<tRequestRecord> requests() const { return m_pController->requestLog().records(); }
    std::vector<tRequestRecord> requests(eRequestKind eKind) const
    {
        return m_pController->requestLog().records(eKind);
    }

private:
    std::unique_ptr<Controller> m_pController;
};

} // namespace Vel::Q7R3Sim
