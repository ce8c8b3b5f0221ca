// The picture fuzz targets' common body: one reader, then format detection, on the input.
#pragma once

#include "ui-framework/Picture.h"
#include "ui-framework/PictureCombiner.h"

#include "gp/MemoryStream.h"

#include <cstdint>
#include <vector>

namespace PictureFuzz
{

using Reader = bool (Vel::UIA::Picture::*)(Vel::GP::Stream&,
                                           Vel::UIA::PictureProperties::eOrientation, bool);

/// Reads the bytes with `pRead` and with `readDetect`, each through a memory stream. Every
/// pixel of a picture read is looked at and the picture is drawn as a nine-slice, so a size
/// that disagrees with the buffer shows under AddressSanitizer.
inline int run(const std::uint8_t* pData, std::size_t uSize, Reader pRead)
{
    std::vector<std::uint8_t> collBytes(pData, pData + uSize);
    std::uint32_t uSum = 0;
    for (Reader pReader : {pRead, static_cast<Reader>(&Vel::UIA::Picture::readDetect)})
    {
        Vel::GP::MemoryStream stream;
        stream.init(Vel::GP::IStorage::eRead, collBytes.data(), collBytes.size());
        Vel::UIA::Picture picture;
        if ((picture.*pReader)(stream, Vel::UIA::PictureProperties::eVertical, true))
        {
            const std::size_t uPixels =
                std::size_t(picture.getWidth()) * std::size_t(picture.getHeight());
            for (std::size_t i = 0; i < uPixels; ++i)
                uSum += picture.getData()[i];
            picture.setHorzResizable(true);
            picture.setVertResizable(true);
            for (auto pSet : {&Vel::UIA::Picture::setFixedLeft, &Vel::UIA::Picture::setFixedRight,
                              &Vel::UIA::Picture::setFixedTop, &Vel::UIA::Picture::setFixedBottom})
                (picture.*pSet)(static_cast<int>(uSize % 5));
            picture.initEmptyAreaFlags();
            Vel::UIA::Picture target;
            target.setSize(40, 40, true);
            target.clear(0x80808080);
            target.putStretched<Vel::UIA::PictureCombinerFunctors::BlendUsingAlpha>({0, 0, 40, 40},
                                                                                    picture, 0);
            uSum += target.getPixel(20, 20);
        }
    }
    // Keeps the reads of every pixel.
    asm volatile("" : : "g"(uSum) : "memory");
    return 0;
}

} // namespace PictureFuzz
