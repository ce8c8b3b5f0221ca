// The embedded firmware image: the build's image file, byte for byte.
#include "PelmarSorvelQ7R3.h"

#include "ExpectedImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

TEST(PelmarSorvelQ7R3Test, IsTheBuildsImageFileByteForByte)
{
    // The simulated controller links the same file through its own unit.
    const std::vector<std::uint8_t> collFile = Vel::Q7R3Sim::expectedImage();
    ASSERT_EQ(collFile.size(), 223476u);
    const std::vector<std::uint8_t> collEmbedded(
        Vel::FW::PelmarSorvelQ7R3, Vel::FW::PelmarSorvelQ7R3 + Vel::FW::kPelmarSorvelQ7R3Size);
    EXPECT_EQ(collEmbedded, collFile);
}

} // namespace
