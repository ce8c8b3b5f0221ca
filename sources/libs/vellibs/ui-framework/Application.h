// The application object: application-level events, the close query, the master timer,
// the menu bar and deferred calls on the main thread.
#pragma once

#include "ui-framework/EventTarget.h"
#include "ui-framework/EventTimerManager.h"
#include "ui-framework/HMenu.h"
#include "ui-framework/IApplication.h"
#include "ui-framework/PowerManager.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace Vel::UIA
{

class AcceleratorManagerImpl;
class Window;
class WindowBase;

namespace DETAIL
{
class ImplApplication;
} // namespace DETAIL

/// A program derives its application from this one and attaches an instance to its module.
/// Main thread only, except `executeAfter`, `cancelTimer` and `executeOnMainThread`.
class Application : public EventTarget, public IApplication
{
public:
    /// The window an application-level event concerns; may be null.
    struct WndEventExtra
    {
        WindowBase* pWindow = nullptr;
    };

    /// Display changes reach it as 10005 once the display list has refreshed.
    Application();
    /// Deletes the platform half first, which cancels the delayed calls still pending.
    ~Application() override;

    /// The current module's application, when it is one of these; else null.
    static Application* getApplication();

    /// Delivers through `onWndEvent` with the main window as extra; when the event makes a
    /// quit pending, the platform's terminate path follows on a later turn of the main loop.
    bool sendEvent(std::uint32_t uId, EventData* pData) override;
    /// A 'quit' command asks the close query (10002) through this very operation and, when
    /// nobody vetoes, drops the main-window link and makes the quit pending; it always
    /// counts as handled. Everything else is not handled.
    bool onEvent(std::uint32_t uId, EventData* pData) override;
    /// Calls `onWndEvent`; windows pass their application-level events this way.
    bool sendWndEvent(std::uint32_t uId, EventData* pData, const WndEventExtra& extra);
    /// Commands, menu validation and menu opening (1200 to 1299) go to the extra's window
    /// first; what it leaves, and every other event, goes to `onEvent`.
    virtual bool onWndEvent(std::uint32_t uId, EventData* pData, const WndEventExtra& extra);

    /// Starts the display list; always true here, a derived application adds its checks.
    bool init() override;
    /// Stops the display list.
    void deInit(bool bInitResult) override;
    /// Makes the quit pending and ends the application through the terminate path, which
    /// then asks nothing.
    void postQuit() override;
    void executeOnMainThread(std::function<void()> fn) override;
    void setMasterTimerTimeout(unsigned uPeriodMs) override;
    unsigned getMasterTimerTimeout() const override;
    TimerHandle executeAfter(std::chrono::microseconds delay, std::function<void()> fn) override;
    void cancelTimer(TimerHandle hTimer) override;
    void setModuleOwner(AppModule* pOwner) override;
    /// -1: the platform's own loop runs the program.
    int run() override;

    virtual std::string getHostName() const;
    virtual int getHostVersion() const;
    virtual std::string getHostVersionString() const;
    /// An empty callback.
    virtual std::function<void()> timerResponseDelegate();
    virtual void onSystemSleep();
    virtual void onSystemWake();

    /// A null pointer sets an empty title.
    void setApplicationTitle(const char* pszTitle);
    const std::string& getApplicationTitle() const { return m_strTitle; }
    AppModule* getModuleOwner() const { return m_pModuleOwner; }
    bool isQuitPending() const { return m_bQuitPending; }
    Window* getMainWindow() const { return m_pMainWindow; }
    /// Tells the platform half, which installs the menu bar into a new main window.
    void setMainWindow(Window* pWindow);

    /// Keeps a copy of the bar, installs it natively and copies the recorded shortcuts into
    /// the accelerator map.
    void setMenu(const HMenuBar& menuBar);
    const HMenuBar& getMenuBar() const { return m_menuBar; }
    AcceleratorManagerImpl& getAccelerators() const { return *m_pAccelerators; }
    EventTimerManager& getTimerManager() { return m_timerManager; }
    DETAIL::ImplApplication& getImpl() const { return *m_pImpl; }

    /// The process-wide list of framework windows, in the order they were added.
    static void addWindow(Window* pWindow);
    /// Removes the first entry of the window, if any.
    static void removeWindow(Window* pWindow);
    /// Drops the main-window link, then takes each window out of the list and destroys
    /// the native window of those that still have one.
    static void destroyAllWindows();
    static const std::list<Window*>& getWindows() { return s_listWindows; }

private:
    static inline std::list<Window*> s_listWindows;

    DETAIL::ImplApplication* m_pImpl = nullptr;
    AppModule* m_pModuleOwner = nullptr;
    std::string m_strTitle;
    Window* m_pMainWindow = nullptr;
    bool m_bQuitPending = false;
    PowerManager m_powerManager;
    HMenuBar m_menuBar;
    std::unique_ptr<AcceleratorManagerImpl> m_pAccelerators;
    EventTimerManager m_timerManager;
};

} // namespace Vel::UIA
