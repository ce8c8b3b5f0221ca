// The skinned wizard on the window's 627 x 335 pane, painted into the back buffer: a full
// repaint of page 2 and of page 3, a wheel step while updating, an idle tick; cairo painting
// one full-size picture into an image surface of the same size as the anchor.
#include "FirmwareUpdaterConfig.h"
#include "SpinningProgressWheel.h"
#include "UpdateWizardMainWidget.h"

#include "gp/Region.h"
#include "vwl/BackgroundDrawingCanvas.h"
#include "vwl/Lib.h"
#include "vwl/Pane.h"
#include "vwl/StyleSheetErrorsLogSource.h"
#include "vwl/StyleSheetManager.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace Vel;
using Vel::GP::Point;

namespace
{

constexpr Point kSize{627, 335};

class BenchPane : public VWL::Pane
{
public:
    void setKeyFocus() override {}
    void killFocus() override {}
    void setModalKeyInput(bool) override {}
};

/// The wizard's five callbacks as a controller that offers an update and whose flashing
/// thread never finishes: the result stays 0 (running).
struct tRecordingDevice
{
    int iConnects = 0;
    int iResets = 0;
    int iUpdates = 0;
    std::shared_ptr<FirmwareUpdaterConfig::tUpdateResult> spResult;

    void run(UpdateWizardMainWidget& wizard)
    {
        wizard.run(
            [this]
            {
                ++iConnects;
                return true;
            },
            [this]
            {
                ++iResets;
                return true;
            },
            [] { return true; },
            [this](const std::shared_ptr<FirmwareUpdaterConfig::tUpdateResult>& spNew)
            {
                ++iUpdates;
                spResult = spNew;
                return true;
            },
            [](VHL2::USBDeviceInfo& info, std::string& strInstalled, std::string& strNewest,
               bool& bUpdateAvailable)
            {
                info.strSerialNumber = "PQ7R3-000417";
                strInstalled = "0.2.6";
                strNewest = "0.2.7";
                bUpdateAvailable = true;
            });
    }
};

/// The library on the built skin (found as the bundle's resources, as the program finds it),
/// the wizard as the pane's root on page 2, laid out, and the back buffer.
struct tSkinnedWizard
{
    tSkinnedWizard()
    {
        m_registration = VWL::StyleSheetErrorsLogSource::addSink(
            [this](std::string strText) { collTexts.push_back(std::move(strText)); });
        VWL::Lib::init();
        VWL::StyleSheetManager::get()->loadDefault("FirmwareUpdaterStyles.txt");
        spWizard = std::make_shared<UpdateWizardMainWidget>(
            "Pelmar Q7 R3", "PQ7R3", "PQ7R3", "PQ7R3 Updater", "PELMAR Q7 R3 UPDATER",
            "\u00A9 2026 Velmora", "3.16.0", "Built on the Vel libraries of this project",
            "GTK 3, GLib and cairo", "libusb-1.0, Boost and FreeType",
            "AGG, libpng, libjpeg-turbo and DejaVu fonts", "");
        device.run(*spWizard);
        pane.setSize(kSize);
        pane.setRoot(spWizard, "FirmwareUpdaterMainWidget");
        canvas.onSize(kSize);
        tick();
    }
    ~tSkinnedWizard()
    {
        pane.setRoot(nullptr, "FirmwareUpdaterMainWidget");
        spWizard.reset();
        VWL::Lib::deInit();
    }
    tSkinnedWizard(const tSkinnedWizard&) = delete;
    tSkinnedWizard& operator=(const tSkinnedWizard&) = delete;

    /// The window's timer tick: timers, layout, then the changed region painted.
    bool tick()
    {
        pane.executeTimers();
        region.clear();
        pane.update(region);
        if (region.isEmpty())
            return false;
        pane.paint(canvas, region, VWL::Pane::ePaintAll);
        return true;
    }
    void repaintAll() { pane.paint(canvas, GP::Region(), VWL::Pane::ePaintAll); }

    /// What stops a figure from counting: the sheet did not load cleanly, or the wizard is
    /// not on the page asked for.
    std::string problem(UpdateWizardMainWidget::eState eState) const
    {
        if (VWL::StyleSheetManager::get()->getDefaultName() != "FirmwareUpdaterStyles.txt" ||
            VWL::StyleSheetManager::get()->getDefaultSheet().getRules().empty())
            return "the skin's sheet did not load (is the skin built?)";
        if (!collTexts.empty())
            return "the library said: " + collTexts.front();
        if (spWizard->getState() != eState)
            return "the wizard is in state " + std::to_string(spWizard->getState());
        return {};
    }

    std::vector<std::string> collTexts;
    tRecordingDevice device;
    std::shared_ptr<UpdateWizardMainWidget> spWizard;
    BenchPane pane;
    VWL::BackgroundDrawingCanvas canvas;
    GP::Region region;

private:
    VWL::StyleSheetErrorsLogSource::Registration m_registration;
};

void BM_FullRepaint(benchmark::State& state)
{
    tSkinnedWizard wizard;
    const auto eState = static_cast<UpdateWizardMainWidget::eState>(state.range(0));
    if (eState == UpdateWizardMainWidget::eStateUpdating)
    {
        wizard.spWizard->onAction();
        wizard.tick();
    }
    if (const std::string strProblem = wizard.problem(eState); !strProblem.empty())
    {
        state.SkipWithError(strProblem.c_str());
        return;
    }
    for (auto _ : state)
    {
        wizard.repaintAll();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullRepaint)
    ->Arg(UpdateWizardMainWidget::eStateUpdateAvailable)
    ->Arg(UpdateWizardMainWidget::eStateUpdating);

/// Two ticks of page 3 while the worker runs: the wheel counts on the first and steps (a new
/// "step" attribute, restyled and repainted) on the second.
void BM_UpdatingWheelStep(benchmark::State& state)
{
    tSkinnedWizard wizard;
    wizard.spWizard->onAction();
    wizard.tick();
    if (const std::string strProblem = wizard.problem(UpdateWizardMainWidget::eStateUpdating);
        !strProblem.empty() || wizard.device.iUpdates != 1)
    {
        state.SkipWithError(strProblem.empty() ? "no update started" : strProblem.c_str());
        return;
    }
    std::int64_t iPainted = 0;
    for (auto _ : state)
    {
        iPainted += wizard.tick();
        iPainted += wizard.tick();
    }
    // Every step repaints the wheel and nothing else changes.
    if (iPainted != state.iterations() ||
        wizard.spWizard->getState() != UpdateWizardMainWidget::eStateUpdating)
        state.SkipWithError("a wheel step did not repaint once");
    state.counters["repaints"] = double(iPainted);
}
BENCHMARK(BM_UpdatingWheelStep);

/// A tick of page 2: no timer, nothing changed, nothing painted.
void BM_IdleTick(benchmark::State& state)
{
    tSkinnedWizard wizard;
    if (const std::string strProblem =
            wizard.problem(UpdateWizardMainWidget::eStateUpdateAvailable);
        !strProblem.empty())
    {
        state.SkipWithError(strProblem.c_str());
        return;
    }
    std::int64_t iPainted = 0;
    for (auto _ : state)
        iPainted += wizard.tick();
    if (iPainted != 0)
        state.SkipWithError("an idle tick painted");
}
BENCHMARK(BM_IdleTick);

/// The anchor: cairo filling a 627 x 335 image surface and painting one picture of the same
/// size with alpha over it.
void BM_CairoFullImage(benchmark::State& state)
{
    cairo_surface_t* pTarget = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize.x, kSize.y);
    cairo_surface_t* pPicture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize.x, kSize.y);
    {
        cairo_t* pCairo = cairo_create(pPicture);
        cairo_pattern_t* pGradient = cairo_pattern_create_linear(0, 0, kSize.x, kSize.y);
        cairo_pattern_add_color_stop_rgba(pGradient, 0, 0.1, 0.3, 0.6, 1.0);
        cairo_pattern_add_color_stop_rgba(pGradient, 1, 0.9, 0.9, 0.9, 0.5);
        cairo_set_source(pCairo, pGradient);
        cairo_paint(pCairo);
        cairo_pattern_destroy(pGradient);
        cairo_destroy(pCairo);
    }
    for (auto _ : state)
    {
        cairo_t* pCairo = cairo_create(pTarget);
        cairo_set_source_rgb(pCairo, 0.95, 0.95, 0.95);
        cairo_paint(pCairo);
        cairo_set_source_surface(pCairo, pPicture, 0, 0);
        cairo_paint(pCairo);
        cairo_destroy(pCairo);
        cairo_surface_flush(pTarget);
        benchmark::ClobberMemory();
    }
    cairo_surface_destroy(pPicture);
    cairo_surface_destroy(pTarget);
}
BENCHMARK(BM_CairoFullImage);

} // namespace

BENCHMARK_MAIN();
