// Throughput of the UTF-8/UTF-16 round trip and the NFC code-point iterator over 1 MiB of mixed
// text (ASCII, Latin with combining marks, CJK, emoji), with glibc iconv on the same input.
#include "gp/StringUtil.h"
#include "gp/UTF8Iterator.h"
#include "gp/UTFConversion.h"

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace
{

constexpr std::size_t kInputBytes = 1u << 20;

/// Deterministic mixed text of exactly 1 MiB, cut at a character boundary and padded with
/// ASCII.
const std::string& mixedText()
{
    static const std::string s_strText = []
    {
        // Some literals are split after an escape because a hex escape takes in every hex digit
        // that follows: with the "e" directly behind it, \x9F would be read as \x9Fe. Keep the
        // breaks when editing.
        const char* const pieces[] = {
            "The quick brown fox jumps over the lazy dog. ",
            "Gr\xC3\xBC\xC3\x9F"
            "e aus K\xC3\xB6ln, cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
            "e, ",
            "e\xCC\x81t\xC3\xA9 a\xCC\x80\xCC\x81 ",                         // combining marks
            "\xE6\x9B\xB4\xE6\x96\xB0\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99 ", // CJK and kana
            "\xED\x8E\x8C\xEC\x9B\xA8\xEC\x96\xB4 ",                         // Hangul
            "\xF0\x9F\x98\x80\xF0\x9F\x8E\x89\xF0\x9F\x9A\x80 ",             // emoji
        };
        std::string strText;
        strText.reserve(kInputBytes);
        // A fixed start value makes the text the same in every run, so that results can be
        // compared.
        std::uint32_t uState = 12345;
        for (;;)
        {
            uState = uState * 1103515245u + 12345u;
            // Takes the upper half of the state, since the low bits of such a generator repeat
            // after short periods. The first state is 3554416254; shifted it is 54236, and modulo
            // 6 that picks piece 2, the one with combining marks.
            const std::string strPiece = pieces[(uState >> 16) % std::size(pieces)];
            // Only whole pieces are added, so no character is ever cut. The first piece that does
            // not fit ends the loop, which leaves fewer than 45 bytes, the length of the longest
            // piece.
            if (strText.size() + strPiece.size() > kInputBytes)
                break;
            strText += strPiece;
        }
        strText.append(kInputBytes - strText.size(), 'x');
        return strText;
    }();
    return s_strText;
}

void BM_RoundTripUTF8UTF16(benchmark::State& state)
{
    const std::string& strText = mixedText();
    for (auto _ : state)
    {
        const std::u16string strUnits =
            Vel::GP::details::utf_to_utf<char16_t, char, true>::apply(strText);
        std::string strBack = Vel::GP::StringUtil::fromUTF(strUnits.data(), strUnits.size());
        benchmark::DoNotOptimize(strBack.data());
        // Compares the lengths only, which is cheap enough for the timed loop; a change that keeps
        // the length goes unnoticed.
        if (strBack.size() != strText.size())
        {
            // The loop does not end by itself after an error.
            state.SkipWithError("round trip changed the text");
            break;
        }
    }
    // Counts the input once per pass, although it is converted there and back.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * strText.size()));
}
BENCHMARK(BM_RoundTripUTF8UTF16)->Unit(benchmark::kMillisecond);

void BM_FilterUTF8(benchmark::State& state)
{
    const std::string& strText = mixedText();
    for (auto _ : state)
    {
        std::string strFiltered = Vel::GP::StringUtil::fromUTF_filter<char>(strText);
        benchmark::DoNotOptimize(strFiltered.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * strText.size()));
}
BENCHMARK(BM_FilterUTF8)->Unit(benchmark::kMillisecond);

// The common loop of the three iterator benchmarks. It ends at code point 0, so it relies on the
// terminator that c_str supplies and on a text without zero bytes inside. The sum keeps the
// decoded values in use.
void iterate(benchmark::State& state, std::int32_t eNormalisation)
{
    const std::string& strText = mixedText();
    for (auto _ : state)
    {
        std::uint64_t uSum = 0;
        for (vel::string::utf8_iterator it(strText.c_str(), eNormalisation); *it != 0; ++it)
            uSum += *it;
        benchmark::DoNotOptimize(uSum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * strText.size()));
}

void BM_IteratorPlain(benchmark::State& state)
{
    iterate(state, vel::string::utf8_iterator::eNone);
}
BENCHMARK(BM_IteratorPlain)->Unit(benchmark::kMillisecond);

void BM_IteratorNFC(benchmark::State& state)
{
    iterate(state, vel::string::utf8_iterator::eComposed);
}
BENCHMARK(BM_IteratorNFC)->Unit(benchmark::kMillisecond);

void BM_IteratorNFD(benchmark::State& state)
{
    iterate(state, vel::string::utf8_iterator::eDecomposed);
}
BENCHMARK(BM_IteratorNFD)->Unit(benchmark::kMillisecond);

/// One iconv conversion of a whole buffer into a string reserved to `uRoom` bytes.
std::string convertWithIconv(iconv_t cd, const std::string& strIn, std::size_t uRoom)
{
    // The buffer is allocated and zero-filled on each call, which counts in the measured time.
    std::string strOut(uRoom, '\0');
    char* pIn = const_cast<char*>(strIn.data());
    std::size_t uInLeft = strIn.size();
    char* pOut = strOut.data();
    std::size_t uOutLeft = strOut.size();
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Too little room also ends up here, because iconv then fails instead of growing the buffer.
    if (::iconv(cd, &pIn, &uInLeft, &pOut, &uOutLeft) == static_cast<std::size_t>(-1))
        throw std::runtime_error("iconv failed");
    // uOutLeft is what iconv left unused; the rest is the converted text.
    strOut.resize(strOut.size() - uOutLeft);
    return strOut;
}

void BM_RoundTripIconv(benchmark::State& state)
{
    const std::string& strText = mixedText();
    // Naming the byte order keeps iconv from putting a byte order mark in front of the output.
    iconv_t toUTF16 = ::iconv_open("UTF-16LE", "UTF-8");
    iconv_t toUTF8 = ::iconv_open("UTF-8", "UTF-16LE");
    if (toUTF16 == reinterpret_cast<iconv_t>(-1) || toUTF8 == reinterpret_cast<iconv_t>(-1))
    {
        state.SkipWithError("iconv_open failed");
        return;
    }
    for (auto _ : state)
    {
        // Twice the input always suffices: ASCII grows from one byte to two, longer UTF-8
        // sequences do not grow. On the way back, the original length is enough.
        const std::string strUnits = convertWithIconv(toUTF16, strText, strText.size() * 2);
        std::string strBack = convertWithIconv(toUTF8, strUnits, strText.size());
        benchmark::DoNotOptimize(strBack.data());
        if (strBack.size() != strText.size())
        {
            // The loop does not end by itself after an error.
            state.SkipWithError("round trip changed the text");
            break;
        }
    }
    ::iconv_close(toUTF16);
    ::iconv_close(toUTF8);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * strText.size()));
}
BENCHMARK(BM_RoundTripIconv)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
