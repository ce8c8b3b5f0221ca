// The implementation of a standalone top-level window on GTK.
#pragma once

#include "ui-framework/linux/WindowImpl.h"

namespace Vel::UIA::GTK
{

/// What `DETAIL::createStandaloneWindowImpl` makes: a window with a view that may go full
/// screen unless it is of fixed size.
class StandaloneWindowImpl : public WindowImpl
{
public:
    explicit StandaloneWindowImpl(WindowBase& window);

    void createWindowAndAttach(const WindowCreateData& createData, int iWindowClass) override;
    /// Full screen, then 1000003; nothing for a fixed-size window or one already there.
    void setFullScreenMode(const GP::Point& size) override;
    bool isFullScreenMode() const override;
    /// Back from full screen, then 1000003.
    void resetFullScreenMode() override;

    bool getFullScreenAllowed() const { return m_bFullScreenAllowed; }

private:
    bool m_bFullScreenAllowed = false;
    /// Asked for and not undone; GDK reports the state only once a window manager has
    /// applied it.
    bool m_bFullScreenAsked = false;
};

} // namespace Vel::UIA::GTK
