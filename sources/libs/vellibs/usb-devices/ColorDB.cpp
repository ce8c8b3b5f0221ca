// The colour names and the devices' colour table.
#include "usb-devices/ColorDB.h"

#include <cstddef>
#include <utility>

namespace Vel::VHL2
{

namespace
{

using ColorNames = boost::bimap<eColorName, std::string>;

ColorNames makeColorNames()
{
    static const char* const apszNames[] = {
        "Red",     "Orange",  "Light Orange", "Warm Yellow", "Yellow", "Lime",   "Green",
        "Mint",    "Cyan",    "Turquoise",    "Blue",        "Plum",   "Violet", "Purple",
        "Magenta", "Fuchsia", "Black",        "Grey",        "White",
    };
    static_assert(std::size(apszNames) == eColorWhite + 1);
    ColorNames names;
    for (std::size_t i = 0; i < std::size(apszNames); ++i)
        names.insert(ColorNames::value_type(static_cast<eColorName>(i), apszNames[i]));
    return names;
}

// One RGB value per colour name, in enumerator order.
constexpr std::uint32_t kPalette[] = {
    0xFF0000, 0xFF8000, 0xFFB060, 0xFFD040, 0xFFFF00, 0xA0FF00, 0x00FF00,
    0x60FFB0, 0x00FFFF, 0x40E0D0, 0x0000FF, 0x8E4585, 0x8000FF, 0x800080,
    0xFF00FF, 0xFF0080, 0x000000, 0x808080, 0xFFFFFF,
};

// Each device's lights cycle through the palette from a start of their own.
constexpr std::array<std::uint32_t, 458> makeDeviceColors()
{
    std::array<std::uint32_t, 458> colors{};
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = 0xFF000000u | kPalette[(i + i / 19) % std::size(kPalette)];
    return colors;
}

} // namespace

const boost::bimap<eColorName, std::string> s_mapColorNames = makeColorNames();

const std::array<std::uint32_t, 458> ColorDB::s_arrDeviceToColors = makeDeviceColors();

static_assert(sizeof(ColorDB::s_arrDeviceToColors) == 1832);

} // namespace Vel::VHL2
