// A full 627 × 335 frame of the updater's window: invalidate, process the updates, sync with
// the X server. The paint puts the back buffer on the screen through the drawing context
// ("/UpdateFromPicture"), or paints a ready cairo surface of the same pixels ("/BareCairo"):
// RGB24 over the picture's own memory for the opaque window, premultiplied ARGB32 for the
// transparent one. Runs on an Xvfb of its own, without a window manager or compositor.
#include "support/VirtualDisplay.h"
#include "ui-framework/EventData.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/Picture.h"
#include "ui-framework/StandaloneWindow.h"
#include "ui-framework/linux/DeviceContextImpl.h"
#include "ui-framework/linux/PictureSurface.h"
#include "ui-framework/linux/WindowImplBase.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace Vel::UIA;
using Vel::Test::VirtualDisplay;

namespace
{

constexpr int kWidth = 627;
constexpr int kHeight = 335;

class BenchWindow : public StandaloneWindow
{
public:
    bool onEvent(std::uint32_t uId, EventData* pData) override
    {
        if (uId != eEventWindowPaint)
            return false;
        ++m_iPaints;
        auto* pContext =
            static_cast<DeviceContextImpl*>(static_cast<PaintEventData*>(pData)->pDeviceContext);
        if (m_pBareSurface)
        {
            cairo_t* pCairo = pContext->getOSHandle();
            cairo_set_source_surface(pCairo, m_pBareSurface, 0, 0);
            cairo_paint(pCairo);
        }
        else
            pContext->updateFromPicture(*m_pPicture, m_bAlpha);
        return true;
    }

    const Picture* m_pPicture = nullptr;
    bool m_bAlpha = false;
    cairo_surface_t* m_pBareSurface = nullptr;
    int m_iPaints = 0;
};

struct tScene
{
    Picture picture;
    BenchWindow window;
    GTK::UniqueCairoSurface pOpaque;
    GTK::UniqueCairoSurface pPremultiplied;
};

/// The back buffer: gradients with a translucent rim, as a skin gives.
void fillPicture(Picture& picture)
{
    picture.setSize(kWidth, kHeight, true);
    picture.setAlphaChannel(true);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const bool bRim = x < 6 || y < 6 || x >= kWidth - 6 || y >= kHeight - 6;
            const std::uint32_t uAlpha = bRim ? 0x60 : 0xFF;
            picture.getData()[y * kWidth + x] =
                (uAlpha << 24) | ((x * 255 / kWidth) << 16) | ((y * 255 / kHeight) << 8) | 0x80;
        }
}

/// One window per kind, made on first use and kept for the process.
tScene* scene(bool bTransparent)
{
    static std::unique_ptr<tScene> s_pScenes[2];
    std::unique_ptr<tScene>& pScene = s_pScenes[bTransparent ? 1 : 0];
    if (pScene)
        return pScene.get();
    if (!VirtualDisplay::startGtk())
    {
        std::fprintf(stderr, "no X display: %s\n", VirtualDisplay::getError().c_str());
        return nullptr;
    }
    pScene = std::make_unique<tScene>();
    fillPicture(pScene->picture);
    pScene->pOpaque = DETAIL::wrapPictureAsOpaqueSurface(pScene->picture);
    pScene->pPremultiplied = DETAIL::createSurfaceFromPicture(pScene->picture, false);
    pScene->window.m_pPicture = &pScene->picture;
    WindowCreateData data;
    data.setTitle(bTransparent ? "BenchAlpha" : "BenchOpaque");
    data.uStyle = bTransparent ? 0x1001 : 0x0001;
    data.uGivenFields |= WindowCreateData::kSizeGiven;
    data.rect = {0, 0, kWidth, kHeight};
    pScene->window.create(data);
    pScene->window.show(true);
    VirtualDisplay::pumpUntil([&] { return pScene->window.m_iPaints > 0; },
                              std::chrono::seconds(10));
    return pScene.get();
}

void frame(BenchWindow& window)
{
    const int iPaints = window.m_iPaints;
    window.invalidate();
    window.getImpl()->update();
    // Processing the updates paints at once; should GDK defer it, the main loop paints.
    while (window.m_iPaints == iPaints)
        g_main_context_iteration(nullptr, TRUE);
    gdk_display_sync(gdk_display_get_default());
}

void fullFrame(benchmark::State& state, bool bTransparent, bool bBare)
{
    tScene* pScene = scene(bTransparent);
    if (!pScene)
    {
        state.SkipWithError("no X display");
        return;
    }
    BenchWindow& window = pScene->window;
    window.m_bAlpha = bTransparent;
    window.m_pBareSurface =
        bBare ? (bTransparent ? pScene->pPremultiplied.get() : pScene->pOpaque.get()) : nullptr;
    for (auto _ : state)
        frame(window);
    window.m_pBareSurface = nullptr;
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK_CAPTURE(fullFrame, OpaqueVel, false, false)->Name("FullFrame/Opaque/UpdateFromPicture");
BENCHMARK_CAPTURE(fullFrame, OpaqueBare, false, true)->Name("FullFrame/Opaque/BareCairo");
BENCHMARK_CAPTURE(fullFrame, AlphaVel, true, false)->Name("FullFrame/Alpha/UpdateFromPicture");
BENCHMARK_CAPTURE(fullFrame, AlphaBare, true, true)->Name("FullFrame/Alpha/BareCairo");

BENCHMARK_MAIN();
