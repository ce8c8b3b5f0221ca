// The tests' asynchronous dispatcher.
#include "fake/FakeAsyncDispatcher.h"

#include "ui-framework/AsyncEventTargetImpl.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

namespace Vel::UIA
{

namespace
{
// Keeps posted code and destination pairs in a queue until a test asks for them, so no main loop
// has to run. Posts are accepted only while the running flag is set, which initPlatform does and
// deInitPlatform undoes. deliverQueued then passes the pairs to
// AsyncEventTargetImpl::dispatchEvent. One mutex guards the flag, the start count and the queue.
struct tPost
{
    std::uint32_t uCode = 0;
    std::uint32_t uDestination = 0;
};

std::mutex s_mtxDispatcher;
bool s_bRunning = false;
unsigned s_uStarts = 0;
std::deque<tPost> s_collQueued;
} // namespace

bool AsyncEventTargetImpl::initPlatform(bool bSkip)
{
    // A skipped init reports success but starts nothing, so posts are still refused unless an
    // earlier call started the dispatcher.
    if (bSkip)
        return true;
    std::lock_guard lock(s_mtxDispatcher);
    if (!s_bRunning)
    {
        s_bRunning = true;
        // Counts real starts only: init, init, deinit, init gives 2.
        ++s_uStarts;
    }
    return true;
}

void AsyncEventTargetImpl::deInitPlatform()
{
    std::lock_guard lock(s_mtxDispatcher);
    s_bRunning = false;
    s_collQueued.clear();
}

bool AsyncEventTargetImpl::postPlatform(std::uint32_t uCode, std::uint32_t uDestination)
{
    std::lock_guard lock(s_mtxDispatcher);
    if (!s_bRunning)
        return false;
    s_collQueued.push_back({uCode, uDestination});
    return true;
}

namespace Fake
{

bool AsyncDispatcher::isRunning()
{
    std::lock_guard lock(s_mtxDispatcher);
    return s_bRunning;
}

unsigned AsyncDispatcher::getStartCount()
{
    std::lock_guard lock(s_mtxDispatcher);
    return s_uStarts;
}

std::size_t AsyncDispatcher::getQueuedCount()
{
    std::lock_guard lock(s_mtxDispatcher);
    return s_collQueued.size();
}

std::size_t AsyncDispatcher::deliverQueued()
{
    std::deque<tPost> collRound;
    {
        std::lock_guard lock(s_mtxDispatcher);
        // Takes the whole queue under the lock and dispatches after releasing it. A handler can
        // therefore post again without locking the mutex twice; its post waits for the next round
        // and is not in the returned count.
        collRound.swap(s_collQueued);
    }
    for (const tPost& post : collRound)
        AsyncEventTargetImpl::dispatchEvent(post.uCode, post.uDestination);
    return collRound.size();
}

} // namespace Fake

} // namespace Vel::UIA
