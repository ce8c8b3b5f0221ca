// What a window repaint does with pictures, on the 627 × 335 back buffer of the updater's
// window: fills, putting a 64 × 64 picture with alpha by copy and by blend, a 30 × 30
// nine-slice over the buffer, a doubled copy, and PNG and JPEG reads. Each beside pixman or
// cairo doing the same (premultiplied, as they work), the reads beside cairo's PNG loader and
// bare libjpeg. Names end in "/Vel", "/Pixman", "/Cairo" or "/LibJpeg".
#include "ui-framework/Picture.h"
#include "ui-framework/PictureCombiner.h"

#include "gp/MemoryStream.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cstdio>
#include <jpeglib.h>
#include <pixman.h>

#include <cstring>
#include <memory>
#include <vector>

using Vel::GP::Rect;
using Vel::UIA::Picture;
namespace Functors = Vel::UIA::PictureCombinerFunctors;

namespace
{

constexpr int kWidth = 627;
constexpr int kHeight = 335;

/// A skin-like picture: soft gradients with a translucent rim.
std::unique_ptr<Picture> skinPicture(int iWidth, int iHeight, bool bAlpha)
{
    // Pixels are written straight into the picture's buffer as 32-bit ARGB with colours not
    // multiplied by alpha. The content depends on the arguments alone, so the benchmarks of one
    // group start from equal pixels.
    auto pPicture = std::make_unique<Picture>();
    pPicture->setSize(iWidth, iHeight, true);
    pPicture->setAlphaChannel(bAlpha);
    for (int y = 0; y < iHeight; ++y)
        for (int x = 0; x < iWidth; ++x)
        {
            // The rim is three pixels wide on each side; in a 64 × 64 picture it covers columns 0
            // to 2 and 61 to 63, and the same rows.
            const bool bRim = x < 3 || y < 3 || x >= iWidth - 3 || y >= iHeight - 3;
            // Without alpha each pixel is opaque. With it the rim gets 96 and the inside runs
            // through the whole range of alpha values: at (32, 32) it is (224 + 96) % 256 = 64.
            const std::uint32_t a = !bAlpha ? 255 : bRim ? 96 : (x * 7 + y * 3) % 256;
            // Red grows with x and green with y, while blue stays at 0x40. The division keeps the
            // ramps just under 255: column 63 of 64 gives 63 * 255 / 64 = 251. Rows follow each
            // other without padding.
            pPicture->getData()[y * iWidth + x] = a << 24 | std::uint32_t(x * 255 / iWidth) << 16 |
                                                  std::uint32_t(y * 255 / iHeight) << 8 | 0x40;
        }
    return pPicture;
}

/// The same pixels premultiplied, as pixman and cairo want them.
std::vector<std::uint32_t> premultiplied(const Picture& picture)
{
    // Works on a copy, so the picture keeps its straight colours. The range relies on rows being
    // exactly getWidth() pixels apart.
    std::vector<std::uint32_t> coll(picture.getData(),
                                    picture.getData() + picture.getWidth() * picture.getHeight());
    for (std::uint32_t& p : coll)
    {
        const std::uint32_t a = p >> 24;
        // Adding 127 before the division rounds to the nearest value: colour 200 at alpha 96 gives
        // (19200 + 127) / 255 = 75. A result can't exceed alpha, as premultiplied pixels require,
        // and alpha 255 leaves the colour as it was.
        const auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        p = a << 24 | mul((p >> 16) & 0xFF) << 16 | mul((p >> 8) & 0xFF) << 8 | mul(p & 0xFF);
    }
    return coll;
}

// A pixman image over pixels that the struct itself owns. pImage points into collPixels, so the
// vector must not be resized or reassigned while the image exists; a copy would point into the
// other object's vector and drop the same reference twice.
struct PixmanImage
{
    std::vector<std::uint32_t> collPixels;
    pixman_image_t* pImage = nullptr;
    PixmanImage(int iWidth, int iHeight, std::vector<std::uint32_t> collFrom)
        : collPixels(std::move(collFrom))
    {
        // Has to come before data() is taken, since growing the vector may move its storage. An
        // empty collFrom yields a buffer of zeros, which scalePixman uses for its clone.
        collPixels.resize(std::size_t(iWidth) * iHeight);
        // The stride is in bytes, hence four per pixel. Pixman uses the caller's memory here and
        // does not free it.
        pImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, iWidth, iHeight, collPixels.data(),
                                          iWidth * 4);
    }
    // The destructor's body runs before the members go, so the image is released while its pixels
    // still exist.
    ~PixmanImage() { pixman_image_unref(pImage); }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
};

// The cairo counterpart of PixmanImage, with the same rule: the surface draws directly into
// collPixels, which has to stay in place and outlive it.
struct CairoImage
{
    std::vector<std::uint32_t> collPixels;
    cairo_surface_t* pSurface = nullptr;
    CairoImage(int iWidth, int iHeight, std::vector<std::uint32_t> collFrom)
        : collPixels(std::move(collFrom))
    {
        collPixels.resize(std::size_t(iWidth) * iHeight);
        // ARGB32 holds premultiplied pixels in native byte order, the same layout that
        // premultiplied() produces. Four bytes per pixel also meet cairo's stride alignment for
        // this format.
        pSurface =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(collPixels.data()),
                                                CAIRO_FORMAT_ARGB32, iWidth, iHeight, iWidth * 4);
    }
    ~CairoImage() { cairo_surface_destroy(pSurface); }
    CairoImage(const CairoImage&) = delete;
    CairoImage& operator=(const CairoImage&) = delete;
};

// Fills

void fillVel(benchmark::State& state, std::uint32_t uColour)
{
    auto pBuffer = skinPicture(kWidth, kHeight, false);
    for (auto _ : state)
    {
        pBuffer->fillArea(0, 0, kWidth, kHeight, uColour);
        // Passing the pixel pointer on marks it as used, so the compiler can't treat the drawing
        // as work without a result. The other benchmarks end their passes the same way.
        benchmark::DoNotOptimize(pBuffer->getData());
    }
}

void fillPixman(benchmark::State& state, std::uint32_t uColour)
{
    auto pSource = skinPicture(kWidth, kHeight, false);
    PixmanImage buffer(kWidth, kHeight, premultiplied(*pSource));
    const std::uint32_t a = uColour >> 24;
    // Pixman wants 16-bit premultiplied channels. Multiplying by 0x101 widens 8 bits to 16, so 255
    // becomes 65535. For 0x80336699 red is 51 * 128 * 257 / 255 = 6579 and alpha is 128 * 257 =
    // 32896. The largest product, 255 * 255 * 257, fits in 32 bits.
    const auto channel = [&](int iShift)
    { return std::uint16_t(((uColour >> iShift) & 0xFF) * a * 0x101 / 255); };
    const pixman_color_t colour = {channel(16), channel(8), channel(0), std::uint16_t(a * 0x101)};
    const pixman_rectangle16_t rect = {0, 0, kWidth, kHeight};
    // An opaque colour can simply replace the pixels, while a translucent one has to be blended
    // with what is there.
    const pixman_op_t op = a == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    for (auto _ : state)
    {
        // The buffer is not restored between passes. At alpha 0x80 each pass keeps 127/255 of the
        // old pixel, so the contents soon settle on the fill colour.
        pixman_image_fill_rectangles(op, buffer.pImage, &colour, 1, &rect);
        benchmark::DoNotOptimize(buffer.collPixels.data());
    }
}

void fillCairo(benchmark::State& state, std::uint32_t uColour)
{
    auto pSource = skinPicture(kWidth, kHeight, false);
    CairoImage buffer(kWidth, kHeight, premultiplied(*pSource));
    cairo_t* pCairo = cairo_create(buffer.pSurface);
    const double a = (uColour >> 24) / 255.0;
    // Cairo takes straight colours between 0 and 1 and premultiplies them itself, so alpha is not
    // multiplied in here as it is in fillPixman.
    cairo_set_source_rgba(pCairo, ((uColour >> 16) & 0xFF) / 255.0, ((uColour >> 8) & 0xFF) / 255.0,
                          (uColour & 0xFF) / 255.0, a);
    // The exact comparison works because 255 / 255.0 is exactly 1.0.
    cairo_set_operator(pCairo, a == 1.0 ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    for (auto _ : state)
    {
        // cairo_fill consumes the path, so the rectangle must be added again in each pass.
        cairo_rectangle(pCairo, 0, 0, kWidth, kHeight);
        cairo_fill(pCairo);
        // Finishes any pending drawing, so the pixels in collPixels are up to date before they are
        // marked as used.
        cairo_surface_flush(buffer.pSurface);
        benchmark::DoNotOptimize(buffer.collPixels.data());
    }
    // The context holds a reference to the surface. Releasing it here lets the destructor of
    // buffer drop the last one before the pixels are freed.
    cairo_destroy(pCairo);
}

// The captured colour picks the case: alpha 0xFF for the opaque fill, 0x80 for the translucent
// one. Name replaces the generated name, so the text before the slash groups the rivals.
BENCHMARK_CAPTURE(fillVel, OpaqueVel, 0xFF336699u)->Name("FillOpaque/Vel");
BENCHMARK_CAPTURE(fillPixman, OpaquePixman, 0xFF336699u)->Name("FillOpaque/Pixman");
BENCHMARK_CAPTURE(fillCairo, OpaqueCairo, 0xFF336699u)->Name("FillOpaque/Cairo");
BENCHMARK_CAPTURE(fillVel, TranslucentVel, 0x80336699u)->Name("FillTranslucent/Vel");
BENCHMARK_CAPTURE(fillPixman, TranslucentPixman, 0x80336699u)->Name("FillTranslucent/Pixman");
BENCHMARK_CAPTURE(fillCairo, TranslucentCairo, 0x80336699u)->Name("FillTranslucent/Cairo");

// A 64 × 64 picture with alpha put into the buffer

template <typename F>
void putVel(benchmark::State& state)
{
    auto pBuffer = skinPicture(kWidth, kHeight, false);
    auto pIcon = skinPicture(64, 64, true);
    for (auto _ : state)
    {
        // The 64 × 64 icon at (100, 100) ends at (164, 164), well inside the buffer, so no run has
        // to clip it. F decides how source and target pixels are combined.
        pBuffer->putPicture<F>(100, 100, *pIcon, 0);
        benchmark::DoNotOptimize(pBuffer->getData());
    }
}

void putPixman(benchmark::State& state)
{
    auto pSource = skinPicture(kWidth, kHeight, false);
    auto pIconPicture = skinPicture(64, 64, true);
    PixmanImage buffer(kWidth, kHeight, premultiplied(*pSource));
    PixmanImage icon(64, 64, premultiplied(*pIconPicture));
    for (auto _ : state)
    {
        // The null image means no mask. The zeros are the source and mask offsets, followed by the
        // target position and the size.
        pixman_image_composite32(PIXMAN_OP_OVER, icon.pImage, nullptr, buffer.pImage, 0, 0, 0, 0,
                                 100, 100, 64, 64);
        benchmark::DoNotOptimize(buffer.collPixels.data());
    }
}

void putCairo(benchmark::State& state)
{
    auto pSource = skinPicture(kWidth, kHeight, false);
    auto pIconPicture = skinPicture(64, 64, true);
    CairoImage buffer(kWidth, kHeight, premultiplied(*pSource));
    CairoImage icon(64, 64, premultiplied(*pIconPicture));
    cairo_t* pCairo = cairo_create(buffer.pSurface);
    for (auto _ : state)
    {
        // The offset puts the icon's origin at (100, 100), and the rectangle below limits the fill
        // to the same area. Setting the source creates a pattern, which is thus part of the
        // measured time.
        cairo_set_source_surface(pCairo, icon.pSurface, 100, 100);
        cairo_rectangle(pCairo, 100, 100, 64, 64);
        cairo_fill(pCairo);
        cairo_surface_flush(buffer.pSurface);
        benchmark::DoNotOptimize(buffer.collPixels.data());
    }
    cairo_destroy(pCairo);
}

// Both functors are measured on the same input, while pixman and cairo have a single OVER run to
// compare with.
BENCHMARK_TEMPLATE(putVel, Functors::CopySource)->Name("Put64/Copy/Vel");
BENCHMARK_TEMPLATE(putVel, Functors::BlendUsingAlpha)->Name("Put64/Blend/Vel");
BENCHMARK(putPixman)->Name("Put64/Over/Pixman");
BENCHMARK(putCairo)->Name("Put64/Over/Cairo");

// A 30 × 30 nine-slice with borders of 10 stretched over the whole buffer

void nineSliceVel(benchmark::State& state)
{
    auto pBuffer = skinPicture(kWidth, kHeight, false);
    auto pFrame = skinPicture(30, 30, true);
    // Borders of 10 on each side leave a 10 × 10 centre of the 30 × 30 frame. nineAreas() uses the
    // same cuts, so the two must change together.
    pFrame->setHorzResizable(true);
    pFrame->setVertResizable(true);
    pFrame->setFixedLeft(10);
    pFrame->setFixedRight(10);
    pFrame->setFixedTop(10);
    pFrame->setFixedBottom(10);
    pFrame->initEmptyAreaFlags();
    for (auto _ : state)
    {
        pBuffer->putStretched<Functors::CopySource>({0, 0, kWidth, kHeight}, *pFrame, 0);
        benchmark::DoNotOptimize(pBuffer->getData());
    }
}

/// The nine areas as (target, source) rectangles.
std::vector<std::pair<Rect, Rect>> nineAreas()
{
    // The target's cuts keep the borders at 10 and give the rest to the middle: columns 0, 10,
    // 617, 627 and rows 0, 10, 325, 335, so the centre is 607 × 315.
    const int xs[4] = {0, 10, kWidth - 10, kWidth};
    const int ys[4] = {0, 10, kHeight - 10, kHeight};
    // One set of source cuts serves both axes because the frame is square.
    const int sx[4] = {0, 10, 20, 30};
    std::vector<std::pair<Rect, Rect>> coll;
    // Goes row by row. The centre, r = 1 and c = 1, pairs target {10, 10, 617, 325} with source
    // {10, 10, 20, 20}.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            coll.push_back(
                {{xs[c], ys[r], xs[c + 1], ys[r + 1]}, {sx[c], sx[r], sx[c + 1], sx[r + 1]}});
    return coll;
}

void nineSlicePixman(benchmark::State& state)
{
    auto pSource = skinPicture(kWidth, kHeight, false);
    auto pFrame = skinPicture(30, 30, true);
    PixmanImage buffer(kWidth, kHeight, premultiplied(*pSource));
    // The part images below point into this vector, so it must stay unchanged until they are
    // released.
    std::vector<std::uint32_t> collFrame = premultiplied(*pFrame);
    std::vector<std::pair<Rect, pixman_image_t*>> collParts;
    for (auto [target, source] : nineAreas())
    {
        // A part is a window into the frame without copying: it starts at its own first pixel but
        // keeps the full frame's stride. The centre starts at pixel 10 * 30 + 10 = 310.
        pixman_image_t* pPart =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, source.width(), source.height(),
                                     collFrame.data() + source.top * 30 + source.left, 30 * 4);
        // Edges and centre are tiled, not stretched, to fill their larger targets: 607 pixels take
        // 60 whole tiles of 10 and 7 pixels more. Corners match their targets one to one.
        pixman_image_set_repeat(pPart, PIXMAN_REPEAT_NORMAL);
        collParts.push_back({target, pPart});
    }
    for (auto _ : state)
    {
        // The targets touch but don't overlap, so each buffer pixel is blended once per pass.
        for (auto [target, pPart] : collParts)
            pixman_image_composite32(PIXMAN_OP_OVER, pPart, nullptr, buffer.pImage, 0, 0, 0, 0,
                                     target.left, target.top, target.width(), target.height());
        benchmark::DoNotOptimize(buffer.collPixels.data());
    }
    for (auto [target, pPart] : collParts)
        pixman_image_unref(pPart);
}

void nineSliceCairo(benchmark::State& state)
{
    auto pSource = skinPicture(kWidth, kHeight, false);
    auto pFrame = skinPicture(30, 30, true);
    CairoImage buffer(kWidth, kHeight, premultiplied(*pSource));
    CairoImage frame(30, 30, premultiplied(*pFrame));
    cairo_t* pCairo = cairo_create(buffer.pSurface);
    std::vector<std::pair<Rect, cairo_pattern_t*>> collParts;
    for (auto [target, source] : nineAreas())
    {
        // The sub-surface has its own origin at the part's top left corner, which makes the repeat
        // below tile that part alone and not the whole frame.
        cairo_surface_t* pPart = cairo_surface_create_for_rectangle(
            frame.pSurface, source.left, source.top, source.width(), source.height());
        cairo_pattern_t* pPattern = cairo_pattern_create_for_surface(pPart);
        // The pattern holds its own reference, so the part lives on until the pattern is
        // destroyed.
        cairo_surface_destroy(pPart);
        cairo_pattern_set_extend(pPattern, CAIRO_EXTEND_REPEAT);
        cairo_matrix_t matrix;
        // A pattern's matrix maps from drawing to pattern coordinates, hence the minus signs: for
        // the right column x = 617 must become 0, so that the tiling starts at the target's
        // corner.
        cairo_matrix_init_translate(&matrix, -target.left, -target.top);
        cairo_pattern_set_matrix(pPattern, &matrix);
        collParts.push_back({target, pPattern});
    }
    for (auto _ : state)
    {
        for (auto [target, pPattern] : collParts)
        {
            cairo_set_source(pCairo, pPattern);
            cairo_rectangle(pCairo, target.left, target.top, target.width(), target.height());
            cairo_fill(pCairo);
        }
        cairo_surface_flush(buffer.pSurface);
        benchmark::DoNotOptimize(buffer.collPixels.data());
    }
    for (auto [target, pPattern] : collParts)
        cairo_pattern_destroy(pPattern);
    cairo_destroy(pCairo);
}

BENCHMARK(nineSliceVel)->Name("NineSlice30/Vel");
BENCHMARK(nineSlicePixman)->Name("NineSlice30/Pixman");
BENCHMARK(nineSliceCairo)->Name("NineSlice30/Cairo");

// The buffer doubled with nearest-neighbour sampling

void scaleVel(benchmark::State& state)
{
    auto pBuffer = skinPicture(kWidth, kHeight, false);
    for (auto _ : state)
    {
        auto pClone = pBuffer->cloneAndScale(2.0f, Picture::eSamplingNearest);
        benchmark::DoNotOptimize(pClone->getData());
    }
}

void scalePixman(benchmark::State& state)
{
    auto pSource = skinPicture(kWidth, kHeight, false);
    PixmanImage buffer(kWidth, kHeight, premultiplied(*pSource));
    pixman_transform_t transform;
    // The transform maps target to source coordinates, so doubling needs 0.5: target pixels 10 and
    // 11 both read source pixel 5. It stays with the image and is set once, outside the timed
    // loop.
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(0.5),
                                pixman_double_to_fixed(0.5));
    pixman_image_set_transform(buffer.pImage, &transform);
    pixman_image_set_filter(buffer.pImage, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state)
    {
        // Allocating the clone's pixels is part of the work, as in cloneAndScale.
        PixmanImage clone(kWidth * 2, kHeight * 2, {});
        // SRC overwrites the zeroed clone without blending. The size is that of the target, 1254 ×
        // 670.
        pixman_image_composite32(PIXMAN_OP_SRC, buffer.pImage, nullptr, clone.pImage, 0, 0, 0, 0, 0,
                                 0, kWidth * 2, kHeight * 2);
        benchmark::DoNotOptimize(clone.collPixels.data());
    }
}

void scaleCairo(benchmark::State& state)
{
    auto pSource = skinPicture(kWidth, kHeight, false);
    CairoImage buffer(kWidth, kHeight, premultiplied(*pSource));
    for (auto _ : state)
    {
        cairo_surface_t* pClone =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth * 2, kHeight * 2);
        cairo_t* pCairo = cairo_create(pClone);
        // Must precede setting the source, because a source is placed by the scale in force when
        // it is set. Otherwise the picture would keep its size.
        cairo_scale(pCairo, 2, 2);
        cairo_set_source_surface(pCairo, buffer.pSurface, 0, 0);
        // The filter belongs to the pattern that the call above has just created, so setting it
        // earlier would have no effect on this source.
        cairo_pattern_set_filter(cairo_get_source(pCairo), CAIRO_FILTER_NEAREST);
        cairo_set_operator(pCairo, CAIRO_OPERATOR_SOURCE);
        cairo_paint(pCairo);
        cairo_destroy(pCairo);
        cairo_surface_flush(pClone);
        // The pointer belongs to the surface, so it has to be used before the surface is
        // destroyed.
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pClone));
        cairo_surface_destroy(pClone);
    }
}

BENCHMARK(scaleVel)->Name("CloneAndScale2/Vel");
BENCHMARK(scalePixman)->Name("CloneAndScale2/Pixman");
BENCHMARK(scaleCairo)->Name("CloneAndScale2/Cairo");

// File reads of the buffer's picture

cairo_status_t appendPNG(void* pClosure, const unsigned char* pData, unsigned int uLength)
{
    // Cairo hands over the file in pieces, and the closure is the vector that collects them in
    // order.
    auto* pOut = static_cast<std::vector<std::uint8_t>*>(pClosure);
    pOut->insert(pOut->end(), pData, pData + uLength);
    return CAIRO_STATUS_SUCCESS;
}

// Encodes the picture with alpha, so that readers must handle all four channels. Cairo turns the
// premultiplied pixels back into straight ones, as PNG stores them.
std::vector<std::uint8_t> bufferAsPNG()
{
    auto pSource = skinPicture(kWidth, kHeight, true);
    CairoImage image(kWidth, kHeight, premultiplied(*pSource));
    std::vector<std::uint8_t> collFile;
    cairo_surface_write_to_png_stream(image.pSurface, appendPNG, &collFile);
    return collFile;
}

// Encodes an opaque picture, since JPEG has no alpha channel. The readVel and readJPGLibJpeg runs
// both decode these bytes.
std::vector<std::uint8_t> bufferAsJPG()
{
    auto pSource = skinPicture(kWidth, kHeight, false);
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The error handler must be in place before jpeg_create_compress, which already reports
    // through it. The standard one ends the process on a fatal error.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* pOut = nullptr;
    unsigned long uSize = 0;
    // Starting from a null pointer and size 0 makes libjpeg allocate the output and grow it as
    // needed. Both variables hold their final values after jpeg_finish_compress, and the buffer is
    // then the caller's to free.
    jpeg_mem_dest(&info, &pOut, &uSize);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set before; the quality comes
    // after, because this call would reset it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> collRow(kWidth * 3);
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            const std::uint32_t p = pSource->getPixel(x, y);
            // The narrowing casts drop the higher channels: for 0xFF804020, p >> 16 is 0xFF80 and
            // the red byte becomes 0x80. Alpha is left out.
            collRow[x * 3] = std::uint8_t(p >> 16);
            collRow[x * 3 + 1] = std::uint8_t(p >> 8);
            collRow[x * 3 + 2] = std::uint8_t(p);
        }
        JSAMPROW pRow = collRow.data();
        jpeg_write_scanlines(&info, &pRow, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copies the file before libjpeg's buffer is freed.
    std::vector<std::uint8_t> collFile(pOut, pOut + uSize);
    std::free(pOut);
    return collFile;
}

void readVel(benchmark::State& state, bool bPNG)
{
    // Encoding happens once, before the timed loop, so the passes measure reading alone.
    std::vector<std::uint8_t> collFile = bPNG ? bufferAsPNG() : bufferAsJPG();
    for (auto _ : state)
    {
        Vel::GP::MemoryStream stream;
        // A new stream in each pass starts at the beginning of the file again.
        stream.init(Vel::GP::IStorage::eRead, collFile.data(), collFile.size());
        Picture picture;
        const bool bRead = bPNG ? picture.readPNG(stream, Picture::eVertical, true)
                                : picture.readJPG(stream, Picture::eVertical, true);
        if (!bRead)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(picture.getData());
    }
}

// A read position in a file held elsewhere; the vector must outlive it.
struct PNGSource
{
    const std::vector<std::uint8_t>* pFile;
    std::size_t uAt;
};

cairo_status_t readPNGChunk(void* pClosure, unsigned char* pData, unsigned int uLength)
{
    auto* pSource = static_cast<PNGSource*>(pClosure);
    // Cairo needs exactly uLength bytes, so a short rest is an error and not a partial read. With
    // 100 bytes in the file and 96 read, a request for 8 fails and leaves uAt alone.
    if (pSource->uAt + uLength > pSource->pFile->size())
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(pData, pSource->pFile->data() + pSource->uAt, uLength);
    pSource->uAt += uLength;
    return CAIRO_STATUS_SUCCESS;
}

void readPNGCairo(benchmark::State& state)
{
    const std::vector<std::uint8_t> collFile = bufferAsPNG();
    for (auto _ : state)
    {
        PNGSource source{&collFile, 0};
        cairo_surface_t* pSurface =
            cairo_image_surface_create_from_png_stream(readPNGChunk, &source);
        // Cairo reports failure through the surface's status and not with a null pointer, so the
        // surface is destroyed in either case.
        if (cairo_surface_status(pSurface) != CAIRO_STATUS_SUCCESS)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
        cairo_surface_destroy(pSurface);
    }
}

void readJPGLibJpeg(benchmark::State& state)
{
    const std::vector<std::uint8_t> collFile = bufferAsJPG();
    for (auto _ : state)
    {
        jpeg_decompress_struct info{};
        jpeg_error_mgr error{};
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        // Libjpeg reads from collFile in place, so the vector has to outlive the decompression.
        jpeg_mem_src(&info, collFile.data(), collFile.size());
        jpeg_read_header(&info, TRUE);
        // Must stand between the two calls: reading the header sets a default output format, and
        // starting the decompression fixes it. BGRA bytes form the same 32-bit ARGB words as above
        // on a little-endian machine; the format is an extension of libjpeg-turbo.
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        // The output size is settled by jpeg_start_decompress, so the buffer can't be sized from
        // it earlier.
        std::vector<std::uint8_t> collPixels(std::size_t(info.output_width) * info.output_height *
                                             4);
        // jpeg_read_scanlines advances output_scanline, which serves as the loop's counter and
        // gives the row's place: row 2 starts at byte 2 * 627 * 4 = 5016. All rows must be read
        // before jpeg_finish_decompress.
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW pRow =
                collPixels.data() + std::size_t(info.output_scanline) * info.output_width * 4;
            jpeg_read_scanlines(&info, &pRow, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(collPixels.data());
    }
}

BENCHMARK_CAPTURE(readVel, ReadPNGVel, true)->Name("ReadPNG/Vel");
BENCHMARK(readPNGCairo)->Name("ReadPNG/Cairo");
BENCHMARK_CAPTURE(readVel, ReadJPGVel, false)->Name("ReadJPG/Vel");
BENCHMARK(readJPGLibJpeg)->Name("ReadJPG/LibJpeg");

} // namespace

BENCHMARK_MAIN();
