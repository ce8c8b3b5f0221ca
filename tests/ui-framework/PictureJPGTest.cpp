/*
 * Checks the JPEG reader pixel by pixel against results computed independently from the same file.
 * A gradient is compressed in one of the JPEG colour spaces, with or without profile chunks, and
 * read back. The expected pixels come from libjpeg's raw output, converted either by simple
 * formulas or by Little CMS with the embedded profile. Because both sides decode the same
 * compressed file, JPEG loss cancels out and the comparison can be exact.
 */
#include "ui-framework/Picture.h"

#include "PictureFileMaker.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <cstdlib>

using namespace Vel::UIA;
using namespace PictureFileMaker;

namespace
{

// Neither side is a multiple of 8, so the picture ends inside a JPEG block and the reader must
// drop the padding.
constexpr int kWidth = 12;
constexpr int kHeight = 9;

/// Components per pixel of a gradient; the first pixel is 0 in every component (no ink,
/// white paper for CMYK), the second has pure red or full ink in the first component.
std::vector<std::uint8_t> samples(int iComponents)
{
    // Later pixels step by 23 and the components lie 71 apart, wrapping at 256: pixel 2 gives 46,
    // 117, 188 and 3. Distinct components make swapped channels show up.
    std::vector<std::uint8_t> coll;
    for (int i = 0; i < kWidth * kHeight; ++i)
        for (int c = 0; c < iComponents; ++c)
            coll.push_back(i == 0   ? 0
                           : i == 1 ? (c == 0 ? 255 : 0)
                                    : std::uint8_t((i * 23 + c * 71) % 256));
    return coll;
}

/// What the reader must give without colour management: libjpeg's own output, grey
/// replicated, CMYK by the plain formula.
std::vector<std::uint32_t> plainPixels(const Bytes& file)
{
    int iComponents = 0;
    bool bAdobe = false;
    const std::vector<std::uint8_t> raw = decodeJPGRaw(file, iComponents, bAdobe);
    std::vector<std::uint32_t> coll;
    for (std::size_t i = 0; i < raw.size(); i += std::size_t(iComponents))
    {
        const std::uint8_t* p = raw.data() + i;
        // The multiplication copies grey into the three colour bytes: 0x80 becomes 0x808080.
        if (iComponents == 1)
            coll.push_back(0xFF000000 | p[0] * 0x010101u);
        else if (iComponents == 3)
            coll.push_back(0xFF000000 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 |
                           p[2]);
        else
        {
            std::uint32_t v[4];
            // Brings both CMYK variants to plain ink amounts, 0 for none, so that one formula
            // serves them.
            for (int c = 0; c < 4; ++c)
                v[c] = bAdobe ? 255u - p[c] : p[c];
            // Multiplies what the ink and the black let through; adding 127 rounds to the nearest
            // value. Ink 100 with black 55 gives (155 × 200 + 127) / 255 = 122. No ink gives 255,
            // and full ink gives 0.
            const auto rgb = [&](int c) { return ((255 - v[c]) * (255 - v[3]) + 127) / 255; };
            coll.push_back(0xFF000000 | rgb(0) << 16 | rgb(1) << 8 | rgb(2));
        }
    }
    return coll;
}

/// The profile applied by Little CMS to libjpeg's output, as the reader must do it.
std::vector<std::uint32_t> managedPixels(const Bytes& file, const Bytes& profile)
{
    int iComponents = 0;
    bool bAdobe = false;
    const std::vector<std::uint8_t> raw = decodeJPGRaw(file, iComponents, bAdobe);
    cmsHPROFILE hIn = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
    cmsHPROFILE hOut = cmsCreate_sRGBProfile();
    // The flavour bit tells Little CMS that the Adobe samples are inverted, so it undoes this
    // itself. Only three or four components are handled; grey has no matching format here.
    const cmsUInt32Number uFormat = COLORSPACE_SH(iComponents == 4 ? PT_CMYK : PT_RGB) |
                                    CHANNELS_SH(iComponents) | BYTES_SH(1) |
                                    (iComponents == 4 && bAdobe ? FLAVOR_SH(1) : 0);
    // BGRA bytes read as a little-endian 32-bit value give alpha in the top byte and blue in the
    // lowest, as in plainPixels(). Since the tests compare exactly, a different intent or
    // different flags in the reader could make them fail.
    cmsHTRANSFORM hTransform =
        cmsCreateTransform(hIn, uFormat, hOut, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    // Prefilled with ones because the transform, without a flag to copy alpha, leaves the fourth
    // byte alone; the pixels thus stay opaque.
    std::vector<std::uint32_t> coll(raw.size() / iComponents, 0xFFFFFFFF);
    cmsDoTransform(hTransform, raw.data(), coll.data(), cmsUInt32Number(coll.size()));
    cmsDeleteTransform(hTransform);
    cmsCloseProfile(hIn);
    cmsCloseProfile(hOut);
    return coll;
}

// Returns an empty list when reading fails, so callers check `rOk` before they index it. Alpha is
// derived here, and a JPEG has none, hence the flag must be off.
std::vector<std::uint32_t> read(const Bytes& file, bool& rOk)
{
    Picture picture;
    rOk = readWith(picture, file, &Picture::readJPG, true);
    if (!rOk)
        return {};
    EXPECT_FALSE(picture.hasAlphaChannel());
    return {picture.getData(), picture.getData() + picture.getWidth() * picture.getHeight()};
}

// Must agree with the input components makeJPG() picks for the same colour space, since that
// function reads the samples without checking their number.
int componentsOf(eJPGColour eColour)
{
    return eColour == eJPGColour::eGrey                                   ? 1
           : eColour == eJPGColour::eRGB || eColour == eJPGColour::eYCbCr ? 3
                                                                          : 4;
}

} // namespace

TEST(PictureJPG, ColourSpacesWithoutProfile)
{
    struct tCase
    {
        const char* pszName;
        eJPGColour eColour;
        bool bProgressive;
    };
    const std::vector<tCase> collCases = {
        {"grey", eJPGColour::eGrey, false},   {"RGB", eJPGColour::eRGB, false},
        {"YCbCr", eJPGColour::eYCbCr, false}, {"YCbCr progressive", eJPGColour::eYCbCr, true},
        {"CMYK", eJPGColour::eCMYK, false},   {"Adobe CMYK", eJPGColour::eAdobeCMYK, false},
        {"YCCK", eJPGColour::eYCCK, false},
    };
    for (const tCase& c : collCases)
    {
        const Bytes file = makeJPG(kWidth, kHeight, c.eColour, samples(componentsOf(c.eColour)), {},
                                   95, c.bProgressive);
        bool bOk = false;
        const auto collPixels = read(file, bOk);
        ASSERT_TRUE(bOk) << c.pszName;
        EXPECT_EQ(collPixels, plainPixels(file)) << c.pszName;
        // An absolute check beside the comparison: if plainPixels() and the reader misread the
        // inversion in the same way, they would still agree. The limit of 240 leaves room for
        // compression loss.
        if (componentsOf(c.eColour) == 4)
        {
            // No ink is white paper, not black.
            EXPECT_GE(collPixels[0] & 0xFF, 0xF0u) << c.pszName;
            EXPECT_GE((collPixels[0] >> 16) & 0xFF, 0xF0u) << c.pszName;
        }
    }
}

TEST(PictureJPG, EmbeddedProfilesOfRGBAndCMYK)
{
    struct tCase
    {
        const char* pszName;
        eJPGColour eColour;
        Bytes profile;
        int iParts;
    };
    // Splitting into two and three chunks tests that the parts are joined again; the single-chunk
    // rows test the conversion on its own.
    const std::vector<tCase> collCases = {
        {"RGB, swapped primaries, three chunks", eJPGColour::eRGB, swappedRGBProfile(), 3},
        {"RGB, one chunk", eJPGColour::eRGB, swappedRGBProfile(), 1},
        {"CMYK", eJPGColour::eCMYK, cmykProfile(), 2},
        {"Adobe CMYK", eJPGColour::eAdobeCMYK, cmykProfile(), 1},
        {"YCCK", eJPGColour::eYCCK, cmykProfile(), 1},
    };
    for (const tCase& c : collCases)
    {
        const Bytes file = makeJPG(kWidth, kHeight, c.eColour, samples(componentsOf(c.eColour)),
                                   iccChunks(c.profile, c.iParts));
        bool bOk = false;
        const auto collPixels = read(file, bOk);
        ASSERT_TRUE(bOk) << c.pszName;
        EXPECT_EQ(collPixels, managedPixels(file, c.profile)) << c.pszName;
        // Guards against a profile that is silently ignored, or one too weak to show the
        // difference.
        EXPECT_NE(collPixels, plainPixels(file)) << c.pszName << ": the profile changes colours";
    }
}

TEST(PictureJPG, ProfilesThatDoNotFitTogetherAreIgnored)
{
    const Bytes profile = swappedRGBProfile();
    const auto chunks = iccChunks(profile, 3);
    // Real profile bytes under a wrong number, so that only the numbering is at fault in the cases
    // that use it.
    const Bytes third(profile.begin(), profile.begin() + long(profile.size() / 3));
    struct tCase
    {
        const char* pszName;
        eJPGColour eColour;
        std::vector<Bytes> collMarkers;
    };
    // The first six sets cannot be joined into a profile: numbers are missing, repeated or out of
    // range, counts disagree, or there is no data. The last two carry an intact profile in a
    // colour space whose profile the reader skips. In each case the picture must still load, with
    // unmanaged colours.
    const std::vector<tCase> collCases = {
        {"middle chunk missing", eJPGColour::eRGB, {chunks[0], chunks[2]}},
        {"sequence number 0", eJPGColour::eRGB, {iccChunk(third, 0, 3), chunks[1], chunks[2]}},
        {"sequence number above the count",
         eJPGColour::eRGB,
         {chunks[0], chunks[1], iccChunk(third, 4, 3)}},
        {"chunk repeated", eJPGColour::eRGB, {chunks[0], chunks[1], chunks[1], chunks[2]}},
        {"counts differ", eJPGColour::eRGB, {chunks[0], chunks[1], iccChunk(third, 3, 4)}},
        {"empty profile", eJPGColour::eRGB, {iccChunk({}, 1, 1)}},
        {"YCbCr ignores its profile", eJPGColour::eYCbCr, chunks},
        {"grey ignores its profile", eJPGColour::eGrey, chunks},
    };
    for (const tCase& c : collCases)
    {
        const Bytes file =
            makeJPG(kWidth, kHeight, c.eColour, samples(componentsOf(c.eColour)), c.collMarkers);
        bool bOk = false;
        const auto collPixels = read(file, bOk);
        ASSERT_TRUE(bOk) << c.pszName;
        EXPECT_EQ(collPixels, plainPixels(file)) << c.pszName;
    }
}

// Marks the border to the ignored profiles above: here the chunks are complete and join correctly,
// but the profile itself is unusable for RGB samples, and then the whole read must fail.
TEST(PictureJPG, AProfileOfTheWrongColourSpaceFails)
{
    const Bytes file = makeJPG(kWidth, kHeight, eJPGColour::eRGB, samples(3),
                               iccChunks(cmykPlaceholderProfile(), 1));
    // Starts as true, so the expectation holds only if the read really reports failure.
    bool bOk = true;
    read(file, bOk);
    EXPECT_FALSE(bOk);
    // One well-numbered chunk whose 200 bytes are no profile, so the failure comes from opening it
    // and not from joining the chunks.
    const Bytes garbage =
        makeJPG(kWidth, kHeight, eJPGColour::eRGB, samples(3), {iccChunk(Bytes(200, 0x5A), 1, 1)});
    read(garbage, bOk);
    EXPECT_FALSE(bOk) << "a profile Little CMS cannot open";
}

TEST(PictureJPG, DeriveAlphaClearsTheFlagAndPixelsAreOpaque)
{
    const Bytes file = makeJPG(kWidth, kHeight, eJPGColour::eYCbCr, samples(3));
    for (bool bDerive : {true, false})
    {
        Picture picture;
        // Set beforehand so that both outcomes are visible: deriving alpha must clear the flag,
        // while not deriving must leave it as it was. The stored alpha bytes are 0xFF either way.
        picture.setAlphaChannel(true);
        ASSERT_TRUE(readWith(picture, file, &Picture::readJPG, bDerive));
        EXPECT_EQ(picture.hasAlphaChannel(), !bDerive);
        for (int i = 0; i < kWidth * kHeight; ++i)
            ASSERT_EQ(picture.getData()[i] >> 24, 0xFFu);
    }
}
