// The tests' master-timer bridge: records install and deinstall, ticks only when told.
#pragma once

#include "ui-framework/AbstractEventTimerManagerOsBridge.h"

#include <chrono>
#include <memory>

namespace Vel::UIA::Fake
{

class EventTimerBridge : public AbstractEventTimerManagerOsBridge
{
public:
    /// What the manager did with its bridge; outlives the bridge.
    struct tRecord
    {
        unsigned uInstallCalls = 0;
        unsigned uDeinstallCalls = 0;
        bool bInstalled = false;
        std::chrono::milliseconds lastPeriod{0};
        unsigned uTicks = 0; ///< ticks that reached the manager
        bool bDestroyed = false;
        bool bInstalledAtDestruction = false;
    };

    explicit EventTimerBridge(EventTimerManager& manager);
    ~EventTimerBridge() override;

    void install(std::chrono::milliseconds period) override;
    void deinstall() override;

    /// One firing of the platform timer: notifies the subscribers when installed, as a real
    /// timer would, and answers whether it did. Allocates nothing.
    bool tick();

    std::shared_ptr<const tRecord> getRecord() const { return m_pRecord; }

    /// The bridge of `manager`; null when it has none of ours.
    static EventTimerBridge* of(const EventTimerManager& manager);

private:
    std::shared_ptr<tRecord> m_pRecord;
};

} // namespace Vel::UIA::Fake
