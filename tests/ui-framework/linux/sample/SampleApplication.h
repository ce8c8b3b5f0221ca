// The sample program's application: one window, a Help menu, a close query that may ask.
#pragma once

#include "ui-framework/Application.h"

namespace Vel::Sample
{

/// Writes what it is asked on standard output ("command <id>", "close query", "active",
/// "inactive"). With
/// `bAsk` the close query asks through a message box titled "Quit the sample"; No vetoes.
class SampleApplication : public UIA::Application
{
public:
    explicit SampleApplication(bool bAsk)
        : m_bAsk(bAsk)
    {
    }

    bool init() override;
    bool onEvent(std::uint32_t uId, UIA::EventData* pData) override;

private:
    bool m_bAsk;
};

} // namespace Vel::Sample
