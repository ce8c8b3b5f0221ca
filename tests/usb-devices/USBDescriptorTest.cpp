/*
 * Walks descriptor lists with Descriptor::getNext and checks the offsets visited, the bytes left
 * and the complaints printed on standard output. Each step takes the current descriptor and a
 * count of bytes from its start, lowers that count and returns the next descriptor or null. The
 * parameterised cases cover well-formed and malformed lengths; a null start is tested on its own.
 */
#include "usb-devices/USBDescriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Vel::VHL2::USB::Descriptor;
using Vel::VHL2::USB::DescriptorHeader;

namespace
{

struct WalkCase
{
    const char* pszName;
    std::vector<std::uint8_t> collBytes;
    unsigned uRemainingSize;              ///< given to the first step
    std::vector<std::size_t> collVisited; ///< offsets of the descriptors getNext returns
    unsigned uRemainingAfter;
    std::string strOutput;
};

// A configuration (9 bytes), a DFU interface (9) and its functional descriptor (9).
const std::vector<std::uint8_t> kConfiguration = {
    9, 2,    27,   0,    1,    1,    0,    0x80, 50, //
    9, 4,    0,    0,    0,    0xFE, 0x01, 0x01, 0,  //
    9, 0x21, 0x0B, 0xE8, 0x03, 0x40, 0,    0x10, 0x01,
};

// In the first case the count goes 27, 18, 9, 0. A bad start leaves the count unchanged, while a
// next descriptor that is too long sets it to 0: 14 - 9 = 5 bytes remain, fewer than its 9. A next
// descriptor of length 0 is still returned, and is rejected when the following step starts from
// it.
const WalkCase kWalkCases[] = {
    {"EndsExactlyAtTotalLength", kConfiguration, 27, {9, 18}, 0, ""},
    {"StartWithLengthZero",
     {0, 2, 0, 0},
     4,
     {},
     4,
     "invalid descriptor size: pStart->bLength = 0, uRemainingSize = 4\n"},
    {"LengthZeroAfterTheStart",
     {9, 2, 13, 0, 1, 1, 0, 0x80, 50, 0, 4, 0, 0},
     13,
     {9},
     4,
     "invalid descriptor size: pStart->bLength = 0, uRemainingSize = 4\n"},
    {"StartLongerThanRemains",
     kConfiguration,
     5,
     {},
     5,
     "invalid descriptor size: pStart->bLength = 9, uRemainingSize = 5\n"},
    {"NextLongerThanRemains",
     kConfiguration,
     14,
     {},
     0,
     "invalid descriptor size: pNext->bLength = 9, uRemainingSize = 5\n"},
};

// Found by gtest through argument-dependent lookup, so it must stay in WalkCase's namespace;
// failures then show the name instead of raw bytes.
void PrintTo(const WalkCase& walk, std::ostream* pStream)
{
    *pStream << walk.pszName;
}

class DescriptorWalkTest : public ::testing::TestWithParam<WalkCase>
{
};

} // namespace

TEST_P(DescriptorWalkTest, VisitsDescriptorsAndReportsMalformedLengths)
{
    const WalkCase& walk = GetParam();
    const auto* pStart = reinterpret_cast<const DescriptorHeader*>(walk.collBytes.data());
    unsigned uRemaining = walk.uRemainingSize;
    std::vector<std::size_t> collVisited;

    ::testing::internal::CaptureStdout();
    // uRemaining is passed by reference and carries the state from step to step.
    for (const DescriptorHeader* p = Descriptor::getNext(pStart, uRemaining); p;
         p = Descriptor::getNext(p, uRemaining))
        collVisited.push_back(static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(p) -
                                                       walk.collBytes.data()));
    const std::string strOutput = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(collVisited, walk.collVisited);
    EXPECT_EQ(uRemaining, walk.uRemainingAfter);
    EXPECT_EQ(strOutput, walk.strOutput);
}

// gtest requires these names to be unique and free of spaces, which is why the cases are named in
// one word.
INSTANTIATE_TEST_SUITE_P(Walks, DescriptorWalkTest, ::testing::ValuesIn(kWalkCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.pszName); });

TEST(DescriptorTest, NullStartEndsTheWalkSilently)
{
    unsigned uRemaining = 27;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Descriptor::getNext(nullptr, uRemaining), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(uRemaining, 27u);
}
