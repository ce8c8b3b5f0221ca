// Names and light colours of the vendor's devices. Nothing in the updater reads them.
#pragma once

#include <boost/bimap.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace Vel::VHL2
{

enum eColorName : std::uint32_t
{
    eColorRed = 0,
    eColorOrange,
    eColorLightOrange,
    eColorWarmYellow,
    eColorYellow,
    eColorLime,
    eColorGreen,
    eColorMint,
    eColorCyan,
    eColorTurquoise,
    eColorBlue,
    eColorPlum,
    eColorViolet,
    eColorPurple,
    eColorMagenta,
    eColorFuchsia,
    eColorBlack,
    eColorGrey,
    eColorWhite,
};

/// Colour names both ways: enumerator to English name and back.
extern const boost::bimap<eColorName, std::string> s_mapColorNames;

class ColorDB
{
public:
    /// The devices' light colours as 0xAARRGGBB with alpha 0xFF, 1,832 bytes in all.
    static const std::array<std::uint32_t, 458> s_arrDeviceToColors;
};

} // namespace Vel::VHL2
