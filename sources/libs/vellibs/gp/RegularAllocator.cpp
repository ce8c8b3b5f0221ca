// Packet and block bookkeeping of the fixed-size block allocator.
#include "gp/RegularAllocator.h"

#include <algorithm>
#include <cstdint>

namespace Vel::GP::DETAIL
{

// Makes, links and returns the packets from which allocate and deallocate in the header take their
// blocks. A packet sits on a list ordered by age and, while it has a free block, also on the free
// list, whose head serves the next allocation. allocNewPacket enters a packet in both lists and
// releasePacket takes it out, and both steer the size of the next packet. Nothing here locks, so
// users of a shared allocator must hold its mutex.
void RegularAllocatorBase::configure(std::size_t uItemSize, std::size_t uFirstPacketBlocks,
                                     std::size_t uPacketSizeCap, std::uint64_t uFlags) noexcept
{
    // Blocks in use were laid out with the old sizes; only an allocator without packets can
    // take new ones.
    if (!m_pFirstPacket)
    {
        m_uItemSize = uItemSize;
        m_uBlockSize = blockSizeFor(uItemSize, uFlags);
        m_uNextPacketSize = uFirstPacketBlocks;
        m_uLargestPacket = uFirstPacketBlocks;
        m_uBytesHeld = 0;
        m_uPacketHeaderSize = kPacketHeaderSize;
        m_uItemOffset = kBlockHeaderSize;
        m_uFlags = uFlags;
    }
    m_uPacketSizeCap = uPacketSizeCap;
    m_bConfigured = true;
}

bool RegularAllocatorBase::reserveFirstPacket() noexcept
{
    return m_pFirstPacket || allocNewPacket();
}

void RegularAllocatorBase::releaseIdlePackets() noexcept
{
    // Cleared first so that deallocate no longer spares the oldest packet once its last block
    // comes back.
    m_bConfigured = false;
    for (tPacket* pPacket = m_pFirstPacket; pPacket;)
    {
        // Read before the release, which frees the memory holding this link.
        tPacket* pNewer = pPacket->pNewer;
        if (pPacket->uUsed == 0)
            releasePacket(pPacket);
        pPacket = pNewer;
    }
}

std::size_t RegularAllocatorBase::packetCount() const noexcept
{
    std::size_t uCount = 0;
    for (const tPacket* pPacket = m_pFirstPacket; pPacket; pPacket = pPacket->pNewer)
        ++uCount;
    return uCount;
}

std::size_t RegularAllocatorBase::usedBlocks() const noexcept
{
    std::size_t uUsed = 0;
    for (const tPacket* pPacket = m_pFirstPacket; pPacket; pPacket = pPacket->pNewer)
        uUsed += pPacket->uUsed;
    return uUsed;
}

bool RegularAllocatorBase::allocNewPacket() noexcept
{
    const std::size_t uBlocks = m_uNextPacketSize;
    // A packet without blocks would sit on the free list with nothing to hand out.
    if (uBlocks == 0 || ((m_uFlags & eSinglePacket) && m_pFirstPacket))
        return false;
    const std::size_t uBytes = packetBytes(uBlocks);
    void* pMemory = nullptr;
    // Both a bad_alloc and a null become false before any bookkeeping has changed, so a later
    // attempt starts from the same state.
    try
    {
        pMemory = allocatePacket(uBytes);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    if (!pMemory)
        return false;

    tPacket* pPacket = ::new (pMemory) tPacket{};
    pPacket->uBlocks = uBlocks;
    m_uBytesHeld += uBytes;
    pPacket->pOlder = m_pNewestPacket;
    if (m_pNewestPacket)
        m_pNewestPacket->pNewer = pPacket;
    else
        m_pFirstPacket = pPacket;
    m_pNewestPacket = pPacket;
    appendFree(pPacket);

    // Chained so that the last block is handed out first.
    std::byte* pBlock = firstBlock(pPacket);
    void* pNext = nullptr;
    for (std::size_t i = 0; i < uBlocks; ++i, pBlock += m_uBlockSize)
    {
        *reinterpret_cast<void**>(pBlock) = pNext;
        pNext = pBlock;
    }
    pPacket->pFreeBlocks = pNext;

    m_uLargestPacket = std::max(m_uLargestPacket, uBlocks);
    // Doubles only when the size has caught up with the largest packet: a first size of 16 with a
    // cap of 100 gives packets of 16, 32, 64, 100 and 100 blocks.
    if (m_uNextPacketSize >= m_uLargestPacket)
        m_uNextPacketSize = std::min(2 * m_uNextPacketSize, m_uPacketSizeCap);
    return true;
}

void RegularAllocatorBase::releasePacket(tPacket* pPacket) noexcept
{
    m_uBytesHeld -= packetBytes(pPacket->uBlocks);
    // Losing a packet of the largest size stops the growth for one step: after 16, 32 and 64 the
    // next size is 128 (cap permitting), but returning the 64 sets it back to 64.
    if (pPacket->uBlocks >= m_uLargestPacket)
        m_uNextPacketSize = m_uLargestPacket;

    if (pPacket->pOlder)
        pPacket->pOlder->pNewer = pPacket->pNewer;
    else
        m_pFirstPacket = pPacket->pNewer;
    if (pPacket->pNewer)
        pPacket->pNewer->pOlder = pPacket->pOlder;
    else
        m_pNewestPacket = pPacket->pOlder;
    unlinkFree(pPacket);

    deallocatePacket(pPacket);
}

std::size_t RegularAllocatorBase::packetBytes(std::size_t uBlocks) const noexcept
{
    return uBlocks * m_uBlockSize + m_uPacketHeaderSize +
           ((m_uFlags & eAlignBlocks32) ? kAlignSlack : 0);
}

std::byte* RegularAllocatorBase::firstBlock(tPacket* pPacket) const noexcept
{
    std::byte* pStart = reinterpret_cast<std::byte*>(pPacket) + m_uPacketHeaderSize;
    if (m_uFlags & eAlignBlocks32)
    {
        const auto uAddress = reinterpret_cast<std::uintptr_t>(pStart);
        // With a 56-byte header, a packet at 0 modulo 32 needs 8 bytes of padding and one at 16
        // modulo 32 needs 24, which is why kAlignSlack covers any 16-byte aligned packet.
        pStart += (32 - uAddress % 32) % 32;
    }
    return pStart;
}

void RegularAllocatorBase::appendFree(tPacket* pPacket) noexcept
{
    pPacket->pNextFree = nullptr;
    pPacket->pPrevFree = m_pFreeTail;
    if (m_pFreeTail)
        m_pFreeTail->pNextFree = pPacket;
    else
        m_pFreeHead = pPacket;
    m_pFreeTail = pPacket;
}

void RegularAllocatorBase::unlinkFree(tPacket* pPacket) noexcept
{
    // A null pPrevFree means either the head or a packet not on the list, so the head pointer
    // decides between them.
    if (pPacket->pPrevFree)
        pPacket->pPrevFree->pNextFree = pPacket->pNextFree;
    else if (m_pFreeHead == pPacket)
        m_pFreeHead = pPacket->pNextFree;
    else
        return; // not on the free-packet list (full)
    if (pPacket->pNextFree)
        pPacket->pNextFree->pPrevFree = pPacket->pPrevFree;
    else
        m_pFreeTail = pPacket->pPrevFree;
    pPacket->pPrevFree = pPacket->pNextFree = nullptr;
}

} // namespace Vel::GP::DETAIL
