// Interning and looking up symbols beside std::unordered_set<std::string>, and CityHash64
// throughput.
#include "gp/Symbol.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace
{

constexpr std::size_t kTextCount = 100000;

// Short distinct texts like widget ids and style names; each prefix gives a fresh set.
std::vector<std::string> makeTexts(const std::string& strPrefix)
{
    std::vector<std::string> texts;
    texts.reserve(kTextCount);
    for (std::size_t i = 0; i < kTextCount; ++i)
        texts.push_back(strPrefix + std::to_string(i));
    return texts;
}

const std::vector<std::string>& lookUpTexts()
{
    static const std::vector<std::string> s_texts = makeTexts("lookup-");
    return s_texts;
}

// Symbols are never freed, so each text is new only once: one pass over 100,000 new texts
// into a table that holds only the texts of earlier benchmarks.
void BM_SymbolInternNew(benchmark::State& state)
{
    const std::vector<std::string> texts = makeTexts("intern-");
    for (auto _ : state)
    {
        for (const std::string& strText : texts)
            benchmark::DoNotOptimize(vel::symbol(strText.data(), strText.size()));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_SymbolInternNew)->Iterations(1)->Unit(benchmark::kMillisecond);

// Interning texts that are already in the table: the look-up path.
void BM_SymbolLookUp(benchmark::State& state)
{
    const std::vector<std::string>& texts = lookUpTexts();
    for (const std::string& strText : texts)
        vel::symbol(strText.data(), strText.size());
    for (auto _ : state)
    {
        for (const std::string& strText : texts)
            benchmark::DoNotOptimize(vel::symbol(strText.data(), strText.size()));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_SymbolLookUp)->Unit(benchmark::kMillisecond);

void BM_UnorderedSetInsertNew(benchmark::State& state)
{
    const std::vector<std::string> texts = makeTexts("intern-");
    for (auto _ : state)
    {
        std::unordered_set<std::string> set;
        for (const std::string& strText : texts)
            benchmark::DoNotOptimize(set.insert(strText));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_UnorderedSetInsertNew)->Unit(benchmark::kMillisecond);

void BM_UnorderedSetLookUp(benchmark::State& state)
{
    const std::vector<std::string>& texts = lookUpTexts();
    const std::unordered_set<std::string> set(texts.begin(), texts.end());
    for (auto _ : state)
    {
        for (const std::string& strText : texts)
            benchmark::DoNotOptimize(set.find(strText));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_UnorderedSetLookUp)->Unit(benchmark::kMillisecond);

// Once interned, comparing and hashing are pointer operations.
void BM_SymbolCompareAndHash(benchmark::State& state)
{
    const vel::symbol a("style-property-name");
    const vel::symbol b("style-property-other");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a == b);
        benchmark::DoNotOptimize(a.hash());
    }
}
BENCHMARK(BM_SymbolCompareAndHash);

void BM_CityHash64(benchmark::State& state)
{
    const std::string strData(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(strData.data());
        benchmark::DoNotOptimize(vel::city_hash64(strData.data(), strData.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * strData.size()));
}
BENCHMARK(BM_CityHash64)->Arg(64)->Arg(4096);

} // namespace

BENCHMARK_MAIN();
