// fmt formatting of interned symbols: a symbol prints as its text and takes the string format
// specifications ("{:>12}", "{:.3}").
#pragma once

#include "gp/Symbol.h"

#include <fmt/format.h>

#include <string_view>

template <>
struct fmt::formatter<vel::symbol> : fmt::formatter<std::string_view>
{
    template <typename FormatContext>
    auto format(const vel::symbol& sym, FormatContext& ctx) const
    {
        return fmt::formatter<std::string_view>::format(sym.std_string_view(), ctx);
    }
};
