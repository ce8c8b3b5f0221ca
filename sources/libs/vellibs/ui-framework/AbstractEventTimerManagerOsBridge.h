// The platform timer behind the master event timer: the seam a platform half fills.
#pragma once

#include <chrono>
#include <memory>

namespace Vel::UIA
{

class EventTimerManager;

/// A plain periodic callback on the main thread. Made by `create` for one manager, owned by
/// it and used from the main thread only.
class AbstractEventTimerManagerOsBridge
{
public:
    /// The platform's bridge for `manager`; called once from the manager's constructor.
    /// Defined by the one platform half linked into the program (the GTK half, or the
    /// tests' fake half).
    static std::unique_ptr<AbstractEventTimerManagerOsBridge> create(EventTimerManager& manager);

    explicit AbstractEventTimerManagerOsBridge(EventTimerManager& manager)
        : m_manager(manager)
    {
    }
    /// Need not deinstall: the manager deinstalls before it deletes its bridge.
    virtual ~AbstractEventTimerManagerOsBridge() = default;
    AbstractEventTimerManagerOsBridge(const AbstractEventTimerManagerOsBridge&) = delete;
    AbstractEventTimerManagerOsBridge& operator=(const AbstractEventTimerManagerOsBridge&) = delete;

    /// From now on calls `notifySubscribers` on the main thread about once per `period`,
    /// through a one-shot timer that each tick re-arms before it notifies: a tick that takes
    /// longer than the period is followed at once by the next. Installing again while
    /// installed changes nothing. The manager installs when its first subscription arrives.
    virtual void install(std::chrono::milliseconds period) = 0;
    /// Stops the calls; a tick already queued must not reach the manager any more. Does
    /// nothing when not installed. The manager deinstalls when its last subscription ends.
    virtual void deinstall() = 0;

    /// One master tick; for the platform timer's callback on the main thread.
    void notifySubscribers();

protected:
    EventTimerManager& m_manager;
};

} // namespace Vel::UIA
