// The updater's application module: the libraries' start and stop around the device
// procedure, the product configuration and the application object.
#pragma once

#include "ui-framework/AppModule.h"

#include <memory>

namespace Vel
{

class PQ7R3UpdaterUpgradeLogic;
struct FirmwareUpdaterConfig;

/// The program's one module, a static object. `init` owns the logic and the configuration
/// until `deInit`; the callbacks of the configuration are bound to the logic. Main thread.
class PQ7R3UpdaterAppModule : public UIA::AppModule
{
public:
    PQ7R3UpdaterAppModule();
    /// Deletes what `deInit` left: the configuration, then the logic, then (in the base)
    /// an application still attached.
    ~PQ7R3UpdaterAppModule() override;

    /// The base, framework and widget libraries, the skin search, the logic, the
    /// configuration, then the application; false when the application's start fails.
    bool init() override;
    /// The application, the configuration, the logic, then the libraries in reverse order.
    void deInit(bool bInitResult) override;

    /// Null outside `init` to `deInit`.
    const FirmwareUpdaterConfig* getConfig() const { return m_pConfig.get(); }

private:
    std::unique_ptr<PQ7R3UpdaterUpgradeLogic> m_pLogic;
    std::unique_ptr<FirmwareUpdaterConfig> m_pConfig;
};

} // namespace Vel
