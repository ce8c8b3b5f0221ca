// A GTK window implementation that builds its native window from the create data.
#pragma once

#include "ui-framework/linux/WindowImplBase.h"

namespace Vel::UIA::GTK
{

/// Builds the GtkWindow: a vertical box holding the empty menu slot, then the view (or,
/// without a view, the window alone with a delegate of its own for the window events).
class WindowImpl : public WindowImplBase
{
public:
    explicit WindowImpl(WindowBase& window);
    ~WindowImpl() override;

    /// The native window of the create data; 1000000 once it exists. `bEmbedView` false
    /// makes a window without view, whose window events go through a delegate.
    void createWindow(const WindowCreateData& createData, int iWindowClass, bool bEmbedView);
    void createWindowAndAttach(const WindowCreateData& createData, int iWindowClass) override;
    void destroy() override;

    /// The delegate of a window without view stops sending.
    void detachDelegate();
    bool hasDelegate() const { return m_bDelegate; }

private:
    bool m_bDelegate = false;
};

} // namespace Vel::UIA::GTK
