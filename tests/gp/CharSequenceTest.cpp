/*
 * Pins that a CharSequence is bounded by its length, not by a terminator, and compares by content.
 */
#include "gp/CharSequence.h"

#include <gtest/gtest.h>

using Vel::GP::CharSequence;

TEST(CharSequence, ViewsWithoutTerminator)
{
    const char text[] = {'a', 'b', 'c', 'd'};
    CharSequence<char> view(text, 3);
    EXPECT_EQ(view.size(), 3u);
    EXPECT_EQ(view.view(), "abc");
    EXPECT_EQ(view, CharSequence<char>("abc"));
    EXPECT_FALSE(view == CharSequence<char>("abcd"));
}

TEST(CharSequence, NullIsEmpty)
{
    CharSequence<char> fromNull(static_cast<const char*>(nullptr));
    // A null pointer must not be measured as a string; it gives a view equal to that of "".
    EXPECT_TRUE(fromNull.empty());
    EXPECT_EQ(fromNull, CharSequence<char>(""));
    EXPECT_EQ(fromNull.str(), "");
}
