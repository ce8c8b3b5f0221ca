// The platform timer behind the master event timer.
#include "ui-framework/AbstractEventTimerManagerOsBridge.h"

#include "ui-framework/EventTimerManager.h"

namespace Vel::UIA
{

void AbstractEventTimerManagerOsBridge::notifySubscribers()
{
    m_manager.notifySubscribers();
}

} // namespace Vel::UIA
