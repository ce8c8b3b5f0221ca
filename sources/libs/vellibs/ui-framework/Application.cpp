// The application object.
#include "ui-framework/Application.h"

#include "ui-framework/AcceleratorManagerImplMap.h"
#include "ui-framework/AppModule.h"
#include "ui-framework/DisplayManager.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/IDragDropDelegate.h"
#include "ui-framework/ImplApplication.h"
#include "ui-framework/Window.h"
#include "ui-framework/WindowingDragDropDelegate.h"

#include <algorithm>
#include <utility>

namespace Vel::UIA
{

namespace
{
// Routes events, quit requests and timers between the framework and the platform implementation in
// m_pImpl, and keeps the list of windows. An event enters at sendEvent and passes through
// sendWndEvent to onWndEvent, where the main window may take it first if its id lies in the range
// below; otherwise it ends in onEvent, which handles the quit command. getApplication finds the
// object only while it is attached to the current module. The constructor registers the display
// change callback and the destructor removes it.
constexpr std::uint32_t kFirstWindowFirstEvent = 1200;
constexpr std::uint32_t kLastWindowFirstEvent = 1299;

void notifyDisplayChange()
{
    // The callback is a plain function without an object, so it looks up the application each time
    // and does nothing when none is attached.
    if (Application* pApplication = Application::getApplication())
    {
        EventData data;
        pApplication->sendEvent(eEventAppDisplayChanged, &data);
    }
}
} // namespace

Application::Application()
    : m_powerManager([this] { onSystemSleep(); }, [this] { onSystemWake(); })
    , m_pAccelerators(std::make_unique<AcceleratorManagerImplMap>())
{
    setDragDropDelegate(std::make_unique<WindowingDragDropDelegate>());
    // m_pImpl is assigned only when this call returns, so the implementation must not call back
    // into methods that use it while it is being created.
    m_pImpl = DETAIL::createImplApplication(*this);
    DisplayManager::s_pfnNotifyApplication = &notifyDisplayChange;
}

Application::~Application()
{
    // The member becomes null before the deletion starts, so code reached from the
    // implementation's destructor does not find a pointer to a dying object.
    delete std::exchange(m_pImpl, nullptr);
    DisplayManager::s_pfnNotifyApplication = nullptr;
}

Application* Application::getApplication()
{
    AppModule* pModule = AppModule::getCurrentModule();
    // Also null when the attached application is of another class.
    return pModule ? dynamic_cast<Application*>(pModule->getApplication()) : nullptr;
}

bool Application::sendEvent(std::uint32_t uId, EventData* pData)
{
    // Remembering the old state keeps events sent while a quit is already pending from posting the
    // quit command again.
    const bool bQuitWasPending = m_bQuitPending;
    const bool bHandled = sendWndEvent(uId, pData, WndEventExtra{m_pMainWindow});
    if (!bQuitWasPending && m_bQuitPending)
        m_pImpl->postCommandExecuteEvent(static_cast<int>(CommandEventData::kCommandQuit));
    return bHandled;
}

bool Application::onEvent(std::uint32_t uId, EventData* pData)
{
    if (uId == eEventCommand && pData &&
        static_cast<CommandEventData*>(pData)->uCommand == CommandEventData::kCommandQuit)
    {
        BoolEventData closeQuery;
        // The handler of the close query decides through bValue. On false the main window and the
        // quit flag stay as they are, yet the command still counts as handled.
        onEvent(eEventAppCloseQuery, &closeQuery);
        if (closeQuery.bValue)
        {
            setMainWindow(nullptr);
            m_bQuitPending = true;
        }
        return true;
    }
    return EventTarget::onEvent(uId, pData);
}

bool Application::sendWndEvent(std::uint32_t uId, EventData* pData, const WndEventExtra& extra)
{
    return onWndEvent(uId, pData, extra);
}

bool Application::onWndEvent(std::uint32_t uId, EventData* pData, const WndEventExtra& extra)
{
    // Both ends of the range are included, so 1299 goes to the window first and 1300 straight to
    // onEvent. The application still gets the event if the window answers false.
    if (uId >= kFirstWindowFirstEvent && uId <= kLastWindowFirstEvent && extra.pWindow &&
        extra.pWindow->sendEvent(uId, pData))
        return true;
    return onEvent(uId, pData);
}

bool Application::init()
{
    // No display is no reason not to start.
    DisplayManager::init();
    return true;
}

void Application::deInit(bool)
{
    DisplayManager::deInit();
}

void Application::postQuit()
{
    // Raises the flag without sending the close query that the quit command in onEvent goes
    // through.
    m_bQuitPending = true;
    m_pImpl->postCommandExecuteEvent(static_cast<int>(CommandEventData::kCommandQuit));
}

void Application::executeOnMainThread(std::function<void()> fn)
{
    m_pImpl->executeOnMainThread(std::move(fn));
}

void Application::setMasterTimerTimeout(unsigned uPeriodMs)
{
    m_timerManager.setMasterTimerTimeout(uPeriodMs);
}

unsigned Application::getMasterTimerTimeout() const
{
    return m_timerManager.getMasterTimerTimeout();
}

TimerHandle Application::executeAfter(std::chrono::microseconds delay, std::function<void()> fn)
{
    return m_pImpl->executeAfter(delay, std::move(fn));
}

void Application::cancelTimer(TimerHandle hTimer)
{
    m_pImpl->cancelTimer(hTimer);
}

void Application::setModuleOwner(AppModule* pOwner)
{
    m_pModuleOwner = pOwner;
}

int Application::run()
{
    return -1;
}

std::string Application::getHostName() const
{
    return "Standalone";
}

int Application::getHostVersion() const
{
    return 0;
}

std::string Application::getHostVersionString() const
{
    return {};
}

std::function<void()> Application::timerResponseDelegate()
{
    // Calling an empty function throws, so a caller has to test the result first.
    return {};
}

void Application::onSystemSleep()
{
}

void Application::onSystemWake()
{
}

void Application::setApplicationTitle(const char* pszTitle)
{
    // A null title becomes an empty one, because a std::string must not be assigned a null
    // pointer.
    m_strTitle = pszTitle ? pszTitle : "";
}

void Application::setMainWindow(Window* pWindow)
{
    if (m_pMainWindow == pWindow)
        return;
    // Stored before the notification, so an implementation that asks for the main window gets the
    // new one.
    m_pMainWindow = pWindow;
    m_pImpl->onMainWindowChanged();
}

void Application::setMenu(const HMenuBar& menuBar)
{
    m_menuBar = menuBar;
    m_pImpl->setMenu(m_menuBar);
    // The shortcuts come from a map shared by all menus, not from this bar alone. A key that is
    // already registered takes the new command.
    for (const auto& [uKey, iCommand] : HMenu::s_mapCommandShortcuts)
        m_pAccelerators->add(uKey, iCommand);
}

void Application::addWindow(Window* pWindow)
{
    // Refusing duplicates lets removeWindow stop after erasing one entry.
    if (std::find(s_listWindows.begin(), s_listWindows.end(), pWindow) == s_listWindows.end())
        s_listWindows.push_back(pWindow);
}

void Application::removeWindow(Window* pWindow)
{
    if (auto it = std::find(s_listWindows.begin(), s_listWindows.end(), pWindow);
        it != s_listWindows.end())
        s_listWindows.erase(it);
}

void Application::destroyAllWindows()
{
    // Detached first, so that neither the application nor its implementation is left with a main
    // window that is about to be destroyed.
    if (Application* pApplication = getApplication())
        pApplication->setMainWindow(nullptr);
    // Takes the front entry anew each round, because destroying one window may remove others from
    // the list and would break a kept iterator.
    while (!s_listWindows.empty())
    {
        Window* pWindow = s_listWindows.front();
        s_listWindows.pop_front();
        // A window that deletes itself finds itself no longer in the list.
        if (pWindow->getImpl())
            pWindow->destroy();
    }
}

} // namespace Vel::UIA
