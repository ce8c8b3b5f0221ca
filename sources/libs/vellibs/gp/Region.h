// Sets of pixels as banded lists of rectangles: the invalid, opaque and paint regions of the UI.
#pragma once

#include "gp/CountedListImpl.h"
#include "gp/Point.h"
#include "gp/Rect.h"
#include "gp/RegularAllocator.h"

#include <cstdint>

namespace Vel::GP
{

/// A set of pixels in one of three forms:
/// - empty: no items and empty bounds;
/// - a single rectangle: non-empty bounds and at most one item (equal to the bounds); the
///   rectangle is the bounds;
/// - banded: two or more items in horizontal bands from top to bottom. The items of a band
///   share top and bottom, bands do not overlap, items of a band are sorted by left and
///   neither overlap nor touch, and the bounds are the smallest rectangle around all items.
/// The region owns its items; they come from the shared allocator `s_heap`. A region is a
/// plain value and not safe for concurrent use; different regions may live on different
/// threads.
class Region : public DETAIL::CountedListImpl<DETAIL::ListItem<Rect>, Region>
{
public:
    using Item = DETAIL::ListItem<Rect>;
    using Allocator = DA::RegularAllocator<Item>;

    /// Every item of every region comes from here. Never destroyed, so regions of static
    /// storage may outlive every other static object.
    static Allocator& s_heap;

    /// Starts the shared allocator (reference-counted): the first call configures it and
    /// makes its first packet. Always true.
    static bool init();
    /// Ends one `init`. The last one returns every packet that holds no item; packets still
    /// holding items of live regions go back when their last item does.
    static void deInit();

    constexpr Region() noexcept = default;
    /// The single-rectangle region r (empty when r is).
    explicit Region(const Rect& r) noexcept;
    Region(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(const Region& other);
    Region& operator=(Region&& other) noexcept;
    ~Region();

    const Rect& getBounds() const noexcept { return m_bounds; }
    bool isEmpty() const noexcept { return !m_pFirst && m_bounds.isEmpty(); }
    bool isSingleRect() const noexcept { return m_pFirst == m_pLast && !m_bounds.isEmpty(); }
    /// Back to empty with zero bounds.
    void clear() noexcept;

    /// target becomes equal to this region.
    void copyTo(Region& target) const;
    /// Takes the content of `source`, which ends empty with zero bounds.
    void expropriate(Region& source) noexcept;

    /// target = a ∪ b; target may be a or b.
    static void add(Region& target, const Region& a, const Region& b);
    /// target = a ∩ b; target may be a or b.
    static void intersect(Region& target, const Region& a, const Region& b);
    /// this = this ∩ r.
    void intersect(const Rect& r);
    /// this = this ∪ r, in place. Keeps the band and span rules but may leave two adjacent
    /// bands with equal spans.
    void addFast(const Rect& r);
    void moveBy(std::int32_t dx, std::int32_t dy) noexcept;

    enum eTestRect : int
    {
        eInside = 0,
        eOutside = 1,
        ePartly = 2,
    };
    /// eInside when r lies wholly inside, eOutside when wholly outside (or r or the region is
    /// empty), ePartly otherwise.
    int testRect(const Rect& r) const noexcept;

    /// The first item after `pItem` (after none: the first item) that meets `clip`, or null.
    /// A single rectangle without items has none: see `const_intersector`.
    const Item* getNextIntersectingRect(const Item* pItem, const Rect& clip) const noexcept;

    /// Walks the parts of a region inside a clip rectangle, each moved by minus `offset`:
    ///     for (Region::const_intersector it(region, clip, origin); !it.isDone(); it.next())
    ///         draw(it.getRect());
    /// The region must stay unchanged while the walk lasts.
    class const_intersector
    {
    public:
        const_intersector(const Region& region, const Rect& clip, const Point& offset) noexcept;

        bool isDone() const noexcept { return m_eState == eFinished; }
        /// The current part: the item (the bounds for a single rectangle) ∩ clip, moved by
        /// minus the offset; the zero rectangle moved likewise when they do not meet.
        Rect getRect() const noexcept;
        void next() noexcept;

    private:
        enum eState : int
        {
            eAll = 0,
            eMeeting = 1,
            eFinished = 2,
        };

        const Region* m_pRegion;
        bool m_bSingleRect;
        const Item* m_pItem = nullptr;
        eState m_eState = eMeeting;
        Rect m_clip;
        Point m_offset;
    };

    /// Returns one item to the allocator under its lock.
    static void implDeleteItem(Item* pItem) noexcept { s_heap.deallocate(pItem); }

private:
    using BandHandler = void (Region::*)(const Item*, const Item*, const Item*, const Item*,
                                         std::int32_t, std::int32_t);

    // Item traffic. Callers of newItem, dropItem and dropFrom hold the allocator lock for the
    // whole operation (see `HeapLock` in the source) instead of taking it once per item.
    static Item* newItem(const Rect& r);
    Item* appendItem(const Rect& r);
    Item* insertItemBefore(Item* pBefore, const Rect& r);
    void dropItem(Item* pItem) noexcept;
    void dropFrom(Item* pFrom) noexcept;
    /// Returns every item (taking the lock itself); the bounds stay.
    void releaseItems() noexcept;
    void computeBounds() noexcept;
    /// `knownBounds` when given (not empty) and the region has items, else computed.
    void setBounds(const Rect& knownBounds) noexcept;

    void operation(const Region& a, const Region& b, BandHandler handler, bool bKeepNonOverlapping1,
                   bool bKeepNonOverlapping2);
    void unionOverlapped(const Item* r1, const Item* r1End, const Item* r2, const Item* r2End,
                         std::int32_t iTop, std::int32_t iBottom);
    void intersectOverlapped(const Item* r1, const Item* r1End, const Item* r2, const Item* r2End,
                             std::int32_t iTop, std::int32_t iBottom);
    void appendBand(const Item* pBand, const Item* pBandEnd, std::int32_t iTop,
                    std::int32_t iBottom);
    Item* coalesce(Item* pPrevStart, Item* pCurStart) noexcept;
    /// Runs `operation` into `target`, through a temporary when target is a source; the
    /// bounds are `knownBounds` unless that is empty.
    static void runOperation(Region& target, const Region& a, const Region& b, BandHandler handler,
                             bool bKeepNonOverlapping1, bool bKeepNonOverlapping2,
                             const Rect& knownBounds);

    /// The first item whose bottom lies below y, or null.
    const Item* firstEndingBelow(std::int32_t y) const noexcept;

    bool checkTrivials(const Rect& r) noexcept;
    void mergeInBands(const Rect& r);
    void mergeRectInBand(Item*& pBandStart, Item* pBandEnd, const Rect& w);
    void insertRectBeforeCurrentBand(Item* pBandStart, Item* pBandEnd, Item* pPrevBand,
                                     const Rect& piece);
    void setSingleBandItemTop(Item* pItem, Item* pPrevBand, std::int32_t iTop) noexcept;
    void mergePreviousBand(Item* pBandStart, Item* pBandEnd, Item* pPrevBand) noexcept;
    Item* splitBand(Item* pBandStart, Item* pBandEnd, std::int32_t iAt);

    Rect m_bounds;
};

} // namespace Vel::GP
