/*
 * Checks that BasicFormat, FormatApply and formatText expand both positional and printf-style
 * directives, and that a wrong number of arguments throws.
 */
#include "gp/Format.h"

#include <gtest/gtest.h>

using Vel::GP::DETAIL::BasicFormat;
using Vel::GP::DETAIL::FormatApply;

TEST(Format, PositionalAndPrintfDirectives)
{
    EXPECT_EQ((BasicFormat<char, std::string>("Connect the %1% now.", std::string("Q7 R3"))),
              "Connect the Q7 R3 now.");
    EXPECT_EQ((BasicFormat<char, unsigned int>("S%u", 11u)), "S11");
    EXPECT_EQ(FormatApply<char>::apply(boost::format("%d.%d.%d"), 0, 2, 7), "0.2.7");
    // The number in the directive picks the argument, so a translated text may reorder them.
    EXPECT_EQ(
        FormatApply<char>::apply(boost::format("%2% %1%"), std::string("a"), std::string("b")),
        "b a");
    EXPECT_EQ(FormatApply<char>::apply(boost::format("%1% failed (%2%): %3%"),
                                       std::string("Update"), -5, std::string("\xC3\xA9")),
              "Update failed (-5): \xC3\xA9");
    // "%1%" takes the 50 and the "%%" after it gives one percent sign.
    EXPECT_EQ(Vel::GP::formatText("%1%%%", 50), "50%");
}

TEST(Format, MismatchedArgumentsThrow)
{
    // Missing and surplus arguments each have their own exception type.
    EXPECT_THROW(Vel::GP::formatText("%1% %2%", 1), boost::io::too_few_args);
    EXPECT_THROW(Vel::GP::formatText("%1%", 1, 2), boost::io::too_many_args);
}
