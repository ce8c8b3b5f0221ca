// Where the process begins and ends on GTK: the entry, the module's start and stop, the
// terminate path, and the platform's application notifications as framework events.
#pragma once

#include <glib-object.h>
#include <glib.h>

namespace Vel::UIA::GTK
{

/// Process-wide; main thread only. The terminate path asks the application the close
/// query through a 'quit' command unless a quit is pending, then destroys the windows,
/// stops the module and ends the main loop. It comes from quit requests and from SIGTERM,
/// SIGINT and SIGHUP, runs only at the outermost main-loop level (a request made inside a
/// modal loop waits for its end) and ignores requests while it runs.
class AppDelegate
{
public:
    /// The process entry: GTK (without a display: a line on standard error and -1), the
    /// command line GTK leaves, launching, then the main loop until the terminate path ends
    /// it; 0.
    static int main(int argc, char** argv);

    /// Starts the module with assertions silenced; a failed start runs the terminate path
    /// at once.
    static void applicationWillFinishLaunching();
    /// Whether to terminate now: without an application, before launching finished, or
    /// with a quit pending at once; otherwise after the application's 'quit' command
    /// made the quit pending.
    static bool applicationShouldTerminate();
    /// Destroys every window, then stops the module.
    static void applicationWillTerminate();
    /// 10000 or 10001 to the application, when one exists.
    static void applicationDidBecomeActive();
    static void applicationDidResignActive();
    /// 10006 with the address, when it is not empty and an application exists.
    static void handleURLEvent(const char* pszUrl);
    /// 10003 with the path and the application's answer; before the module has started the
    /// path is kept as the command line's file and the answer is true. An empty path: false.
    static bool openFile(const char* pszPath);

    /// Asks for the terminate path (see the class).
    static void requestTerminate();

    /// The module has started and not yet stopped.
    static bool isInitialized() { return s_bInitialized; }
    /// The terminate path has run to its end.
    static bool hasTerminated() { return s_bTerminated; }

private:
    static void terminate();
    static gboolean onTerminateSignal(gpointer pData);
    static gboolean onFocusChange(GSignalInvocationHint*, guint, const GValue*, gpointer);
    static void watchActivation();

    static inline bool s_bInitialized = false;
    static inline bool s_bTerminating = false;
    static inline bool s_bTerminated = false;
    static inline bool s_bActive = false;
    /// The source that retries a request made inside a modal loop; 0 while none waits.
    static inline guint s_uRetrySource = 0;
    static inline guint s_uActivationIdle = 0;
};

} // namespace Vel::UIA::GTK
