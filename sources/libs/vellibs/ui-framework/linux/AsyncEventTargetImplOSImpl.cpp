// The asynchronous dispatcher on the GLib main loop: posts from other threads reach the
// main thread through idle sources of the default main context.
#include "ui-framework/AsyncEventTargetImpl.h"

#include <glib.h>

#include <cstdint>
#include <mutex>
#include <thread>

namespace Vel::UIA
{

namespace
{
struct tPost
{
    std::uint32_t uCode = 0;
    std::uint32_t uDestination = 0;
    /// The dispatcher run it was posted to; a later run drops it.
    std::uint64_t uRun = 0;
};

std::mutex s_mtxDispatcher;
bool s_bRunning = false;
/// Counts the starts, so that a post still queued from an earlier run is dropped.
std::uint64_t s_uRun = 0;
std::thread::id s_idMainThread;

gboolean deliver(gpointer pData)
{
    const auto* pPost = static_cast<const tPost*>(pData);
    bool bCurrent = false;
    {
        std::lock_guard lock(s_mtxDispatcher);
        bCurrent = s_bRunning && pPost->uRun == s_uRun;
    }
    if (bCurrent)
        AsyncEventTargetImpl::dispatchEvent(pPost->uCode, pPost->uDestination);
    return G_SOURCE_REMOVE;
}
} // namespace

bool AsyncEventTargetImpl::initPlatform(bool bSkip)
{
    if (bSkip)
        return true;
    std::lock_guard lock(s_mtxDispatcher);
    if (!s_bRunning)
    {
        s_bRunning = true;
        ++s_uRun;
        s_idMainThread = std::this_thread::get_id();
    }
    return true;
}

void AsyncEventTargetImpl::deInitPlatform()
{
    // Idle sources still queued find the run ended and deliver nothing.
    std::lock_guard lock(s_mtxDispatcher);
    s_bRunning = false;
}

bool AsyncEventTargetImpl::postPlatform(std::uint32_t uCode, std::uint32_t uDestination)
{
    std::uint64_t uRun = 0;
    bool bOnMainThread = false;
    {
        std::lock_guard lock(s_mtxDispatcher);
        if (!s_bRunning)
            return false;
        uRun = s_uRun;
        bOnMainThread = std::this_thread::get_id() == s_idMainThread;
    }
    if (bOnMainThread)
    {
        dispatchEvent(uCode, uDestination);
        return true;
    }
    // An idle source, not g_main_context_invoke: that would run the call inside this one
    // whenever this thread happened to own the main context.
    g_idle_add_full(G_PRIORITY_DEFAULT, &deliver, new tPost{uCode, uDestination, uRun},
                    [](gpointer pData) { delete static_cast<tPost*>(pData); });
    return true;
}

} // namespace Vel::UIA
