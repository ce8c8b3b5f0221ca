// The application object on the fake platform half: the close query, event routing, the
// accelerator map, deferred calls and the window list.
#include "ui-framework/Application.h"

#include "ApplicationTestSupport.h"
#include "WindowTestSupport.h"
#include "fake/FakeDisplayPlatform.h"
#include "fake/FakeExternal.h"
#include "fake/FakeImplApplication.h"
#include "ui-framework/AcceleratorManagerImplMap.h"
#include "ui-framework/DisplayManager.h"
#include "ui-framework/External.h"
#include "ui-framework/IDragDropDelegate.h"
#include "ui-framework/KeyCodes.h"
#include "ui-framework/WindowImpl.h"
#include "ui-framework/WindowingDragDropDelegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using namespace Vel::UIA;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Vel::UIA::Test::CurrentModuleScope;
using Vel::UIA::Test::Log;
using Vel::UIA::Test::RecordingApplication;
using Vel::UIA::Test::RecordingModule;
using Vel::UIA::Test::RecordingWindow;

namespace
{

constexpr std::uint32_t kQuit = CommandEventData::kCommandQuit;

/// A current module with an attached recording application, as a running program has.
class ApplicationTest : public ::testing::Test
{
protected:
    // The module is already current when this body runs, because m_scope is initialised before it.
    // attachApplication() gets a raw pointer that the fixture never deletes, and getLatest() is
    // read last, once the application and its platform half exist.
    ApplicationTest()
        : m_scope(&m_module)
    {
        m_pApplication = new RecordingApplication(m_log);
        m_module.attachApplication(m_pApplication);
        m_pImpl = Fake::ImplApplication::getLatest();
    }
    // This body runs before any member is destroyed, so the fixture's module is still the current
    // one while the windows go. The window list is static: an entry left in it would still be
    // there for the next test.
    ~ApplicationTest() override { Application::destroyAllWindows(); }

    // The command goes through sendEvent(), so the main window, if there is one, is offered it
    // before the application. The result tells whether either of them handled it.
    bool sendCommand(std::uint32_t uCommand)
    {
        CommandEventData command;
        command.uCommand = uCommand;
        return m_pApplication->sendEvent(eEventCommand, &command);
    }

    static RecordingWindow::CreateData createData()
    {
        RecordingWindow::CreateData data;
        data.rect = {0, 0, 627, 335};
        return data;
    }

    // The order of these three members matters. The module keeps a reference to the log and the
    // scope points the current-module link at the module, so destruction in reverse restores the
    // link first and ends the log last. The application's destructor writes to the log too.
    Log m_log;
    RecordingModule m_module{m_log};
    CurrentModuleScope m_scope;
    // Not owned here. Both pointers dangle once a test has called m_module.destroyApplication(),
    // so nothing may go through them after that.
    RecordingApplication* m_pApplication = nullptr;
    Fake::ImplApplication* m_pImpl = nullptr;
};

/// An application that is not a framework `Application`.
class PlainApplication : public IApplication
{
public:
    void setModuleOwner(AppModule*) override {}
    int run() override { return 0; }
    bool init() override { return true; }
    void deInit(bool) override {}
    void postQuit() override {}
    void executeOnMainThread(std::function<void()>) override {}
    void setMasterTimerTimeout(unsigned) override {}
    unsigned getMasterTimerTimeout() const override { return 0; }
    TimerHandle executeAfter(std::chrono::microseconds, std::function<void()>) override
    {
        return 0;
    }
    void cancelTimer(TimerHandle) override {}
};

} // namespace

TEST_F(ApplicationTest, GetApplicationIsTheModulesApplicationWhenItIsOne)
{
    EXPECT_EQ(Application::getApplication(), m_pApplication);
    Log log;
    RecordingModule other(log);
    // This one attaches like any other application but does not derive from Application, so
    // getApplication() has to answer null instead of a pointer of the wrong type.
    other.attachApplication(new PlainApplication);
    CurrentModuleScope scope(&other);
    EXPECT_EQ(Application::getApplication(), nullptr);
    // The scopes nest and are destroyed in reverse, `none` before `scope`, so each puts back the
    // link it saved and the fixture's module is current again at the end.
    CurrentModuleScope none(nullptr);
    EXPECT_EQ(Application::getApplication(), nullptr);
}

TEST_F(ApplicationTest, AnUnvetoedQuitMakesTheQuitPendingAndTerminatesOnce)
{
    RecordingWindow window;
    window.create(createData());
    ASSERT_EQ(m_pApplication->getMainWindow(), &window);

    EXPECT_TRUE(sendCommand(kQuit));
    // The application sees the command first and asks the close query while handling it. The
    // window was offered the command before that, but its m_handled set is empty, so it passed it
    // on.
    EXPECT_THAT(m_pApplication->m_collEvents, ElementsAre(eEventCommand, eEventAppCloseQuery));
    EXPECT_TRUE(m_pApplication->isQuitPending());
    EXPECT_EQ(m_pApplication->getMainWindow(), nullptr);
    // The entries are counted, not matched as a whole list, because creating the window has
    // already logged a "mainWindow" call on the platform half.
    EXPECT_EQ(std::count(m_pImpl->m_collCalls.begin(), m_pImpl->m_collCalls.end(), "post quit"), 1);

    EXPECT_TRUE(sendCommand(kQuit));
    EXPECT_EQ(std::count(m_pImpl->m_collCalls.begin(), m_pImpl->m_collCalls.end(), "post quit"), 1)
        << "a quit already pending schedules nothing more";
}

TEST_F(ApplicationTest, AVetoedQuitChangesNothingAndStillCountsAsHandled)
{
    RecordingWindow window;
    window.create(createData());
    // With this flag RecordingApplication::onEvent() sets the close query's bValue to false, which
    // is how a veto is expressed.
    m_pApplication->m_bVeto = true;
    // Drops the "mainWindow" call that create() logged, so that an empty list below means the
    // vetoed quit never reached the platform half.
    m_pImpl->m_collCalls.clear();

    EXPECT_TRUE(sendCommand(kQuit));
    EXPECT_FALSE(m_pApplication->isQuitPending());
    EXPECT_EQ(m_pApplication->getMainWindow(), &window);
    EXPECT_THAT(m_pImpl->m_collCalls, IsEmpty());
}

TEST_F(ApplicationTest, PostQuitIsPendingAtOnceAndAsksNothing)
{
    // Unlike the quit command, postQuit() sends no close query, so a veto has no say here: the
    // quit is pending as soon as the call returns.
    m_pApplication->postQuit();
    EXPECT_TRUE(m_pApplication->isQuitPending());
    EXPECT_THAT(m_pImpl->m_collCalls, ElementsAre("post quit"));
    EXPECT_THAT(m_pApplication->m_collEvents, IsEmpty());
}

TEST_F(ApplicationTest, CommandsGoToTheExtrasWindowFirstAndOtherEventsStraightToTheApplication)
{
    struct tCase
    {
        std::uint32_t uId;
        bool bWindowHandles;
        bool bWindowAsked;
        bool bApplicationAsked;
    };
    // The command and menu ids are offered to the window first and reach the application only if
    // the window leaves them. The last two rows set bWindowHandles and still expect the window not
    // to be asked, which shows that the routing goes by the event id and not by the window's
    // answer.
    const tCase collCases[] = {
        {eEventCommand, true, true, false},          {eEventCommand, false, true, true},
        {eEventValidateMenuItem, true, true, false}, {eEventMenuOpens, false, true, true},
        {eEventDragOver, true, false, true},         {eEventAppActive, true, false, true},
    };
    for (const tCase& testCase : collCases)
    {
        // A new window for each case, never created, so its event list starts empty and holds no
        // eEventWindowCreated that would look like a routed event.
        RecordingWindow window;
        if (testCase.bWindowHandles)
            window.m_handled.insert(testCase.uId);
        m_pApplication->m_collEvents.clear();
        CommandEventData data;
        data.uCommand = 40000;
        // The extra names the window directly. None is the application's main window here, so the
        // routing under test depends on the extra alone.
        m_pApplication->sendWndEvent(testCase.uId, &data, {&window});
        EXPECT_EQ(!window.m_collEvents.empty(), testCase.bWindowAsked) << testCase.uId;
        EXPECT_EQ(!m_pApplication->m_collEvents.empty(), testCase.bApplicationAsked)
            << testCase.uId;
    }
}

TEST_F(ApplicationTest, SendEventNamesTheMainWindow)
{
    RecordingWindow window;
    window.create(createData());
    window.m_handled.insert(eEventCommand);
    EXPECT_TRUE(sendCommand(40001));
    // The first entry comes from create(); the second shows that sendEvent() filled in the main
    // window as the extra. As the window handled the command, the application records nothing.
    EXPECT_THAT(window.m_collEvents, ElementsAre(eEventWindowCreated, eEventCommand));
    EXPECT_THAT(m_pApplication->m_collEvents, IsEmpty());
}

TEST_F(ApplicationTest, TheFixedAnswersOfTheBaseApplication)
{
    m_pApplication->setApplicationTitle("PELMAR Q7 R3 UPDATER");
    EXPECT_EQ(m_pApplication->getApplicationTitle(), "PELMAR Q7 R3 UPDATER");
    // A null title is accepted and stored as an empty title; it does not leave the former one in
    // place.
    m_pApplication->setApplicationTitle(nullptr);
    EXPECT_EQ(m_pApplication->getApplicationTitle(), "");
    EXPECT_EQ(m_pApplication->getHostName(), "Standalone");
    EXPECT_EQ(m_pApplication->getHostVersion(), 0);
    EXPECT_EQ(m_pApplication->getHostVersionString(), "");
    EXPECT_EQ(m_pApplication->run(), -1);
    EXPECT_FALSE(m_pApplication->timerResponseDelegate());
    EXPECT_EQ(m_pApplication->getMasterTimerTimeout(), 40u);
    // The setter writes through to the timer manager, which is why the new value of 20 is read
    // from there and not from the application that answered 40 before.
    m_pApplication->setMasterTimerTimeout(20);
    EXPECT_EQ(m_pApplication->getTimerManager().getMasterTimerTimeout(), 20u);
    EXPECT_EQ(m_pApplication->getModuleOwner(), &m_module);
}

TEST_F(ApplicationTest, SetMenuCopiesTheRecordedShortcutsIntoTheAcceleratorMap)
{
    // Modifiers and key are combined into one number, which is the key of both maps. A lookup has
    // to carry exactly the same modifiers to find the command.
    const std::uint32_t uSave = eModifierCommand | eModifierShift | 'S';
    HMenu::s_mapCommandShortcuts[uSave] = 5000;
    HMenu::s_mapCommandShortcuts[eModifierCommand | 'Q'] = static_cast<std::int32_t>(kQuit);
    // An empty menu bar is enough: the shortcuts are taken from the static map of HMenu, filled by
    // hand above, and not from the bar passed in.
    m_pApplication->setMenu(HMenuBar());
    EXPECT_THAT(m_pImpl->m_collCalls, ElementsAre("setMenu"));
    EXPECT_EQ(m_pApplication->getAccelerators().getCommand(uSave), 5000);
    EXPECT_EQ(m_pApplication->getAccelerators().getCommand(eModifierCommand | 'Q'),
              static_cast<std::int32_t>(kQuit));
    // The map is static and outlives the fixture, so its entries would otherwise turn up in the
    // next test that sets a menu.
    HMenu::s_mapCommandShortcuts.clear();
}

TEST_F(ApplicationTest, DelayedCallsForwardToThePlatformHalfAndEndWithIt)
{
    int iRuns = 0;
    // Handles count up from 0 here, so 0 is a valid handle and must not be taken for a failure.
    EXPECT_EQ(m_pApplication->executeAfter(std::chrono::microseconds(10), [&] { ++iRuns; }), 0u);
    EXPECT_EQ(m_pApplication->executeAfter(std::chrono::microseconds(10), [&] { iRuns += 10; }),
              1u);
    // Cancelling handle 0 removes the call that adds 1. The delayed call adding 10 and the
    // main-thread call adding 100 remain, so runPending() reports 2 and iRuns ends at 110.
    m_pApplication->cancelTimer(0);
    m_pApplication->executeOnMainThread([&] { iRuns += 100; });
    EXPECT_EQ(m_pImpl->runPending(), 2u);
    EXPECT_EQ(iRuns, 110);

    // Leaves a call waiting on purpose, so that the application is destroyed with work still
    // queued.
    m_pApplication->executeAfter(std::chrono::microseconds(10), [] {});
    m_module.destroyApplication();
    EXPECT_EQ(Fake::ImplApplication::getLatest(), nullptr) << "the platform half went first";
}

TEST(AcceleratorManagerImplMap, AKeypadKeyFallsBackToItsMainKeyboardTwin)
{
    AcceleratorManagerImplMap map;
    map.add(eModifierCommand | '5', 7);
    // Both adds use the same modifiers and key, so there is one entry and the later command, 8,
    // replaces 7.
    map.add(eModifierCommand | '5', 8);
    map.add(eModifierCommand | keypadKey('6'), 9);
    EXPECT_EQ(map.getCommand(eModifierCommand | '5'), 8) << "the second add overwrites";
    // Keypad 5 has no entry of its own, so the lookup is repeated with the main '5' under the same
    // modifier and gives 8. Keypad 6 has its own entry and gives 9 without any fallback.
    EXPECT_EQ(map.getCommand(eModifierCommand | keypadKey('5')), 8);
    EXPECT_EQ(map.getCommand(eModifierCommand | keypadKey('6')), 9);
    EXPECT_EQ(map.getCommand(eModifierCommand | '6'), 0) << "no fallback the other way";
    // The modifier is part of the key, so a bare '5' finds nothing. An answer of 0 means that no
    // command is assigned.
    EXPECT_EQ(map.getCommand('5'), 0);
    map.removeAll();
    EXPECT_EQ(map.getCommand(eModifierCommand | '5'), 0);
}

TEST(External, OpenURLRefusesANullAddressWithoutAskingThePlatform)
{
    // The list of opened addresses is static in the fake, so it is emptied before its content can
    // prove anything.
    Fake::External::s_collOpened.clear();
    EXPECT_FALSE(External::openURL(nullptr));
    EXPECT_THAT(Fake::External::s_collOpened, IsEmpty());
    EXPECT_TRUE(External::openURL("https://example.org/"));
    EXPECT_THAT(Fake::External::s_collOpened, ElementsAre("https://example.org/"));
}

TEST_F(ApplicationTest, CreateJoinsTheWindowListOnceAndBecomesTheMainWindow)
{
    RecordingWindow first;
    first.create(createData());
    RecordingWindow second;
    second.create(createData());
    EXPECT_THAT(Application::getWindows(), ElementsAre(&first, &second));
    // Each create() takes over the main window link, so the last window created holds it, and the
    // platform half is told both times.
    EXPECT_EQ(m_pApplication->getMainWindow(), &second);
    EXPECT_THAT(m_pImpl->m_collCalls, ElementsAre("mainWindow", "mainWindow"));

    // Adding a listed window again neither duplicates nor moves it, and the second removal below
    // finds nothing and does no harm.
    Application::addWindow(&first);
    EXPECT_THAT(Application::getWindows(), ElementsAre(&first, &second));
    Application::removeWindow(&first);
    Application::removeWindow(&first);
    EXPECT_THAT(Application::getWindows(), ElementsAre(&second));
}

TEST_F(ApplicationTest, AMainWindowThatDeletesItselfDropsTheLink)
{
    // Allocated with new because a window with auto delete set deletes itself; a window on the
    // stack must not have it set. After destroy() the pointer dangles and is not used again.
    auto* pWindow = new RecordingWindow;
    pWindow->setAutoDelete(true);
    pWindow->create(createData());
    ASSERT_EQ(m_pApplication->getMainWindow(), pWindow);

    // The close button's path: the native view goes, the window object deletes itself.
    pWindow->destroy();
    EXPECT_EQ(m_pApplication->getMainWindow(), nullptr);
    EXPECT_THAT(Application::getWindows(), IsEmpty());
    // The next application event names no window that is gone.
    EXPECT_FALSE(sendCommand(40000));
}

TEST_F(ApplicationTest, AnotherWindowGoingAwayKeepsTheMainWindowLink)
{
    RecordingWindow mainWindow;
    mainWindow.create(createData());
    {
        RecordingWindow other;
        other.create(createData());
        // Creating `other` made it the main window. Handing the link back before the block ends
        // means its destructor has to leave a link that names another window alone.
        m_pApplication->setMainWindow(&mainWindow);
    }
    EXPECT_EQ(m_pApplication->getMainWindow(), &mainWindow);
    EXPECT_THAT(Application::getWindows(), ElementsAre(&mainWindow));
}

TEST_F(ApplicationTest, DestroyAllWindowsEmptiesTheListAndDestroysTheNativeWindows)
{
    int iDeleted = 0;
    auto* pSelfDeleting = new RecordingWindow(&iDeleted);
    pSelfDeleting->setAutoDelete(true);
    pSelfDeleting->create(createData());
    RecordingWindow kept;
    kept.create(createData());
    // This window is listed but has no native window, so destroyAllWindows() has to get rid of the
    // entry without relying on a native window going away.
    RecordingWindow neverCreated;
    Application::addWindow(&neverCreated);

    Application::destroyAllWindows();
    EXPECT_EQ(iDeleted, 1);
    // Without auto delete the object stays with its owner, here the stack, and only its native
    // half is destroyed.
    EXPECT_EQ(kept.getImpl(), nullptr);
    EXPECT_THAT(Application::getWindows(), IsEmpty());
    EXPECT_EQ(m_pApplication->getMainWindow(), nullptr);
}

TEST_F(ApplicationTest, ClosingTheMainWindowPostsTheQuitUnlessOneIsPending)
{
    // Never created and never made the main window: it finds the application through the current
    // module.
    MainWindow window;
    EventData closing;
    EXPECT_TRUE(window.sendEvent(eEventWindowClosing, &closing));
    EXPECT_THAT(m_pImpl->m_collCalls, ElementsAre("post quit"));
    // The first closing event has made the quit pending, so the second is answered with false and
    // posts nothing more.
    EXPECT_FALSE(window.sendEvent(eEventWindowClosing, &closing));
    EXPECT_THAT(m_pImpl->m_collCalls, ElementsAre("post quit"));
}

TEST_F(ApplicationTest, ShouldCloseAnswersWithTheCloseQuery)
{
    for (const bool bVeto : {false, true})
    {
        RecordingWindow window;
        window.create(createData());
        m_pApplication->m_bVeto = bVeto;
        // Clears what was recorded before the question, including events from the former pass, so
        // that the close query has to be the only entry.
        m_pApplication->m_collEvents.clear();
        BoolEventData shouldClose;
        // The recording window overrides onEvent: the main window's own handling, called.
        EXPECT_TRUE(window.MainWindow::onEvent(eEventWindowShouldClose, &shouldClose));
        EXPECT_EQ(shouldClose.bValue, !bVeto);
        EXPECT_THAT(m_pApplication->m_collEvents, ElementsAre(eEventAppCloseQuery));
        // The nesting count is raised around the query and has to be back at 0 whichever way the
        // answer went; a missed decrement would leave the window looking busy.
        EXPECT_EQ(window.getImpl()->getNestingCount(), 0) << "lowered again";
        EXPECT_FALSE(m_pApplication->isQuitPending()) << "the close query alone quits nothing";
    }
}

TEST_F(ApplicationTest, DragEventsGoToTheApplicationWithTheWindowAsExtra)
{
    /// Records the extra and the nesting count of the window it names.
    class ExtraProbe : public RecordingApplication
    {
    public:
        using RecordingApplication::RecordingApplication;
        // Overrides onWndEvent() and not onEvent(), because only this call carries the extra that
        // names the window.
        bool onWndEvent(std::uint32_t uId, EventData* pData, const WndEventExtra& extra) override
        {
            pExtraWindow = extra.pWindow;
            // The count is taken during delivery, as it is lowered again before the caller gets
            // control back. A value of -1 stands for no window or no native half.
            iNesting = extra.pWindow && extra.pWindow->getImpl()
                           ? extra.pWindow->getImpl()->getNestingCount()
                           : -1;
            return uId == eEventDragOver || RecordingApplication::onWndEvent(uId, pData, extra);
        }
        WindowBase* pExtraWindow = nullptr;
        std::int32_t iNesting = -1;
    };
    // The probe needs a module of its own, since the window looks up the application of the
    // current one. The window is declared after all of these and so is destroyed while they still
    // exist.
    Log log;
    RecordingModule module(log);
    CurrentModuleScope scope(&module);
    auto* pProbe = new ExtraProbe(log);
    module.attachApplication(pProbe);

    RecordingWindow window;
    window.create(createData());
    DragDropRequestEventData drag;
    EXPECT_TRUE(window.MainWindow::onEvent(eEventDragOver, &drag));
    EXPECT_EQ(pProbe->pExtraWindow, &window);
    EXPECT_EQ(pProbe->iNesting, 1);
    EXPECT_EQ(window.getImpl()->getNestingCount(), 0);
    // The probe claims only eEventDragOver. The drop goes on to the base class, which leaves it,
    // and that answer comes back through the window.
    EXPECT_FALSE(window.MainWindow::onEvent(eEventDrop, &drag));
    EXPECT_FALSE(window.MainWindow::onEvent(eEventWindowPaint, &drag)) << "not the main window's";

    BoolEventData shouldClose;
    window.MainWindow::onEvent(eEventWindowShouldClose, &shouldClose);
    EXPECT_EQ(pProbe->pExtraWindow, &window);
    EXPECT_EQ(pProbe->iNesting, 1) << "raised while the close query is asked";
}

TEST_F(ApplicationTest, BubblingWindowEventsTheWindowLeavesReachTheApplication)
{
    RecordingWindow window;
    window.create(createData());
    KeyEventData key;
    m_pApplication->m_handled.insert(eEventKeyDown);
    // The third argument turns bubbling on. The window leaves the key, the application claims it,
    // and the true result is the application's answer.
    EXPECT_TRUE(window.getImpl()->sendEvent(eEventKeyDown, &key, true));
    EXPECT_THAT(m_pApplication->m_collEvents, ElementsAre(eEventKeyDown));
    m_pApplication->m_collEvents.clear();
    // Without bubbling the event ends at the window, so the result is false although the
    // application would have taken it.
    EXPECT_FALSE(window.getImpl()->sendEvent(eEventKeyDown, &key, false));
    EXPECT_THAT(m_pApplication->m_collEvents, IsEmpty());
    window.m_handled.insert(eEventKeyDown);
    EXPECT_TRUE(window.getImpl()->sendEvent(eEventKeyDown, &key, true));
    EXPECT_THAT(m_pApplication->m_collEvents, IsEmpty());
}

TEST(MainWindow, WithoutAnApplicationHandlesNothing)
{
    CurrentModuleScope scope(nullptr);
    MainWindow window;
    BoolEventData data;
    for (const std::uint32_t uId : {eEventWindowClosing, eEventWindowShouldClose, eEventDragOver})
        EXPECT_FALSE(window.sendEvent(uId, &data)) << uId;
    // An unhandled should-close event leaves bValue at its initial true, so with no application to
    // ask, nothing forbids the close.
    EXPECT_TRUE(data.bValue);
}

TEST_F(ApplicationTest, InitStartsTheDisplayListAndARefreshReachesTheApplicationAs10005)
{
    // The fixture's application was initialised by its attachment.
    EXPECT_TRUE(DisplayManager::s_bInited);
    EXPECT_FALSE(DisplayManager::s_collDisplays.empty());
    m_pApplication->m_collEvents.clear();
    // The notice travels from the fake platform through DisplayManager and its
    // s_pfnNotifyApplication pointer to the current application, which is why that pointer has to
    // be null once the application is gone.
    Fake::DisplayPlatform::refresh();
    EXPECT_THAT(m_pApplication->m_collEvents, ElementsAre(eEventAppDisplayChanged));

    m_pApplication->deInit(true);
    EXPECT_FALSE(DisplayManager::s_bInited);
    m_module.destroyApplication();
    EXPECT_EQ(DisplayManager::s_pfnNotifyApplication, nullptr) << "no application, no notice";
}

TEST_F(ApplicationTest, TheApplicationInstallsTheWindowingDragDropDelegate)
{
    // The pointer form of dynamic_cast gives null for a delegate of another type, so a wrong one
    // fails the check instead of throwing.
    EXPECT_NE(dynamic_cast<WindowingDragDropDelegate*>(&getDragDropDelegate()), nullptr);
}
