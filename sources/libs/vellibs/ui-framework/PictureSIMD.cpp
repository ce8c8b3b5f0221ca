// SSE2 pixel runs: the x86-64 baseline, so no run-time dispatch.
#include "ui-framework/PictureSIMD.h"

#include "ui-framework/PictureSCALAR.h"

#include <emmintrin.h>

namespace Vel::UIA::PictureSIMD
{

namespace
{

__m128i load(const std::uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void store(std::uint32_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

/// Full 32-bit products of 32-bit lanes that hold values below 65536.
__m128i mulU16(__m128i a, __m128i b)
{
    const __m128i lo = _mm_mullo_epi16(a, b);
    const __m128i hi = _mm_mulhi_epu16(a, b);
    return _mm_or_si128(_mm_and_si128(lo, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(hi, 16));
}

/// x ÷ 255 for 32-bit lanes below 65790.
__m128i div255Small(__m128i x)
{
    x = _mm_add_epi32(x, _mm_set1_epi32(1));
    return _mm_srli_epi32(_mm_add_epi32(x, _mm_srli_epi32(x, 8)), 8);
}

/// x ÷ 255 for any 32-bit lane: x × 0x80808081 >> 39.
__m128i div255Wide(__m128i x)
{
    const __m128i magic = _mm_set1_epi32(static_cast<int>(0x80808081u));
    const __m128i even = _mm_srli_epi64(_mm_mul_epu32(x, magic), 39);
    const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(x, 32), magic), 39);
    return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
}

/// `overExact` of four source pixels over four destination pixels. The last division is
/// done in single precision: the quotient is exact after truncation as long as it is below
/// 256, and a larger one clamps to 255 either way.
/// `overExact` over four opaque destination pixels: α is then 255 and the formula reduces to
/// (c(s) × a + c(d) × (255 − a) + 127) ÷ 255, which stays within 16 bits.
__m128i overOpaque4(__m128i s, __m128i d)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i ff16 = _mm_set1_epi16(255);
    __m128i halves[2];
    for (int iHalf = 0; iHalf < 2; ++iHalf)
    {
        const __m128i s16 = iHalf == 0 ? _mm_unpacklo_epi8(s, zero) : _mm_unpackhi_epi8(s, zero);
        const __m128i d16 = iHalf == 0 ? _mm_unpacklo_epi8(d, zero) : _mm_unpackhi_epi8(d, zero);
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
        __m128i x =
            _mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_mullo_epi16(d16, _mm_sub_epi16(ff16, a)));
        x = _mm_add_epi16(x, _mm_set1_epi16(128));
        halves[iHalf] = _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    }
    return _mm_or_si128(_mm_packus_epi16(halves[0], halves[1]),
                        _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}

bool allOpaque(__m128i d)
{
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, alpha), alpha)) == 0xFFFF;
}

__m128i overExact4(__m128i s, __m128i d)
{
    if (allOpaque(d))
        return overOpaque4(s, d);
    const __m128i ff = _mm_set1_epi32(0xFF);
    const __m128i sa = _mm_srli_epi32(s, 24);
    const __m128i k = mulU16(_mm_srli_epi32(d, 24), _mm_sub_epi32(ff, sa));
    const __m128i alpha = _mm_add_epi32(sa, div255Small(_mm_add_epi32(k, _mm_set1_epi32(127))));
    const __m128 fAlpha = _mm_cvtepi32_ps(alpha);
    const __m128i half = _mm_srli_epi32(alpha, 1);
    const __m128 fMax = _mm_set1_ps(255.0f);
    __m128i result = _mm_slli_epi32(alpha, 24);
    for (int iShift : {16, 8, 0})
    {
        const __m128i cs = _mm_and_si128(_mm_srl_epi32(s, _mm_cvtsi32_si128(iShift)), ff);
        const __m128i cd = _mm_and_si128(_mm_srl_epi32(d, _mm_cvtsi32_si128(iShift)), ff);
        const __m128i n = _mm_add_epi32(
            _mm_add_epi32(mulU16(cs, sa),
                          div255Wide(_mm_add_epi32(mulU16(k, cd), _mm_set1_epi32(127)))),
            half);
        const __m128 q = _mm_min_ps(_mm_div_ps(_mm_cvtepi32_ps(n), fAlpha), fMax);
        result =
            _mm_or_si128(result, _mm_sll_epi32(_mm_cvttps_epi32(q), _mm_cvtsi32_si128(iShift)));
    }
    return _mm_andnot_si128(_mm_cmpeq_epi32(alpha, _mm_setzero_si128()), result);
}

/// The alpha of each of two unpacked pixels in all four of its 16-bit lanes.
__m128i broadcastAlpha16(__m128i v)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
}

/// (x + x ÷ 256 + 1) ÷ 256 on 16-bit lanes; x + x ÷ 256 + 1 stays below 65536 for x ≤ 65025.
__m128i div256Rounded16(__m128i x)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), _mm_set1_epi16(1)),
                          8);
}

/// Colour channels of two unpacked destination pixels mixed towards `c` by weights `w`
/// (all four lanes of a pixel hold its weight); the alpha lanes keep the destination's.
__m128i mixWeighted16(__m128i c, __m128i d, __m128i w)
{
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), w)),
                                    _mm_mullo_epi16(c, w));
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    return _mm_or_si128(_mm_and_si128(alphaLanes, d),
                        _mm_andnot_si128(alphaLanes, div256Rounded16(x)));
}

/// `blendUsingAlpha` (bDye false: colours and weights from the source) or
/// `dyeUsingAlphaMask` (colours from `dye`, weights from the mask and the dye's alpha) on
/// four pixels.
__m128i mix4(__m128i s, __m128i d, __m128i dye16, bool bDye)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i halves[2];
    for (int iHalf = 0; iHalf < 2; ++iHalf)
    {
        const __m128i s16 = iHalf == 0 ? _mm_unpacklo_epi8(s, zero) : _mm_unpackhi_epi8(s, zero);
        const __m128i d16 = iHalf == 0 ? _mm_unpacklo_epi8(d, zero) : _mm_unpackhi_epi8(d, zero);
        const __m128i other = broadcastAlpha16(bDye ? dye16 : d16);
        const __m128i w = div256Rounded16(_mm_mullo_epi16(broadcastAlpha16(s16), other));
        halves[iHalf] = mixWeighted16(bDye ? dye16 : s16, d16, w);
    }
    return _mm_packus_epi16(halves[0], halves[1]);
}

/// The last `uCount` (below 4) pixels of a run through one four-pixel step on copies.
template <typename Step>
void tail(std::uint32_t* pDest, const std::uint32_t* pSource, std::size_t uCount, Step step)
{
    if (uCount == 0)
        return;
    alignas(16) std::uint32_t collDest[4] = {};
    alignas(16) std::uint32_t collSource[4] = {};
    for (std::size_t i = 0; i < uCount; ++i)
    {
        collDest[i] = pDest[i];
        if (pSource)
            collSource[i] = pSource[i];
    }
    store(collDest, step(load(collSource), load(collDest)));
    for (std::size_t i = 0; i < uCount; ++i)
        pDest[i] = collDest[i];
}

} // namespace

void fillRun(std::uint32_t* pPixels, std::size_t uCount, std::uint32_t uColour)
{
    const __m128i v = _mm_set1_epi32(static_cast<int>(uColour));
    std::size_t i = 0;
    for (; i + 16 <= uCount; i += 16)
    {
        store(pPixels + i, v);
        store(pPixels + i + 4, v);
        store(pPixels + i + 8, v);
        store(pPixels + i + 12, v);
    }
    for (; i + 4 <= uCount; i += 4)
        store(pPixels + i, v);
    for (; i < uCount; ++i)
        pPixels[i] = uColour;
}

void overColourRun(std::uint32_t* pPixels, std::size_t uCount, std::uint32_t uColour)
{
    const __m128i s = _mm_set1_epi32(static_cast<int>(uColour));
    std::size_t i = 0;
    for (; i + 4 <= uCount; i += 4)
        store(pPixels + i, overExact4(s, load(pPixels + i)));
    tail(pPixels + i, nullptr, uCount - i, [s](__m128i, __m128i d) { return overExact4(s, d); });
}

void legacyFillRun(std::uint32_t* pPixels, std::size_t uCount, std::uint32_t uColour)
{
    const std::uint32_t a = PictureSCALAR::alphaOf(uColour);
    const __m128i zero = _mm_setzero_si128();
    const __m128i colourA =
        _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(uColour)), zero),
                        _mm_set1_epi16(static_cast<short>(a)));
    const __m128i inv = _mm_set1_epi16(static_cast<short>(256 - a));
    const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF);
    std::size_t i = 0;
    for (; i + 4 <= uCount; i += 4)
    {
        const __m128i d = load(pPixels + i);
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(colourA, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inv)), 8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(colourA, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inv)), 8);
        store(pPixels + i, _mm_and_si128(_mm_packus_epi16(lo, hi), rgbMask));
    }
    for (; i < uCount; ++i)
        pPixels[i] = PictureSCALAR::legacyFill(uColour, pPixels[i]);
}

void overPixelsRun(std::uint32_t* pDest, const std::uint32_t* pSource, std::size_t uCount)
{
    std::size_t i = 0;
    for (; i + 4 <= uCount; i += 4)
        store(pDest + i, overExact4(load(pSource + i), load(pDest + i)));
    tail(pDest + i, pSource + i, uCount - i, overExact4);
}

void blendRun(std::uint32_t* pDest, const std::uint32_t* pSource, std::size_t uCount)
{
    std::size_t i = 0;
    const auto step = [](__m128i s, __m128i d) { return mix4(s, d, _mm_setzero_si128(), false); };
    for (; i + 4 <= uCount; i += 4)
        store(pDest + i, step(load(pSource + i), load(pDest + i)));
    tail(pDest + i, pSource + i, uCount - i, step);
}

void dyeRun(std::uint32_t* pDest, const std::uint32_t* pMask, std::size_t uCount,
            std::uint32_t uDye)
{
    const __m128i dye16 =
        _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(uDye)), _mm_setzero_si128());
    std::size_t i = 0;
    const auto step = [dye16](__m128i m, __m128i d) { return mix4(m, d, dye16, true); };
    for (; i + 4 <= uCount; i += 4)
        store(pDest + i, step(load(pMask + i), load(pDest + i)));
    tail(pDest + i, pMask + i, uCount - i, step);
}

void invertRun(std::uint32_t* pPixels, std::size_t uCount)
{
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    std::size_t i = 0;
    for (; i + 4 <= uCount; i += 4)
        store(pPixels + i, _mm_xor_si128(load(pPixels + i), rgb));
    for (; i < uCount; ++i)
        pPixels[i] ^= 0x00FFFFFF;
}

} // namespace Vel::UIA::PictureSIMD
