// Fixed-size block allocator: equal-sized items carved out of large, growing packets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

namespace Vel::GP
{

namespace DETAIL
{

/// Hands out blocks of one size from packets it obtains through `allocatePacket`. Each packet
/// is a 56-byte header followed by its blocks; a block's first word holds the owning packet
/// while the block is in use and the next free block of the packet while it is free, and the
/// item follows that word. Packets grow by doubling up to a cap; a packet whose last block
/// comes back is returned at once, except the oldest one while the allocator is configured.
/// Not thread-safe on its own: `DA::RegularAllocator` adds the lock.
class RegularAllocatorBase
{
public:
    enum : std::uint64_t
    {
        eSinglePacket = 1,  ///< never allocate a second packet
        eAlignBlocks32 = 4, ///< blocks start on 32-byte boundaries
    };

    /// The header at the start of every packet; the blocks follow it.
    struct tPacket
    {
        tPacket* pOlder;
        tPacket* pNewer;
        tPacket* pPrevFree;
        tPacket* pNextFree;
        void* pFreeBlocks;
        std::uint64_t uUsed;
        std::uint64_t uBlocks;
    };

    static constexpr std::size_t kPacketHeaderSize = sizeof(tPacket);
    static constexpr std::size_t kBlockHeaderSize = sizeof(void*);
    /// Extra bytes of a packet when blocks are aligned to 32 bytes.
    static constexpr std::size_t kAlignSlack = 24;

    /// Usable from here on: the first allocation makes a packet of `uFirstPacketBlocks` blocks.
    constexpr RegularAllocatorBase(std::size_t uItemSize, std::size_t uFirstPacketBlocks,
                                   std::size_t uPacketSizeCap, std::uint64_t uFlags) noexcept
        : m_uItemSize(uItemSize)
        , m_uBlockSize(blockSizeFor(uItemSize, uFlags))
        , m_uNextPacketSize(uFirstPacketBlocks)
        , m_uLargestPacket(uFirstPacketBlocks)
        , m_uPacketSizeCap(uPacketSizeCap)
        , m_uPacketHeaderSize(kPacketHeaderSize)
        , m_uItemOffset(kBlockHeaderSize)
        , m_uFlags(uFlags)
    {
    }
    RegularAllocatorBase(const RegularAllocatorBase&) = delete;
    RegularAllocatorBase& operator=(const RegularAllocatorBase&) = delete;

    /// A packet of `uBytes` bytes, 16-byte aligned, or null.
    virtual void* allocatePacket(std::size_t uBytes) = 0;
    virtual void deallocatePacket(void* pPacket) = 0;
    virtual ~RegularAllocatorBase() = default;

    /// The item of a free block; `uSize` is not consulted. Throws std::bad_alloc when no packet
    /// can be made.
    void* allocate(std::size_t /*uSize*/)
    {
        if (!m_pFreeHead && !allocNewPacket())
            throw std::bad_alloc();
        tPacket* pPacket = m_pFreeHead;
        void** pBlock = static_cast<void**>(pPacket->pFreeBlocks);
        pPacket->pFreeBlocks = *pBlock;
        *pBlock = pPacket;
        if (++pPacket->uUsed == pPacket->uBlocks)
            unlinkFree(pPacket);
        return reinterpret_cast<std::byte*>(pBlock) + m_uItemOffset;
    }
    /// Null is ignored.
    void deallocate(void* pItem) noexcept
    {
        if (!pItem)
            return;
        void** pBlock = reinterpret_cast<void**>(static_cast<std::byte*>(pItem) - m_uItemOffset);
        tPacket* pPacket = static_cast<tPacket*>(*pBlock);
        const bool bWasFull = pPacket->uUsed == pPacket->uBlocks;
        *pBlock = pPacket->pFreeBlocks;
        pPacket->pFreeBlocks = pBlock;
        if (bWasFull)
            appendFree(pPacket);
        // The oldest packet stays while configured, so a tick that builds and clears regions
        // never goes to the heap; unconfigured, nothing is kept.
        if (--pPacket->uUsed == 0 && (pPacket != m_pFirstPacket || !m_bConfigured))
            releasePacket(pPacket);
    }

    /// Puts the configuration in place and marks it configured; the growth values are reset
    /// only while no packet exists, so packets still in use keep their bookkeeping.
    void configure(std::size_t uItemSize, std::size_t uFirstPacketBlocks,
                   std::size_t uPacketSizeCap, std::uint64_t uFlags) noexcept;
    /// Makes the first packet when there is none; false when that fails.
    bool reserveFirstPacket() noexcept;
    /// Returns every packet none of whose blocks is in use and clears the configured mark.
    /// Packets with blocks in use stay and are returned when their last block comes back.
    void releaseIdlePackets() noexcept;

    bool isConfigured() const noexcept { return m_bConfigured; }
    std::size_t itemSize() const noexcept { return m_uItemSize; }
    std::size_t blockSize() const noexcept { return m_uBlockSize; }
    std::size_t nextPacketSize() const noexcept { return m_uNextPacketSize; }
    std::size_t largestPacket() const noexcept { return m_uLargestPacket; }
    std::size_t bytesHeld() const noexcept { return m_uBytesHeld; }
    std::size_t packetCount() const noexcept;
    std::size_t usedBlocks() const noexcept;

private:
    static constexpr std::size_t blockSizeFor(std::size_t uItemSize, std::uint64_t uFlags) noexcept
    {
        // Every block starts with a pointer: a whole number of pointers keeps the next block
        // (and its item) aligned whatever the item's size.
        const std::size_t uBlock = (uItemSize + kBlockHeaderSize + kBlockHeaderSize - 1) /
                                   kBlockHeaderSize * kBlockHeaderSize;
        return (uFlags & eAlignBlocks32) ? (uBlock + 31) / 32 * 32 : uBlock;
    }

    bool allocNewPacket() noexcept;
    void releasePacket(tPacket* pPacket) noexcept;
    /// Bytes of a packet of `uBlocks` blocks, header and alignment slack included.
    std::size_t packetBytes(std::size_t uBlocks) const noexcept;
    std::byte* firstBlock(tPacket* pPacket) const noexcept;
    void appendFree(tPacket* pPacket) noexcept;
    void unlinkFree(tPacket* pPacket) noexcept;

    std::size_t m_uItemSize;
    std::size_t m_uBlockSize;
    std::size_t m_uNextPacketSize;
    std::size_t m_uLargestPacket;
    std::size_t m_uPacketSizeCap;
    std::size_t m_uBytesHeld = 0;
    std::size_t m_uPacketHeaderSize;
    std::size_t m_uItemOffset;
    std::uint64_t m_uFlags;
    bool m_bConfigured = false;
    tPacket* m_pFirstPacket = nullptr;
    tPacket* m_pNewestPacket = nullptr;
    tPacket* m_pFreeHead = nullptr;
    tPacket* m_pFreeTail = nullptr;
};

/// The allocator typed by the items it holds.
template <typename T>
class TURegularAllocator : public RegularAllocatorBase
{
    // Items sit one pointer into blocks that are pointer-aligned.
    static_assert(alignof(T) <= kBlockHeaderSize, "items may need at most pointer alignment");

public:
    constexpr TURegularAllocator(std::size_t uFirstPacketBlocks,
                                 std::size_t uPacketSizeCap) noexcept
        : RegularAllocatorBase(sizeof(T), uFirstPacketBlocks, uPacketSizeCap, 0)
    {
    }
};

/// Packets are plain byte arrays from the heap.
template <typename T>
class TURegularAllocatorWT : public TURegularAllocator<T>
{
public:
    using TURegularAllocator<T>::TURegularAllocator;

    void* allocatePacket(std::size_t uBytes) override
    {
        return new (std::nothrow) std::byte[uBytes];
    }
    void deallocatePacket(void* pPacket) override { delete[] static_cast<std::byte*>(pPacket); }
    /// Items still in use at destruction (static objects torn down late) keep their packets.
    ~TURegularAllocatorWT() override { this->releaseIdlePackets(); }
};

/// Bookkeeping hook of an allocator's items; names them and records nothing.
class TUResourceTracker
{
public:
    constexpr const char* name() const noexcept { return "?"; }
    constexpr void onAllocate(const void*) const noexcept {}
    constexpr void onDeallocate(const void*) const noexcept {}
};

} // namespace DETAIL

namespace DA
{

/// The thread-safe allocator: every allocation and every return holds a recursive mutex for
/// that one call. Usable from its construction on; constant-initialised, so objects of static
/// storage may use it during their own construction.
template <typename T>
class RegularAllocator : public DETAIL::TURegularAllocatorWT<T>
{
    using Base = DETAIL::TURegularAllocatorWT<T>;

public:
    using Base::Base;

    /// The same without locking, for callers that hold `mutex()` across many items.
    T* allocateHeld()
    {
        T* pItem = static_cast<T*>(Base::allocate(sizeof(T)));
        m_tracker.onAllocate(pItem);
        return pItem;
    }
    void deallocateHeld(T* pItem) noexcept
    {
        m_tracker.onDeallocate(pItem);
        Base::deallocate(pItem);
    }

    /// Raw storage for one T; throws std::bad_alloc.
    T* allocate(std::size_t uSize = sizeof(T))
    {
        std::lock_guard lock(m_mtx);
        T* pItem = static_cast<T*>(Base::allocate(uSize));
        m_tracker.onAllocate(pItem);
        return pItem;
    }
    void deallocate(T* pItem) noexcept
    {
        if (!pItem)
            return;
        std::lock_guard lock(m_mtx);
        m_tracker.onDeallocate(pItem);
        Base::deallocate(pItem);
    }

    /// Held by callers that change the configuration or read counters of a shared allocator.
    std::recursive_mutex& mutex() noexcept { return m_mtx; }
    const DETAIL::TUResourceTracker& tracker() const noexcept { return m_tracker; }

private:
    DETAIL::TUResourceTracker m_tracker;
    std::recursive_mutex m_mtx;
};

} // namespace DA

} // namespace Vel::GP
