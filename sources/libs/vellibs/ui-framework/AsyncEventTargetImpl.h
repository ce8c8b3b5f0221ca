// The registry of event targets that notifications from other threads reach by id.
#pragma once

#include <cstdint>

namespace Vel::UIA
{

class EventTarget;

/// Maps ids to event targets. Another thread posts a code for an id; the platform half
/// moves the notification to the main thread, where `dispatchEvent` delivers it. The
/// registry exists between `init` and `deInit`; its lock lives for the whole process, so
/// registrations may end on any thread at any time.
class AsyncEventTargetImpl
{
public:
    /// A target's entry in the registry, ended by its destruction. Move-only.
    class Registration
    {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        /// Ends the registration.
        ~Registration();

        /// 0 when not registered.
        std::uint32_t getId() const { return m_uId; }
        explicit operator bool() const { return m_uId != 0; }

        /// Unregisters; safe on any thread. Waits while a delivery runs on another thread,
        /// so the target may be destroyed as soon as this returns.
        void reset();

    private:
        friend class AsyncEventTargetImpl;
        Registration(std::uint32_t uId, EventTarget* pTarget);

        std::uint32_t m_uId = 0;
        EventTarget* m_pTarget = nullptr;
    };

    /// Replaces any registry by an empty one and starts the platform dispatcher unless
    /// `bNoPlatform`; answers the platform half's answer. Main thread.
    static bool init(bool bNoPlatform);
    /// Stops the platform dispatcher and destroys the registry. Main thread.
    static void deInit();

    /// Delivers `uCode` with an empty payload to the target registered under
    /// `uDestination` and answers its answer; false without a registry or such an id. The
    /// registry stays locked during the delivery. Main thread.
    static bool dispatchEvent(std::uint32_t uCode, std::uint32_t uDestination);

    /// Registers `target` under a new id, unique for the life of the process; an empty
    /// registration while no registry exists. The registration must end before the target
    /// is destroyed. Any thread.
    [[nodiscard]] static Registration registerTarget(EventTarget& target);

    /// Delivers `uCode` to `uDestination` on the main thread: at once when called there,
    /// else queued for the main loop. False when the platform dispatcher is not running.
    /// Any thread.
    static bool post(std::uint32_t uCode, std::uint32_t uDestination);

private:
    // The platform half: defined by the one platform half linked into the program.

    /// With `bSkip` false starts the dispatcher (keeps it when it runs already), with true
    /// does nothing; answers true unless the platform refuses. Main thread.
    static bool initPlatform(bool bSkip);
    /// Stops the dispatcher when it runs; notifications still queued are dropped, never
    /// delivered later. Main thread.
    static void deInitPlatform();
    /// Any thread: on the main thread calls `dispatchEvent` with the pair at once; elsewhere
    /// queues it for the main loop, which calls `dispatchEvent` later (never inside the
    /// call). False when the dispatcher is not running.
    static bool postPlatform(std::uint32_t uCode, std::uint32_t uDestination);

    static void unregisterTarget(std::uint32_t uId, EventTarget* pTarget);
};

} // namespace Vel::UIA
