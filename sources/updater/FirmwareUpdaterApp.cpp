// The updater's application object.
#include "FirmwareUpdaterApp.h"

#include "FirmwareUpdaterConfig.h"
#include "UpdateWizardMainWidget.h"

#include "gp/Message.h"
#include "ui-framework/AppModule.h"
#include "ui-framework/ApplicationInstanceSingleton.h"
#include "ui-framework/EventData.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/External.h"
#include "ui-framework/HMenu.h"
#include "ui-framework/StandaloneWindow.h"
#include "vwl/StyleSheetManager.h"
#include "vwl/Window.h"

#include <boost/bind/bind.hpp>

#include <memory>

namespace Vel
{

namespace
{

// Builds the updater's user interface from a configuration it only points to, then turns
// application events into calls on that configuration or on the wizard. init runs in a strict
// order: framework, instance check, style sheet, menu, wizard with its first scan, and last the
// window that shows the wizard as its root. The menu's command ids come back through onEvent, and
// the about command reaches the wizard through a callback bound in init. A close query is put to
// the user only while the configuration reports a running update.
constexpr const char* kStyleSheetName = "FirmwareUpdaterStyles.txt";
constexpr const char* kRootId = "FirmwareUpdaterMainWidget";
constexpr const char* kCloseQueryText =
    "An update is currently in progress. Interrupting the update process may damage the "
    "device.\nDo you really want to quit ?";

/// The content area: the wizard's fixed size.
constexpr int kContentWidth = 627;
constexpr int kContentHeight = 335;
/// Titled, closable and minimisable; not resizable.
constexpr std::uint32_t kWindowStyleFixedSize = 0x0001;
/// The compiled resource "ICON" of the window icon.
constexpr int kWindowIconId = 1;

} // namespace

// Only the address is stored and no text or callback is read before init, so the object passed in
// must stay alive; a temporary would not do.
FirmwareUpdaterApp::FirmwareUpdaterApp(const FirmwareUpdaterConfig& config)
    : m_pConfig(&config)
{
}

FirmwareUpdaterApp::~FirmwareUpdaterApp()
{
    m_fnAbout.clear();
}

bool FirmwareUpdaterApp::init()
{
    const FirmwareUpdaterConfig& config = *m_pConfig;
    setApplicationTitle(config.m_strApplicationTitle.c_str());
    if (!VWL::App::init())
        return false;
    // Both early exits come before the menu, wizard and window exist, so there is nothing to take
    // down here. Leaving at this point also keeps a second copy from starting its own scan for the
    // device.
    if (UIA::ApplicationInstanceSingleton::hasConflictingInstance(config.m_strInstanceName))
        return false;

    // A missing or faulty sheet leaves the manager's own look; the window opens either way.
    VWL::StyleSheetManager::get()->loadDefault(kStyleSheetName);

    {
        UIA::HMenuBar bar;
        bar.create();
        UIA::HPopupMenu help;
        help.create(1);
        // The id given here is what onEvent later receives as uCommand; 40000 and 40001 fit an
        // int, so the cast keeps their value.
        help.insertCommandAt(-1, "Visit the Knowledge Base",
                             static_cast<int>(kCommandKnowledgeBase), 0, 0);
        help.insertCommandAt(-1, "Visit Velmora on the web", static_cast<int>(kCommandHomePage), 0,
                             0);
        bar.insertSubMenuAt(-1, "&Help", help);
        setMenu(bar);
    }

    // Twelve strings are matched by position alone, so two swapped arguments would still compile
    // and show up only as wrong texts. The window title and the instance name are not among them.
    auto spWizard = std::make_shared<UpdateWizardMainWidget>(
        config.m_strProductName, config.m_strProductCode, config.m_strSecondProductCode,
        config.m_strUpdaterName, config.m_strApplicationTitle, config.m_strRightsNotice,
        config.m_strVersion, config.m_strCredit1, config.m_strCredit2, config.m_strCredit3,
        config.m_strCredit4, config.m_strEmpty);
    // The bind stores a copy of the shared pointer, so the wizard outlives this function's local
    // variable and the about command needs no check for a wizard that is gone.
    m_fnAbout = boost::bind(&UpdateWizardMainWidget::showAbout, spWizard);
    // The first scan for the controller runs here, before the window exists.
    spWizard->run(config.m_fnConnectInNormalMode, config.m_fnResetIntoUpdateMode,
                  config.m_fnConnectInUpdateMode, config.m_fnPerformUpdate,
                  config.m_fnGetDeviceInfo);

    auto* pWindow = new VWL::Window<UIA::StandaloneWindow>;
    pWindow->setAutoDelete(true);
    // The root goes in before create: on eEventWindowCreated the window sizes, lays out and paints
    // its tree, which should already hold the wizard.
    pWindow->setRoot(spWizard, kRootId);

    UIA::WindowBase::CreateData data;
    data.setTitle(config.m_strWindowTitle.c_str());
    data.rect = {0, 0, kContentWidth, kContentHeight};
    // Or-ed in, so that flags already present in data are kept.
    data.uGivenFields |= UIA::WindowBase::CreateData::kSizeGiven;
    data.uStyle = kWindowStyleFixedSize;
    pWindow->create(data);
    pWindow->setWindowIcon(UIA::AppModule::getCurrentModule(), kWindowIconId);
    pWindow->show(true);
    return true;
}

void FirmwareUpdaterApp::deInit(bool bInitResult)
{
    VWL::App::deInit(bInitResult);
}

bool FirmwareUpdaterApp::onEvent(std::uint32_t uId, UIA::EventData* pData)
{
    // Each cast relies on the event id to tell the payload's type. An event without payload skips
    // both branches and goes to the base class, as do commands not listed here.
    if (uId == UIA::eEventAppCloseQuery && pData)
        return onCloseQuery(*static_cast<UIA::BoolEventData*>(pData));
    if (uId == UIA::eEventCommand && pData)
    {
        switch (static_cast<UIA::CommandEventData*>(pData)->uCommand)
        {
        case kCommandKnowledgeBase:
            // A page that cannot be opened is not the user's problem here.
            UIA::External::openURL(kKnowledgeBaseUrl);
            return true;
        case kCommandHomePage:
            UIA::External::openURL(kHomePageUrl);
            return true;
        // Depends on init having bound the callback, because calling an empty boost::function
        // throws.
        case UIA::CommandEventData::kCommandAbout:
            m_fnAbout();
            return true;
        default:
            break;
        }
    }
    return VWL::App::onEvent(uId, pData);
}

bool FirmwareUpdaterApp::onCloseQuery(UIA::BoolEventData& closeQuery)
{
    if (!m_pConfig->m_fnIsUpdateRunning())
        return VWL::App::onEvent(UIA::eEventAppCloseQuery, &closeQuery);
    // The update is not asked about again after the answer, so the choice also holds if the update
    // ends while the question is open.
    const GP::Message::eButton eAnswer =
        GP::Message::show(kCloseQueryText, GP::Message::eYesNo, GP::Message::eButtonNo,
                          GP::Message::eIconInformation, nullptr);
    // Anything but Yes counts as No and sets bValue to false, which refuses the close. Yes
    // notifies the product and leaves bValue as it arrived. The base class is not consulted in
    // either case.
    if (eAnswer == GP::Message::eButtonYes)
        m_pConfig->m_fnApplicationCloseRequest();
    else
        closeQuery.bValue = false;
    return true;
}

} // namespace Vel
