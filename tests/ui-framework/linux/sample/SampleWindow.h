// The sample program's window: paints its back buffer on the master timer.
#pragma once

#include "ui-framework/Picture.h"
#include "ui-framework/StandaloneWindow.h"

namespace Vel::Sample
{

/// Left half red, right half blue, redrawn on every tick; "painted" goes to standard output
/// once the first paint has put the back buffer on the screen.
class SampleWindow : public UIA::StandaloneWindow
{
public:
    static constexpr int kWidth = 627;
    static constexpr int kHeight = 335;

    bool onEvent(std::uint32_t uId, UIA::EventData* pData) override;

private:
    void paintBackBuffer();

    UIA::Picture m_picture;
    bool m_bPainted = false;
};

} // namespace Vel::Sample
