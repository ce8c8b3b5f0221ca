// Measuring and drawing the wizard's texts with the framework's fonts at 12 px into a 627 x 335
// picture, with new and with warm glyph caches, beside cairo on the same FreeType face (grey
// antialiasing, no hinting) and an image surface of the same size.
#include "ui-framework/FTRenderCache.h"
#include "ui-framework/Font.h"
#include "ui-framework/FontEngine.h"
#include "ui-framework/Picture.h"
#include "ui-framework/ResourceFacade.h"

#include "gp/Stream.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// The picture and the cairo surface both take their size from here. renderAll lays out five texts
// at a step of 66, the last in a box from 264 to 334, so a smaller height would cut it off.
constexpr int kWidth = 627;
constexpr int kHeight = 335;
constexpr int kPixelSize = 12;

/// The wizard's longer texts, broken into lines as the multi-line text would.
const std::vector<std::string>& wizardTexts()
{
    // The line breaks are fixed in the texts, so neither side has to wrap and both draw the same
    // lines.
    static const std::vector<std::string> s_coll = {
        "A firmware update is available for your PQ7R3 Controller. To update the\n"
        "firmware now, close all internet browser software and click UPDATE. To\n"
        "update the firmware later, click QUIT.",
        "An error occurred while updating your PQ7R3 Controller (error -3). Please\n"
        "disconnect the PQ7R3 Controller, unpower it and quit the PQ7R3 Updater.\n"
        "Then reconnect the PQ7R3 Controller, restart PQ7R3 Updater and try\n"
        "performing the update again. Alternatively contact the Vel Technical Support.",
        "Currently there is no newer firmware for your PQ7R3 Controller.",
        "Update successful, waiting for reboot...",
        "Installed firmware revision: 0x0026\nNewest firmware revision: 0x0027",
    };
    return s_coll;
}

// The bytes of the font resource, read once and kept until the program ends. FreeType does not
// copy the memory a face is opened on, so they have to outlive every CairoText. If reading throws,
// the static stays unset and the next call tries again.
const std::vector<unsigned char>& fontBytes()
{
    static const std::vector<unsigned char> s_coll = []
    {
        const auto pStream =
            Vel::UIA::ResourceFacade::getResource(1, "TTFd", Vel::GP::Endian::eLittleEndian);
        if (!pStream)
            throw std::runtime_error("no default font");
        return Vel::GP::toStdVectorRaw<unsigned char>(*pStream).value();
    }();
    return s_coll;
}

// Uses the same resource number as fontBytes, so that both sides work with the same font. The data
// carries a handle of the engine; the benchmarks declare the engine before the font, so that it is
// destroyed after it.
Vel::UIA::Font::CreateData fontData(Vel::UIA::FontEngine& rEngine)
{
    Vel::UIA::Font::CreateData data;
    data.iResourceId = 1;
    data.iPixelSize = kPixelSize;
    data.pEngine = rEngine.handle();
    return data;
}

// Draws each text into its own box, 10 pixels in from both sides. The picture is not cleared
// between passes, so later passes draw over the same pixels.
void renderAll(const Vel::UIA::Font& font, Vel::UIA::Picture& rPicture)
{
    int y = 0;
    for (const auto& strText : wizardTexts())
    {
        // Or-ing the two flags yields an integer, which has to be cast back to the enumeration.
        font.renderTextMultiline(
            rPicture, {10, y, kWidth - 10, y + 70}, strText, 0xFF202020,
            Vel::UIA::Font::eAlignment(Vel::UIA::Font::eAlignLeft | Vel::UIA::Font::eAlignTop), 2);
        y += 66;
    }
}

// The sum has no meaning of its own; it gives the benchmark one value that depends on every
// measurement.
int measureAll(const Vel::UIA::Font& font)
{
    int iSum = 0;
    for (const auto& strText : wizardTexts())
        iSum += font.getStringWidthMultiline(strText);
    return iSum;
}

void BM_FontMeasureWarm(benchmark::State& state)
{
    Vel::UIA::FontEngine engine;
    Vel::UIA::Font font(fontData(engine));
    // Fills the glyph cache before the timing starts.
    measureAll(font);
    for (auto _ : state)
        benchmark::DoNotOptimize(measureAll(font));
}
BENCHMARK(BM_FontMeasureWarm);

void BM_FontRenderWarm(benchmark::State& state)
{
    Vel::UIA::FontEngine engine;
    Vel::UIA::Font font(fontData(engine));
    Vel::UIA::Picture picture;
    picture.setSize(kWidth, kHeight, true);
    picture.clear(0xFFFFFFFF);
    renderAll(font, picture);
    for (auto _ : state)
    {
        renderAll(font, picture);
        // Makes the compiler treat the pixels as read, so that the drawing cannot be optimised
        // away.
        benchmark::ClobberMemory();
    }
    // Read after the loop; since each pass draws the same texts, the figures describe the cache
    // these texts need.
    const auto* pCache = font.getRenderCache();
    state.counters["glyphs"] = double(pCache->getGlyphCount());
    state.counters["coverage_bytes"] = double(pCache->getCoverageBytes());
    // Records and coverage; the hash map's own nodes come on top.
    state.counters["cache_bytes"] =
        double(pCache->getCoverageBytes() +
               pCache->getGlyphCount() * sizeof(Vel::UIA::DETAIL::FTCharBitmap));
}
BENCHMARK(BM_FontRenderWarm);

/// A new engine and font each time: the face is opened and every glyph rendered afresh.
void BM_FontRenderNewCache(benchmark::State& state)
{
    Vel::UIA::Picture picture;
    picture.setSize(kWidth, kHeight, true);
    picture.clear(0xFFFFFFFF);
    // Reads the font resource once ahead of the loop, so that the first timed pass is not the
    // first to touch it.
    fontBytes();
    for (auto _ : state)
    {
        // Both objects are made and destroyed within the pass, so their set-up and clean-up are
        // measured too.
        Vel::UIA::FontEngine engine;
        Vel::UIA::Font font(fontData(engine));
        renderAll(font, picture);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FontRenderNewCache);

void BM_FontMeasureNewCache(benchmark::State& state)
{
    fontBytes();
    for (auto _ : state)
    {
        Vel::UIA::FontEngine engine;
        Vel::UIA::Font font(fontData(engine));
        benchmark::DoNotOptimize(measureAll(font));
    }
}
BENCHMARK(BM_FontMeasureNewCache);

/// Cairo over its own FreeType face of the same bytes.
class CairoText
{
public:
    CairoText()
    {
        // The library, the face, cairo's wrapper of it and the drawing context build on one
        // another in this order. Cairo does not take over the FreeType face, so it stays ours to
        // release.
        FT_Init_FreeType(&m_library);
        const auto& collBytes = fontBytes();
        FT_New_Memory_Face(m_library, collBytes.data(), FT_Long(collBytes.size()), 0, &m_face);
        m_pFace = cairo_ft_font_face_create_for_ft_face(m_face, FT_LOAD_NO_HINTING);
        m_pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        m_pCairo = cairo_create(m_pSurface);
        cairo_font_options_t* pOptions = cairo_font_options_create();
        cairo_font_options_set_antialias(pOptions, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(pOptions, CAIRO_HINT_STYLE_NONE);
        // Leaves the advances unrounded, so that widths can be fractions of a pixel.
        cairo_font_options_set_hint_metrics(pOptions, CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(m_pCairo, pOptions);
        // The context has taken its own copy of the options, so ours can go.
        cairo_font_options_destroy(pOptions);
        cairo_set_font_face(m_pCairo, m_pFace);
        cairo_set_font_size(m_pCairo, kPixelSize);
        // The nearest match to the 0xFF202020 of the framework's side: 0x20 is 32, and 32 / 255 is
        // about 0.125.
        cairo_set_source_rgb(m_pCairo, 0.125, 0.125, 0.125);
    }
    ~CairoText()
    {
        // Cairo's objects are released first, because they refer to the FreeType face, and the
        // face goes before its library.
        cairo_destroy(m_pCairo);
        cairo_surface_destroy(m_pSurface);
        cairo_font_face_destroy(m_pFace);
        FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    // A copy would release the same handles a second time.
    CairoText(const CairoText&) = delete;
    CairoText& operator=(const CairoText&) = delete;

    void renderAll()
    {
        double y = 0;
        for (const auto& strText : wizardTexts())
        {
            // Cairo places text by its baseline, not by its top, hence the 14 pixels. With 16 per
            // line, the four lines of the longest text lie at 14, 30, 46 and 62, still within the
            // step of 66.
            double dLine = y + 14;
            for (const auto& strLine : lines(strText))
            {
                cairo_move_to(m_pCairo, 10, dLine);
                cairo_show_text(m_pCairo, strLine.c_str());
                dLine += 16;
            }
            y += 66;
        }
        // Completes any pending drawing, so that it counts in this pass.
        cairo_surface_flush(m_pSurface);
    }
    // Takes the widest line of each text, by advance width, and adds these up.
    double measureAll()
    {
        double dSum = 0;
        for (const auto& strText : wizardTexts())
        {
            double dWidest = 0;
            for (const auto& strLine : lines(strText))
            {
                cairo_text_extents_t extents;
                cairo_text_extents(m_pCairo, strLine.c_str(), &extents);
                dWidest = std::max(dWidest, extents.x_advance);
            }
            dSum += dWidest;
        }
        return dSum;
    }

private:
    // Splits at line feeds, because cairo's text calls do not break lines. "a\nb" gives "a" and
    // "b"; an empty text gives one empty line, and a feed at the end gives an empty last line.
    // Both warm and new-cache runs pay for this splitting in their timed passes.
    static std::vector<std::string> lines(const std::string& strText)
    {
        std::vector<std::string> coll;
        std::size_t uStart = 0;
        for (;;)
        {
            const std::size_t uFeed = strText.find('\n', uStart);
            // Without a further feed, uFeed is npos and the length comes out huge; substr then
            // stops at the end of the text.
            coll.push_back(strText.substr(uStart, uFeed - uStart));
            if (uFeed == std::string::npos)
                return coll;
            uStart = uFeed + 1;
        }
    }

    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    cairo_font_face_t* m_pFace = nullptr;
    cairo_surface_t* m_pSurface = nullptr;
    cairo_t* m_pCairo = nullptr;
};

void BM_CairoMeasureWarm(benchmark::State& state)
{
    CairoText cairo;
    // An untimed pass, so that cairo's glyph metrics are already cached when the loop starts.
    cairo.measureAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(cairo.measureAll());
}
BENCHMARK(BM_CairoMeasureWarm);

void BM_CairoRenderWarm(benchmark::State& state)
{
    CairoText cairo;
    cairo.renderAll();
    for (auto _ : state)
        cairo.renderAll();
}
BENCHMARK(BM_CairoRenderWarm);

/// A new face each time. Cairo keeps scaled fonts of a face in caches of its own, so a
/// new face is the nearest to new glyph caches.
void BM_CairoRenderNewCache(benchmark::State& state)
{
    // Loads the bytes beforehand, or the first pass would include reading the resource.
    fontBytes();
    for (auto _ : state)
    {
        CairoText cairo;
        cairo.renderAll();
    }
}
BENCHMARK(BM_CairoRenderNewCache);

} // namespace

BENCHMARK_MAIN();
