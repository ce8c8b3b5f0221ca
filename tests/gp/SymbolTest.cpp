/*
 * Checks the 64-bit hash against fixed values, then the interned strings that build on it. Symbols
 * made from equal text share one entry, so the tests compare symbols for identity and look at the
 * data pointer to see whose memory an entry uses. Entries outlive the test that made them, and the
 * first one made for a text decides its storage. For that reason the tests on storage each use a
 * text of their own.
 */
#include "gp/Symbol.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Holds 64 characters, so kP itself is the longest input of the 33-64 path and kP + kP, at 128
// bytes, takes the path for longer input. Changing the text invalidates the hashes expected for it
// and its prefixes.
const std::string kP = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_-";

TEST(CityHash64, MatchesReferenceValues)
{
    struct Case
    {
        std::string strInput;
        std::uint64_t uExpected;
    };
    // One case for each of the published paths: 0-16, 17-32, 33-64 and more than 64 bytes.
    const Case cases[] = {
        {"", 0x9AE16A3B2F90404FULL},
        {"a", 0xB3454265B6DF75E3ULL},
        {"icon", 0x4DD4FDBF9A841026ULL},
        {"abcdefgh", 0xFEE9D22990C82909ULL},
        {"hello world", 0x588FB7478BD6B01BULL},
        {kP.substr(0, 17), 0x9E2106C72D7793A8ULL},
        {kP.substr(0, 32), 0x0CF7D548B260F41AULL},
        {kP.substr(0, 33), 0xC28E9CA56B951EBFULL},
        {kP, 0x30D92589640F6EC2ULL},
        {kP + kP, 0x9378E208C446C5F8ULL},
    };
    for (const Case& c : cases)
    {
        // Copy to an exact-size buffer so that reading past the end would show under ASan.
        std::vector<char> buffer(c.strInput.begin(), c.strInput.end());
        // For the empty input data() may be null, so the hash has to accept a null pointer with
        // size 0.
        EXPECT_EQ(vel::city_hash64(buffer.data(), buffer.size()), c.uExpected)
            << "input of " << c.strInput.size() << " bytes: \"" << c.strInput << '"';
    }
}

TEST(Symbol, CopyThenPersistentTextGivesOneEntry)
{
    char copied[] = "symbol-test-copy-first";
    // Static, because an entry made from persistent text may point straight at it and lives on
    // after the test body returns.
    static const char kLiteral[] = "symbol-test-copy-first";

    // Has to come before the persistent symbol: with the order swapped, the entry would point at
    // kLiteral and the pointer check below would fail.
    const vel::symbol byCopy(copied, std::strlen(copied));
    std::memset(copied, 'x', std::strlen(copied)); // the entry owns its copy
    const vel::symbol persistent(kLiteral, sizeof kLiteral - 1,
                                 vel::symbol::string_in_persistent_memory);

    EXPECT_EQ(byCopy, persistent);
    EXPECT_EQ(persistent.std_string_view(), "symbol-test-copy-first");
    // The first entry made is kept: its text is the copy, not the literal.
    EXPECT_NE(persistent.std_string_view().data(), kLiteral);
    EXPECT_EQ(byCopy.hash(), vel::city_hash64(kLiteral, sizeof kLiteral - 1));
    EXPECT_EQ(vel::symbol(std::string("symbol-test-copy-first")), byCopy);
}

TEST(Symbol, PersistentTextIsNotCopied)
{
    static const char kLiteral[] = "symbol-test-persistent-first";
    const vel::symbol persistent(kLiteral, sizeof kLiteral - 1,
                                 vel::symbol::string_in_persistent_memory);
    // The temporary string is gone after this line. That is harmless here, since the text is
    // already interned and byCopy gets the existing entry.
    const vel::symbol byCopy{std::string(kLiteral)};
    EXPECT_EQ(byCopy, persistent);
    EXPECT_EQ(byCopy.std_string_view().data(), kLiteral);
}

TEST(Symbol, DefaultIsTheEmptyText)
{
    const vel::symbol a;
    const vel::symbol b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, vel::symbol(""));
    EXPECT_EQ(a, vel::symbol(nullptr, 0));
    EXPECT_TRUE(a.std_string_view().empty());
    // The same value as for the empty input in the hash table above: a default symbol carries the
    // real hash of the empty text, not zero.
    EXPECT_EQ(a.hash(), 0x9AE16A3B2F90404FULL);
    EXPECT_TRUE(a == "");
    EXPECT_NE(a, vel::symbol("a"));
}

TEST(Symbol, ComparesWithCText)
{
    const vel::symbol icon("icon");
    EXPECT_TRUE(icon == "icon");
    // Text and symbol differ in length both ways here, so a comparison that stops at the end of
    // the shorter one would wrongly report a match.
    EXPECT_FALSE(vel::symbol("iconic") == "icon");
    EXPECT_FALSE(icon == "iconic");
    EXPECT_FALSE(icon == "ico");
    EXPECT_FALSE(icon == static_cast<const char*>(nullptr));
    // Text with an embedded terminator is compared by its full length.
    EXPECT_FALSE(vel::symbol(std::string("icon\0x", 6)) == "icon");
}

TEST(Symbol, ConcurrentInterningGivesOneEntryPerText)
{
    // Enough texts to use up the arena's static block and go on from the heap.
    constexpr std::size_t kTexts = 4000;
    constexpr std::size_t kThreads = 8;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < kTexts; ++i)
        texts.push_back("concurrent-symbol-text-number-" + std::to_string(i));

    // Sized before the threads start, so the outer vector never reallocates while they run and
    // each thread writes only to its own element. The texts are only read by then, so neither
    // vector needs a lock.
    std::vector<std::vector<vel::symbol>> results(kThreads);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back(
            [&, t]
            {
                results[t].reserve(kTexts);
                // Each thread walks the texts from another starting point.
                for (std::size_t i = 0; i < kTexts; ++i)
                {
                    const std::string& strText = texts[(i + t * 997) % kTexts];
                    results[t].emplace_back(strText.data(), strText.size());
                }
            });
    }
    // The results may be read only after the joins, which make the threads' writes visible here.
    for (std::thread& thread : threads)
        thread.join();

    for (std::size_t i = 0; i < kTexts; ++i)
    {
        const vel::symbol& first = results[0][i];
        ASSERT_EQ(first.std_string_view(), texts[i]);
        ASSERT_EQ(first.hash(), vel::city_hash64(texts[i].data(), texts[i].size()));
        // Undoes the rotation: thread t stored text i at position i - t * 997, modulo kTexts. For
        // t = 5 the shift is 4985 % 4000 = 985, so text 0 is at 4000 - 985 = 3015. Reducing the
        // shift first and adding kTexts keeps the unsigned subtraction from wrapping.
        for (std::size_t t = 1; t < kThreads; ++t)
            ASSERT_EQ(results[t][(i + kTexts - (t * 997) % kTexts) % kTexts], first)
                << "text " << i << " thread " << t;
    }
    // Distinct texts stay distinct.
    EXPECT_NE(results[0][0], results[0][1]);
}

} // namespace
