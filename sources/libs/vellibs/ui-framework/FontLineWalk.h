// The walk over one line of text that every font measurement and drawing shares.
#pragma once

#include "ui-framework/FTRenderCache.h"
#include "ui-framework/Font.h"

#include "gp/UTF8Iterator.h"

namespace Vel::UIA::DETAIL
{

/// Walks a terminated text in NFC, character by character, up to a line feed, the end or a
/// byte that starts no valid character. Each character (with the marks NFC could not
/// compose into it) is handed to `fn(start, end, advance, codepoints)` with the sum of its
/// rounded advances and its zero-ended code points; `fn` answers false to stop there. Answers where
/// the walk stopped.
template <typename F>
const char* walkLine(FTRenderCache& rCache, const char* pszText, F&& fn)
{
    for (vel::string::utf8_iterator it(pszText, vel::string::utf8_iterator::eComposed);; ++it)
    {
        if (*it == 0 || *it == U'\n')
            return it.position();
        int iAdvance = 0;
        for (const char32_t* pCp = it.codepoints(); *pCp != 0; ++pCp)
            if (const FTCharBitmap* pGlyph = rCache.getCharBitmap(*pCp))
                iAdvance += Font::roundAdvance(pGlyph->iAdvance);
        if (!fn(it.position(), it.current(), iAdvance, it.codepoints()))
            return it.position();
    }
}

/// Width of the first line, the walk stopping as soon as it reaches `iLimit`.
inline int measureLine(FTRenderCache& rCache, const char* pszText, int iLimit)
{
    int iSum = 0;
    walkLine(rCache, pszText,
             [&](const char*, const char*, int iAdvance, const char32_t*)
             {
                 iSum += iAdvance;
                 return iSum < iLimit;
             });
    return iSum;
}

} // namespace Vel::UIA::DETAIL
