// Painting the wizard-shaped tree into the back buffer and ticking it idle; cairo filling the
// same panels, drawing the same nine-slice frame and the same texts for comparison.
#include "WizardTree.h"

#include "gp/Region.h"
#include "vwl/BackgroundDrawingCanvas.h"
#include "vwl/Pane.h"
#include "vwl/StyleSheetManager.h"

#include "gp/Stream.h"
#include "ui-framework/ResourceFacade.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Vel::VWL;
using Vel::GP::Point;
using Vel::GP::Rect;

namespace
{

using Bench::kSize;

/// The built-in sheet's colours, and a framed picture with fixed edges behind the buttons.
constexpr char kSheet[] =
    "* { background-color:rgb(192, 192, 192); background-border-color:rgb(128, 128, 128); "
    "foreground-color:rgb(0, 0, 0); }\n"
    "*:down { background-color:rgb(176, 176, 176); }\n"
    "*:over { background-color:rgb(208, 208, 208); }\n"
    "Bar { background-color:rgb(32, 32, 32); }\n"
    "Bar.footer { image: url('frame.png'); fixed: 4; }\n";

constexpr int kFrameSide = 12;
constexpr int kFixed = 4;
constexpr std::uint32_t kFrameColour = 0xFF305070u;
constexpr std::uint32_t kFrameInside = 0xFF202020u;

/// A 12 x 12 opaque picture: a two-pixel ring around a dark inside.
cairo_surface_t* makeFramePicture()
{
    cairo_surface_t* pSurface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFrameSide, kFrameSide);
    cairo_surface_flush(pSurface);
    unsigned char* pRows = cairo_image_surface_get_data(pSurface);
    const int iStride = cairo_image_surface_get_stride(pSurface);
    for (int y = 0; y < kFrameSide; ++y)
    {
        auto* pRow = reinterpret_cast<std::uint32_t*>(pRows + y * iStride);
        for (int x = 0; x < kFrameSide; ++x)
        {
            const bool bRing = x < 2 || y < 2 || x >= kFrameSide - 2 || y >= kFrameSide - 2;
            pRow[x] = bRing ? kFrameColour : kFrameInside;
        }
    }
    cairo_surface_mark_dirty(pSurface);
    return pSurface;
}

/// A skin folder in a new temporary folder holding the frame picture as PNG, made the current
/// folder (where the resource manager looks for a skin) until destruction.
class FrameSkin
{
public:
    FrameSkin()
    {
        std::string strTemplate =
            (std::filesystem::temp_directory_path() / "bench_paint.XXXXXX").string();
        if (!mkdtemp(strTemplate.data()))
            return;
        m_folder = strTemplate;
        std::filesystem::create_directories(m_folder / "skin" / "pictures");
        cairo_surface_t* pFrame = makeFramePicture();
        const cairo_status_t eStatus = cairo_surface_write_to_png(
            pFrame, (m_folder / "skin" / "pictures" / "frame.png").c_str());
        cairo_surface_destroy(pFrame);
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        m_bReady = eStatus == CAIRO_STATUS_SUCCESS;
        Lib::setSearchSkinDirectory(true);
    }
    ~FrameSkin()
    {
        Lib::setSearchSkinDirectory(false);
        std::error_code error;
        if (!m_previous.empty())
            std::filesystem::current_path(m_previous, error);
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, error);
    }
    FrameSkin(const FrameSkin&) = delete;
    FrameSkin& operator=(const FrameSkin&) = delete;

    bool isReady() const noexcept { return m_bReady; }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
    bool m_bReady = false;
};

class BenchPane : public Pane
{
public:
    void setKeyFocus() override {}
    void killFocus() override {}
    void setModalKeyInput(bool) override {}
};

/// The tree in a pane on the benchmark's sheet, aligned once, and the back buffer.
struct tWizard
{
    tWizard()
    {
        StyleSheetManager::get()->getDefaultSheet().createDirect(
            Vel::GP::CharSequence<char>(kSheet, std::strlen(kSheet)));
        pane.setSize(kSize);
        pane.setRoot(tree.spRoot, "root");
        Vel::GP::Region region;
        pane.update(region);
        canvas.onSize(kSize);
    }
    ~tWizard() { pane.setRoot(nullptr, "root"); }

    /// The footer's frame was found, loaded and drawn on the first repaint.
    bool paintsFrame()
    {
        pane.paint(canvas, Vel::GP::Region(), Pane::ePaintAll);
        const Rect& footer = tree.spFooter->getClipRect();
        return skin.isReady() &&
               canvas.getPicture().getPixel(footer.left, footer.top) == kFrameColour;
    }

    /// The painted panels in painting order: every widget fills its whole rectangle.
    std::vector<Rect> panels() const
    {
        std::vector<Rect> coll{tree.spRoot->getClipRect(), tree.spHeader->getClipRect(),
                               tree.spTitle->getClipRect(), tree.spBody->getClipRect(),
                               tree.spFooter->getClipRect()};
        for (const auto& spButton : tree.collButtons)
            coll.push_back(spButton->getClipRect());
        return coll;
    }

    /// Each painted line with the rectangle the widget draws it in, in window coordinates.
    std::vector<MultilineLabel::tPaintedLine> texts() const
    {
        std::vector<MultilineLabel::tPaintedLine> coll{
            {tree.spTitle->getClipRect(), tree.spTitle->getText()}};
        const Rect& body = tree.spBody->getClipRect();
        for (MultilineLabel::tPaintedLine line : tree.spBody->getPaintedLines())
        {
            line.rect = {body.left + line.rect.left, body.top + line.rect.top,
                         body.left + line.rect.right, body.top + line.rect.bottom};
            coll.push_back(std::move(line));
        }
        for (const auto& spButton : tree.collButtons)
            coll.push_back({spButton->getClipRect(), spButton->getText()});
        return coll;
    }

    FrameSkin skin;
    Bench::tWizardTree tree;
    BenchPane pane;
    BackgroundDrawingCanvas canvas;
};

void BM_FullRepaint(benchmark::State& state)
{
    tWizard wizard;
    if (!wizard.paintsFrame())
    {
        state.SkipWithError("the footer's frame picture was not drawn");
        return;
    }
    for (auto _ : state)
    {
        wizard.pane.paint(wizard.canvas, Vel::GP::Region(), Pane::ePaintAll);
        benchmark::ClobberMemory();
    }
    // Pixels off the panels' and the frame's colours: the texts were drawn, not only the
    // panels; and what is left of the frame's ring beside the buttons.
    int iTextPixels = 0;
    int iFramePixels = 0;
    for (int y = 0; y < kSize.y; ++y)
        for (int x = 0; x < kSize.x; ++x)
        {
            const std::uint32_t uPixel = wizard.canvas.getPicture().getPixel(x, y);
            iFramePixels += uPixel == kFrameColour;
            iTextPixels += uPixel != 0xFFC0C0C0u && uPixel != 0xFF202020u &&
                           uPixel != 0xFF808080u && uPixel != kFrameColour;
        }
    state.counters["textPixels"] = iTextPixels;
    state.counters["framePixels"] = iFramePixels;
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

/// FreeType and cairo drawing the tree's texts from the default font's bytes at the widgets'
/// size 12 without hinting: the lines the widgets paint, each at its rectangle's left edge and
/// vertically centred.
void BM_CairoTexts(benchmark::State& state)
{
    const auto pStream =
        Vel::UIA::ResourceFacade::getResource(1, "TTFd", Vel::GP::Endian::eLittleEndian);
    if (!pStream)
    {
        state.SkipWithError("no default font");
        return;
    }
    const std::vector<MultilineLabel::tPaintedLine> collLines = tWizard().texts();
    const std::vector<unsigned char> collBytes =
        Vel::GP::toStdVectorRaw<unsigned char>(*pStream).value();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&library);
    FT_New_Memory_Face(library, collBytes.data(), FT_Long(collBytes.size()), 0, &face);
    cairo_font_face_t* pFace = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize.x, kSize.y);
    for (auto _ : state)
    {
        cairo_t* pCairo = cairo_create(pSurface);
        cairo_set_font_face(pCairo, pFace);
        cairo_set_font_size(pCairo, 12);
        cairo_set_source_rgb(pCairo, 0, 0, 0);
        for (const MultilineLabel::tPaintedLine& line : collLines)
        {
            cairo_move_to(pCairo, line.rect.left, (line.rect.top + line.rect.bottom) / 2 + 4);
            cairo_show_text(pCairo, line.strText.c_str());
        }
        cairo_destroy(pCairo);
        cairo_surface_flush(pSurface);
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = double(collLines.size());
    cairo_surface_destroy(pSurface);
    cairo_font_face_destroy(pFace);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_CairoTexts);

/// One piece of the nine-slice placement: the picture's part at `source` repeated over
/// `target`, as the widgets' canvas does (corners once, edges and centre tiled).
struct tSlice
{
    cairo_surface_t* pPart = nullptr;
    cairo_pattern_t* pPattern = nullptr;
    Rect target;
};

/// The frame placed over `target` with fixed edges of `kFixed`, in the canvas's order.
std::vector<tSlice> makeSlices(cairo_surface_t* pFrame, const Rect& target)
{
    const int aSourceX[] = {0, kFixed, kFrameSide - kFixed};
    const int aSourceY[] = {0, kFixed, kFrameSide - kFixed};
    const int aSourceW[] = {kFixed, kFrameSide - 2 * kFixed, kFixed};
    const int aTargetX[] = {target.left, target.left + kFixed, target.right - kFixed, target.right};
    const int aTargetY[] = {target.top, target.top + kFixed, target.bottom - kFixed, target.bottom};
    std::vector<tSlice> coll;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            tSlice slice;
            slice.pPart = cairo_surface_create_for_rectangle(
                pFrame, aSourceX[column], aSourceY[row], aSourceW[column], aSourceW[row]);
            slice.pPattern = cairo_pattern_create_for_surface(slice.pPart);
            cairo_pattern_set_extend(slice.pPattern, CAIRO_EXTEND_REPEAT);
            cairo_pattern_set_filter(slice.pPattern, CAIRO_FILTER_NEAREST);
            slice.target = {aTargetX[column], aTargetY[row], aTargetX[column + 1],
                            aTargetY[row + 1]};
            cairo_matrix_t matrix;
            cairo_matrix_init_translate(&matrix, -slice.target.left, -slice.target.top);
            cairo_pattern_set_matrix(slice.pPattern, &matrix);
            coll.push_back(slice);
        }
    return coll;
}

/// The same panels as the tree: fill and one-pixel frame each, and the footer's frame picture
/// copied in nine pieces after the footer's fill.
void BM_CairoFills(benchmark::State& state)
{
    std::vector<Rect> collPanels;
    Rect footer;
    {
        const tWizard wizard;
        collPanels = wizard.panels();
        footer = wizard.tree.spFooter->getClipRect();
    }
    cairo_surface_t* pFrame = makeFramePicture();
    const std::vector<tSlice> collSlices = makeSlices(pFrame, footer);
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize.x, kSize.y);
    for (auto _ : state)
    {
        cairo_t* pCairo = cairo_create(pSurface);
        for (const Rect& rect : collPanels)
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
            if (rect == footer)
            {
                cairo_save(pCairo);
                cairo_set_operator(pCairo, CAIRO_OPERATOR_SOURCE);
                for (const tSlice& slice : collSlices)
                {
                    cairo_set_source(pCairo, slice.pPattern);
                    cairo_rectangle(pCairo, slice.target.left, slice.target.top,
                                    slice.target.right - slice.target.left,
                                    slice.target.bottom - slice.target.top);
                    cairo_fill(pCairo);
                }
                cairo_restore(pCairo);
            }
        }
        cairo_destroy(pCairo);
        cairo_surface_flush(pSurface);
        benchmark::ClobberMemory();
    }
    // The frame's ring reached the footer's corner.
    cairo_surface_flush(pSurface);
    const auto* pCorner = reinterpret_cast<const std::uint32_t*>(
        cairo_image_surface_get_data(pSurface) +
        footer.top * cairo_image_surface_get_stride(pSurface) + footer.left * 4);
    if (*pCorner != kFrameColour)
        state.SkipWithError("the frame was not drawn");
    for (const tSlice& slice : collSlices)
    {
        cairo_pattern_destroy(slice.pPattern);
        cairo_surface_destroy(slice.pPart);
    }
    cairo_surface_destroy(pSurface);
    cairo_surface_destroy(pFrame);
}
BENCHMARK(BM_CairoFills);

} // namespace

BENCHMARK_MAIN();
