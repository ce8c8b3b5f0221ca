// Picture files made by the tests through libpng, libjpeg and Little CMS, and by hand.
#pragma once

#include "ui-framework/Picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PictureFileMaker
{

using Bytes = std::vector<std::uint8_t>;

struct tPNGSpec
{
    int iWidth = 0;
    int iHeight = 0;
    int iColourType = 0;
    int iBitDepth = 8;
    /// Samples row by row, channel by channel, each within the bit depth.
    std::vector<std::uint16_t> collSamples;
    /// Palette entries as RGB triples (colour type 3).
    std::vector<std::uint8_t> collPalette;
    /// tRNS: alphas per palette entry, or one grey or RGB sample value.
    std::vector<std::uint16_t> collTransparent;
    bool bInterlaced = false;
};
Bytes makePNG(const tPNGSpec& spec);

enum class eJPGColour
{
    eGrey,
    eRGB,
    eYCbCr,
    eCMYK,
    eAdobeCMYK,
    eYCCK,
};
/// `collSamples` holds the input components per pixel (1 grey, 3 RGB, 4 CMYK as ink);
/// Adobe CMYK and YCCK store the inverted ink as libjpeg's writers do. `collMarkers` are
/// written as APP2 markers after the header.
Bytes makeJPG(int iWidth, int iHeight, eJPGColour eColour,
              const std::vector<std::uint8_t>& collSamples,
              const std::vector<Bytes>& collMarkers = {}, int iQuality = 95,
              bool bProgressive = false);
/// The ICC chunk markers of `profile`: sequence numbers and a count as given.
Bytes iccChunk(const Bytes& part, int iSequence, int iCount);
std::vector<Bytes> iccChunks(const Bytes& profile, int iParts);

/// An RGB profile with the red and blue primaries of sRGB swapped.
Bytes swappedRGBProfile();
/// A CMYK output profile whose inks darken towards distinct Lab colours.
Bytes cmykProfile();
/// A profile header that says CMYK and carries no usable tags.
Bytes cmykPlaceholderProfile();

/// What libjpeg itself decodes: components per pixel, row by row.
std::vector<std::uint8_t> decodeJPGRaw(const Bytes& file, int& rComponents, bool& rAdobe);

Bytes makeTGA(int iWidth, int iHeight, int iDepth, bool bRunLength, bool bTopFirst,
              const std::vector<std::uint32_t>& collPixels, int iIdLength = 0);

/// Reads `file` through a memory stream with one of the readers.
bool readWith(Vel::UIA::Picture& rPicture, const Bytes& file,
              bool (Vel::UIA::Picture::*pRead)(Vel::GP::Stream&,
                                               Vel::UIA::PictureProperties::eOrientation, bool),
              bool bDeriveAlpha);

} // namespace PictureFileMaker
