/*
 * Checks the framework's string cropper, which measures text with a Font, against the GP cropper
 * fed with reference measurements. Both croppers get the same mode, ellipsis and width, so a
 * difference in the result points to the measuring or to how it is passed on. A second test covers
 * text that is not valid UTF-8, where the GP cropper throws and the framework's cropper returns
 * the text whole.
 */
#include "ui-framework/StringCropper.h"

#include "FontTestSupport.h"

#include "ui-framework/FontEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

using FontTestSupport::ReferenceFace;
using Vel::UIA::Font;

namespace
{

/// Widths and cut positions of ASCII texts from FreeType's advances: the cut keeps every
/// character that ends at or before the position.
struct ReferenceMeasure
{
    explicit ReferenceMeasure(const ReferenceFace& face)
        : ref(face)
    {
    }
    int width(const char* pszText) const
    {
        // Only the first line counts: the sum stops at a newline as well as at the terminator.
        int iSum = 0;
        for (const char* p = pszText; *p && *p != '\n'; ++p)
            iSum += ref.pixels(char32_t(*p));
        return iSum;
    }
    // Adds advances until the next character would end past iPosition. With advances 7, 8 and 6,
    // position 15 gives 2 because the second character ends exactly there, while 14 gives 1.
    // Positions below 1 give 0.
    int position(const char* pszText, int iPosition) const
    {
        int iSum = 0;
        const char* p = pszText;
        for (; *p && *p != '\n'; ++p)
        {
            if (iSum + ref.pixels(char32_t(*p)) > iPosition)
                break;
            iSum += ref.pixels(char32_t(*p));
        }
        return iPosition < 1 ? 0 : int(p - pszText);
    }
    // Not owned: the face must outlive this object.
    const ReferenceFace& ref;
};

} // namespace

TEST(UIAStringCropper, CropsWithTheFontsMeasurements)
{
    Vel::UIA::FontEngine engine;
    Font font(FontTestSupport::defaultFontData(12, engine.handle()));
    ReferenceFace ref(12);
    const ReferenceMeasure measure(ref);
    const std::string strText = "Master Volume Control";
    const int iFull = measure.width(strText.c_str());
    for (const auto eMode :
         {Vel::GP::StringCropper::eCropAppend, Vel::GP::StringCropper::eCropShrink2})
    {
        const Vel::UIA::StringCropper cropper(eMode, "...");
        const Vel::GP::StringCropper judge(eMode, "...");
        // Runs from a width where the text just fits, through one pixel too few, down to 3 pixels.
        for (const int iWidth : {iFull, iFull - 1, iFull / 2, iFull / 4, 3})
        {
            const std::string strExpected = judge.cropString(
                strText, iWidth, [&](const char* psz) { return measure.width(psz); },
                [&](const char* psz, int iPos) { return measure.position(psz, iPos); });
            EXPECT_EQ(cropper.cropString(strText, font, iWidth), strExpected)
                << eMode << " " << iWidth;
            // Guards against both croppers agreeing only because neither of them cut anything.
            if (iWidth < iFull)
            {
                EXPECT_NE(strExpected, strText) << eMode << " " << iWidth;
            }
        }
    }
}

TEST(UIAStringCropper, InvalidUtf8GivesTheTextUncropped)
{
    Vel::UIA::FontEngine engine;
    Font font(FontTestSupport::defaultFontData(12, engine.handle()));
    // Not terminated where the sequence ends: the cropper works on its own copy.
    const char text[] = {'A', 'b', '\xC3', '(', 'd', 'e', 'f', 'g', 'h', 'X'};
    // Nine of the ten bytes, so the X must not show up in the result. The byte C3 opens a two-byte
    // sequence that the bracket after it does not complete.
    const Vel::GP::CharSequence<char> sequence(text, 9);
    const Vel::GP::StringCropper judge(Vel::GP::StringCropper::eCropMiddle2, "...");
    const std::string strCopy(text, 9);
    // Shows that the bad sequence really makes the GP cropper throw with this font and width;
    // otherwise the last check would prove little.
    EXPECT_THROW(judge.cropString(
                     strCopy, 10, [&](const char* psz) { return font.getStringWidth(psz, -1); },
                     [&](const char* psz, int iPos)
                     { return font.getCharPos(psz, iPos, Font::eRoundBefore); }),
                 std::out_of_range);
    const Vel::UIA::StringCropper cropper(Vel::GP::StringCropper::eCropMiddle2, "...");
    EXPECT_EQ(cropper.cropString(sequence, font, 10), strCopy);
}
