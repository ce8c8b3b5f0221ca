// The point that stands for no mouse position.
#pragma once

#include "gp/Point.h"

namespace Vel::VWL
{

class MouseActionTest
{
public:
    static constexpr GP::Point sc_ptInvalid{-1, -1};
};

} // namespace Vel::VWL
