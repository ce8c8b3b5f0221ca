/*
 * Checks the static sink list through its handles: addSink appends a sink and returns a handle,
 * send passes a text to the listed sinks in order, and a sink leaves the list when its handle is
 * destroyed or overwritten. The list is shared by the whole process, so both tests end by checking
 * that it is empty; a sink left behind would still refer to the locals of a finished test.
 */
#include "vwl/StyleSheetErrorsLogSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Vel::VWL;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{

TEST(StyleSheetErrorsLogSource, SendsToEverySinkInOrderUntilItsHandleGoes)
{
    std::vector<std::string> collSeen;
    {
        auto first = StyleSheetErrorsLogSource::addSink([&](std::string str)
                                                        { collSeen.push_back("1:" + str); });
        {
            auto second = StyleSheetErrorsLogSource::addSink(
                [&](std::string str) { collSeen.push_back("2:" + std::move(str)); });
            StyleSheetErrorsLogSource::send("a");
        }
        StyleSheetErrorsLogSource::send("b");
        EXPECT_EQ(StyleSheetErrorsLogSource::m_logSinks.size(), 1u);
    }
    StyleSheetErrorsLogSource::send("c");
    EXPECT_THAT(collSeen, ElementsAre("1:a", "2:a", "1:b"));
    EXPECT_THAT(StyleSheetErrorsLogSource::m_logSinks, IsEmpty());
}

TEST(StyleSheetErrorsLogSource, AMovedHandleRemovesItsSinkOnce)
{
    int iCalls = 0;
    StyleSheetErrorsLogSource::Registration outer;
    EXPECT_FALSE(outer.isRegistered());
    {
        auto inner = StyleSheetErrorsLogSource::addSink([&](std::string) { ++iCalls; });
        auto other = StyleSheetErrorsLogSource::addSink([&](std::string) { iCalls += 10; });
        outer = std::move(inner);
        EXPECT_FALSE(inner.isRegistered());
        EXPECT_TRUE(outer.isRegistered());
        // Assigning over a live handle removes the sink it held.
        other = std::move(outer);
        EXPECT_EQ(StyleSheetErrorsLogSource::m_logSinks.size(), 1u);
        StyleSheetErrorsLogSource::send("x");
        // Only the sink that adds 1 is left: 11 would mean that both ran, 10 that the wrong one
        // was removed.
        EXPECT_EQ(iCalls, 1);
    }
    EXPECT_THAT(StyleSheetErrorsLogSource::m_logSinks, IsEmpty());
    // The handle was emptied by the move, so reset must find nothing to remove.
    outer.reset();
    EXPECT_THAT(StyleSheetErrorsLogSource::m_logSinks, IsEmpty());
}

} // namespace
