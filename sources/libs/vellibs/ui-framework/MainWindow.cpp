// The application's main window.
#include "ui-framework/MainWindow.h"

#include "ui-framework/Application.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/WindowImpl.h"

namespace Vel::UIA
{

namespace
{
constexpr std::uint32_t kFirstDragEvent = 1300;
constexpr std::uint32_t kLastDragEvent = 1399;

/// Counts the hand-over in the implementation's nesting count while it lasts. The handler
/// may run a modal loop in which the native window goes away: the count is then lowered
/// only on the implementation it was raised on, when the window still has it.
class NestingGuard
{
public:
    explicit NestingGuard(WindowBase& window)
        : m_window(window)
        , m_pImpl(window.getImpl())
    {
        if (m_pImpl)
            m_pImpl->raiseNestingCount();
    }
    ~NestingGuard()
    {
        if (m_pImpl && m_window.getImpl() == m_pImpl)
            m_pImpl->lowerNestingCount();
    }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    WindowBase& m_window;
    DETAIL::WindowImpl* m_pImpl;
};
} // namespace

bool MainWindow::onEvent(std::uint32_t uId, EventData* pData)
{
    Application* pApplication = Application::getApplication();
    if (!pApplication)
        return false;
    const Application::WndEventExtra extra{this};
    switch (uId)
    {
    case eEventWindowClosing:
        if (pApplication->isQuitPending())
            return false;
        pApplication->postQuit();
        return true;
    case eEventWindowShouldClose:
    {
        BoolEventData closeQuery;
        {
            NestingGuard guard(*this);
            pApplication->sendWndEvent(eEventAppCloseQuery, &closeQuery, extra);
        }
        if (pData)
            static_cast<BoolEventData*>(pData)->bValue = closeQuery.bValue;
        return true;
    }
    default:
        if (uId >= kFirstDragEvent && uId <= kLastDragEvent)
        {
            NestingGuard guard(*this);
            return pApplication->sendWndEvent(uId, pData, extra);
        }
        return false;
    }
}

} // namespace Vel::UIA
