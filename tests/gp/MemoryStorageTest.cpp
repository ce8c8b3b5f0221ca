/*
 * Exercises a storage over a block of memory, either the caller's or one it owns and may enlarge.
 * Transfers move the position and set the state: good inside the block, end when the position
 * meets the size, failed when a request could not be met in full. A failed storage recovers
 * through an absolute seek, whereas a closed one stays closed. The growth tests write past the
 * current size and then check both the new size and that the old bytes survived.
 */
#include "gp/MemoryStorage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using Vel::GP::IStorage;
using Vel::GP::MemoryStorage;

namespace
{
/// A read storage over the six bytes 1 to 6.
struct SixBytes : ::testing::Test
{
    void SetUp() override { storage.init(IStorage::eRead, data.data(), data.size()); }

    // Each byte is its position plus one, so a value read tells where it came from: position 2
    // gives 3.
    std::array<unsigned char, 6> data = {1, 2, 3, 4, 5, 6};
    MemoryStorage storage;
};
} // namespace

TEST_F(SixBytes, ShortReadCopiesTheRestAndFails)
{
    unsigned char buffer[10] = {};
    EXPECT_EQ(storage.read(buffer, sizeof buffer), 6u);
    EXPECT_EQ(storage.getState(), IStorage::eFailed);
    EXPECT_EQ(std::memcmp(buffer, data.data(), 6), 0);
    EXPECT_EQ(storage.getPos64(), 6);
    // A failed storage refuses reads and relative seeks; an absolute seek revives it.
    EXPECT_EQ(storage.read(buffer, 1), 0u);
    storage.seek64(-1, IStorage::eFromCurrent);
    EXPECT_EQ(storage.getPos64(), 6);
    storage.seek64(2, IStorage::eFromStart);
    EXPECT_EQ(storage.getState(), IStorage::eGood);
    EXPECT_EQ(storage.read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], 3);
}

TEST_F(SixBytes, ReadingExactlyToTheEndReachesTheEnd)
{
    unsigned char buffer[6] = {};
    // 4 of 6 bytes leave the state good, and the next 2 land exactly on the end. Reaching the end
    // is not a failure; only the read after it, which gets nothing, fails.
    EXPECT_EQ(storage.read(buffer, 4), 4u);
    EXPECT_EQ(storage.getState(), IStorage::eGood);
    EXPECT_EQ(storage.read(buffer, 2), 2u);
    EXPECT_EQ(storage.getState(), IStorage::eEnd);
    EXPECT_EQ(storage.read(buffer, 1), 0u);
    EXPECT_EQ(storage.getState(), IStorage::eFailed);
}

TEST_F(SixBytes, SeeksSetTheStateFromTheTarget)
{
    struct tCase
    {
        std::int64_t iOffset;
        IStorage::eSeekMode eMode;
        std::int64_t iExpectedPos; // -1: unchanged at 3
        IStorage::eState eExpectedState;
    };
    // A target from 0 to 6 is accepted, 6 being the end itself. From position 3, an offset of -4
    // gives -1 and is refused without moving. The two extreme offsets must be refused too, without
    // the sum overflowing: INT64_MAX + 3 does not fit the type. An unknown mode changes neither
    // position nor state.
    const tCase cases[] = {
        {6, IStorage::eFromStart, 6, IStorage::eEnd},
        {7, IStorage::eFromStart, 3, IStorage::eFailed},
        {-1, IStorage::eFromStart, 3, IStorage::eFailed},
        {0, IStorage::eFromEnd, 6, IStorage::eEnd},
        {-6, IStorage::eFromEnd, 0, IStorage::eGood},
        {1, IStorage::eFromEnd, 3, IStorage::eFailed},
        {2, IStorage::eFromCurrent, 5, IStorage::eGood},
        {-4, IStorage::eFromCurrent, 3, IStorage::eFailed},
        {INT64_MAX, IStorage::eFromCurrent, 3, IStorage::eFailed},
        {INT64_MIN, IStorage::eFromEnd, 3, IStorage::eFailed},
        {5, static_cast<IStorage::eSeekMode>(7), 3, IStorage::eGood},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.iOffset << " mode " << c.eMode);
        // Puts every case at position 3 and also clears the failure the previous case may have
        // left.
        storage.seek64(3, IStorage::eFromStart);
        storage.seek64(c.iOffset, c.eMode);
        EXPECT_EQ(storage.getPos64(), c.iExpectedPos);
        EXPECT_EQ(storage.getState(), c.eExpectedState);
    }
}

TEST_F(SixBytes, RefusesWritesToAReadBlock)
{
    const unsigned char byte = 9;
    EXPECT_EQ(storage.write(&byte, 1), 0u);
    EXPECT_EQ(storage.getState(), IStorage::eFailed);
    EXPECT_EQ(data[0], 1);
}

TEST(MemoryStorage, CallersBlockDoesNotGrow)
{
    unsigned char block[4] = {};
    MemoryStorage storage;
    storage.init(IStorage::eReadWrite, block, sizeof block);
    const unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
    // From position 1 only three of the six bytes fit, so byte 0 of the block keeps its zero and
    // the size stays 4.
    storage.seek64(1, IStorage::eFromStart);
    EXPECT_EQ(storage.write(bytes, sizeof bytes), 3u);
    EXPECT_EQ(storage.getState(), IStorage::eFailed);
    EXPECT_EQ(storage.getSize(), 4);
    const unsigned char expected[4] = {0, 1, 2, 3};
    EXPECT_EQ(std::memcmp(block, expected, 4), 0);
}

TEST(MemoryStorage, OwnedBlockGrowsByStepOrFactor)
{
    struct tCase
    {
        std::size_t uInitialSize;
        std::size_t uStep;
        float fFactor;
        // Several writes in a row make the block grow more than once, which is where rounding and
        // repeated factors show.
        std::size_t uWrites; // of 10 bytes each
        std::int64_t iExpectedSize;
    };
    // With step 16 the needs of 10, 20 and 30 bytes give 16, then 32, which also holds the third
    // write. With factor 0.5 the size is multiplied until it suffices: for 20 bytes 10 becomes 15,
    // then 22, the fraction being dropped. With factor 0.25 the first ten writes fill 100 bytes,
    // and only the eleventh grows the block.
    const tCase cases[] = {
        {0, 16, 0.0f, 3, 32},     // rounded up to the step
        {0, 0, 0.5f, 3, 33},      // an empty block takes what is needed: 10, then 15, 22, 33
        {4, 0, 0.1f, 1, 10},      // 4 × 0.1 is below one byte
        {8, 0, 1.0f, 3, 32},      // doubling: 8, 16, 32
        {100, 0, 0.25f, 11, 125}, // 100 → 125 ≥ 110
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.uInitialSize << " step " << c.uStep << " factor " << c.fFactor);
        MemoryStorage storage;
        ASSERT_TRUE(storage.initOwned(c.uInitialSize, c.uStep, c.fFactor));
        unsigned char bytes[10];
        for (std::size_t i = 0; i < c.uWrites; ++i)
        {
            // Gives each write a value of its own, 1 for the first. After the loop byte i must
            // hold i / 10 + 1, so byte 25 holds 3; bytes lost while growing would show up there.
            std::memset(bytes, static_cast<int>(i + 1), sizeof bytes);
            ASSERT_EQ(storage.write(bytes, sizeof bytes), sizeof bytes);
        }
        // Only failure is ruled out, since a write that fills the block exactly may leave the
        // storage at its end.
        EXPECT_NE(storage.getState(), IStorage::eFailed);
        EXPECT_EQ(storage.getSize(), c.iExpectedSize);
        const auto* pData = static_cast<const unsigned char*>(storage.getData());
        for (std::size_t i = 0; i < c.uWrites * 10; ++i)
            ASSERT_EQ(pData[i], i / 10 + 1) << i;
        storage.seek64(0, IStorage::eFromStart);
        unsigned char first = 0;
        EXPECT_EQ(storage.read(&first, 1), 1u);
        EXPECT_EQ(first, 1);
    }
}

TEST(MemoryStorage, OwnedBlockWithoutGrowthRuleFailsShort)
{
    MemoryStorage storage;
    // With step and factor both zero the block keeps its 4 bytes, although the storage owns it.
    ASSERT_TRUE(storage.initOwned(4, 0, 0.0f));
    const unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(storage.write(bytes, sizeof bytes), 4u);
    EXPECT_EQ(storage.getState(), IStorage::eFailed);
    // A count that cannot be addressed fails instead of wrapping the size.
    storage.seek64(2, IStorage::eFromStart);
    MemoryStorage growing;
    ASSERT_TRUE(growing.initOwned(4, 16, 0.0f));
    growing.seek64(2, IStorage::eFromStart);
    // 2 + (SIZE_MAX - 1) wraps to 0, which would look like a request that already fits. The answer
    // is the room left instead, 4 - 2 = 2, and the size does not change.
    EXPECT_EQ(growing.growFor(SIZE_MAX - 1), 2u);
    EXPECT_EQ(growing.getState(), IStorage::eFailed);
    EXPECT_EQ(growing.getSize(), 4);
}

TEST(MemoryStorage, GrowingNeverShrinksOrLosesTheBlock)
{
    // Asked for room it already has, an owned block keeps its size and its bytes.
    MemoryStorage roomy;
    ASSERT_TRUE(roomy.initOwned(8, 4, 0.0f));
    const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(roomy.write(bytes, sizeof bytes), sizeof bytes);
    roomy.seek64(0, IStorage::eFromStart);
    // Two bytes rounded up to the step of 4 would make a block of 4, smaller than the 8 already
    // held. The request fits, so nothing may be reallocated to that size.
    EXPECT_EQ(roomy.growFor(2), 2u);
    EXPECT_EQ(roomy.getSize(), 8);
    EXPECT_EQ(std::memcmp(roomy.getData(), bytes, sizeof bytes), 0);

    // A step so large that rounding up to it wraps takes just what is needed.
    MemoryStorage huge;
    // Rounding 4 up to a multiple of SIZE_MAX overflows, and trusting the wrapped result could
    // give a block too small for the write.
    ASSERT_TRUE(huge.initOwned(0, SIZE_MAX, 0.0f));
    ASSERT_EQ(huge.write(bytes, 4), 4u);
    EXPECT_GE(huge.getSize(), 4);
    EXPECT_EQ(std::memcmp(huge.getData(), bytes, 4), 0);
}

TEST(MemoryStorage, ClosedStorageStaysClosed)
{
    MemoryStorage storage;
    unsigned char byte = 0;
    EXPECT_FALSE(storage.isOpen());
    EXPECT_EQ(storage.getPos64(), -1);
    EXPECT_EQ(storage.read(&byte, 1), 0u);
    // The absolute seek that revives a failed storage must not open one that was never
    // initialised.
    storage.seek64(0, IStorage::eFromStart);
    EXPECT_EQ(storage.getState(), IStorage::eClosed);
}
