// Font creation, backing scale factors and measuring.
#include "ui-framework/Font.h"

#include "ui-framework/FontEngine.h"
#include "ui-framework/FontLineWalk.h"
#include "ui-framework/FreeType.h"
#include "ui-framework/ResourceFacade.h"

#include "gp/Stream.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace Vel::UIA
{

namespace
{
// Creates a font from a resource or a stream, keeps one render cache for each backing scale factor
// and measures text with the current one. Both `create` forms end in allocateFont, which stores
// the settings that setBackingScaleFactor later needs to open the same font data at another size.
// The measuring methods fetch the cache through getRenderCache and step through the text with
// walkLine, so they share one rule for characters, line ends and rounded advances. A resource id
// other than 0 takes precedence over the name as the key.
DETAIL::FontKey fontKey(std::int32_t iResourceId, const std::string& strName)
{
    if (iResourceId != 0)
        return static_cast<std::uint32_t>(iResourceId);
    return strName;
}
} // namespace

// The result of `create` is dropped here; after a failure getRenderCache answers null.
Font::Font(const CreateData& data)
{
    create(data);
}

Font::Font(Vel::GP::Stream& rStream, const CreateData& data)
{
    create(rStream, data);
}

Font::~Font() = default;

bool Font::create(const CreateData& data)
{
    // A cache in the map marks a font that is already created. A failed attempt adds none.
    if (!m_mapRenderCaches.empty() || data.iResourceId == 0)
        return false;
    const auto pStream = ResourceFacade::getResource(static_cast<unsigned>(data.iResourceId),
                                                     "TTFd", Vel::GP::Endian::eLittleEndian);
    if (!pStream)
        return false;
    auto optBytes = Vel::GP::toStdVectorRaw<unsigned char>(*pStream);
    if (!optBytes)
        return false;
    return allocateFont(data, std::move(*optBytes));
}

bool Font::create(Vel::GP::Stream& rStream, const CreateData& data)
{
    if (!m_mapRenderCaches.empty())
        return false;
    auto optBytes = Vel::GP::toStdVectorRaw<unsigned char>(rStream);
    if (!optBytes)
        return false;
    return allocateFont(data, std::move(*optBytes));
}

bool Font::allocateFont(const CreateData& data, std::vector<unsigned char> collBytes)
{
    m_pEngine = data.pEngine ? data.pEngine : getSystemFontEngine().handle();
    m_iResourceId = data.iResourceId;
    m_strName = data.strName;
    m_iPixelSize = data.iPixelSize;
    m_bUnderline = (data.uOptions & eOptionUnderline) != 0;
    m_bHinting = (data.uOptions & eOptionHinting) != 0;
    if (!m_pEngine)
        return false;
    auto pCache =
        DETAIL::FreeType::createRenderCache(*m_pEngine, fontKey(m_iResourceId, m_strName),
                                            {m_iPixelSize, m_bHinting}, std::move(collBytes));
    if (!pCache)
        return false;
    // The unscaled pixel size belongs to scale factor 1, so its cache is filed there.
    m_mapRenderCaches[1.0f] = std::move(pCache);
    return true;
}

void Font::setBackingScaleFactor(float fScale) const
{
    if (fScale == m_fCurrentScale)
        return;
    // Recorded before the checks below: if no face opens for this scale, getRenderCache answers
    // null instead of a cache of the wrong size.
    m_fCurrentScale = fScale;
    if (m_mapRenderCaches.count(fScale) != 0 || !m_pEngine)
        return;
    // The range is tested on the float, before the conversion to an integer. 13 pixels at 1.5 are
    // 19.5, which rounds to 20.
    const float fSize = std::round(static_cast<float>(m_iPixelSize) * fScale);
    // Out of range sizes (and NaN) open no face.
    if (!(fSize >= 1.0f && fSize <= float(DETAIL::FreeType::kMaxPixelSize)))
        return;
    // No bytes are passed, because allocateFont has registered them under this key.
    auto pCache = DETAIL::FreeType::createRenderCache(
        *m_pEngine, fontKey(m_iResourceId, m_strName),
        {static_cast<std::int32_t>(std::lroundf(float(m_iPixelSize) * fScale)), m_bHinting}, {});
    if (pCache)
        m_mapRenderCaches[fScale] = std::move(pCache);
}

// The pointer is borrowed. Entries are not removed from the map, so it stays usable as long as the
// font lives.
DETAIL::FTRenderCache* Font::getRenderCache() const
{
    const auto it = m_mapRenderCaches.find(m_fCurrentScale);
    return it == m_mapRenderCaches.end() ? nullptr : it->second.get();
}

int Font::roundAdvance(std::int32_t iAdvance)
{
    const std::int32_t iWhole = iAdvance >> 6; // floor, also for negative advances
    const std::int32_t iFraction = iAdvance & 63;
    // One pixel is 64 units. 96 (1.5) has whole part 1, which is odd, and rounds up to 2; 160
    // (2.5) has whole part 2 and stays 2; -32 splits into -1 and 32 and gives 0.
    if (iFraction > 32 || (iFraction == 32 && (iWhole & 1) != 0))
        return iWhole + 1;
    return iWhole;
}

int Font::getStringWidth(const char* pszText, int iLength) const
{
    DETAIL::FTRenderCache* pCache = getRenderCache();
    if (!pCache || !pszText)
        return 0;
    int iWidth = 0;
    const auto add = [&](const char*, const char*, int iAdvance, const char32_t*)
    {
        iWidth += iAdvance;
        return true;
    };
    if (iLength < 0)
    {
        DETAIL::walkLine(*pCache, pszText, add);
        return iWidth;
    }
    // The iterator needs a terminator and composing looks ahead: a terminated copy keeps
    // both inside the given bytes.
    const std::string strCopy(pszText, strnlen(pszText, static_cast<std::size_t>(iLength)));
    DETAIL::walkLine(*pCache, strCopy.c_str(), add);
    return iWidth;
}

int Font::getStringWidthMultiline(const std::string& strText) const
{
    int iWidest = 0;
    std::size_t uStart = 0;
    for (;;)
    {
        // The walk stops at the next line feed by itself, so each pass measures one line. After a
        // trailing feed the start is the terminator, and that empty line measures 0.
        iWidest = std::max(iWidest, getStringWidth(strText.c_str() + uStart, -1));
        const std::size_t uFeed = strText.find('\n', uStart);
        if (uFeed == std::string::npos)
            return iWidest;
        uStart = uFeed + 1;
    }
}

int Font::getCharPos(const char* pszText, int x, eRounding eRound) const
{
    DETAIL::FTRenderCache* pCache = getRenderCache();
    if (!pCache || !pszText || x < 1)
        return 0;
    int iPen = 0;
    const char* pCut = nullptr;
    const char* pStop = DETAIL::walkLine(
        *pCache, pszText,
        [&](const char* pStart, const char* pEnd, int iAdvance, const char32_t*)
        {
            const int iEnd = iPen + iAdvance;
            if (iEnd > x)
            {
                // With advances of 10 and x = 14 the second character spans 10 to 20; 6 < 4 fails,
                // so nearest leaves it out. At x = 16, 4 < 6 holds and it counts. A tie at 15 does
                // not count it.
                const bool bCount =
                    eRound == eRoundAfter || (eRound == eRoundNearest && iEnd - x < x - iPen);
                pCut = bCount ? pEnd : pStart;
                return false;
            }
            iPen = iEnd;
            return true;
        });
    // No cut means that the line ended at or before `x`; the offset is then where the walk
    // stopped. Offsets come from character bounds, so a multi-byte character is not split.
    return static_cast<int>((pCut ? pCut : pStop) - pszText);
}

int Font::getCharHeight() const
{
    const DETAIL::FTRenderCache* pCache = getRenderCache();
    return pCache ? pCache->getLineHeight() : 10;
}

int Font::getHorizontalAlignmentOffset(const char* pszText, eAlignment eAlign, int iWidth) const
{
    DETAIL::FTRenderCache* pCache = getRenderCache();
    if ((eAlign & eAlignLeft) != 0 || !pCache || !pszText)
        return 0;
    const int iSum = DETAIL::measureLine(*pCache, pszText, iWidth);
    // measureLine stops on reaching the width, so a line that is too long starts at offset 0
    // rather than at a negative one.
    if (iSum >= iWidth)
        return 0;
    // With width 100 and a line of 45, right gives 55 and centred (55 + 1) / 2 = 28. Left was
    // handled above and wins over right.
    return (eAlign & eAlignRight) != 0 ? iWidth - iSum : (iWidth - iSum + 1) / 2;
}

} // namespace Vel::UIA
