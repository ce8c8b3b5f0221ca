// Painting the wizard-shaped tree into the back buffer and ticking it idle; cairo filling the
// same panels and drawing the same texts for comparison.
#include "WizardTree.h"

#include "gp/Region.h"
#include "vwl/BackgroundDrawingCanvas.h"
#include "vwl/Pane.h"

#include "gp/Stream.h"
#include "ui-framework/ResourceFacade.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <vector>

using namespace Vel::VWL;
using Vel::GP::Point;
using Vel::GP::Rect;

namespace
{

using Bench::kSize;

class BenchPane : public Pane
{
public:
    void setKeyFocus() override {}
    void killFocus() override {}
    void setModalKeyInput(bool) override {}
};

/// The tree in a pane, aligned once, and the back buffer.
struct tWizard
{
    tWizard()
    {
        pane.setSize(kSize);
        pane.setRoot(tree.spRoot, "root");
        Vel::GP::Region region;
        pane.update(region);
        canvas.onSize(kSize);
    }
    ~tWizard() { pane.setRoot(nullptr, "root"); }

    Bench::tWizardTree tree;
    BenchPane pane;
    BackgroundDrawingCanvas canvas;
};

void BM_FullRepaint(benchmark::State& state)
{
    tWizard wizard;
    for (auto _ : state)
    {
        wizard.pane.paint(wizard.canvas, Vel::GP::Region(), Pane::ePaintAll);
        benchmark::ClobberMemory();
    }
    // Pixels off the panels' colours: the texts were drawn, not only the panels.
    int iTextPixels = 0;
    for (int y = 0; y < kSize.y; ++y)
        for (int x = 0; x < kSize.x; ++x)
        {
            const std::uint32_t uPixel = wizard.canvas.getPicture().getPixel(x, y);
            iTextPixels += uPixel != 0xFFC0C0C0u && uPixel != 0xFF202020u && uPixel != 0xFF808080u;
        }
    state.counters["textPixels"] = iTextPixels;
}
BENCHMARK(BM_FullRepaint);

void BM_IdleTick(benchmark::State& state)
{
    tWizard wizard;
    for (auto _ : state)
    {
        wizard.pane.executeTimers();
        Vel::GP::Region region;
        wizard.pane.update(region);
        benchmark::DoNotOptimize(region);
    }
}
BENCHMARK(BM_IdleTick);

/// FreeType and cairo drawing the tree's texts from the default font's bytes, one line each.
void BM_CairoTexts(benchmark::State& state)
{
    const auto pStream =
        Vel::UIA::ResourceFacade::getResource(1, "TTFd", Vel::GP::Endian::eLittleEndian);
    if (!pStream)
    {
        state.SkipWithError("no default font");
        return;
    }
    const std::vector<unsigned char> collBytes =
        Vel::GP::toStdVectorRaw<unsigned char>(*pStream).value();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&library);
    FT_New_Memory_Face(library, collBytes.data(), FT_Long(collBytes.size()), 0, &face);
    cairo_font_face_t* pFace = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize.x, kSize.y);
    const char* const apszLines[] = {
        "Update the device firmware",
        "The update takes a few minutes. Keep the device connected and do not",
        "switch it off until the wizard says it has finished.",
        "Cancel",
        "Back",
        "Next"};
    for (auto _ : state)
    {
        cairo_t* pCairo = cairo_create(pSurface);
        cairo_set_font_face(pCairo, pFace);
        cairo_set_font_size(pCairo, 12);
        cairo_set_source_rgb(pCairo, 0, 0, 0);
        double y = 30;
        for (const char* psz : apszLines)
        {
            cairo_move_to(pCairo, 10, y);
            cairo_show_text(pCairo, psz);
            y += 40;
        }
        cairo_destroy(pCairo);
        cairo_surface_flush(pSurface);
        benchmark::ClobberMemory();
    }
    cairo_surface_destroy(pSurface);
    cairo_font_face_destroy(pFace);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_CairoTexts);

/// The same panels as the tree: fill and one-pixel frame each.
void BM_CairoFills(benchmark::State& state)
{
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize.x, kSize.y);
    const Rect aRects[] = {{0, 0, 627, 335},     {0, 0, 627, 60},     {0, 60, 627, 275},
                           {0, 275, 627, 335},   {10, 10, 410, 50},   {527, 290, 617, 320},
                           {427, 290, 517, 320}, {327, 290, 417, 320}};
    for (auto _ : state)
    {
        cairo_t* pCairo = cairo_create(pSurface);
        for (const Rect& rect : aRects)
        {
            cairo_set_source_rgb(pCairo, 0.75, 0.75, 0.75);
            cairo_rectangle(pCairo, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top);
            cairo_fill(pCairo);
            cairo_set_source_rgb(pCairo, 0.5, 0.5, 0.5);
            cairo_set_line_width(pCairo, 1);
            cairo_rectangle(pCairo, rect.left + 0.5, rect.top + 0.5, rect.right - rect.left - 1,
                            rect.bottom - rect.top - 1);
            cairo_stroke(pCairo);
        }
        cairo_destroy(pCairo);
        cairo_surface_flush(pSurface);
        benchmark::ClobberMemory();
    }
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_CairoFills);

} // namespace

BENCHMARK_MAIN();
