// The shared region-item allocator: packet growth and return, start and stop, and its use
// before the first start and after the last stop.
#include "gp/RegularAllocator.h"
#include "gp/Region.h"

#include "RegionHeapFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <thread>
#include <vector>

using Vel::GP::Rect;
using Vel::GP::Region;

namespace
{

using Item = Region::Item;

// 8192 blocks of 40 bytes, each a 32-byte item and a pointer, plus 56 bytes for the packet itself:
// 327736 in all.
constexpr std::size_t kFirstPacketBytes = 8192 * 40 + 56;

/// Regions are built during static initialisation too, before any start.
const std::int32_t g_iItemsAtStaticInit = []
{
    // The region ends with the lambda and gives its items back, so only the count outlives static
    // initialisation.
    Region region;
    region.addFast({0, 0, 10, 10});
    region.addFast({20, 0, 30, 10});
    region.addFast({0, 20, 10, 30});
    return region.getCount();
}();

/// The tests share the regions' allocator with the rest of the process.
class RegularAllocator : public Vel::GP::Test::RegionHeapFixture
{
};

TEST_F(RegularAllocator, UsableBeforeInitAndKeepsNothingUnconfigured)
{
    EXPECT_EQ(g_iItemsAtStaticInit, 3);
    auto& heap = Region::s_heap;
    ASSERT_FALSE(heap.isConfigured());
    EXPECT_EQ(heap.packetCount(), 0u);
    {
        Region region;
        region.addFast({0, 0, 10, 10});
        // The first rectangle needed no item. This one turns both into items and so brings in the
        // first packet.
        region.addFast({0, 20, 10, 30});
        EXPECT_EQ(region.getCount(), 2);
        EXPECT_EQ(heap.bytesHeld(), kFirstPacketBytes);
    }
    EXPECT_EQ(heap.packetCount(), 0u);
    EXPECT_EQ(heap.bytesHeld(), 0u);
}

TEST_F(RegularAllocator, InitConfiguresTheRegionSizes)
{
    auto& heap = Region::s_heap;
    ASSERT_TRUE(Region::init());
    EXPECT_TRUE(heap.isConfigured());
    EXPECT_EQ(heap.itemSize(), 32u);
    EXPECT_EQ(heap.blockSize(), 40u);
    // The start itself makes the first packet; no region has asked for an item yet.
    EXPECT_EQ(heap.packetCount(), 1u);
    EXPECT_EQ(heap.bytesHeld(), kFirstPacketBytes);
    EXPECT_EQ(heap.nextPacketSize(), 16384u);
    EXPECT_STREQ(heap.tracker().name(), "?");

    // Reference-counted: only the last stop releases, and extra stops do nothing.
    ASSERT_TRUE(Region::init());
    Region::deInit();
    EXPECT_TRUE(heap.isConfigured());
    EXPECT_EQ(heap.packetCount(), 1u);
    Region::deInit();
    EXPECT_FALSE(heap.isConfigured());
    EXPECT_EQ(heap.packetCount(), 0u);
    EXPECT_EQ(heap.bytesHeld(), 0u);
    // A stop too many must not upset the count of starts, or the next `init` would not start the
    // allocator.
    Region::deInit();
    ASSERT_TRUE(Region::init());
    EXPECT_TRUE(heap.isConfigured());
    EXPECT_EQ(heap.packetCount(), 1u);
    Region::deInit();
    EXPECT_FALSE(heap.isConfigured());
}

TEST_F(RegularAllocator, PacketsDoubleAndReturnWhenEmpty)
{
    auto& heap = Region::s_heap;
    ASSERT_TRUE(Region::init());
    std::vector<Item*> items;
    // Exactly fills the first packet, so the next allocation has to open a second one, of 16384
    // blocks.
    for (int i = 0; i < 8192; ++i)
        items.push_back(heap.allocate());
    EXPECT_EQ(heap.packetCount(), 1u);
    // The first packet hands out its last block first.
    EXPECT_EQ(reinterpret_cast<char*>(items[0]) - reinterpret_cast<char*>(items[1]), 40);

    items.push_back(heap.allocate());
    EXPECT_EQ(heap.packetCount(), 2u);
    EXPECT_EQ(heap.bytesHeld(), kFirstPacketBytes + 16384 * 40 + 56);
    EXPECT_EQ(heap.nextPacketSize(), 32768u);

    // This block was the only one used in the second packet, so that packet goes back at once and
    // the next size drops from 32768 to 16384 again.
    heap.deallocate(items.back());
    items.pop_back();
    EXPECT_EQ(heap.packetCount(), 1u);
    EXPECT_EQ(heap.bytesHeld(), kFirstPacketBytes);
    EXPECT_EQ(heap.nextPacketSize(), 16384u);

    heap.deallocate(nullptr);
    for (Item* pItem : items)
        heap.deallocate(pItem);
    // The first packet stays while started.
    EXPECT_EQ(heap.packetCount(), 1u);
    EXPECT_EQ(heap.usedBlocks(), 0u);
    Region::deInit();
    EXPECT_EQ(heap.packetCount(), 0u);
}

TEST_F(RegularAllocator, GrowthStopsAtTheCap)
{
    Vel::GP::DA::RegularAllocator<Item> allocator(4, 10);
    std::vector<Item*> items;
    std::vector<std::size_t> packets;
    // The packets hold 4, 8, 10 and 10 blocks, as doubling 8 to 16 is cut to the cap. New packets
    // therefore open at the indices 4, 12 and 22, and the total is 32 * 40 + 4 * 56 = 1504 bytes.
    for (int i = 0; i < 4 + 8 + 10 + 10; ++i)
    {
        items.push_back(allocator.allocate());
        packets.push_back(allocator.packetCount());
    }
    EXPECT_EQ(allocator.packetCount(), 4u);
    EXPECT_EQ(allocator.bytesHeld(), (4 + 8 + 10 + 10) * 40 + 4 * 56u);
    EXPECT_EQ(packets[3], 1u);
    EXPECT_EQ(packets[4], 2u);
    EXPECT_EQ(packets[12], 3u);
    EXPECT_EQ(packets[22], 4u);
    EXPECT_EQ(allocator.nextPacketSize(), 10u);
    for (Item* pItem : items)
        allocator.deallocate(pItem);
    EXPECT_EQ(allocator.packetCount(), 0u);

    // A packet without blocks is never made: with a cap of 0 nothing grows after the first
    // packet, and a first packet of 0 blocks gives nothing at all.
    Vel::GP::DA::RegularAllocator<Item> capped(2, 0);
    Item* const p1 = capped.allocate();
    Item* const p2 = capped.allocate();
    EXPECT_THROW(capped.allocate(), std::bad_alloc);
    EXPECT_EQ(capped.packetCount(), 1u);
    capped.deallocate(p1);
    capped.deallocate(p2);
    Vel::GP::DA::RegularAllocator<Item> none(0, 10);
    EXPECT_THROW(none.allocate(), std::bad_alloc);
    EXPECT_EQ(none.packetCount(), 0u);
}

TEST_F(RegularAllocator, Flags)
{
    using Base = Vel::GP::DETAIL::RegularAllocatorBase;
    {
        Vel::GP::DA::RegularAllocator<Item> allocator(2, 100);
        allocator.configure(sizeof(Item), 2, 100, Base::eSinglePacket);
        Item* p1 = allocator.allocate();
        Item* p2 = allocator.allocate();
        EXPECT_THROW(allocator.allocate(), std::bad_alloc);
        allocator.deallocate(p1);
        Item* p3 = allocator.allocate();
        // The packet was full, so the block just returned is the only one that can be handed out.
        EXPECT_EQ(p3, p1);
        allocator.deallocate(p2);
        allocator.deallocate(p3);
        allocator.releaseIdlePackets();
        EXPECT_EQ(allocator.packetCount(), 0u);
    }
    {
        Vel::GP::DA::RegularAllocator<Item> allocator(2, 100);
        allocator.configure(sizeof(Item), 3, 100, Base::eAlignBlocks32);
        // 40 bytes are rounded up to the next multiple of 32. The item follows the block's 8-byte
        // pointer, so it is the address 8 bytes before the item that must be aligned.
        EXPECT_EQ(allocator.blockSize(), 64u);
        std::vector<Item*> items;
        for (int i = 0; i < 3; ++i)
        {
            items.push_back(allocator.allocate());
            EXPECT_EQ((reinterpret_cast<std::uintptr_t>(items.back()) - 8) % 32, 0u);
        }
        EXPECT_EQ(allocator.bytesHeld(), 3 * 64 + 56 + 24u);
        EXPECT_EQ(allocator.packetCount(), 1u);
        for (Item* pItem : items)
            allocator.deallocate(pItem);
        allocator.releaseIdlePackets();
    }
}

// Every block begins with a pointer, so blocks of any item size start pointer-aligned, and
// so do their items.
TEST_F(RegularAllocator, OddItemSizesKeepBlocksAligned)
{
    using Odd = std::array<char, 12>;
    // An item of 12 bytes and a pointer of 8 make 20, which is no multiple of 8. Without rounding
    // up, the second block would start misaligned.
    Vel::GP::DA::RegularAllocator<Odd> allocator(3, 100);
    EXPECT_EQ(allocator.blockSize() % alignof(void*), 0u);
    std::vector<Odd*> items;
    for (int i = 0; i < 3; ++i)
    {
        items.push_back(allocator.allocate());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(items.back()) % alignof(void*), 0u) << i;
        // Writes the whole item, so blocks that overlapped would damage each other's pointers
        // before they are returned.
        items.back()->fill('x');
    }
    for (Odd* pItem : items)
        allocator.deallocate(pItem);
    EXPECT_EQ(allocator.packetCount(), 0u);
}

// A region that outlives the last stop must not write into released memory: its packet
// stays until its items come back.
TEST_F(RegularAllocator, RegionOutlivingTheLastDeInitKeepsItsPacket)
{
    auto& heap = Region::s_heap;
    ASSERT_TRUE(Region::init());
    // Held by pointer so that the test can end the region after the last stop.
    auto region = std::make_unique<Region>();
    region->addFast({0, 0, 10, 10});
    region->addFast({20, 0, 30, 10});
    region->addFast({0, 20, 10, 30});
    Region::deInit();
    EXPECT_FALSE(heap.isConfigured());
    EXPECT_EQ(heap.packetCount(), 1u);
    EXPECT_EQ(heap.usedBlocks(), 3u);

    // Adding still works after the stop; the new item needs a block while the allocator is not
    // configured.
    region->addFast({40, 40, 50, 50});
    EXPECT_EQ(region->testRect({41, 41, 42, 42}), Region::eInside);
    // Returns the last items, and with nothing started the emptied packet goes as well.
    region.reset();
    EXPECT_EQ(heap.packetCount(), 0u);
    EXPECT_EQ(heap.bytesHeld(), 0u);
}

TEST_F(RegularAllocator, SharedAcrossThreads)
{
    ASSERT_TRUE(Region::init());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t]
            {
                for (int round = 0; round < 200; ++round)
                {
                    Region region;
                    // Every rectangle has a row of its own, so none merge and each round asks for
                    // many items.
                    for (int i = 0; i < 20; ++i)
                        region.addFast({i * 3, t + i * 2, i * 3 + 2, t + i * 2 + 1});
                    Region copy = region;
                    Region::add(copy, copy, Region(Rect{0, 0, 5, 100}));
                }
            });
    {
        // The lock is recursive: a holder may allocate.
        std::lock_guard lock(Region::s_heap.mutex());
        Region region;
        region.addFast({0, 0, 1, 1});
        region.addFast({2, 0, 3, 1});
        EXPECT_EQ(region.getCount(), 2);
    }
    for (std::thread& thread : threads)
        thread.join();
    // Counted after the joins, when all regions of the threads are gone; a lost update under
    // contention would leave blocks in use.
    EXPECT_EQ(Region::s_heap.usedBlocks(), 0u);
    Region::deInit();
}

} // namespace
