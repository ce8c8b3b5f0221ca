// From creating a shown window to its first finished paint on an Xvfb of its own: the widget
// window holding the wizard-shaped tree against a bare GtkWindow painting one fill.
#include "WizardTree.h"

#include "support/VirtualDisplay.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/EventTimerManager.h"
#include "ui-framework/StandaloneWindow.h"
#include "ui-framework/WindowCreateData.h"
#include "vwl/Window.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>

using namespace Vel::VWL;
using namespace std::chrono_literals;
using Vel::Test::VirtualDisplay;

namespace
{

/// Counts the paints it has finished.
class CountingWindow : public Window<Vel::UIA::StandaloneWindow>
{
public:
    // The base class handles the event first, so the count rises only after its paint handling has
    // returned; counting before would end the timed wait too early.
    bool onEvent(std::uint32_t uId, Vel::UIA::EventData* pData) override
    {
        const bool bHandled = Window<Vel::UIA::StandaloneWindow>::onEvent(uId, pData);
        if (uId == Vel::UIA::eEventWindowPaint)
            ++iPaints;
        return bHandled;
    }
    int iPaints = 0;
};

// The tree and the timer manager are built once and outlive each window, so an iteration times
// creating, showing and painting a window, not building widgets.
void BM_WidgetWindowFirstFrame(benchmark::State& state)
{
    if (!VirtualDisplay::startGtk())
    {
        state.SkipWithError(VirtualDisplay::getError().c_str());
        return;
    }
    Vel::UIA::EventTimerManager manager;
    Bench::tWizardTree tree;
    for (auto _ : state)
    {
        CountingWindow window;
        window.setRoot(tree.spRoot, "root");
        Vel::UIA::WindowCreateData data;
        data.setTitle("First frame");
        data.uGivenFields |= Vel::UIA::WindowCreateData::kSizeGiven;
        data.rect = {0, 0, Bench::kSize.x, Bench::kSize.y};
        window.create(data);
        window.show(true);
        if (!VirtualDisplay::pumpUntil([&] { return window.iPaints > 0; }, 10s))
            state.SkipWithError("no paint");
        // Waits until the X server has processed the requests sent so far, so the time includes
        // its share of the paint and not just the queueing.
        gdk_display_sync(gdk_display_get_default());
        state.PauseTiming();
        window.destroy();
        // Detaches the shared tree from this window, as the next iteration makes it the root of a
        // new one.
        window.setRoot(nullptr, "root");
        // The condition is never true, so this pumps events for the whole 5 ms and what the
        // teardown left behind is not handled in the next timed span.
        VirtualDisplay::pumpUntil([] { return false; }, 5ms);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WidgetWindowFirstFrame)->Unit(benchmark::kMillisecond);

// Times the same span as the widget window, from creation to the display sync, with the same size
// and the same untimed teardown.
void BM_BareGtkWindowFirstFrame(benchmark::State& state)
{
    if (!VirtualDisplay::startGtk())
    {
        state.SkipWithError(VirtualDisplay::getError().c_str());
        return;
    }
    for (auto _ : state)
    {
        int iPaints = 0;
        GtkWidget* pWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(pWindow), Bench::kSize.x, Bench::kSize.y);
        // Keeps GTK from drawing its own window background, which leaves the single fill below as
        // the content.
        gtk_widget_set_app_paintable(pWindow, TRUE);
        g_signal_connect(pWindow, "draw",
                         G_CALLBACK(+[](GtkWidget*, cairo_t* pCairo, gpointer pCount) -> gboolean
                                    {
                                        cairo_set_source_rgb(pCairo, 0.75, 0.75, 0.75);
                                        cairo_paint(pCairo);
                                        // The handler holds the address of this iteration's
                                        // iPaints, so the window has to be destroyed before that
                                        // variable goes out of scope.
                                        ++*static_cast<int*>(pCount);
                                        return TRUE;
                                    }),
                         &iPaints);
        gtk_widget_show(pWindow);
        if (!VirtualDisplay::pumpUntil([&] { return iPaints > 0; }, 10s))
            state.SkipWithError("no paint");
        gdk_display_sync(gdk_display_get_default());
        state.PauseTiming();
        gtk_widget_destroy(pWindow);
        VirtualDisplay::pumpUntil([] { return false; }, 5ms);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareGtkWindowFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
