// A top-level application window that makes its own platform half.
#include "ui-framework/StandaloneWindow.h"

#include "ui-framework/WindowImpl.h"

namespace Vel::UIA
{

void StandaloneWindow::create(const CreateData& createData)
{
    DETAIL::WindowImpl* pImpl = DETAIL::createStandaloneWindowImpl(*this);
    setImpl(pImpl);
    pImpl->createWindowAndAttach(createData, 0);
}

} // namespace Vel::UIA
