// System sleep and wake notifications for the application object.
#pragma once

#include <functional>

namespace Vel::UIA
{

/// Calls one callable when the system is about to sleep and one when it has woken, on the
/// main thread. The newest power manager's callables are the process-wide ones; the
/// platform half registers with the system for the manager's lifetime and reports through
/// `notifySystemSleep` and `notifySystemWake`.
class PowerManager
{
public:
    class OSImpl;

    using Callback = std::function<void()>;

    /// Stores both callables (either may be empty), replacing those of an earlier manager,
    /// then registers with the platform. A failed registration is not an error: the
    /// callables are simply never called.
    PowerManager(Callback onSleep, Callback onWake);
    /// Deregisters, then empties the callables while they are still this manager's, so a
    /// notification the platform had already queued calls nothing.
    ~PowerManager();
    PowerManager(const PowerManager&) = delete;
    PowerManager& operator=(const PowerManager&) = delete;

    /// For the platform half, on the main thread: calls the sleep callable when one is set.
    /// The callable may destroy the power manager.
    static void notifySystemSleep();
    /// As `notifySystemSleep`, with the wake callable.
    static void notifySystemWake();
    /// For the platform half: while false, it refuses system sleep where the platform lets
    /// it. True; nothing in this program changes it.
    static bool isSleepModeEnabled();

    /// The platform half; for its own tests.
    const OSImpl* getOSImpl() const { return m_pOSImpl; }

private:
    // The platform half: defined by the one platform half linked into the program.
    void createOSImpl();
    void destroyOSImpl();

    OSImpl* m_pOSImpl = nullptr;
};

} // namespace Vel::UIA
