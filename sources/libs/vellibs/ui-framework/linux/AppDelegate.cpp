// Where the process begins and ends on GTK.
#include "ui-framework/linux/AppDelegate.h"

#include "gp/Assertion.h"
#include "gp/Bundle.h"
#include "ui-framework/AppModule.h"
#include "ui-framework/AppModuleStartup.h"
#include "ui-framework/Application.h"
#include "ui-framework/CLI.h"
#include "ui-framework/EventIds.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <string>
#include <utility>

namespace Vel::UIA::GTK
{

namespace
{

/// How often a request made inside a modal loop looks whether the loop has ended.
constexpr guint kRetryIntervalMs = 100;

/// Not inside a modal loop: a message box runs a main loop of its own (gtk_dialog_run) from
/// inside a dispatch of the main loop, which gtk_main_level does not count but the dispatch
/// depth does. Before gtk_main (launching) only a direct call counts.
bool isOutermostLevel()
{
    const int iDepth = g_main_depth();
    return gtk_main_level() == 0 ? iDepth == 0 : gtk_main_level() == 1 && iDepth <= 1;
}

Application* currentApplication()
{
    return AppModule::getCurrentModule() ? Application::getApplication() : nullptr;
}

} // namespace

int AppDelegate::main(int argc, char** argv)
{
    if (!gtk_init_check(&argc, &argv))
    {
        std::fputs("cannot open the display\n", stderr);
        return -1;
    }
    CLI::parseCommandLineArguments(argc, argv);

    std::array<guint, 3> collSignalSources{};
    const std::array<int, 3> collSignals{SIGTERM, SIGINT, SIGHUP};
    for (std::size_t u = 0; u < collSignals.size(); ++u)
        collSignalSources[u] = g_unix_signal_add(collSignals[u], &onTerminateSignal, nullptr);
    watchActivation();

    applicationWillFinishLaunching();
    if (!s_bTerminated)
        gtk_main();

    for (const guint uSource : collSignalSources)
        g_source_remove(uSource);
    if (s_uRetrySource)
        g_source_remove(std::exchange(s_uRetrySource, 0));
    if (s_uActivationIdle)
        g_source_remove(std::exchange(s_uActivationIdle, 0));
    vel::system::release_current_dso_handle();
    return 0;
}

void AppDelegate::applicationWillFinishLaunching()
{
    GP::Assertion::setSilent(true);
    if (!DETAIL::AppModuleStartup::init())
    {
        terminate();
        return;
    }
    GP::Assertion::setSilent(false);
    s_bInitialized = true;
}

bool AppDelegate::applicationShouldTerminate()
{
    Application* pApplication = currentApplication();
    if (!pApplication || !s_bInitialized || pApplication->isQuitPending())
        return true;
    CommandEventData quit;
    quit.uCommand = CommandEventData::kCommandQuit;
    pApplication->sendEvent(eEventCommand, &quit);
    return pApplication->isQuitPending();
}

void AppDelegate::applicationWillTerminate()
{
    Application::destroyAllWindows();
    GP::Assertion::setSilent(true);
    DETAIL::AppModuleStartup::deInit();
    s_bInitialized = false;
}

void AppDelegate::applicationDidBecomeActive()
{
    if (Application* pApplication = currentApplication())
    {
        EventData data;
        pApplication->sendEvent(eEventAppActive, &data);
    }
}

void AppDelegate::applicationDidResignActive()
{
    if (Application* pApplication = currentApplication())
    {
        EventData data;
        pApplication->sendEvent(eEventAppInactive, &data);
    }
}

void AppDelegate::handleURLEvent(const char* pszUrl)
{
    Application* pApplication = currentApplication();
    if (!pApplication || !pszUrl || !*pszUrl)
        return;
    TextEventData data;
    data.strText = pszUrl;
    pApplication->sendEvent(eEventAppOpenURL, &data);
}

bool AppDelegate::openFile(const char* pszPath)
{
    if (!pszPath || !*pszPath)
        return false;
    const boost::filesystem::path file(pszPath);
    if (Application* pApplication = currentApplication())
    {
        OpenFileEventData data;
        data.pFile = &file;
        return pApplication->sendEvent(eEventAppOpenFile, &data);
    }
    CLI::setCommandLineFile(file);
    return true;
}

void AppDelegate::requestTerminate()
{
    terminate();
}

void AppDelegate::terminate()
{
    if (s_bTerminating || s_bTerminated)
        return;
    // Inside a modal loop (a message box) the request waits: ending the main loop there
    // would pull the windows from under the box.
    if (!isOutermostLevel())
    {
        if (!s_uRetrySource)
            s_uRetrySource = g_timeout_add(
                kRetryIntervalMs,
                [](gpointer) -> gboolean
                {
                    if (!isOutermostLevel())
                        return G_SOURCE_CONTINUE;
                    s_uRetrySource = 0;
                    terminate();
                    return G_SOURCE_REMOVE;
                },
                nullptr);
        return;
    }
    // The close query may open a modal loop in which more requests arrive; they are the
    // same request.
    s_bTerminating = true;
    const bool bNow = applicationShouldTerminate();
    if (bNow)
    {
        applicationWillTerminate();
        s_bTerminated = true;
        if (gtk_main_level() > 0)
            gtk_main_quit();
    }
    s_bTerminating = false;
}

gboolean AppDelegate::onTerminateSignal(gpointer)
{
    // From an idle of its own: a signal source does not dispatch again while its callback
    // runs, so a second signal during the close query's box would wait for the box and ask
    // once more; this way it arrives inside the box, as the same request.
    g_idle_add(
        [](gpointer) -> gboolean
        {
            requestTerminate();
            return G_SOURCE_REMOVE;
        },
        nullptr);
    return G_SOURCE_CONTINUE;
}

void AppDelegate::watchActivation()
{
    // is-active changes in the focus events' own handlers, after the hooks: look once the
    // main loop comes back.
    const GType windowType = GTK_TYPE_WINDOW;
    for (const char* pszSignal : {"focus-in-event", "focus-out-event"})
        g_signal_add_emission_hook(g_signal_lookup(pszSignal, windowType), 0, &onFocusChange,
                                   nullptr, nullptr);
}

gboolean AppDelegate::onFocusChange(GSignalInvocationHint*, guint, const GValue*, gpointer)
{
    if (!s_uActivationIdle)
        s_uActivationIdle = g_idle_add(
            [](gpointer) -> gboolean
            {
                s_uActivationIdle = 0;
                bool bActive = false;
                GList* pToplevels = gtk_window_list_toplevels();
                for (GList* p = pToplevels; p; p = p->next)
                    bActive = bActive || gtk_window_is_active(GTK_WINDOW(p->data));
                g_list_free(pToplevels);
                if (bActive == s_bActive)
                    return G_SOURCE_REMOVE;
                s_bActive = bActive;
                if (bActive)
                    applicationDidBecomeActive();
                else
                    applicationDidResignActive();
                return G_SOURCE_REMOVE;
            },
            nullptr);
    return TRUE;
}

} // namespace Vel::UIA::GTK
