// Pictures with known pixels, for the drawing tests of the widget library.
#pragma once

#include "ui-framework/Picture.h"

#include <cstdint>
#include <memory>

namespace Vel::VWL::TestSupport
{

/// A picture whose pixel (x, y) is 0xFF000000 | y << 8 | x, so every copied pixel tells
/// where it came from.
inline std::shared_ptr<UIA::Picture> numbered(int iWidth, int iHeight)
{
    auto sp = std::make_shared<UIA::Picture>();
    sp->setSize(iWidth, iHeight, true);
    for (int y = 0; y < iHeight; ++y)
        for (int x = 0; x < iWidth; ++x)
            sp->getData()[y * iWidth + x] = 0xFF000000u | std::uint32_t(y) << 8 | std::uint32_t(x);
    return sp;
}

} // namespace Vel::VWL::TestSupport
