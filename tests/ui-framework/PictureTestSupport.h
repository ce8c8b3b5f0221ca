// Small pictures for the picture tests.
#pragma once

#include "ui-framework/Picture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace PictureTestSupport
{

/// A picture of the size whose every pixel is `uColour`.
inline std::unique_ptr<Vel::UIA::Picture> filled(int iWidth, int iHeight, std::uint32_t uColour)
{
    auto pPicture = std::make_unique<Vel::UIA::Picture>();
    pPicture->setSize(iWidth, iHeight, true);
    pPicture->clear(uColour);
    return pPicture;
}

/// A picture whose pixel (x, y) is 0xFF000000 | y << 8 | x: each pixel tells where it came
/// from.
inline std::unique_ptr<Vel::UIA::Picture> numbered(int iWidth, int iHeight,
                                                   std::uint32_t uAlpha = 0xFF)
{
    auto pPicture = std::make_unique<Vel::UIA::Picture>();
    pPicture->setSize(iWidth, iHeight, true);
    for (int y = 0; y < iHeight; ++y)
        for (int x = 0; x < iWidth; ++x)
            pPicture->getData()[y * iWidth + x] =
                uAlpha << 24 | std::uint32_t(y) << 8 | std::uint32_t(x);
    return pPicture;
}

inline std::vector<std::uint32_t> pixelsOf(const Vel::UIA::Picture& picture)
{
    return {picture.getData(), picture.getData() + picture.getWidth() * picture.getHeight()};
}

/// The pixels that differ from `uBackground`, as (x, y) pairs in row order.
inline std::vector<std::pair<int, int>> touched(const Vel::UIA::Picture& picture,
                                                std::uint32_t uBackground)
{
    std::vector<std::pair<int, int>> coll;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (picture.getPixel(x, y) != uBackground)
                coll.emplace_back(x, y);
    return coll;
}

} // namespace PictureTestSupport
