/*
 * Converts small strings between UTF-8 and UTF-16 and compares the result with literals. Malformed
 * input must vanish from the output, with no replacement character put in its place. Each UTF-8
 * case also runs through the filtering overload, and its result is checked against the UTF-16
 * result converted back, so the two paths have to drop the same bytes.
 */
#include "gp/UTFConversion.h"
#include "gp/StringUtil.h"

#include <gtest/gtest.h>

using Vel::GP::StringUtil::fromUTF;
using Vel::GP::StringUtil::fromUTF_filter;
using Utf8ToUtf16 = Vel::GP::details::utf_to_utf<char16_t, char, true>;

TEST(UTFConversion, MalformedUTF8IsDroppedNotReplaced)
{
    struct Case
    {
        const char* pszName;
        std::string strIn;
        std::u16string strOut;
    };
    // A lead byte drops the byte that breaks its sequence too: in 41 C3 28 42 both C3 and 28 go,
    // leaving "AB". Literals are split before "B" because a hex escape takes every hex digit that
    // follows, so "\xAFB" would be one escape.
    const Case cases[] = {
        {"broken pair takes its breaker", "\x41\xC3\x28\x42", u"AB"},
        {"valid text", "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"A\u00E9\u20AC\U0001F600"},
        {"overlong two bytes",
         "A\xC0\xAF"
         "B",
         u"AB"},
        {"overlong three bytes",
         "A\xE0\x80\xAF"
         "B",
         u"AB"},
        {"overlong four bytes",
         "A\xF0\x80\x80\xAF"
         "B",
         u"AB"},
        {"surrogate",
         "A\xED\xA0\x80"
         "B",
         u"AB"},
        {"above U+10FFFF",
         "A\xF4\x90\x80\x80"
         "B",
         u"AB"},
        {"lead byte F5",
         "A\xF5\x80\x80\x80"
         "B",
         u"AB"},
        {"stray continuation",
         "A\x80"
         "B",
         u"AB"},
        {"truncated at the end", "AB\xE2\x82", u"AB"},
        {"embedded zero kept", std::string("A\0B", 3), std::u16string(u"A\0B", 3)},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Utf8ToUtf16::apply(c.strIn), c.strOut) << c.pszName;
        // The UTF-8 filter keeps exactly the characters the UTF-16 conversion keeps.
        EXPECT_EQ(fromUTF_filter<char>(c.strIn), fromUTF(c.strOut.data(), c.strOut.size()))
            << c.pszName;
    }
}

TEST(UTFConversion, InvalidUTF16UnitsAreSkipped)
{
    struct Case
    {
        std::u16string strIn;
        std::string strOut;
    };
    // In the last case the first D800 takes the second as its broken partner. That leaves DC00
    // alone, so it is dropped too; skipping just one unit would have produced U+10000.
    const Case cases[] = {
        {u"A\u00E9\U0001F600", "A\xC3\xA9\xF0\x9F\x98\x80"},
        {u"\u20AC\u20AC\u20AC", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"}, // three bytes a unit
        {std::u16string{u'A', char16_t(0xDC00), u'B'}, "AB"},            // lone low surrogate
        {std::u16string{u'A', char16_t(0xD800)}, "A"},                   // truncated pair
        {std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)}, ""}, // broken
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(fromUTF(c.strIn.data(), c.strIn.size()), c.strOut);
        EXPECT_EQ(fromUTF_filter<char16_t>(c.strIn), c.strOut);
    }
    EXPECT_EQ(fromUTF<char16_t>(nullptr, 4), "");
}

TEST(UTFConversion, OwningHolderOf16BitUnits)
{
    // C3 A9 gives U+00E9, C3 and "(" are dropped together, and "x" stays: two units.
    const Vel::GP::CharSequenceRef<unsigned short> holder =
        Vel::GP::utf_to_utf_chseqref<unsigned short, char>("\xC3\xA9\xC3(x");
    EXPECT_TRUE(holder.isOwned());
    EXPECT_TRUE(holder.isConverted());
    ASSERT_EQ(holder.size(), 2u);
    EXPECT_EQ(holder.data()[0], 0x00E9);
    EXPECT_EQ(holder.data()[1], u'x');
    EXPECT_FALSE(Vel::GP::CharSequenceRef<unsigned short>().isOwned());
}
