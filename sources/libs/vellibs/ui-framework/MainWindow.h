// The application's main window: its close and drag handling belong to the application.
#pragma once

#include "ui-framework/Window.h"

namespace Vel::UIA
{

/// Until the application object exists, a main window handles no events of its own.
class MainWindow : public Window
{
public:
    MainWindow() = default;
};

} // namespace Vel::UIA
