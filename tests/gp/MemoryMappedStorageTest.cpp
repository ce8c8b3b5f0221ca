/*
 * Maps parts of a ten-byte temporary file and checks reading, seeking, opening and writing through
 * the mapping. Each digit equals its offset in the file, so the text read back shows which bytes a
 * region covers. Positions count from the start of the region, not of the file.
 */
#include "gp/MemoryMappedStorage.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <string>

using Vel::GP::IStorage;
using Vel::GP::MemoryMappedStorage;

namespace
{
struct MappedFile : ::testing::Test
{
    void SetUp() override
    {
        path = boost::filesystem::temp_directory_path() /
               boost::filesystem::unique_path("mapped-%%%%-%%%%.bin");
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before a test maps it.
        std::ofstream(path.string(), std::ios::binary) << "0123456789";
    }
    void TearDown() override { boost::filesystem::remove(path); }

    std::string contents() const
    {
        std::ifstream in(path.string(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    boost::filesystem::path path;
};
} // namespace

TEST_F(MappedFile, ReadsARegionAndSeeksInsideIt)
{
    MemoryMappedStorage storage;
    // Offset 3 and length 5 cover the digits 3 to 7. Asking for 8 bytes then yields 5 and a failed
    // state.
    ASSERT_TRUE(storage.open(path, IStorage::eRead, 3, 5));
    char buffer[8] = {};
    EXPECT_EQ(storage.read(buffer, 8), 5u);
    EXPECT_EQ(std::string(buffer, 5), "34567");
    EXPECT_EQ(storage.getState(), IStorage::eFailed);
    storage.seek64(-2, IStorage::eFromEnd);
    EXPECT_EQ(storage.getState(), IStorage::eGood);
    EXPECT_EQ(storage.read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "67");
    EXPECT_EQ(storage.getState(), IStorage::eEnd);
    storage.seek64(0, IStorage::eFromEnd);
    EXPECT_EQ(storage.getState(), IStorage::eEnd);
    // Position 6 lies past the region's size of 5, though the file has bytes there. The seek fails
    // and the position stays at 5.
    storage.seek64(6, IStorage::eFromStart);
    EXPECT_EQ(storage.getState(), IStorage::eFailed);
    EXPECT_EQ(storage.getPos64(), 5);
}

TEST_F(MappedFile, RegionMustLieInsideTheFile)
{
    MemoryMappedStorage storage;
    // 8 + 3 = 11 runs past the ten bytes; the next two try an offset beyond the end and a
    // directory.
    EXPECT_FALSE(storage.open(path, IStorage::eRead, 8, 3));
    EXPECT_FALSE(storage.open(path, IStorage::eRead, 11));
    EXPECT_FALSE(storage.open(path.parent_path(), IStorage::eRead));
    EXPECT_FALSE(storage.isOpen());
    EXPECT_EQ(storage.getPos64(), -1);
}

TEST_F(MappedFile, WritesThroughToTheFileButNeverGrows)
{
    {
        MemoryMappedStorage storage;
        // Without a length the region runs from offset 8 to the end of the file, two bytes here.
        ASSERT_TRUE(storage.open(path, IStorage::eReadWrite, 8));
        EXPECT_EQ(storage.write("ab", 2), 2u);
        EXPECT_EQ(storage.getState(), IStorage::eEnd);
        storage.seek64(1, IStorage::eFromStart);
        // One byte is left for three. The x still reaches the file, as the contents below show,
        // but the count returned is 0.
        EXPECT_EQ(storage.write("xyz", 3), 0u);
        EXPECT_EQ(storage.getState(), IStorage::eFailed);
    }
    EXPECT_EQ(contents(), "01234567ax");

    MemoryMappedStorage readOnly;
    ASSERT_TRUE(readOnly.open(path, IStorage::eRead));
    EXPECT_EQ(readOnly.write("q", 1), 0u);
    EXPECT_EQ(contents(), "01234567ax");
}
