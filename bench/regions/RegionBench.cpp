// What a window tick does with regions (union of dirty rectangles, clipping to widget
// rectangles, walking the parts inside a clip, testing widget rectangles), each against
// pixman's 32-bit regions on the same inputs. Names end in "/Vel" or "/Pixman".
#include "gp/Region.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <random>
#include <vector>

using Vel::GP::Point;
using Vel::GP::Rect;
using Vel::GP::Region;

namespace
{

// The clip grid and the probes are laid out for this window size.
constexpr std::int32_t kWidth = 1280;
constexpr std::int32_t kHeight = 800;

/// Small dirty rectangles scattered over a window: text carets, buttons, icons, with some
/// clustering so neighbours overlap and touch as they do under a moving pointer.
std::vector<Rect> dirtyRects(std::size_t uCount, std::uint32_t uSeed = 42)
{
    // The fixed seed makes repeated calls give the same rectangles, so the Vel and pixman runs can
    // each build their own input and still work on equal data.
    std::mt19937 rng(uSeed);
    std::uniform_int_distribution<int> size(4, 48);
    // Sides are at most 48, so a left edge of at most 1232 keeps the right edge within 1280; the
    // height works alike.
    std::uniform_int_distribution<int> x(0, kWidth - 48);
    std::uniform_int_distribution<int> y(0, kHeight - 48);
    std::vector<Rect> rects;
    Point cluster{x(rng), y(rng)};
    for (std::size_t i = 0; i < uCount; ++i)
    {
        // Every eighth rectangle moves the cluster, so groups of eight lie close together.
        if (i % 8 == 0)
            cluster = {x(rng), y(rng)};
        // Up to 39 pixels from the cluster, then clamped: a cluster at 1220 with an offset of 30
        // gives 1232 and not 1250, so the rectangle still fits in the window.
        const std::int32_t l = std::min(cluster.x + static_cast<int>(rng() % 40), kWidth - 48);
        const std::int32_t t = std::min(cluster.y + static_cast<int>(rng() % 40), kHeight - 48);
        rects.push_back({l, t, l + size(rng), t + size(rng)});
    }
    return rects;
}

/// Widget rectangles of a window laid out in a grid, the clips of a paint pass.
std::vector<Rect> widgetClips()
{
    std::vector<Rect> clips;
    // Thirty clips of 192 × 142 in cells of 210 × 158, leaving gaps of 18 and 16. The last one
    // ends at (1250, 782), inside the window.
    for (std::int32_t row = 0; row < 5; ++row)
        for (std::int32_t col = 0; col < 6; ++col)
            clips.push_back({col * 210 + 8, row * 158 + 8, col * 210 + 200, row * 158 + 150});
    // This clip covers the whole window, so it takes in all dirty rectangles, where the others
    // take in a part at most.
    clips.push_back({0, 0, kWidth, kHeight}); // the pane
    return clips;
}

// Pairs pixman's init and fini. A region may own heap memory for its boxes, so a plain copy would
// release that memory twice.
struct PixmanRegion
{
    pixman_region32_t region;
    PixmanRegion() { pixman_region32_init(&region); }
    ~PixmanRegion() { pixman_region32_fini(&region); }
    PixmanRegion(const PixmanRegion&) = delete;
    PixmanRegion& operator=(const PixmanRegion&) = delete;
};

// Builds the input region for the Vel benchmarks, one rectangle at a time, as pixmanDirty does for
// the others.
Region velDirty(const std::vector<Rect>& rects)
{
    Region region;
    for (const Rect& r : rects)
        region.addFast(r);
    return region;
}

// Grows the target in place, which pixman allows for a source that is also the destination. It
// adds to what the target already holds, so callers pass a new, empty region.
void pixmanDirty(PixmanRegion& target, const std::vector<Rect>& rects)
{
    for (const Rect& r : rects)
        pixman_region32_union_rect(&target.region, &target.region, r.left, r.top,
                                   static_cast<unsigned>(r.width()),
                                   static_cast<unsigned>(r.height()));
}

// Ties Region::init and Region::deInit to an object's lifetime; the namespace-scope constant below
// spans the whole benchmark run with it.
struct Started
{
    Started() { Region::init(); }
    ~Started() { Region::deInit(); }
};
const Started g_started;

// ---- union of the tick's dirty rectangles, from empty -----------------------------------

void Union_AddFast_Vel(benchmark::State& state)
{
    const auto rects = dirtyRects(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
    {
        // A new region in each pass makes the union start from empty; its construction and
        // destruction are timed too.
        Region region;
        for (const Rect& r : rects)
            region.addFast(r);
        benchmark::DoNotOptimize(region.getCount());
    }
    // Counts input rectangles, so the rates for 16, 64 and 256 can be compared as cost per
    // rectangle.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Union_Add_Vel(benchmark::State& state)
{
    const auto rects = dirtyRects(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
    {
        Region region;
        // The region is both target and first source, and each rectangle becomes a temporary
        // Region first, a cost that the addFast loop above does not have.
        for (const Rect& r : rects)
            Region::add(region, region, Region(r));
        benchmark::DoNotOptimize(region.getCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Union_Pixman(benchmark::State& state)
{
    const auto rects = dirtyRects(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
    {
        PixmanRegion region;
        pixmanDirty(region, rects);
        benchmark::DoNotOptimize(pixman_region32_n_rects(&region.region));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- union of two dirty regions (a child's invalid region into its window's) -------------

void RegionUnion_Vel(benchmark::State& state)
{
    const std::size_t uCount = static_cast<std::size_t>(state.range(0));
    // Different seeds give two different regions; the pixman run uses the same two seeds.
    const Region a = velDirty(dirtyRects(uCount, 1));
    const Region b = velDirty(dirtyRects(uCount, 2));
    // Kept across passes, so its construction is not timed; each pass stores the union of the same
    // two regions in it again.
    Region target;
    for (auto _ : state)
    {
        Region::add(target, a, b);
        benchmark::DoNotOptimize(target.getCount());
    }
}

void RegionUnion_Pixman(benchmark::State& state)
{
    const std::size_t uCount = static_cast<std::size_t>(state.range(0));
    PixmanRegion a, b, target;
    pixmanDirty(a, dirtyRects(uCount, 1));
    pixmanDirty(b, dirtyRects(uCount, 2));
    for (auto _ : state)
    {
        pixman_region32_union(&target.region, &a.region, &b.region);
        benchmark::DoNotOptimize(pixman_region32_n_rects(&target.region));
    }
}

// ---- the invalid region clipped to every widget rectangle -----------------------------

void Clip_Vel(benchmark::State& state)
{
    const Region dirty = velDirty(dirtyRects(static_cast<std::size_t>(state.range(0))));
    std::vector<Region> clips;
    // Region::intersect is given two regions here, so the clips are converted once, outside the
    // timed loop. Pixman's call in Clip_Pixman takes the rectangle directly.
    for (const Rect& clip : widgetClips())
        clips.emplace_back(clip);
    Region part;
    for (auto _ : state)
    {
        for (const Region& clip : clips)
        {
            Region::intersect(part, dirty, clip);
            benchmark::DoNotOptimize(part.getCount());
        }
    }
    // An item here is one clip, 31 in each pass, and not a dirty rectangle.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(clips.size()));
}

void Clip_Pixman(benchmark::State& state)
{
    PixmanRegion dirty, part;
    pixmanDirty(dirty, dirtyRects(static_cast<std::size_t>(state.range(0))));
    const auto clips = widgetClips();
    for (auto _ : state)
    {
        for (const Rect& clip : clips)
        {
            pixman_region32_intersect_rect(&part.region, &dirty.region, clip.left, clip.top,
                                           static_cast<unsigned>(clip.width()),
                                           static_cast<unsigned>(clip.height()));
            benchmark::DoNotOptimize(pixman_region32_n_rects(&part.region));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(clips.size()));
}

// ---- walking the parts of the invalid region inside each widget rectangle --------------

void Walk_Vel(benchmark::State& state)
{
    const Region dirty = velDirty(dirtyRects(static_cast<std::size_t>(state.range(0))));
    const auto clips = widgetClips();
    for (auto _ : state)
    {
        // Summing the areas makes the result depend on each part visited, so the walk can't be
        // optimised away.
        std::int64_t iArea = 0;
        for (const Rect& clip : clips)
            for (Region::const_intersector it(dirty, clip, clip.topLeft()); !it.isDone(); it.next())
            {
                const Rect part = it.getRect();
                // Only width and height enter the sum, so it does not depend on where the part is
                // placed.
                iArea += std::int64_t{part.width()} * part.height();
            }
        benchmark::DoNotOptimize(iArea);
    }
}

/// The same walk over pixman's boxes: skip those above, stop at the first below, clip the rest.
void Walk_Pixman(benchmark::State& state)
{
    PixmanRegion dirty;
    pixmanDirty(dirty, dirtyRects(static_cast<std::size_t>(state.range(0))));
    const auto clips = widgetClips();
    for (auto _ : state)
    {
        std::int64_t iArea = 0;
        for (const Rect& clip : clips)
        {
            int iCount = 0;
            // The pointer leads into the region's own storage, so it holds as long as the region
            // is not changed.
            const pixman_box32_t* pBoxes = pixman_region32_rectangles(&dirty.region, &iCount);
            for (int i = 0; i < iCount; ++i)
            {
                const pixman_box32_t& box = pBoxes[i];
                // Edges are half-open, so a box whose y2 equals the clip's top doesn't overlap it.
                if (box.y2 <= clip.top)
                    continue;
                // Stopping early is right because pixman keeps its boxes sorted by their top edge:
                // the ones that follow start no higher.
                if (box.y1 >= clip.bottom)
                    break;
                const std::int32_t l = std::max(box.x1, clip.left);
                const std::int32_t r = std::min(box.x2, clip.right);
                // Boxes beside the clip must be skipped, or a negative width would be subtracted
                // from the area: box 100 to 150 against clip 218 to 410 gives l = 218 and r = 150.
                // The vertical tests above have already ensured t < b.
                if (l >= r)
                    continue;
                const std::int32_t t = std::max(box.y1, clip.top);
                const std::int32_t b = std::min(box.y2, clip.bottom);
                iArea += std::int64_t{r - l} * (b - t);
            }
        }
        benchmark::DoNotOptimize(iArea);
    }
}

// ---- does a widget need painting: its rectangle tested against the invalid region ------

std::vector<Rect> probeRects()
{
    // Sixteen rows and sixteen columns make 256 probes of 60 × 30 with gaps of 20 between them,
    // the last ending at (1260, 780).
    std::vector<Rect> probes;
    for (std::int32_t y = 0; y < kHeight; y += 50)
        for (std::int32_t x = 0; x < kWidth; x += 80)
            probes.push_back({x, y, x + 60, y + 30});
    return probes;
}

void TestRect_Vel(benchmark::State& state)
{
    const Region dirty = velDirty(dirtyRects(static_cast<std::size_t>(state.range(0))));
    const auto probes = probeRects();
    for (auto _ : state)
    {
        int iSum = 0;
        for (const Rect& r : probes)
            iSum += dirty.testRect(r);
        benchmark::DoNotOptimize(iSum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(probes.size()));
}

void TestRect_Pixman(benchmark::State& state)
{
    PixmanRegion dirty;
    pixmanDirty(dirty, dirtyRects(static_cast<std::size_t>(state.range(0))));
    const auto probes = probeRects();
    for (auto _ : state)
    {
        int iSum = 0;
        for (const Rect& r : probes)
        {
            const pixman_box32_t box{r.left, r.top, r.right, r.bottom};
            // Pixman answers with out, in or part, so the sum keeps the results in use but is not
            // a count of hits, and need not equal the sum in TestRect_Vel.
            iSum += static_cast<int>(pixman_region32_contains_rectangle(&dirty.region, &box));
        }
        benchmark::DoNotOptimize(iSum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(probes.size()));
}

} // namespace

// The argument arrives as state.range(0), the number of dirty rectangles per input. The macro
// leaves out the final semicolon, which each use supplies.
#define VEL_REGION_BENCH(name) BENCHMARK(name)->Arg(16)->Arg(64)->Arg(256)

VEL_REGION_BENCH(Union_AddFast_Vel);
VEL_REGION_BENCH(Union_Add_Vel);
VEL_REGION_BENCH(Union_Pixman);
VEL_REGION_BENCH(RegionUnion_Vel);
VEL_REGION_BENCH(RegionUnion_Pixman);
VEL_REGION_BENCH(Clip_Vel);
VEL_REGION_BENCH(Clip_Pixman);
VEL_REGION_BENCH(Walk_Vel);
VEL_REGION_BENCH(Walk_Pixman);
VEL_REGION_BENCH(TestRect_Vel);
VEL_REGION_BENCH(TestRect_Pixman);

BENCHMARK_MAIN();
