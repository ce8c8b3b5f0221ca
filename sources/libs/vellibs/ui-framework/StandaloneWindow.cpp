// A top-level application window that makes its own platform half.
#include "ui-framework/StandaloneWindow.h"

#include "ui-framework/Application.h"
#include "ui-framework/WindowImpl.h"

namespace Vel::UIA
{

StandaloneWindow::~StandaloneWindow()
{
    Application::removeWindow(this);
    // A window that deletes itself after its close button would leave the link dangling,
    // and the application's next event would go to it.
    if (Application* pApplication = Application::getApplication();
        pApplication && pApplication->getMainWindow() == this)
        pApplication->setMainWindow(nullptr);
    setImpl(nullptr);
}

void StandaloneWindow::create(const CreateData& createData)
{
    DETAIL::WindowImpl* pImpl = DETAIL::createStandaloneWindowImpl(*this);
    setImpl(pImpl);
    pImpl->createWindowAndAttach(createData, 0);
    Application::addWindow(this);
    if (Application* pApplication = Application::getApplication())
        pApplication->setMainWindow(this);
}

} // namespace Vel::UIA
