// Band algebra of rectangle regions: union, intersection, in-place insertion and clip walks.
#include "gp/Region.h"

#include <algorithm>
#include <mutex>

namespace Vel::GP
{

namespace
{

using Item = Region::Item;

constexpr std::size_t kFirstPacketBlocks = 8192;
constexpr std::size_t kPacketSizeCap = 0x666666;

// Two pointers of 8 bytes and a Rect of four 32-bit integers make the 32, so a target with 4-byte
// pointers stops here at compile time.
static_assert(sizeof(Item) == 32, "region items fill 40-byte blocks");

/// The allocator's storage: constructed at compile time and never destroyed, so regions of
/// static storage may be built before and destroyed after every other static object.
union HeapStorage
{
    // Has to be constexpr: constinit on g_heap rejects any initialization that would run at
    // start-up.
    constexpr HeapStorage()
        : value(kFirstPacketBlocks, kPacketSizeCap)
    {
    }
    // A union whose member has a destructor needs one of its own; the empty body is what leaves
    // `value` alive at exit.
    ~HeapStorage() {}
    Region::Allocator value;
};

constinit HeapStorage g_heap;
/// Guarded by the allocator's mutex.
std::int32_t g_iInitCount = 0;

/// Held around a whole region operation. Every item allocation and return then happens under
/// the allocator's lock without locking once per item, which would cost more than the item.
using HeapLock = std::lock_guard<std::recursive_mutex>;

/// The first item after the band that starts at `pItem`.
template <typename TItem>
TItem* bandEnd(TItem* pItem) noexcept
{
    // Items of a band share their top and a new band starts with another one, so comparing tops
    // finds the border. For tops 0, 0, 5 a start at the first item ends at the third. `pItem` must
    // not be null; the result is null after the last band.
    const std::int32_t iTop = pItem->value.top;
    do
        pItem = pItem->pNext;
    while (pItem && pItem->value.top == iTop);
    return pItem;
}

} // namespace

// Binding to a member of a static object is constant initialization, so the reference is usable
// from other files' static constructors.
Region::Allocator& Region::s_heap = g_heap.value;

// Calls are counted and pair with deInit. The increment stands left of the && and so runs on each
// call, while the configuring is done by the first one, and not if the heap has been configured
// already.
bool Region::init()
{
    std::lock_guard lock(s_heap.mutex());
    if (++g_iInitCount == 1 && !s_heap.isConfigured())
    {
        s_heap.configure(sizeof(Item), kFirstPacketBlocks, kPacketSizeCap, 0);
        // Without it the first allocation tries again.
        s_heap.reserveFirstPacket();
    }
    return true;
}

void Region::deInit()
{
    std::lock_guard lock(s_heap.mutex());
    // A surplus call is ignored, which keeps the count from going negative and the next init from
    // missing the step to 1.
    if (g_iInitCount <= 0)
        return;
    if (--g_iInitCount == 0 && s_heap.isConfigured())
        s_heap.releaseIdlePackets();
}

// An empty rectangle such as (5, 5, 5, 9) is stored as all zeros, so empty regions built here
// share one form.
Region::Region(const Rect& r) noexcept
    : m_bounds(r.isEmpty() ? Rect{} : r)
{
}

Region::Region(const Region& other)
{
    other.copyTo(*this);
}

Region::Region(Region&& other) noexcept
{
    expropriate(other);
}

Region& Region::operator=(const Region& other)
{
    other.copyTo(*this);
    return *this;
}

Region& Region::operator=(Region&& other) noexcept
{
    expropriate(other);
    return *this;
}

Region::~Region()
{
    releaseItems();
}

void Region::clear() noexcept
{
    releaseItems();
    m_bounds = {};
}

// Leaves `m_bounds` alone. With no list the bounds are the region itself, so a caller either sets
// them next or, like clear, zeroes them.
void Region::releaseItems() noexcept
{
    if (!m_pFirst)
        return;
    const HeapLock lock(s_heap.mutex());
    Item* pItem = m_pFirst;
    m_pFirst = m_pLast = nullptr;
    m_iCount = 0;
    while (pItem)
    {
        // The link is read before the block goes back to the allocator, since the item may not be
        // touched afterwards.
        Item* pNext = pItem->pNext;
        s_heap.deallocateHeld(pItem);
        pItem = pNext;
    }
}

// The caller must hold the allocator's lock. The item belongs to no list yet: until it is linked,
// the caller has to return it if something fails, as splitBand does.
Item* Region::newItem(const Rect& r)
{
    return ::new (s_heap.allocateHeld()) Item{nullptr, nullptr, r};
}

void Region::dropItem(Item* pItem) noexcept
{
    unlink(pItem);
    s_heap.deallocateHeld(pItem);
}

// Cuts the list before `pFrom` and frees the tail. Null is accepted and does nothing, which copyTo
// relies on when the target has no items left over.
void Region::dropFrom(Item* pFrom) noexcept
{
    if (!pFrom)
        return;
    if (Item* pBefore = pFrom->pPrev)
    {
        pBefore->pNext = nullptr;
        m_pLast = pBefore;
    }
    else
    {
        m_pFirst = m_pLast = nullptr;
    }
    while (pFrom)
    {
        Item* pNext = pFrom->pNext;
        s_heap.deallocateHeld(pFrom);
        // The tail is cut off in one step rather than item by item through unlink, so the count is
        // lowered here.
        --m_iCount;
        pFrom = pNext;
    }
}

Item* Region::appendItem(const Rect& r)
{
    Item* pItem = newItem(r);
    linkLast(pItem);
    return pItem;
}

// `pBefore` is null when mergeRectInBand adds to the right end of the last band; the item then
// goes to the end of the list.
Item* Region::insertItemBefore(Item* pBefore, const Rect& r)
{
    Item* pItem = newItem(r);
    linkBefore(pItem, pBefore);
    return pItem;
}

// An empty `knownBounds` means the caller could not tell them in advance, as with intersect, and
// has them computed from the items.
void Region::setBounds(const Rect& knownBounds) noexcept
{
    if (!m_pFirst || knownBounds.isEmpty())
        return computeBounds();
    m_bounds = knownBounds;
}

void Region::computeBounds() noexcept
{
    if (!m_pFirst)
    {
        // Without a list the bounds are the region's only content, so they are kept, and merely
        // zeroed when empty.
        if (m_bounds.isEmpty())
            m_bounds = {};
        return;
    }
    // Bands run top to bottom, so only left and right need the walk.
    std::int32_t iLeft = m_pFirst->value.left;
    std::int32_t iRight = m_pFirst->value.right;
    for (const Item* pItem = m_pFirst->pNext; pItem; pItem = pItem->pNext)
    {
        iLeft = std::min(iLeft, pItem->value.left);
        iRight = std::max(iRight, pItem->value.right);
    }
    m_bounds = {iLeft, m_pFirst->value.top, iRight, m_pLast->value.bottom};
}

// Overwrites the target's items in place and allocates or frees just the difference: copying 3
// items over 5 rewrites three and drops two. Copying onto itself does nothing, so add and
// intersect may call it with the target as a source.
void Region::copyTo(Region& target) const
{
    if (&target == this)
        return;
    if (isSingleRect())
    {
        target.releaseItems();
        target.m_bounds = m_bounds;
        return;
    }
    const HeapLock lock(s_heap.mutex());
    Item* pTarget = target.m_pFirst;
    try
    {
        for (const Item* pItem = m_pFirst; pItem; pItem = pItem->pNext)
        {
            if (pTarget)
            {
                pTarget->value = pItem->value;
                pTarget = pTarget->pNext;
            }
            else
            {
                target.appendItem(pItem->value);
            }
        }
    }
    catch (...)
    {
        // A half-copied list would not match any bounds.
        target.clear();
        throw;
    }
    target.dropFrom(pTarget);
    target.m_bounds = m_bounds;
}

// Takes over the source's items without allocating, which is what lets the move operations be
// noexcept. The source ends up empty; moving a region onto itself changes nothing.
void Region::expropriate(Region& source) noexcept
{
    if (&source == this)
        return;
    releaseItems();
    if (source.isSingleRect())
    {
        m_bounds = source.m_bounds;
        source.clear();
        return;
    }
    takeList(source);
    m_bounds = source.m_bounds;
    source.m_bounds = {};
}

void Region::add(Region& target, const Region& a, const Region& b)
{
    if (&a == &b)
        return a.copyTo(target);
    if (a.isEmpty())
        return b.copyTo(target);
    if (b.isEmpty())
        return a.copyTo(target);
    // The shortcut needs the container to be a single rectangle: the bounds of a region with
    // several items may enclose gaps that the other region would fill.
    if (a.isSingleRect() && a.m_bounds.contains(b.m_bounds))
        return a.copyTo(target);
    if (b.isSingleRect() && b.m_bounds.contains(a.m_bounds))
        return b.copyTo(target);
    // Both bounds are tight, so their union is the result's.
    const Rect bounds{std::min(a.m_bounds.left, b.m_bounds.left),
                      std::min(a.m_bounds.top, b.m_bounds.top),
                      std::max(a.m_bounds.right, b.m_bounds.right),
                      std::max(a.m_bounds.bottom, b.m_bounds.bottom)};
    // Both flags are true because a union keeps the parts covered by one source alone.
    runOperation(target, a, b, &Region::unionOverlapped, true, true, bounds);
}

void Region::intersect(Region& target, const Region& a, const Region& b)
{
    // Regions whose bounds share no pixel cannot share one in their items, so no band has to be
    // walked.
    if (a.isEmpty() || b.isEmpty() || !a.m_bounds.overlaps(b.m_bounds))
        return target.clear();
    if (&a == &b)
        return a.copyTo(target);
    if (a.isSingleRect() && b.isSingleRect())
    {
        const Rect r = a.m_bounds.intersection(b.m_bounds);
        target.releaseItems();
        target.m_bounds = r.isEmpty() ? Rect{} : r;
        return;
    }
    // A single rectangle around the whole of the other region cuts nothing off, so the other
    // region is the result.
    if (a.isSingleRect() && a.m_bounds.contains(b.m_bounds))
        return b.copyTo(target);
    if (b.isSingleRect() && b.m_bounds.contains(a.m_bounds))
        return a.copyTo(target);
    // Parts covered by one source alone are dropped. The result may be smaller than the common
    // part of the bounds, hence the empty rectangle that makes setBounds compute them.
    runOperation(target, a, b, &Region::intersectOverlapped, false, false, Rect{});
}

void Region::intersect(const Rect& r)
{
    const Region clip(r);
    // Target and first source are the same region here, which runOperation handles by building the
    // result aside.
    intersect(*this, *this, clip);
}

void Region::runOperation(Region& target, const Region& a, const Region& b, BandHandler handler,
                          bool bKeepNonOverlapping1, bool bKeepNonOverlapping2,
                          const Rect& knownBounds)
{
    // The mutex is recursive because clear and expropriate, called below, lock it again through
    // releaseItems.
    const HeapLock lock(s_heap.mutex());
    if (&target == &a || &target == &b)
    {
        // The target is also a source, and its items are still being read while the result grows.
        // A separate region keeps them intact, and if an allocation throws, the target is
        // unchanged.
        Region result;
        result.operation(a, b, handler, bKeepNonOverlapping1, bKeepNonOverlapping2);
        result.setBounds(knownBounds);
        target.expropriate(result);
        return;
    }
    // operation appends behind the last item and takes the list's start for its own first band, so
    // it must begin with an empty list.
    target.clear();
    try
    {
        target.operation(a, b, handler, bKeepNonOverlapping1, bKeepNonOverlapping2);
    }
    catch (...)
    {
        target.clear();
        throw;
    }
    target.setBounds(knownBounds);
}

// Sweeps both band lists from top to bottom, cutting them where a band of either source begins or
// ends. The union of (0, 0, 10, 10) and (5, 5, 15, 15) gets (0, 0, 10, 5) from appendAbove, (0, 5,
// 15, 10) from the handler and (5, 10, 15, 15) from the rest after the loop. Sets no bounds;
// runOperation does that afterwards.
void Region::operation(const Region& a, const Region& b, BandHandler handler,
                       bool bKeepNonOverlapping1, bool bKeepNonOverlapping2)
{
    // A bounds-only source takes part as a list of one item.
    const Item boundsA{nullptr, nullptr, a.m_bounds};
    const Item boundsB{nullptr, nullptr, b.m_bounds};
    const Item* r1 = a.m_pFirst ? a.m_pFirst : &boundsA;
    const Item* r2 = b.m_pFirst ? b.m_pFirst : &boundsB;

    // The start of the bands just appended, or null when nothing was.
    const auto appendedSince = [this](Item* pLastBefore)
    { return pLastBefore ? pLastBefore->pNext : m_pFirst; };

    // From here on the bottom of the stretch already handled. Starting at the smaller top, it cuts
    // nothing off the first band.
    std::int32_t iBottom = std::min(r1->value.top, r2->value.top);
    Item* pPrevBand = nullptr;
    // The part of the band at `pBand` above `iOtherTop`, the top of the other source's band,
    // when that source's non-overlapping bands are kept.
    const auto appendAbove =
        [&](const Item* pBand, const Item* pBandEnd, std::int32_t iOtherTop, bool bKeep)
    {
        // A band may have been used in part by an earlier round, so the piece starts no higher
        // than where that round stopped. Equal top and bottom mean that nothing is left above the
        // other band.
        const std::int32_t iPieceTop = std::max(pBand->value.top, iBottom);
        const std::int32_t iPieceBottom = std::min(pBand->value.bottom, iOtherTop);
        if (!bKeep || iPieceTop == iPieceBottom)
            return;
        Item* pLastBefore = m_pLast;
        appendBand(pBand, pBandEnd, iPieceTop, iPieceBottom);
        pPrevBand = coalesce(pPrevBand, appendedSince(pLastBefore));
    };
    // A band that outlasts several bands of the other source keeps its end.
    const Item* r1End = bandEnd(r1);
    const Item* r2End = bandEnd(r2);
    while (r1 && r2)
    {
        const Rect& rc1 = r1->value;
        const Rect& rc2 = r2->value;

        if (rc1.top < rc2.top)
            appendAbove(r1, r1End, rc2.top, bKeepNonOverlapping1);
        else if (rc2.top < rc1.top)
            appendAbove(r2, r2End, rc1.top, bKeepNonOverlapping2);
        const std::int32_t iTop = std::max(rc1.top, rc2.top);

        // For bands that do not meet, such as 0 to 5 and 10 to 20, this gives 5 against a top of
        // 10. The handler is skipped and the upper band, which ends at 5, is the one that moves
        // on.
        iBottom = std::min(rc1.bottom, rc2.bottom);
        if (iTop < iBottom)
        {
            Item* pLastBefore = m_pLast;
            (this->*handler)(r1, r1End, r2, r2End, iTop, iBottom);
            // An intersection may append nothing when the bands meet in height but not in width;
            // the previous band then stays the one to compare with.
            if (Item* pAppended = appendedSince(pLastBefore))
                pPrevBand = coalesce(pPrevBand, pAppended);
        }

        // Read before moving on: rc1 and rc2 refer into the current bands.
        const bool bNext1 = rc1.bottom == iBottom;
        const bool bNext2 = rc2.bottom == iBottom;
        // The assignment is intended: it moves to the next band and tests for the end of the list,
        // since bandEnd must not be given null.
        if (bNext1 && (r1 = r1End))
            r1End = bandEnd(r1);
        if (bNext2 && (r2 = r2End))
            r2End = bandEnd(r2);
    }

    // The loop ends when a source runs out, so at most one still has bands.
    const Item* pRest = nullptr;
    if (r1 && bKeepNonOverlapping1)
        pRest = r1;
    else if (r2 && bKeepNonOverlapping2)
        pRest = r2;
    if (pRest)
    {
        const Item* pRestEnd = pRest == r1 ? r1End : r2End;
        Item* pLastBefore = m_pLast;
        // The first remaining band may have been used down to `iBottom`, so its top is clamped.
        // The bands after it lie wholly below and are copied as they are.
        appendBand(pRest, pRestEnd, std::max(pRest->value.top, iBottom), pRest->value.bottom);
        coalesce(pPrevBand, appendedSince(pLastBefore));
        for (const Item* pItem = pRestEnd; pItem; pItem = pItem->pNext)
            appendItem(pItem->value);
    }
}

void Region::appendBand(const Item* pBand, const Item* pBandEnd, std::int32_t iTop,
                        std::int32_t iBottom)
{
    for (const Item* pItem = pBand; pItem != pBandEnd; pItem = pItem->pNext)
        appendItem({pItem->value.left, iTop, pItem->value.right, iBottom});
}

// Joins the band at `pCurStart` to the one before when they touch and have the same spans: (0, 0,
// 10, 5) and (0, 5, 10, 9) become (0, 0, 10, 9). The current band must be the last in the list,
// because its end is taken to be the list's end. Returns the start of the band that is now last,
// for the next comparison.
Item* Region::coalesce(Item* pPrevStart, Item* pCurStart) noexcept
{
    if (!pPrevStart || pPrevStart == pCurStart)
        return pCurStart;
    if (pPrevStart->value.bottom != pCurStart->value.top)
        return pCurStart;
    const Item* pPrev = pPrevStart;
    const Item* pCur = pCurStart;
    while (pPrev != pCurStart && pCur)
    {
        if (pPrev->value.left != pCur->value.left || pPrev->value.right != pCur->value.right)
            return pCurStart;
        pPrev = pPrev->pNext;
        pCur = pCur->pNext;
    }
    // One band ran out before the other, so they differ in their number of spans.
    if (pPrev != pCurStart || pCur)
        return pCurStart;
    const std::int32_t iBottom = pCurStart->value.bottom;
    for (Item* pItem = pPrevStart; pItem != pCurStart; pItem = pItem->pNext)
        pItem->value.bottom = iBottom;
    dropFrom(pCurStart);
    return pPrevStart;
}

// Merges the spans of both bands in order of their left edges. Spans 0 to 10 and 20 to 30 with 10
// to 15 give 0 to 15 and 20 to 30. Both bands must hold at least one item.
void Region::unionOverlapped(const Item* r1, const Item* r1End, const Item* r2, const Item* r2End,
                             std::int32_t iTop, std::int32_t iBottom)
{
    // Takes the item with the smaller left; b's on a tie.
    const auto take = [&]() -> const Rect&
    {
        if (r2 == r2End || (r1 != r1End && r1->value.left < r2->value.left))
        {
            const Rect& r = r1->value;
            r1 = r1->pNext;
            return r;
        }
        const Rect& r = r2->value;
        r2 = r2->pNext;
        return r;
    };

    const Rect& first = take();
    std::int32_t iSpanLeft = first.left;
    std::int32_t iSpanRight = first.right;
    while (r1 != r1End || r2 != r2End)
    {
        const Rect& r = take();
        // The comparison is strict, so spans that merely touch are joined; testRect relies on a
        // gap between the spans of a band.
        if (iSpanRight < r.left)
        {
            appendItem({iSpanLeft, iTop, iSpanRight, iBottom});
            iSpanLeft = r.left;
            iSpanRight = r.right;
        }
        else
        {
            iSpanRight = std::max(iSpanRight, r.right);
        }
    }
    // The last span is still open when the input runs out.
    appendItem({iSpanLeft, iTop, iSpanRight, iBottom});
}

// Walks both bands at once and appends the common part of the current pair. Spans 0 to 10 and 20
// to 30 with 5 to 25 give 5 to 10 and 20 to 25.
void Region::intersectOverlapped(const Item* r1, const Item* r1End, const Item* r2,
                                 const Item* r2End, std::int32_t iTop, std::int32_t iBottom)
{
    while (r1 != r1End && r2 != r2End)
    {
        const std::int32_t iLeft = std::max(r1->value.left, r2->value.left);
        const std::int32_t iRight = std::min(r1->value.right, r2->value.right);
        if (iLeft < iRight)
            appendItem({iLeft, iTop, iRight, iBottom});
        // The span that ends at `iRight` cannot meet anything further right and is passed; when
        // both end there, both are.
        const bool bNext1 = r1->value.right == iRight;
        const bool bNext2 = r2->value.right == iRight;
        if (bNext1)
            r1 = r1->pNext;
        if (bNext2)
            r2 = r2->pNext;
    }
}

void Region::moveBy(std::int32_t dx, std::int32_t dy) noexcept
{
    // An empty region stays at its zeros instead of becoming an empty rectangle somewhere else.
    if (!m_pFirst && m_bounds.isEmpty())
        return;
    m_bounds.moveBy(dx, dy);
    for (Item* pItem = m_pFirst; pItem; pItem = pItem->pNext)
        pItem->value.moveBy(dx, dy);
}

// Finds the first item with a bottom greater than `y`, or null. With bounds from 0 to 100, y = 30
// is sought from the front and y = 80 from the back. The distances are taken in 64 bits because
// the difference of two 32-bit coordinates can overflow.
const Item* Region::firstEndingBelow(std::int32_t y) const noexcept
{
    // Bottoms never decrease along the list, so the item can be sought from either end;
    // the nearer one by the bounds saves half the walk on average.
    if (!m_pFirst || std::int64_t{y} - m_bounds.top <= std::int64_t{m_bounds.bottom} - y)
    {
        const Item* pItem = m_pFirst;
        while (pItem && pItem->value.bottom <= y)
            pItem = pItem->pNext;
        return pItem;
    }
    if (m_pLast->value.bottom <= y)
        return nullptr;
    const Item* pItem = m_pLast;
    while (pItem->pPrev && pItem->pPrev->value.bottom > y)
        pItem = pItem->pPrev;
    return pItem;
}

// Follows `r` downwards, with `y` as the line to which it is known to be dealt with. For items (0,
// 0, 10, 10) and (0, 10, 5, 20), testing (0, 0, 10, 20) moves `y` to 10, then stops at the second
// item, which ends short of the right edge: partly inside.
int Region::testRect(const Rect& r) const noexcept
{
    if (m_bounds.isEmpty() || r.isEmpty() || !r.overlaps(m_bounds))
        return eOutside;
    if (isSingleRect())
        return (r.left < m_bounds.left || r.top < m_bounds.top || r.right > m_bounds.right ||
                r.bottom > m_bounds.bottom)
                   ? ePartly
                   : eInside;

    bool bInside = false;
    bool bOutside = false;
    std::int32_t y = r.top;
    for (const Item* pItem = firstEndingBelow(r.top); pItem; pItem = pItem->pNext)
    {
        const Rect& item = pItem->value;
        if (item.bottom <= y)
            continue; // above, or the rest of a band already done
        if (item.top > y)
        {
            bOutside = true; // a gap between bands
            if (bInside || item.top >= r.bottom)
                break;
            y = item.top;
        }
        if (item.right <= r.left)
            continue;
        if (item.left > r.left)
        {
            bOutside = true;
            if (bInside)
                break;
        }
        if (item.left < r.right)
        {
            bInside = true;
            if (bOutside)
                break;
        }
        if (item.right >= r.right)
        {
            // The item reaches the right edge of `r`, so this band is finished and the test goes
            // on below it.
            y = item.bottom;
            if (y >= r.bottom)
                break;
        }
        else
        {
            // Spans of a band do not touch, so the rest of r in this band is uncovered.
            break;
        }
    }
    if (!bInside)
        return eOutside;
    // Once covered and uncovered pixels have both been found, the loop stops before `y` reaches
    // the bottom, so `y` alone tells the two answers apart.
    return y < r.bottom ? ePartly : eInside;
}

// Null as `pItem` starts the walk; otherwise it continues after that item. Null is returned when
// no further item meets the clip.
const Item* Region::getNextIntersectingRect(const Item* pItem, const Rect& clip) const noexcept
{
    // The comparisons below would let a zero-width or zero-height clip meet items.
    if (clip.isEmpty())
        return nullptr;
    for (pItem = pItem ? pItem->pNext : firstEndingBelow(clip.top); pItem; pItem = pItem->pNext)
    {
        const Rect& r = pItem->value;
        if (r.bottom <= clip.top)
            continue;
        // Tops never decrease along the list, so no later item can reach the clip either.
        if (r.top >= clip.bottom)
            return nullptr;
        if (clip.left < r.right)
        {
            if (r.left < clip.right)
                return pItem;
            // Right of the clip in a band that reaches its bottom: nothing later meets it.
            if (r.bottom >= clip.bottom)
                return nullptr;
        }
    }
    return nullptr;
}

// Keeps a pointer to the region and to its items, so the region must outlive the walk and stay
// unchanged during it.
Region::const_intersector::const_intersector(const Region& region, const Rect& clip,
                                             const Point& offset) noexcept
    : m_pRegion(&region)
    , m_bSingleRect(region.isSingleRect())
    , m_clip(clip)
    , m_offset(offset)
{
    // overlaps is false for an empty rectangle, so an empty clip or an empty region finishes here
    // too.
    if (!clip.overlaps(region.m_bounds))
    {
        m_eState = eFinished;
        return;
    }
    if (m_bSingleRect)
        return;
    if (clip.contains(region.m_bounds))
    {
        // The clip encloses the whole region, so next can follow the links without testing each
        // item.
        m_eState = eAll;
        m_pItem = region.m_pFirst;
        return;
    }
    m_pItem = region.getNextIntersectingRect(nullptr, clip);
    if (!m_pItem)
        m_eState = eFinished;
}

// For a region with a list this must not be called once the walk has finished, as there is no
// current item then.
Rect Region::const_intersector::getRect() const noexcept
{
    const Rect& r = m_bSingleRect ? m_pRegion->m_bounds : m_pItem->value;
    const Rect part = r.overlaps(m_clip) ? r.intersection(m_clip) : Rect{};
    // The offset is subtracted: with an offset of (100, 50) the part (110, 60, 120, 70) is
    // answered as (10, 10, 20, 20).
    return part.movedBy(-m_offset.x, -m_offset.y);
}

// A single rectangle is handed out once: its item is set to null, which finishes the walk.
void Region::const_intersector::next() noexcept
{
    if (m_bSingleRect)
        m_pItem = nullptr;
    else if (m_eState == eMeeting)
        m_pItem = m_pRegion->getNextIntersectingRect(m_pItem, m_clip);
    else if (m_eState == eAll)
        m_pItem = m_pItem->pNext;
    if (!m_pItem)
        m_eState = eFinished;
}

// Adds a rectangle to the existing list without building a second region. Cases that need no bands
// are settled by checkTrivials; the rest goes through mergeInBands.
void Region::addFast(const Rect& r)
{
    if (checkTrivials(r))
        return;
    const HeapLock lock(s_heap.mutex());
    // The band code works on items, so a region held in its bounds alone is first turned into a
    // list of one.
    if (!m_pFirst)
        appendItem(m_bounds);
    const Rect before = m_bounds;
    m_bounds = m_bounds.isEmpty()
                   ? r
                   : Rect{std::min(m_bounds.left, r.left), std::min(m_bounds.top, r.top),
                          std::max(m_bounds.right, r.right), std::max(m_bounds.bottom, r.bottom)};
    try
    {
        mergeInBands(r);
    }
    catch (...)
    {
        // Every step leaves a valid region; only the bounds may have run ahead of it.
        m_bounds = before;
        computeBounds();
        throw;
    }
}

// Answers true when the addition is complete: `r` is empty, the region was empty, or one of two
// single rectangles contains the other. None of these cases allocates.
bool Region::checkTrivials(const Rect& r) noexcept
{
    if (r.isEmpty())
        return true;
    if (!m_pFirst && m_bounds.isEmpty())
    {
        m_bounds = r;
        return true;
    }
    if (isSingleRect())
    {
        if (m_bounds.contains(r))
            return true;
        if (r.contains(m_bounds))
        {
            releaseItems();
            m_bounds = r;
            return true;
        }
    }
    return false;
}

// Passes the bands from top to bottom and uses up `w` piece by piece. Adding (5, 5, 15, 15) to (0,
// 0, 10, 10) splits the band at 5, widens the lower half to (0, 5, 15, 10) and appends (5, 10, 15,
// 15).
void Region::mergeInBands(const Rect& r)
{
    Rect w = r; // its top moves down as bands are passed
    Item* pPrevBand = nullptr;
    Item* pBand = m_pFirst;
    while (pBand)
    {
        const std::int32_t iBandTop = pBand->value.top;
        const std::int32_t iBandBottom = pBand->value.bottom;
        Item* pBandEnd = bandEnd(pBand);

        if (w.top >= iBandBottom)
        {
            pPrevBand = pBand;
            pBand = pBandEnd;
            continue;
        }
        if (w.top < iBandTop)
        {
            // Fills the gap above the band. This call may free `pPrevBand`, but just when the band
            // is a single item as wide as `w`; the coverage test below then succeeds and replaces
            // the pointer before it is read.
            insertRectBeforeCurrentBand(pBand, pBandEnd, pPrevBand,
                                        {w.left, w.top, w.right, std::min(w.bottom, iBandTop)});
            w.top = iBandTop;
            if (w.bottom <= iBandTop)
                return;
        }

        // Spans of a band do not touch, so `w` is covered only if one single span holds its whole
        // width.
        bool bCovered = false;
        for (const Item* pItem = pBand; pItem != pBandEnd && pItem->value.left <= w.left;
             pItem = pItem->pNext)
        {
            if (pItem->value.right >= w.right)
            {
                bCovered = true;
                break;
            }
        }
        if (bCovered)
        {
            w.top = iBandBottom;
            if (w.bottom <= iBandBottom)
                return;
            pPrevBand = pBand;
            pBand = pBandEnd;
            continue;
        }

        if (iBandTop < w.top)
        {
            // The part above `w` keeps its spans in new items, and `pBand` now starts the lower
            // part.
            splitBand(pBand, pBandEnd, w.top);
            // The band above is now the upper part, which does not cover `w` and so cannot match
            // the band once `w` is merged in.
            pPrevBand = nullptr;
        }
        Item* pWork = pBand;
        Item* pWorkEnd = pBandEnd;
        std::int32_t iWorkBottom = iBandBottom;
        if (w.bottom < iBandBottom)
        {
            // `w` ends inside the band, so the new upper part is worked on and the original items
            // below stay as they were.
            pWork = splitBand(pBand, pBandEnd, w.bottom);
            pWorkEnd = pBand;
            iWorkBottom = w.bottom;
        }
        mergeRectInBand(pWork, pWorkEnd, w);
        mergePreviousBand(pWork, pWorkEnd, pPrevBand);
        w.top = iWorkBottom;
        if (w.bottom <= iWorkBottom)
            return;
        pPrevBand = pWork;
        pBand = pWorkEnd;
    }
    // Whatever is left of `w` lies below the last band.
    appendItem(w);
}

// Cuts a band at `iAt`, which must lie strictly between its top and bottom. New items take the
// upper part and the originals become the lower one: (0, 0, 10, 10) cut at 5 gives a new (0, 0,
// 10, 5) before the old item, now (0, 5, 10, 10). Returns the start of the upper part; pointers to
// the band go on naming the lower.
Item* Region::splitBand(Item* pBandStart, Item* pBandEnd, std::int32_t iAt)
{
    // The copies are made before anything is linked, so running out of memory leaves the
    // band whole.
    Item* pCopyFirst = nullptr;
    Item* pCopyLast = nullptr;
    std::int32_t iCopies = 0;
    try
    {
        for (const Item* pItem = pBandStart; pItem != pBandEnd; pItem = pItem->pNext)
        {
            Item* pCopy = newItem({pItem->value.left, pItem->value.top, pItem->value.right, iAt});
            pCopy->pPrev = pCopyLast;
            (pCopyLast ? pCopyLast->pNext : pCopyFirst) = pCopy;
            pCopyLast = pCopy;
            ++iCopies;
        }
    }
    catch (...)
    {
        // The copies are linked to one another but not to the region, so they have to be freed
        // here.
        while (pCopyFirst)
        {
            Item* pNext = pCopyFirst->pNext;
            s_heap.deallocateHeld(pCopyFirst);
            pCopyFirst = pNext;
        }
        throw;
    }
    pCopyFirst->pPrev = pBandStart->pPrev;
    (pBandStart->pPrev ? pBandStart->pPrev->pNext : m_pFirst) = pCopyFirst;
    pCopyLast->pNext = pBandStart;
    pBandStart->pPrev = pCopyLast;
    m_iCount += iCopies;
    for (Item* pItem = pBandStart; pItem != pBandEnd; pItem = pItem->pNext)
        pItem->value.top = iAt;
    return pCopyFirst;
}

// Uses just the left and right of `w`; top and bottom come from the band. Merging 5 to 12 into 0
// to 5, 10 to 15 and 20 to 25 widens the first span to 12, swallows the second and leaves 0 to 15
// and 20 to 25.
void Region::mergeRectInBand(Item*& pBandStart, Item* pBandEnd, const Rect& w)
{
    const std::int32_t iTop = pBandStart->value.top;
    const std::int32_t iBottom = pBandStart->value.bottom;
    for (Item* pItem = pBandStart; pItem != pBandEnd; pItem = pItem->pNext)
    {
        Rect& item = pItem->value;
        if (w.right < item.left)
        {
            Item* pNew = insertItemBefore(pItem, {w.left, iTop, w.right, iBottom});
            // The caller's start must follow the new first item, or mergePreviousBand would
            // compare from the second one.
            if (pItem == pBandStart)
                pBandStart = pNew;
            return;
        }
        if (item.right < w.left)
            continue;
        item.left = std::min(item.left, w.left);
        item.right = std::max(item.right, w.right);
        // The right edge grows as spans are swallowed, so each following span is tested against
        // the new edge.
        while (pItem->pNext != pBandEnd && pItem->pNext->value.left <= item.right)
        {
            item.right = std::max(item.right, pItem->pNext->value.right);
            dropItem(pItem->pNext);
        }
        return;
    }
    insertItemBefore(pBandEnd, {w.left, iTop, w.right, iBottom});
}

void Region::insertRectBeforeCurrentBand(Item* pBandStart, Item* pBandEnd, Item* pPrevBand,
                                         const Rect& piece)
{
    const Rect& band = pBandStart->value;
    // A band of one item with the same sides, directly below the piece, is extended upwards, which
    // saves an item.
    if (pBandStart->pNext == pBandEnd && band.left == piece.left && band.right == piece.right &&
        band.top == piece.bottom)
        setSingleBandItemTop(pBandStart, pPrevBand, piece.top);
    else
        insertItemBefore(pBandStart, piece);
}

void Region::setSingleBandItemTop(Item* pItem, Item* pPrevBand, std::int32_t iTop) noexcept
{
    // If the band before is also one item with the same sides and reaches `iTop`, all three become
    // one. Adding (0, 5, 10, 8) between (0, 0, 10, 5) and (0, 8, 10, 12) leaves (0, 0, 10, 12).
    if (pPrevBand && pPrevBand->pNext == pItem && pPrevBand->value.left == pItem->value.left &&
        pPrevBand->value.right == pItem->value.right && pPrevBand->value.bottom >= iTop)
    {
        pItem->value.top = pPrevBand->value.top;
        dropItem(pPrevBand);
        return;
    }
    pItem->value.top = iTop;
}

// Joins a band to the one above when they touch and have equal spans. Unlike coalesce it works in
// the middle of the list and keeps the lower items, so the `pWork` of mergeInBands stays valid.
void Region::mergePreviousBand(Item* pBandStart, Item* pBandEnd, Item* pPrevBand) noexcept
{
    if (!pPrevBand || pPrevBand->value.bottom != pBandStart->value.top)
        return;
    const Item* pPrev = pPrevBand;
    const Item* pCur = pBandStart;
    while (pPrev != pBandStart && pCur != pBandEnd)
    {
        if (pPrev->value.left != pCur->value.left || pPrev->value.right != pCur->value.right)
            return;
        pPrev = pPrev->pNext;
        pCur = pCur->pNext;
    }
    if (pPrev != pBandStart || pCur != pBandEnd)
        return;
    const std::int32_t iTop = pPrevBand->value.top;
    for (Item* pItem = pBandStart; pItem != pBandEnd; pItem = pItem->pNext)
        pItem->value.top = iTop;
    while (pPrevBand != pBandStart)
    {
        Item* pNext = pPrevBand->pNext;
        dropItem(pPrevBand);
        pPrevBand = pNext;
    }
}

} // namespace Vel::GP
