// The tests' asynchronous dispatcher: queues posts and delivers them when told.
#pragma once

#include <cstddef>

namespace Vel::UIA::Fake
{

/// Stands in for the main loop that the platform dispatcher posts to. Queues every post,
/// also one from the main thread, so that a test decides when it arrives.
class AsyncDispatcher
{
public:
    static bool isRunning();
    /// How often the dispatcher was started since the process began.
    static unsigned getStartCount();
    static std::size_t getQueuedCount();
    /// Delivers the queued notifications in posting order through
    /// `AsyncEventTargetImpl::dispatchEvent` on the calling thread; answers how many.
    static std::size_t deliverQueued();
};

} // namespace Vel::UIA::Fake
