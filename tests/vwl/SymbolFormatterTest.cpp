/*
 * Checks that a symbol formats through fmt as its text does, with width, alignment and precision
 * applied, and that a default symbol prints nothing.
 */
#include "vwl/SymbolFormatter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(SymbolFormatter, PrintsTheTextWithStringSpecifications)
{
    const vel::symbol sym(std::string("font-name"));
    EXPECT_EQ(fmt::format("[{}]", sym), "[font-name]");
    EXPECT_EQ(fmt::format("[{:>11}]", sym), "[  font-name]");
    EXPECT_EQ(fmt::format("[{:.4}]", sym), "[font]");
    EXPECT_EQ(fmt::format("[{}]", vel::symbol()), "[]");
}

} // namespace
