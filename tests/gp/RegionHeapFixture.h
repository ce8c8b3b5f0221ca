// GoogleTest fixture for tests of the region allocator that every region of the process
// shares.
#pragma once

#include "gp/Region.h"

#include <gtest/gtest.h>

namespace Vel::GP::Test
{

/// Each test finds the shared allocator stopped and without packets, and must leave it so:
/// every init with its deInit, every region gone. The last stop keeps the growth of the
/// packets (a later unstarted use would take a larger first packet), so the tear-down starts
/// and stops the allocator once, which configures it afresh.
class RegionHeapFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Region::s_heap.isConfigured()) << "the region allocator was left started";
        ASSERT_EQ(Region::s_heap.packetCount(), 0u) << "regions were left behind";
    }

    void TearDown() override
    {
        EXPECT_FALSE(Region::s_heap.isConfigured()) << "the test left the region allocator started";
        EXPECT_EQ(Region::s_heap.packetCount(), 0u) << "the test left regions behind";
        ASSERT_TRUE(Region::init());
        Region::deInit();
    }
};

} // namespace Vel::GP::Test
