// The widget library's application class.
#pragma once

#include "ui-framework/Application.h"

namespace Vel::VWL
{

/// The base of a widget program's application object; it adds nothing to the framework's.
class App : public UIA::Application
{
public:
    App() = default;
    ~App() override = default;
};

} // namespace Vel::VWL
