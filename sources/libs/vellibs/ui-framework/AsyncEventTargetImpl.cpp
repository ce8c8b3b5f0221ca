// The registry of event targets that notifications from other threads reach by id.
#include "ui-framework/AsyncEventTargetImpl.h"

#include "ui-framework/EventData.h"
#include "ui-framework/EventTarget.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace Vel::UIA
{

namespace
{
using TargetMap = std::map<std::uint32_t, EventTarget*>;

/// Recursive: a target may register, unregister or end the registry inside its delivery.
/// Never destroyed, so a registration ending on another thread at exit still finds it.
std::recursive_mutex& registryMutex()
{
    static auto* s_pMutex = new std::recursive_mutex;
    return *s_pMutex;
}

/// Guarded by registryMutex(); null while no registry exists.
TargetMap* s_pMapTargets = nullptr;
std::uint32_t s_uLastId = 0;
} // namespace

AsyncEventTargetImpl::Registration::Registration(std::uint32_t uId, EventTarget* pTarget)
    : m_uId(uId)
    , m_pTarget(pTarget)
{
}

AsyncEventTargetImpl::Registration::Registration(Registration&& other) noexcept
    : m_uId(std::exchange(other.m_uId, 0))
    , m_pTarget(std::exchange(other.m_pTarget, nullptr))
{
}

AsyncEventTargetImpl::Registration&
AsyncEventTargetImpl::Registration::operator=(Registration&& other) noexcept
{
    if (this != &other)
    {
        reset();
        m_uId = std::exchange(other.m_uId, 0);
        m_pTarget = std::exchange(other.m_pTarget, nullptr);
    }
    return *this;
}

AsyncEventTargetImpl::Registration::~Registration()
{
    reset();
}

void AsyncEventTargetImpl::Registration::reset()
{
    if (m_uId == 0)
        return;
    unregisterTarget(m_uId, m_pTarget);
    m_uId = 0;
    m_pTarget = nullptr;
}

bool AsyncEventTargetImpl::init(bool bNoPlatform)
{
    {
        auto pMapFresh = std::make_unique<TargetMap>();
        std::lock_guard lock(registryMutex());
        delete std::exchange(s_pMapTargets, pMapFresh.release());
    }
    return initPlatform(bNoPlatform);
}

void AsyncEventTargetImpl::deInit()
{
    deInitPlatform();
    std::lock_guard lock(registryMutex());
    delete std::exchange(s_pMapTargets, nullptr);
}

bool AsyncEventTargetImpl::dispatchEvent(std::uint32_t uCode, std::uint32_t uDestination)
{
    std::lock_guard lock(registryMutex());
    if (!s_pMapTargets)
        return false;
    auto it = s_pMapTargets->find(uDestination);
    if (it == s_pMapTargets->end())
        return false;
    EventTarget* pTarget = it->second;
    EventData data;
    return pTarget->sendEvent(uCode, &data);
}

AsyncEventTargetImpl::Registration AsyncEventTargetImpl::registerTarget(EventTarget& target)
{
    std::lock_guard lock(registryMutex());
    if (!s_pMapTargets)
        return {};
    // Ids count on across registries (and skip the ones in use when they wrap), so an old
    // registration does not end an entry of a later registry; 0 stays "none".
    std::uint32_t uId = s_uLastId;
    do
        ++uId;
    while (uId == 0 || s_pMapTargets->count(uId) != 0);
    s_uLastId = uId;
    s_pMapTargets->emplace(uId, &target);
    return Registration(uId, &target);
}

void AsyncEventTargetImpl::unregisterTarget(std::uint32_t uId, EventTarget* pTarget)
{
    std::lock_guard lock(registryMutex());
    if (!s_pMapTargets)
        return;
    auto it = s_pMapTargets->find(uId);
    if (it != s_pMapTargets->end() && it->second == pTarget)
        s_pMapTargets->erase(it);
}

bool AsyncEventTargetImpl::post(std::uint32_t uCode, std::uint32_t uDestination)
{
    return postPlatform(uCode, uDestination);
}

} // namespace Vel::UIA
