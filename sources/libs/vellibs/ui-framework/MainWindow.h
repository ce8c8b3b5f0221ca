// The application's main window: its close and drag handling belong to the application.
#pragma once

#include "ui-framework/Window.h"

namespace Vel::UIA
{

class MainWindow : public Window
{
public:
    MainWindow() = default;

    /// Closing (1000001) ends the program through `postQuit` unless a quit is pending;
    /// should-close (1000012) asks the application's close query (10002) and answers with
    /// it; drag and drop (1300 to 1399) goes to the application. Each goes with this window
    /// as the extra. Nothing is handled without an application object.
    bool onEvent(std::uint32_t uId, EventData* pData) override;
};

} // namespace Vel::UIA
