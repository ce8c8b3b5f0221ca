// A top-level application window that makes its own platform half.
#pragma once

#include "ui-framework/MainWindow.h"

namespace Vel::UIA
{

class StandaloneWindow : public MainWindow
{
public:
    StandaloneWindow() = default;
    /// Leaves the application's window list, drops the application's main-window link when
    /// it is this window, then deletes the implementation.
    ~StandaloneWindow() override;

    /// Makes the platform half and lets it build and attach the native window (window class
    /// 0), then joins the application's window list and becomes its main window. The half
    /// is stored first, so the events of the building reach a created window. A second call
    /// replaces the first half.
    void create(const CreateData& createData);
};

} // namespace Vel::UIA
