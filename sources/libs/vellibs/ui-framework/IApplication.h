// What the application module and the platform code see of the application object.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace Vel::UIA
{

class AppModule;

/// Handle of a delayed main-thread call; the first is 0 and none is reused within a run.
using TimerHandle = std::uint64_t;

class IApplication
{
public:
    IApplication() = default;
    virtual ~IApplication() = default;
    IApplication(const IApplication&) = delete;
    IApplication& operator=(const IApplication&) = delete;

    virtual void setModuleOwner(AppModule* pOwner) = 0;
    virtual int run() = 0;
    virtual bool init() = 0;
    virtual void deInit(bool bInitResult) = 0;
    virtual void postQuit() = 0;
    virtual void executeOnMainThread(std::function<void()> fn) = 0;
    virtual void setMasterTimerTimeout(unsigned uPeriodMs) = 0;
    virtual unsigned getMasterTimerTimeout() const = 0;
    virtual TimerHandle executeAfter(std::chrono::microseconds delay, std::function<void()> fn) = 0;
    virtual void cancelTimer(TimerHandle hTimer) = 0;
};

} // namespace Vel::UIA
