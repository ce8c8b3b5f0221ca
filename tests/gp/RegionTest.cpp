// Region algebra: the documented cases, and a seeded comparison with a pixel-set model in
// which every result must also keep the band invariants.
#include "gp/Region.h"

#include "RegionHeapFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

using Vel::GP::Point;
using Vel::GP::Rect;
using Vel::GP::Region;

namespace
{

// Follows the chain of items only, so a region that keeps its one rectangle in the bounds gives an
// empty vector; `pixelsOf` covers that case.
std::vector<Rect> itemsOf(const Region& region)
{
    std::vector<Rect> items;
    for (const Region::Item* pItem = region.getFirst(); pItem; pItem = pItem->pNext)
        items.push_back(pItem->value);
    return items;
}

// Describes a region for failure messages. Nothing after "items" means the bounds alone hold the
// area.
std::string describe(const Region& region)
{
    std::ostringstream out;
    const Rect& b = region.getBounds();
    out << "bounds (" << b.left << "," << b.top << "," << b.right << "," << b.bottom << ") items";
    for (const Rect& r : itemsOf(region))
        out << " (" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
    return out.str();
}

/// The form rules of a region. With `bCoalesced`, adjacent bands must also differ in their
/// spans (results of `add` and `intersect` on coalesced sources; `addFast` may leave equal
/// ones).
::testing::AssertionResult isWellFormed(const Region& region, bool bCoalesced)
{
    // Captures by reference and formats only when called, so the many checks that pass cost no
    // string building.
    const auto fail = [&](const char* pszWhat)
    { return ::testing::AssertionFailure() << pszWhat << ": " << describe(region); };

    std::int32_t iCount = 0;
    // Starting from null also checks that the first item has no predecessor. After the walk it is
    // the item reached last, or null for an empty chain, and must equal `getLast()`.
    const Region::Item* pPrev = nullptr;
    for (const Region::Item* pItem = region.getFirst(); pItem; pItem = pItem->pNext)
    {
        if (pItem->pPrev != pPrev)
            return fail("broken back link");
        pPrev = pItem;
        ++iCount;
    }
    if (pPrev != region.getLast() || iCount != region.getCount())
        return fail("last item or count wrong");

    const Rect& bounds = region.getBounds();
    // Without items the bounds alone are the region, so there are no bands to check. That an empty
    // region has zero bounds is left to `matches`.
    if (iCount == 0)
        return ::testing::AssertionSuccess();
    // A single rectangle may be held either as bounds alone or as one item, but the item must then
    // repeat the bounds exactly.
    if (iCount == 1)
        return region.getFirst()->value == bounds ? ::testing::AssertionSuccess()
                                                  : fail("single item differs from bounds");

    const std::vector<Rect> items = itemsOf(region);
    Rect tight = items.front();
    // Indices of the first item of the band above and of the current band. Both start at 0, as the
    // first band has nothing above it to compare with.
    std::size_t uPrevBand = 0;
    std::size_t uBand = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const Rect& r = items[i];
        if (r.isEmpty())
            return fail("empty item");
        // Grows to the smallest rectangle around all items. The region's bounds must equal it at
        // the end, neither larger nor smaller.
        tight = {std::min(tight.left, r.left), std::min(tight.top, r.top),
                 std::max(tight.right, r.right), std::max(tight.bottom, r.bottom)};
        if (i == 0)
            continue;
        const Rect& before = items[i - 1];
        if (r.top == before.top)
        {
            if (r.bottom != before.bottom)
                return fail("items of one band with different bottoms");
            // Edges are half-open, so the spans 0..4 and 4..8 leave no gap and must have been one
            // span 0..8; hence `<=` and not `<`.
            if (r.left <= before.right)
                return fail("spans of a band unsorted, overlapping or touching");
            continue;
        }
        // A top equal to the bottom above is allowed: the bands then touch without sharing a row.
        if (r.top < before.bottom)
            return fail("bands out of order or overlapping");
        uPrevBand = uBand;
        uBand = i;
        // A band ends where the next starts: compare it with the band above it once whole.
        std::size_t uEnd = uBand;
        while (uEnd < items.size() && items[uEnd].top == r.top)
            ++uEnd;
        // Only bands without a gap between them and with the same number of spans can be equal.
        // For {0,0,10,10} and {0,10,10,20} the indices are 0, 1 and 2: one span each, both 0..10,
        // so a coalesced region fails here while one built by `addFast` may pass.
        if (bCoalesced && items[uPrevBand].bottom == r.top && uBand - uPrevBand == uEnd - uBand)
        {
            bool bSame = true;
            for (std::size_t k = 0; k < uBand - uPrevBand; ++k)
                bSame = bSame && items[uPrevBand + k].left == items[uBand + k].left &&
                        items[uPrevBand + k].right == items[uBand + k].right;
            if (bSame)
                return fail("adjacent bands with equal spans not merged");
        }
    }
    if (tight != bounds)
        return fail("bounds not tight");
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------
// The pixel model: coordinates -16..47 on both axes, one 64-bit row per y.

constexpr std::int32_t kOrigin = -16;
// Equals the number of bits in a row's word, so a pixel at x is bit x + 16 of row y + 16.
constexpr std::int32_t kExtent = 64;

struct PixelSet
{
    std::array<std::uint64_t, kExtent> rows{};

    // Sets the bits of iLeft up to, but not including, iRight. For 0..4 the bits are 16 to 19:
    // `upTo` is 0xFFFFF, the low sixteen bits are cleared, and 0xF0000 remains. A right edge of 48
    // gives iTo = 64, and shifting a 64-bit value by 64 is undefined, so that case takes the full
    // word. The left edge must lie in -16..47.
    static std::uint64_t mask(std::int32_t iLeft, std::int32_t iRight)
    {
        const int iFrom = iLeft - kOrigin;
        const int iTo = iRight - kOrigin;
        const std::uint64_t upTo = iTo >= 64 ? ~0ull : (1ull << iTo) - 1;
        return upTo & ~((1ull << iFrom) - 1);
    }
    // Does no clipping: a rectangle that is not empty must lie within -16..48 on both axes, or the
    // row index leaves the array. Painting a pixel twice changes nothing, so overlaps between
    // items do not show in the set.
    void paint(const Rect& r)
    {
        if (r.isEmpty())
            return;
        for (std::int32_t y = r.top; y < r.bottom; ++y)
            rows[y - kOrigin] |= mask(r.left, r.right);
    }
    bool isEmpty() const
    {
        for (std::uint64_t row : rows)
            if (row)
                return false;
        return true;
    }
    PixelSet operator|(const PixelSet& o) const
    {
        PixelSet s;
        for (int i = 0; i < kExtent; ++i)
            s.rows[i] = rows[i] | o.rows[i];
        return s;
    }
    PixelSet operator&(const PixelSet& o) const
    {
        PixelSet s;
        for (int i = 0; i < kExtent; ++i)
            s.rows[i] = rows[i] & o.rows[i];
        return s;
    }
    /// Shifted, for translations that stay inside the model.
    PixelSet movedBy(std::int32_t dx, std::int32_t dy) const
    {
        // Bit 0 is the leftmost pixel, so a move to the right is a shift to the left, and a
        // negative dx shifts the other way by -dx.
        PixelSet s;
        for (int i = 0; i < kExtent; ++i)
        {
            // Needed for the index as well as for speed: with dy = -2 an empty row 0 would be
            // written to row -2. Rows that hold pixels stay in range as long as the caller keeps
            // the moved bounds inside the model.
            if (!rows[i])
                continue;
            s.rows[i + dy] = dx >= 0 ? rows[i] << dx : rows[i] >> -dx;
        }
        return s;
    }
    /// The same answer as `Region::testRect`, by counting.
    int test(const Rect& r) const
    {
        if (r.isEmpty())
            return Region::eOutside;
        // `bIn` records that some asked pixel is set, `bOut` that some asked pixel is clear. Both
        // together mean partly; only the first means inside.
        bool bIn = false;
        bool bOut = false;
        for (std::int32_t y = r.top; y < r.bottom; ++y)
        {
            const std::uint64_t m = mask(r.left, r.right);
            const std::uint64_t row = rows[y - kOrigin] & m;
            bIn = bIn || row != 0;
            bOut = bOut || row != m;
        }
        return !bIn ? Region::eOutside : bOut ? Region::ePartly : Region::eInside;
    }
    friend bool operator==(const PixelSet&, const PixelSet&) = default;
};

// The bounds are painted only when there are no items. With items they may enclose pixels that the
// region does not hold, such as the notch of an L.
PixelSet pixelsOf(const Region& region)
{
    PixelSet s;
    if (region.getFirst())
        for (const Rect& r : itemsOf(region))
            s.paint(r);
    else
        s.paint(region.getBounds());
    return s;
}

// Builds the union one rectangle at a time with the target as its own first source. As it uses
// `add` and not `addFast`, the result is coalesced and its items do not depend on how the
// rectangles were cut.
Region regionOf(std::initializer_list<Rect> rects)
{
    Region region;
    for (const Rect& r : rects)
    {
        Region one(r);
        Region::add(region, region, one);
    }
    return region;
}

// Runs each test with the allocator started, inside the base fixture's checks that it is stopped
// before and after.
class RegionTest : public Vel::GP::Test::RegionHeapFixture
{
protected:
    void SetUp() override
    {
        RegionHeapFixture::SetUp();
        // A failed ASSERT in the base set-up only returns from that function, so without this
        // check the code would go on and start an allocator in an unexpected state.
        if (!HasFatalFailure())
        {
            ASSERT_TRUE(Region::init());
        }
    }
    void TearDown() override
    {
        // The stop has to come first, because the base tear-down expects the allocator to be
        // stopped already.
        Region::deInit();
        RegionHeapFixture::TearDown();
    }
};

// ---------------------------------------------------------------------------------------

TEST_F(RegionTest, UnionMergesTouchingSpansAndCoalescesBands)
{
    struct tCase
    {
        Rect a, b;
        std::vector<Rect> expected;
    };
    // Side by side, stacked, overlapping and apart. The third pair is cut wherever the covered
    // span changes, at y = 5 and y = 10, which gives 0..10, then 0..15, then 5..15. The last pair
    // has a gap in x, so one band keeps two spans.
    const tCase cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {{0, 0, 20, 10}}},
        {{0, 0, 10, 10}, {0, 10, 10, 20}, {{0, 0, 10, 20}}},
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
        {{0, 0, 4, 4}, {10, 0, 14, 4}, {{0, 0, 4, 4}, {10, 0, 14, 4}}},
    };
    for (const tCase& c : cases)
    {
        const Region a(c.a);
        const Region b(c.b);
        Region target;
        Region::add(target, a, b);
        EXPECT_EQ(itemsOf(target), c.expected) << describe(target);
        EXPECT_TRUE(isWellFormed(target, true));
        // The same union built into one of its sources.
        Region inPlace(c.a);
        Region::add(inPlace, inPlace, b);
        // Compares pixels and bounds and not items, so the rectangle may be held as an item in one
        // region and as bounds alone in the other.
        EXPECT_EQ(pixelsOf(inPlace), pixelsOf(target));
        EXPECT_EQ(inPlace.getBounds(), target.getBounds());
    }
}

TEST_F(RegionTest, AddFastKeepsAdjacentBandsApart)
{
    Region region;
    // The first rectangle goes into the bounds and makes no item. The second one turns both into
    // items, which is why the count goes from 0 to 2.
    region.addFast({0, 0, 10, 10});
    EXPECT_EQ(region.getCount(), 0);
    region.addFast({0, 10, 10, 20});
    EXPECT_EQ(itemsOf(region), (std::vector<Rect>{{0, 0, 10, 10}, {0, 10, 10, 20}}));
    EXPECT_EQ(region.getBounds(), (Rect{0, 0, 10, 20}));
    // The two bands touch and share the span 0..10, so asking for a coalesced form would fail
    // here.
    EXPECT_TRUE(isWellFormed(region, false));
}

// A rectangle inside the bounds of a single-rectangle region changes nothing, and one around them
// simply replaces them. In neither case is an item made, so the count stays 0.
TEST_F(RegionTest, AddFastAnswersContainmentFromTheBounds)
{
    Region region(Rect{0, 0, 10, 10});
    region.addFast({2, 2, 5, 5});
    EXPECT_EQ(region.getBounds(), (Rect{0, 0, 10, 10}));
    EXPECT_EQ(region.getCount(), 0);
    region.addFast({-1, -1, 11, 11});
    EXPECT_EQ(region.getBounds(), (Rect{-1, -1, 11, 11}));
    EXPECT_EQ(region.getCount(), 0);
    region.addFast({3, 3, 3, 9}); // empty
    EXPECT_EQ(region.getBounds(), (Rect{-1, -1, 11, 11}));
}

TEST_F(RegionTest, TestRect)
{
    const Region single(Rect{0, 0, 10, 10});
    // An L: (0,0)-(10,5) above (0,5)-(4,10).
    const Region ell = regionOf({{0, 0, 10, 5}, {0, 5, 4, 10}});
    const Region empty;
    struct tCase
    {
        const Region& region;
        Rect r;
        int iExpected;
    };
    // Right and bottom edges are exclusive, so {10,0,20,10} only touches the single region and is
    // outside. In the L, {1,1,3,9} crosses both bands yet lies within 0..10 and 0..4, so it is
    // inside; {3,4,5,6} is full in row 4 but has only x = 3 in row 5, so it is partly in. The
    // rectangles with INT32 limits have a width that does not fit in 32 bits, so an answer that
    // relied on it would overflow.
    const tCase cases[] = {
        {single, {2, 2, 4, 4}, Region::eInside},
        {single, {5, 5, 15, 15}, Region::ePartly},
        {single, {20, 20, 30, 30}, Region::eOutside},
        {single, {3, 3, 3, 8}, Region::eOutside},
        {single, {10, 0, 20, 10}, Region::eOutside},
        {empty, {0, 0, 5, 5}, Region::eOutside},
        {ell, {1, 1, 3, 9}, Region::eInside},
        {ell, {5, 6, 9, 9}, Region::eOutside},
        {ell, {3, 4, 5, 6}, Region::ePartly},
        {ell, {0, 0, 10, 10}, Region::ePartly},
        {ell, {0, 0, 10, 5}, Region::eInside},
        {ell, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, Region::ePartly},
        {ell, {INT32_MIN, 2, INT32_MAX, 3}, Region::ePartly},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(c.region.testRect(c.r), c.iExpected)
            << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
}

TEST_F(RegionTest, EmptyResultsHaveZeroBounds)
{
    const Region a(Rect{0, 0, 10, 10});
    const Region b(Rect{10, 0, 20, 10});
    // Starts with an area of its own, so the intersection has to clear the old contents and not
    // just leave the target alone.
    Region target(Rect{1, 1, 2, 2});
    Region::intersect(target, a, b);
    EXPECT_TRUE(target.isEmpty());
    EXPECT_EQ(target.getBounds(), Rect{});

    // Banded sources whose items miss each other inside overlapping bounds.
    Region ell = regionOf({{0, 0, 10, 5}, {0, 5, 4, 10}});
    // Lies within the L's bounds of 0..10, but the rows 6..10 of the L reach only to x = 4, so a
    // comparison of bounds alone would not find the result empty.
    const Region corner(Rect{6, 6, 10, 10});
    Region::intersect(ell, ell, corner);
    EXPECT_TRUE(ell.isEmpty());
    EXPECT_EQ(ell.getBounds(), Rect{});

    Region moved;
    // The zero bounds of an empty region must not move along to {5,5,5,5}, or emptiness would have
    // more than one form.
    moved.moveBy(5, 5);
    EXPECT_EQ(moved.getBounds(), Rect{});

    Region clipped(Rect{0, 0, 10, 10});
    clipped.intersect(Rect{4, 4, 4, 9});
    EXPECT_EQ(clipped.getBounds(), Rect{});
}

TEST_F(RegionTest, CopyAndTakeOver)
{
    const Region banded = regionOf({{0, 0, 10, 5}, {0, 5, 4, 10}, {6, 5, 8, 7}});
    Region target =
        regionOf({{20, 20, 30, 30}, {40, 40, 41, 41}, {50, 50, 51, 51}, {60, 60, 61, 61}});
    banded.copyTo(target); // fewer items than the target had
    EXPECT_EQ(itemsOf(target), itemsOf(banded));
    EXPECT_EQ(target.getBounds(), banded.getBounds());
    // The target still has items here. They must go, as the copied rectangle is held in the bounds
    // alone.
    Region(Rect{1, 1, 2, 2}).copyTo(target);
    EXPECT_EQ(target.getCount(), 0);
    EXPECT_EQ(target.getBounds(), (Rect{1, 1, 2, 2}));

    // A copy is taken over, so `banded` stays intact as the value to compare with.
    Region source = banded;
    Region taker(Rect{0, 0, 1, 1});
    // The taker's old rectangle is replaced and not united with the items, and the source must end
    // like a fresh region: no items, zero bounds.
    taker.expropriate(source);
    EXPECT_EQ(itemsOf(taker), itemsOf(banded));
    EXPECT_TRUE(source.isEmpty());
    EXPECT_EQ(source.getBounds(), Rect{});
    EXPECT_EQ(source.getCount(), 0);
}

TEST_F(RegionTest, IntersectorWithClipAroundTheRegionYieldsEveryItemMoved)
{
    // The two lower rectangles share only the rows 5..7, so the union is cut again at y = 7 and
    // holds four items.
    const Region banded = regionOf({{0, 0, 10, 5}, {0, 5, 4, 10}, {6, 5, 8, 7}});
    std::vector<Rect> parts;
    // The clip is in the region's coordinates, and the offset is subtracted from each part: with
    // {3,-2} every item moves by (-3,2).
    for (Region::const_intersector it(banded, {-5, -5, 50, 50}, {3, -2}); !it.isDone(); it.next())
        parts.push_back(it.getRect());
    std::vector<Rect> expected;
    for (const Rect& r : itemsOf(banded))
        expected.push_back(r.movedBy(-3, 2));
    EXPECT_EQ(parts, expected);

    const Region single(Rect{0, 0, 10, 10});
    parts.clear();
    // The clip leaves {5,5,10,10}, and subtracting the offset (1,1) gives {4,4,9,9}.
    for (Region::const_intersector it(single, {5, 5, 50, 50}, {1, 1}); !it.isDone(); it.next())
        parts.push_back(it.getRect());
    EXPECT_EQ(parts, (std::vector<Rect>{{4, 4, 9, 9}}));

    // An empty clip meets nothing, even where its edges fall inside an item.
    EXPECT_EQ(banded.getNextIntersectingRect(nullptr, {2, 2, 2, 8}), nullptr);
    EXPECT_TRUE(Region::const_intersector(single, {10, 0, 20, 10}, {}).isDone());
    EXPECT_TRUE(Region::const_intersector(single, {2, 2, 2, 2}, {}).isDone());
    // The temporary region lives until the end of the full expression, so the intersector can
    // still read it in `isDone`.
    EXPECT_TRUE(Region::const_intersector(Region(), {0, 0, 9, 9}, {}).isDone());
}

// ---------------------------------------------------------------------------------------

/// One region of the randomized run with the pixels it must hold.
struct tTracked
{
    Region region;
    PixelSet pixels;
    // Whether touching bands must differ in their spans. A fresh region has no bands and so starts
    // with true.
    bool bCoalesced = true;
};

// Positions run from -2 to 33 and far edges are capped at 40, which keeps rectangles inside the
// model and leaves room around them for the moves.
Rect randomRect(std::mt19937& rng)
{
    std::uniform_int_distribution<int> pos(-2, 33);
    std::uniform_int_distribution<int> size(0, 12);
    const std::int32_t l = pos(rng);
    const std::int32_t t = pos(rng);
    // Mostly small rectangles, now and then a wide or tall one, sometimes an empty one.
    const int iShape = static_cast<int>(rng() % 8);
    // Shape 0 gives a zero width and shape 3 a bottom above the top, two kinds of empty rectangle.
    // Shapes 1 and 2 give a length of 30, which the cap may shorten: from 33 it ends at 40. Other
    // lengths are 1 to 13.
    const std::int32_t w = iShape == 0 ? 0 : iShape == 1 ? 30 : size(rng) + 1;
    const std::int32_t h = iShape == 2 ? 30 : iShape == 3 ? -1 : size(rng) + 1;
    return {l, t, std::min(l + w, 40), std::min(t + h, 40)};
}

::testing::AssertionResult matches(const tTracked& t)
{
    if (::testing::AssertionResult formed = isWellFormed(t.region, t.bCoalesced); !formed)
        return formed;
    if (pixelsOf(t.region) != t.pixels)
        return ::testing::AssertionFailure() << "pixels differ: " << describe(t.region);
    if (t.region.isEmpty() != t.pixels.isEmpty())
        return ::testing::AssertionFailure() << "emptiness differs: " << describe(t.region);
    // The pixel comparison cannot see this: empty bounds such as {5,5,5,5} paint nothing and would
    // pass as equal.
    if (t.region.isEmpty() && t.region.getBounds() != Rect{})
        return ::testing::AssertionFailure() << "empty with bounds: " << describe(t.region);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult clipWalkMatches(const tTracked& t, const Rect& clip, Point offset)
{
    // The intersector's parts, moved back, tile region ∩ clip.
    PixelSet walked;
    // The pixel set hides parts that overlap, so the areas are added up too. Two parts of 4 pixels
    // sharing 2 paint 6 pixels but add up to 8.
    std::int32_t iArea = 0;
    for (Region::const_intersector it(t.region, clip, offset); !it.isDone(); it.next())
    {
        const Rect part = it.getRect().movedBy(offset.x, offset.y);
        if (part.isEmpty() || !clip.contains(part))
            return ::testing::AssertionFailure() << "part outside the clip";
        walked.paint(part);
        iArea += part.width() * part.height();
    }
    PixelSet clipPixels;
    // The clip is cut to the model before it is painted, because `paint` does not check its range.
    if (!clip.isEmpty())
        clipPixels.paint(clip.intersection({kOrigin, kOrigin, kOrigin + 64, kOrigin + 64}));
    const PixelSet expected = t.pixels & clipPixels;
    std::int32_t iExpectedArea = 0;
    for (std::uint64_t row : expected.rows)
        iExpectedArea += __builtin_popcountll(row);
    if (walked != expected || iArea != iExpectedArea)
        return ::testing::AssertionFailure() << "intersector parts do not tile region ∩ clip";

    // The item walk meets exactly the items that meet the clip, in order.
    std::vector<const Region::Item*> meeting;
    for (const Region::Item* p = t.region.getFirst(); p; p = p->pNext)
        if (p->value.overlaps(clip))
            meeting.push_back(p);
    // Each call goes on after the item it is given, and null starts at the first one. The plain
    // scan above serves as the reference for both the choice and the order of items.
    std::vector<const Region::Item*> found;
    for (const Region::Item* p = t.region.getNextIntersectingRect(nullptr, clip); p;
         p = t.region.getNextIntersectingRect(p, clip))
        found.push_back(p);
    if (found != meeting)
        return ::testing::AssertionFailure() << "getNextIntersectingRect missed or added items";
    return ::testing::AssertionSuccess();
}

TEST_F(RegionTest, RandomOperationsMatchPixelSets)
{
    constexpr int kSeeds = 2500;
    constexpr int kSteps = 24;
    for (int iSeed = 0; iSeed < kSeeds; ++iSeed)
    {
        // Each seed starts its own generator and its own empty regions, so a failing seed can be
        // run alone.
        std::mt19937 rng(static_cast<std::uint32_t>(iSeed));
        std::array<tTracked, 3> pool;
        for (int iStep = 0; iStep < kSteps; ++iStep)
        {
            const int iOp = static_cast<int>(rng() % 9);
            // The three draws are independent and often pick the same region, so operations also
            // run with the target as one source or both.
            tTracked& target = pool[rng() % pool.size()];
            tTracked& a = pool[rng() % pool.size()];
            const tTracked& b = pool[rng() % pool.size()];
            const Rect r = randomRect(rng);
            PixelSet rPixels;
            rPixels.paint(r);
            // Built only when an assertion fails.
            const auto where = [&]
            {
                return ::testing::Message()
                       << "seed " << iSeed << " step " << iStep << " op " << iOp << " rect "
                       << r.left << "," << r.top << "," << r.right << "," << r.bottom << " ";
            };
            switch (iOp)
            {
            case 0:
            case 1:
            {
                // Taken before the call because the target may be a or b. Sources that are not
                // coalesced may pass equal bands on, so the result is held to the strict form only
                // if both were.
                const PixelSet pixels = a.pixels | b.pixels;
                const bool bCoalesced = a.bCoalesced && b.bCoalesced;
                Region::add(target.region, a.region, b.region);
                target.pixels = pixels;
                target.bCoalesced = bCoalesced;
                break;
            }
            case 2:
            {
                const PixelSet pixels = a.pixels & b.pixels;
                const bool bCoalesced = a.bCoalesced && b.bCoalesced;
                Region::intersect(target.region, a.region, b.region);
                target.pixels = pixels;
                target.bCoalesced = bCoalesced;
                break;
            }
            case 3:
                // The flag stays as it was, so clipping must merge again: the bands 0..10 and 0..4
                // of an L both become 0..3 under a clip to x = 3.
                target.region.intersect(r);
                target.pixels = target.pixels & rPixels;
                break;
            case 4:
            case 5:
            case 6:
                target.region.addFast(r);
                target.pixels = target.pixels | rPixels;
                // Read after the call: with at most one item there are no two bands to compare, so
                // the strict form holds again.
                target.bCoalesced = target.region.getCount() <= 1;
                break;
            case 7:
            {
                // The cast comes before the subtraction, as the generator's result is unsigned and
                // would wrap below zero. The move is -4..4 on each axis.
                const std::int32_t dx = static_cast<std::int32_t>(rng() % 9) - 4;
                const std::int32_t dy = static_cast<std::int32_t>(rng() % 9) - 4;
                const Rect moved = target.region.getBounds().movedBy(dx, dy);
                // Moves add up over the steps, so one that would take the bounds out of the model
                // is skipped. An empty region is moved anyway, to check that it keeps its zero
                // bounds.
                if (target.region.isEmpty() ||
                    Rect{kOrigin, kOrigin, kOrigin + 64, kOrigin + 64}.contains(moved))
                {
                    target.region.moveBy(dx, dy);
                    if (!target.pixels.isEmpty())
                        target.pixels = target.pixels.movedBy(dx, dy);
                }
                break;
            }
            case 8:
                if (rng() % 2)
                {
                    target.region = a.region;
                    target.pixels = a.pixels;
                    target.bCoalesced = a.bCoalesced;
                }
                else if (&target != &a)
                {
                    target.region.expropriate(a.region);
                    target.pixels = a.pixels;
                    target.bCoalesced = a.bCoalesced;
                    a.pixels = {};
                    a.bCoalesced = true;
                }
                break;
            }
            // Only the target and a taken-over source change.
            ASSERT_TRUE(matches(target)) << where();
            ASSERT_TRUE(matches(a)) << where();
            ASSERT_EQ(target.region.testRect(r), target.pixels.test(r))
                << where() << describe(target.region);
            const Point offset{static_cast<std::int32_t>(rng() % 5),
                               -static_cast<std::int32_t>(rng() % 5)};
            ASSERT_TRUE(clipWalkMatches(target, r, offset)) << where() << describe(target.region);
        }
    }
}

// Out of memory, an operation leaves well-formed regions: `add` and `intersect` leave the
// target unchanged when it is a source and empty otherwise, `addFast` a region between the
// old one and the union.
class RegionOutOfMemory : public Vel::GP::Test::RegionHeapFixture
{
};

TEST_F(RegionOutOfMemory, OperationsLeaveWellFormedRegions)
{
    auto& heap = Region::s_heap;
    ASSERT_EQ(heap.packetCount(), 0u);
    // Configured directly and not through `Region::init`, to get one packet of 12 blocks that
    // cannot grow: a thirteenth block in use at once throws `std::bad_alloc`, which two regions
    // and a union in progress soon reach.
    heap.configure(sizeof(Region::Item), 12, 12,
                   Vel::GP::DETAIL::RegularAllocatorBase::eSinglePacket);
    int iFailures = 0;
    for (int iSeed = 0; iSeed < 300; ++iSeed)
    {
        std::mt19937 rng(static_cast<std::uint32_t>(iSeed));
        std::array<tTracked, 2> pool;
        for (int iStep = 0; iStep < 20; ++iStep)
        {
            tTracked& target = pool[rng() % 2];
            const tTracked& other = pool[rng() % 2];
            const Rect r = randomRect(rng);
            PixelSet rPixels;
            rPixels.paint(r);
            const PixelSet before = target.pixels;
            const bool bFast = rng() % 2;
            try
            {
                if (bFast)
                {
                    target.region.addFast(r);
                    // Reached only if the call above did not throw, so in the handler
                    // `target.pixels` still holds the old value.
                    target.pixels = target.pixels | rPixels;
                }
                else
                {
                    const Region one(r);
                    const PixelSet pixels = other.pixels | rPixels;
                    Region::add(target.region, other.region, one);
                    target.pixels = pixels;
                }
            }
            catch (const std::bad_alloc&)
            {
                ++iFailures;
                const PixelSet now = pixelsOf(target.region);
                if (bFast)
                {
                    // The two checks bound the result from both sides: no old pixel is lost, and
                    // none appears outside the old region and r.
                    EXPECT_EQ(now & before, before);
                    EXPECT_EQ(now | before | rPixels, before | rPixels);
                }
                else if (&target == &other)
                {
                    EXPECT_EQ(now, before);
                }
                else
                {
                    EXPECT_TRUE(target.region.isEmpty());
                    EXPECT_EQ(target.region.getBounds(), Rect{});
                }
                // A failed `addFast` may have added part of the rectangle, so the model takes over
                // what is really there and later steps compare with that.
                target.pixels = now;
            }
            target.bCoalesced = false;
            // Checks both regions, since a failure must not damage the source either.
            for (const tTracked& t : pool)
                ASSERT_TRUE(isWellFormed(t.region, false)) << "seed " << iSeed << " step " << iStep;
            ASSERT_EQ(pixelsOf(target.region), target.pixels)
                << "seed " << iSeed << " step " << iStep;
        }
    }
    // Guards the test itself: if the blocks sufficed nearly always, the handler's checks would
    // hardly run.
    EXPECT_GT(iFailures, 100);
    EXPECT_EQ(heap.usedBlocks(), 0u);
    // The regions are gone and their blocks returned, so the small packet is idle and can go
    // before the sizes change back to a first packet of 8192 blocks.
    heap.releaseIdlePackets();
    heap.configure(sizeof(Region::Item), 8192, 0x666666, 0);
    heap.releaseIdlePackets();
}

} // namespace
