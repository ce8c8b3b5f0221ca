// The tests' power half: records registrations and sends sleep and wake when told.
#pragma once

namespace Vel::UIA::Fake
{

class PowerPlatform
{
public:
    /// Power managers registered with the platform now.
    static unsigned getRegisteredCount();
    /// The platform's will-sleep signal, as it reaches the main thread; also one that was
    /// queued before its manager deregistered.
    static void signalSleep();
    /// The platform's has-woken signal.
    static void signalWake();
};

} // namespace Vel::UIA::Fake
