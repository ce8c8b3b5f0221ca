// The sample program's application.
#include "SampleApplication.h"

#include "SampleWindow.h"
#include "gp/Message.h"
#include "ui-framework/ApplicationInstanceSingleton.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/HMenu.h"
#include "ui-framework/KeyCodes.h"

#include <cstdio>

namespace Vel::Sample
{

namespace
{
// Writes one line, with the number appended unless it is 0. The flush is needed because standard
// output is fully buffered on a pipe, and a reader there would otherwise wait.
void say(const char* pszLine, unsigned uValue = 0)
{
    if (uValue)
        std::printf("%s %u\n", pszLine, uValue);
    else
        std::puts(pszLine);
    std::fflush(stdout);
}
} // namespace

// Returns false if the base class fails or another copy runs. The instance check comes before the
// menu and window, so a second copy builds neither.
bool SampleApplication::init()
{
    setApplicationTitle("UIA Sample");
    if (!Application::init())
        return false;
    if (UIA::ApplicationInstanceSingleton::hasConflictingInstance("uia_sample"))
        return false;

    UIA::HMenuBar bar;
    bar.create();
    UIA::HPopupMenu help;
    help.create(1);
    help.insertCommandAt(-1, "Visit the Knowledge Base", 40000, 0, 0);
    help.insertCommandAt(-1, "Visit Velmora on the web", 40001, 0, 0);
    help.insertCommandAt(-1, "Save", 40010, 0, UIA::eModifierCommand | UIA::eModifierShift | 'S');
    help.insertCommandAt(-1, "Refresh", 40011, 0, UIA::eModifierCommand | UIA::functionKey(5));
    bar.insertSubMenuAt(-1, "&Help", help);
    setMenu(bar);

    auto* pWindow = new SampleWindow;
    // No pointer to the window is kept here, so it has to delete itself when it closes.
    pWindow->setAutoDelete(true);
    UIA::WindowBase::CreateData data;
    data.setTitle("UIA Sample");
    // Added with OR so that flags already set in the data survive.
    data.uGivenFields |= UIA::WindowBase::CreateData::kSizeGiven;
    data.uStyle = 0x0001;
    data.rect = {0, 0, SampleWindow::kWidth, SampleWindow::kHeight};
    pWindow->create(data);
    pWindow->show(true);
    return true;
}

// Answers the close query itself and passes everything else on to the base class after logging it.
// bValue is changed only for a veto.
bool SampleApplication::onEvent(std::uint32_t uId, UIA::EventData* pData)
{
    if (uId == UIA::eEventAppCloseQuery)
    {
        say("close query");
        // Without m_bAsk no box opens. With it, any result other than Yes vetoes.
        if (m_bAsk && GP::Message::show("Quit the sample?", GP::Message::eYesNo,
                                        GP::Message::eButtonNo, GP::Message::eIconInformation,
                                        "Quit the sample") != GP::Message::eButtonYes)
            static_cast<UIA::BoolEventData*>(pData)->bValue = false;
        return true;
    }
    if (uId == UIA::eEventCommand)
        say("command", static_cast<UIA::CommandEventData*>(pData)->uCommand);
    if (uId == UIA::eEventAppActive)
        say("active");
    if (uId == UIA::eEventAppInactive)
        say("inactive");
    return Application::onEvent(uId, pData);
}

} // namespace Vel::Sample
