/*
 * Checks how typed reads and writes pass through a stream to the storage beneath it, in either
 * byte order, and what comes back when the storage runs out. The numbers go through memory blocks
 * whose bytes are spelled out, so each expected value can be worked out by hand. The last tests
 * turn a whole stream into a vector and use a storage that delivers too little to show when no
 * vector is given.
 */
#include "gp/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

using Vel::GP::IStorage;
using Vel::GP::MemoryStream;
namespace Endian = Vel::GP::Endian;

TEST(Stream, ReadsInTheChosenByteOrder)
{
    unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0x01, 0x02, 0x03, 0x04,
                             0x01, 0x02, 0xFE, 0xFF, 0xFF, 0xFF, 0x80, 0x00};
    MemoryStream stream;
    ASSERT_TRUE(stream.init(IStorage::eRead, bytes, sizeof bytes));
    EXPECT_EQ(stream.getByteOrder(), Endian::eLittleEndian);
    EXPECT_EQ(stream.readU32(), 0x04030201u);
    stream.setByteOrder(Endian::eBigEndian);
    EXPECT_EQ(stream.readU32(), 0x01020304u);
    EXPECT_EQ(stream.readU16(), 0x0102u);
    EXPECT_EQ(stream.readS32(), -16777217); // FE FF FF FF swapped: 0xFEFFFFFF
    // The byte is 0x80, so true means non-zero and not just 1.
    EXPECT_TRUE(stream.readBoolean());
    EXPECT_FALSE(stream.readBoolean());
    // The reads take 4 + 4 + 2 + 4 + 1 + 1 = 16 bytes, the whole block, and none asks for more:
    // the state is eEnd, not eFailed.
    EXPECT_EQ(stream.getStorage()->getState(), IStorage::eEnd);
}

TEST(Stream, ShortReadGivesZeroAndFailsTheStorage)
{
    unsigned char bytes[] = {0xAA, 0xBB, 0xCC, 0xFF};
    MemoryStream stream;
    ASSERT_TRUE(stream.init(IStorage::eRead, bytes, sizeof bytes));
    stream.getStorage()->seek64(1, IStorage::eFromStart);
    // Only 3 bytes follow offset 1 and 4 are needed. The result is 0, not a number made from the
    // bytes that were there.
    EXPECT_EQ(stream.readU32(), 0u);
    EXPECT_EQ(stream.getStorage()->getState(), IStorage::eFailed);
    // Absolute seeks work again after the failed read.
    stream.getStorage()->seek64(-1, IStorage::eFromEnd);
    // 0xFF as a signed byte is -1. It is the last byte, so the read after it gives 0.
    EXPECT_EQ(stream.readS8(), -1);
    EXPECT_EQ(stream.readU8(), 0u);
}

TEST(Stream, WritesInTheChosenByteOrder)
{
    // Nine bytes hold exactly 4 + 4 + 1, so the second writeBoolean finds no room.
    std::vector<unsigned char> block(9, 0xEE);
    MemoryStream stream;
    ASSERT_TRUE(stream.init(IStorage::eReadWrite, block.data(), block.size()));
    EXPECT_EQ(stream.writeU32(0x01020304u), 4u);
    stream.setByteOrder(Endian::eBigEndian);
    EXPECT_EQ(stream.writeS32(-2), 4u);
    EXPECT_EQ(stream.writeBoolean(true), 1u);
    const std::vector<unsigned char> expected = {0x04, 0x03, 0x02, 0x01, 0xFF,
                                                 0xFF, 0xFF, 0xFE, 0x01};
    EXPECT_EQ(block, expected);
    EXPECT_EQ(stream.writeBoolean(false), 0u);
    EXPECT_EQ(stream.getStorage()->getState(), IStorage::eFailed);
}

namespace
{
/// Claims more bytes than it delivers.
class ShortStorage : public IStorage
{
public:
    std::size_t read(void* pBuffer, std::size_t count) override
    {
        // One byte at most, whatever the count, and the position does not move.
        if (count > 0)
            static_cast<unsigned char*>(pBuffer)[0] = 1;
        return count > 0 ? 1 : 0;
    }
    std::size_t write(const void*, std::size_t) override { return 0; }
    std::int64_t getPos64() override { return m_iPosition; }
    void seek64(std::int64_t offset, eSeekMode eMode) override
    {
        // The end lies at 8, so a size found by seeking there is 8 while a read yields 1. Every
        // other mode is taken as an absolute offset.
        m_iPosition = eMode == eFromEnd ? 8 + offset : offset;
    }

private:
    std::int64_t m_iPosition = 0;
};
} // namespace

TEST(Stream, ToStdVectorRawReadsEveryByteFromTheStart)
{
    unsigned char bytes[] = {9, 8, 7, 6, 5};
    MemoryStream stream;
    ASSERT_TRUE(stream.init(IStorage::eRead, bytes, sizeof bytes));
    // Leaves the position at 2, so a conversion that began there would miss the first two bytes.
    stream.readU16();
    const auto collBytes = Vel::GP::toStdVectorRaw<unsigned char>(stream);
    ASSERT_TRUE(collBytes);
    EXPECT_EQ(*collBytes, std::vector<unsigned char>(bytes, bytes + sizeof bytes));

    // Zero bytes give an empty vector, which is a result; a failed conversion gives none.
    MemoryStream emptyStream;
    ASSERT_TRUE(emptyStream.init(IStorage::eRead, bytes, 0));
    ASSERT_TRUE(Vel::GP::toStdVectorRaw<unsigned char>(emptyStream));
    EXPECT_TRUE(Vel::GP::toStdVectorRaw<unsigned char>(emptyStream)->empty());
}

TEST(Stream, ToStdVectorRawGivesNothingWithoutAllBytes)
{
    Vel::GP::Stream noStorage(nullptr);
    EXPECT_FALSE(Vel::GP::toStdVectorRaw<unsigned char>(noStorage));

    MemoryStream closed; // a closed storage has position -1
    EXPECT_FALSE(Vel::GP::toStdVectorRaw<unsigned char>(closed));

    ShortStorage shortStorage;
    Vel::GP::Stream shortStream(&shortStorage);
    EXPECT_FALSE(Vel::GP::toStdVectorRaw<unsigned char>(shortStream));
}
