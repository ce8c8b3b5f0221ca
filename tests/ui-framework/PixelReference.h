// The compositing formulas written out channel by channel, as the tests' judge.
#pragma once

#include <algorithm>
#include <cstdint>

namespace PixelReference
{

inline unsigned A(std::uint32_t p)
{
    return p >> 24;
}
inline unsigned C(std::uint32_t p, int i)
{
    return (p >> (16 - 8 * i)) & 0xFF;
}
inline std::uint32_t make(unsigned a, unsigned r, unsigned g, unsigned b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

/// Formula 1, the exact over-operator.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d)
{
    const unsigned a = A(s);
    const unsigned k = A(d) * (255 - a);
    const unsigned alpha = a + (k + 127) / 255;
    if (alpha == 0)
        return 0;
    unsigned c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::min((C(s, i) * a + (k * C(d, i) + 127) / 255 + alpha / 2) / alpha, 255u);
    return make(std::min(alpha, 255u), c[0], c[1], c[2]);
}

/// Formula 2, the legacy fill blend (alpha 1 to 254).
inline std::uint32_t legacyFill(std::uint32_t colour, std::uint32_t d)
{
    const unsigned a = A(colour);
    unsigned c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = (C(colour, i) * a + C(d, i) * (256 - a)) / 256;
    return make(0, c[0], c[1], c[2]);
}

/// Formula 3, the legacy copy blend (alpha 1 to 254).
inline std::uint32_t legacyCopy(std::uint32_t s, std::uint32_t d)
{
    const unsigned a = A(s);
    unsigned c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = (C(d, i) * (255 - a) + C(s, i) * a) / 256;
    return make(a, c[0], c[1], c[2]);
}

/// Formulas 4 and 5: the colour `k` into `d` by the weight of alphas `a1` and `a2`.
inline std::uint32_t weighted(std::uint32_t k, std::uint32_t d, unsigned a1, unsigned a2)
{
    unsigned w = a1 * a2;
    w = (w + w / 256 + 1) / 256;
    unsigned c[3];
    for (int i = 0; i < 3; ++i)
    {
        const unsigned x = C(d, i) * (255 - w) + C(k, i) * w;
        c[i] = (x + x / 256 + 1) / 256;
    }
    return make(A(d), c[0], c[1], c[2]);
}

inline std::uint32_t blend(std::uint32_t s, std::uint32_t d)
{
    return weighted(s, d, A(s), A(d));
}

inline std::uint32_t dye(std::uint32_t mask, std::uint32_t colour, std::uint32_t d)
{
    return weighted(colour, d, A(mask), A(colour));
}

/// Step 7: a drawing colour into one pixel.
inline std::uint32_t draw(std::uint32_t colour, std::uint32_t d, bool bLegacy)
{
    if (A(colour) == 255)
        return colour;
    if (bLegacy)
        return A(colour) == 0 ? d : legacyFill(colour, d);
    return over(colour, d);
}

} // namespace PixelReference
