// Fuzz target: arbitrary bytes as font data, measured and drawn at two sizes and two backing
// scale factors into a clipped picture with an origin.
#include "ui-framework/Font.h"
#include "ui-framework/FontEngine.h"
#include "ui-framework/Picture.h"

#include "gp/MemoryStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Marks to compose and not, a character most fonts lack, empty lines, invalid UTF-8.
const std::string s_strText = "Ae\xCC\x81 W?\n\xC3\xA9g\xCC\x8A\xCC\xA3\xE2\x82\xAC\n\n"
                              "q\xF0\x9F\x98\x80 \xFF"
                              "x";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uSize)
{
    std::vector<std::uint8_t> collBytes(pData, pData + uSize);
    // A fresh engine per input: an engine keeps every font's bytes until it goes.
    Vel::UIA::FontEngine engine;
    std::uint32_t uSum = 0;
    for (const int iSize : {9, 23})
    {
        Vel::GP::MemoryStream stream;
        stream.init(Vel::GP::IStorage::eRead, collBytes.data(), collBytes.size());
        Vel::UIA::Font::CreateData data;
        data.strName = "fuzz";
        data.iPixelSize = iSize;
        data.uOptions = iSize == 9 ? Vel::UIA::Font::eOptionUnderline : 0;
        data.pEngine = engine.handle();
        Vel::UIA::Font font(stream, data);
        for (const float fScale : {1.0f, 2.0f})
        {
            font.setBackingScaleFactor(fScale);
            uSum += std::uint32_t(font.getStringWidth(s_strText.c_str(), -1));
            uSum += std::uint32_t(font.getStringWidth(s_strText.c_str(), 5));
            uSum += std::uint32_t(font.getStringWidthMultiline(s_strText));
            uSum += std::uint32_t(font.getCharHeight());
            for (const auto eRound : {Vel::UIA::Font::eRoundNearest, Vel::UIA::Font::eRoundBefore,
                                      Vel::UIA::Font::eRoundAfter})
                uSum += std::uint32_t(font.getCharPos(s_strText.c_str(), 17, eRound));
            uSum += std::uint32_t(font.getHorizontalAlignmentOffset(
                s_strText.c_str(), Vel::UIA::Font::eAlignRight, 40));

            Vel::UIA::Picture picture;
            picture.setSize(48, 40, true);
            picture.clear(0x80808080);
            picture.setOrigin({6, 5});
            picture.setClipRect({-2, 0, 30, 30});
            font.renderTextMultiline(picture, {-20, -10, 60, 50}, s_strText, 0xC0102030,
                                     Vel::UIA::Font::eAlignCentred, 1);
            // Clipping off with the origin: glyphs must stay inside the picture.
            picture.resetClipRect();
            font.renderTextMultiline(picture, {-6, -5, 42, 35}, s_strText, 0xFF405060,
                                     Vel::UIA::Font::eAlignment(Vel::UIA::Font::eAlignRight |
                                                                Vel::UIA::Font::eAlignBottom),
                                     -3);
            for (int i = 0; i < 48 * 40; ++i)
                uSum += picture.getData()[i];
        }
    }
    asm volatile("" : : "g"(uSum) : "memory");
    return 0;
}
