// The crop modes of StringCropper and the folder aliases of its path mode.
#include "gp/StringCropper.h"

#include "gp/Filesystem.h"
#include "gp/Saturate.h"
#include "gp/StringUtil.h"

#include <boost/filesystem/exception.hpp>
#include <boost/regex/pending/unicode_iterator.hpp>
#include <boost/tokenizer.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>

namespace Vel::GP
{

namespace DETAIL
{
// Maps a folder path without trailing slash to its bracketed alias. applyFolderAlias relies on the
// map's sorted order to stop early.
std::map<std::string, std::string> s_mapSymbolicFolders;
bool s_bSymbolicFoldersInitialized = false;
std::vector<FolderLookup> s_collSymbolicFolderLookups = {
    &vel::filesystem::system_data_dir,    &vel::filesystem::home_dir,
    &vel::filesystem::user_documents_dir, &vel::filesystem::user_music_dir,
    &vel::filesystem::user_pictures_dir,
};

// Fills the alias map on the first call and returns at once on later ones. cropPath calls it
// before each aliased lookup.
void initFileNameAliasMap()
{
    if (s_bSymbolicFoldersInitialized)
        return;
    for (FolderLookup pfnLookup : s_collSymbolicFolderLookups)
    {
        std::string strFolder;
        try
        {
            strFolder = pfnLookup();
        }
        catch (const boost::filesystem::filesystem_error&)
        {
            // Standard folders are often missing on Linux (no Music folder, no HOME); such
            // a folder simply gets no alias instead of failing every later path crop.
            continue;
        }
        addAlias(vel::filesystem::from_utf8_string(strFolder));
    }
    // Set only after the loop, so an exception other than filesystem_error leaves the flag clear
    // and the next call starts over. Repeating is harmless because addAlias writes by key.
    s_bSymbolicFoldersInitialized = true;
}

// Turns /home/bob/ into the entry /home/bob -> [bob]. The trailing slash has to go first, or the
// name after the last slash would be empty and the key would not match in applyFolderAlias.
void addAlias(const boost::filesystem::path& folder)
{
    std::string strFolder = vel::filesystem::to_utf8_string(folder);
    if (!strFolder.empty() && strFolder.back() == '/')
        strFolder.pop_back();
    const std::size_t uLastSlash = strFolder.rfind('/');
    // An empty path, the root (empty once its slash is gone) and a bare name have no slash left
    // and get no alias.
    if (uLastSlash == std::string::npos)
        return;
    s_mapSymbolicFolders[strFolder] = fmt::format("[{}]", strFolder.substr(uLastSlash + 1));
}
} // namespace DETAIL

namespace
{

using Utf8Iterator = boost::u8_to_u32_iterator<const char*, std::uint32_t>;

// Steps over the code points of one text by byte offsets. Every iterator is made in the
// checked form over the whole text, which throws std::out_of_range when the text starts
// with a continuation byte, ends inside a sequence or when an offset points inside a
// character; so no step ever leaves the text. Each step also decodes the character it
// passes, which validates range, surrogates and overlong forms.
class CharStepper
{
public:
    explicit CharStepper(std::string_view text)
        : m_pBegin(text.data())
        , m_pEnd(text.data() + text.size())
    {
    }

    /// Offset of the character after the one at `uOffset` (which must be below the size).
    std::size_t next(std::size_t uOffset) const
    {
        Utf8Iterator it(m_pBegin + uOffset, m_pBegin, m_pEnd);
        static_cast<void>(*it);
        ++it;
        return static_cast<std::size_t>(it.base() - m_pBegin);
    }

    /// Offset of the character before `uOffset` (which must be above 0).
    std::size_t previous(std::size_t uOffset) const
    {
        Utf8Iterator it(m_pBegin + uOffset, m_pBegin, m_pEnd);
        --it;
        static_cast<void>(*it);
        return static_cast<std::size_t>(it.base() - m_pBegin);
    }

    /// Characters in [uFrom, uTo).
    std::size_t count(std::size_t uFrom, std::size_t uTo) const
    {
        // Steps from character to character, so an end offset inside a character counts that
        // character as whole.
        std::size_t uCount = 0;
        for (std::size_t uOffset = uFrom; uOffset < uTo; uOffset = next(uOffset))
            ++uCount;
        return uCount;
    }

    /// Offset `uCount` characters after `uFrom`, or the end.
    std::size_t advance(std::size_t uFrom, std::size_t uCount) const
    {
        const std::size_t uSize = static_cast<std::size_t>(m_pEnd - m_pBegin);
        // Stops at the end of the text even when characters are still owed, because next() must
        // not be called there.
        for (; uCount > 0 && uFrom < uSize; --uCount)
            uFrom = next(uFrom);
        return uFrom;
    }

private:
    const char* m_pBegin;
    const char* m_pEnd;
};

// The caller's measuring functions and the width to fit, for one crop.
struct Measure
{
    const StringCropper::WidthFunction& fnWidth;
    const StringCropper::PositionFunction& fnPosition;
    std::int32_t iWidth;

    /// `text` must be followed by a zero byte.
    std::int32_t width(std::string_view text) const { return fnWidth(text.data()); }
    bool fits(const std::string& strCandidate) const
    {
        return fnWidth(strCandidate.c_str()) <= iWidth;
    }
    /// The cut offset for `iPosition`, kept inside the text whatever the function answers.
    std::size_t position(std::string_view text, std::int64_t iPosition) const
    {
        // The position is summed in 64 bits by the callers and clamped here, since the caller's
        // function takes only 32 bits.
        const std::int32_t iOffset = fnPosition(text.data(), saturate(iPosition));
        return iOffset < 0 ? 0
                           : std::min<std::size_t>(static_cast<std::size_t>(iOffset), text.size());
    }
};

std::string concat(std::string_view a, std::string_view b, std::string_view c = {})
{
    std::string str;
    str.reserve(a.size() + b.size() + c.size());
    str.append(a).append(b).append(c);
    return str;
}

bool isAsciiAlnum(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

bool isAsciiDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// Works byte by byte. Every byte of a multi-byte UTF-8 character is outside the ASCII ranges, so
// such characters vanish whole and never leave a fragment: "Café-Bar 2" becomes "CafBar2".
void removeNonAlnum(std::string& str)
{
    str.erase(std::remove_if(str.begin(), str.end(), [](char ch) { return !isAsciiAlnum(ch); }),
              str.end());
}

// Compares bytes, case included: "Aabb" becomes "Aab" and "1100" becomes "10". The callers run
// removeNonAlnum first, so no multi-byte character can be damaged here.
void collapseRuns(std::string& str)
{
    str.erase(std::unique(str.begin(), str.end()), str.end());
}

/// Removes every `chLetter` except one in the first position.
void removeLetterAfterFirst(std::string& str, char chLetter)
{
    if (str.size() > 1)
        str.erase(std::remove(str.begin() + 1, str.end(), chLetter), str.end());
}

// Keeps the start of the text and puts the ellipsis behind it. The position function supplies a
// first cut, which is then corrected by measuring the joined string, because that is what has to
// fit.
std::string cropAppend(std::string_view text, const std::string& strEllipsis, const Measure& m)
{
    if (m.width(text) <= m.iWidth)
        return std::string(text);
    // An ellipsis that is too wide or has no width is left out, and the text is cut at the full
    // width with no further measuring.
    const std::int32_t iEllipsisWidth = m.width(strEllipsis);
    if (iEllipsisWidth > m.iWidth || iEllipsisWidth == 0)
        return std::string(text.substr(0, m.position(text, m.iWidth)));

    const CharStepper chars(text);
    // With characters 10 wide, a width of 60 and an ellipsis of 20, the first cut is asked for at
    // 40, after four characters. A fifth would make 70, so the result is four characters and the
    // ellipsis.
    std::size_t uCut = m.position(text, std::int64_t{m.iWidth} - iEllipsisWidth);
    std::string strCandidate = concat(text.substr(0, uCut), strEllipsis);
    // At a cut of 0 the candidate is the ellipsis alone, which is already known to fit. The test
    // also keeps previous() from being called at offset 0.
    if (uCut > 0 && !m.fits(strCandidate))
    {
        do
        {
            uCut = chars.previous(uCut);
            if (uCut == 0)
                return strEllipsis;
            strCandidate = concat(text.substr(0, uCut), strEllipsis);
        } while (!m.fits(strCandidate));
        return strCandidate;
    }
    // The first cut fitted, so it may have been too short; characters are added until the next one
    // would no longer fit.
    while (uCut < text.size())
    {
        const std::size_t uNext = chars.next(uCut);
        std::string strLonger = concat(text.substr(0, uNext), strEllipsis);
        if (!m.fits(strLonger))
            break;
        uCut = uNext;
        strCandidate = std::move(strLonger);
    }
    return strCandidate;
}

// Keeps the end of the text behind a leading ellipsis. It is also the fallback of cropPath when no
// head and tail of the path can be shown together.
std::string cropPrepend(std::string_view text, const std::string& strEllipsis, const Measure& m)
{
    const std::int32_t iTextWidth = m.width(text);
    if (iTextWidth <= m.iWidth)
        return std::string(text);
    // A width of 0 stands for "no ellipsis" from here on: the result is then the bare tail from
    // the cut.
    std::int32_t iEllipsisWidth = m.width(strEllipsis);
    if (iEllipsisWidth > m.iWidth)
        iEllipsisWidth = 0;
    // For a text of 100, a width of 60 and an ellipsis of 20 the cut starts at 20. That leaves a
    // tail of 80, and the loop below drops leading characters until tail and ellipsis fit
    // together. Without an ellipsis the cut is at 40, which leaves exactly 60.
    const std::int64_t iCutAt =
        std::max<std::int64_t>(std::int64_t{iTextWidth} - m.iWidth - iEllipsisWidth, 0);
    std::size_t uCut = m.position(text, iCutAt);
    if (iEllipsisWidth == 0)
        return std::string(text.substr(uCut));

    const CharStepper chars(text);
    std::string strCandidate = concat(strEllipsis, text.substr(uCut));
    // When nothing fits, the loop ends with the cut at the end of the text and the ellipsis alone
    // is returned, even if it measures too wide.
    while (!m.fits(strCandidate) && uCut < text.size())
    {
        uCut = chars.next(uCut);
        strCandidate = concat(strEllipsis, text.substr(uCut));
    }
    return strCandidate;
}

/// The text with the alias of the standard folder it starts with, or an empty string. The
/// key must be followed by "/" or end the text, so /home/bobby is not inside /home/bob.
std::string applyFolderAlias(std::string_view text)
{
    // Keys are visited in sorted order, so a folder comes before its own subfolders and its alias
    // is the one used when both match.
    for (const auto& [strFolder, strAlias] : DETAIL::s_mapSymbolicFolders)
    {
        // A longer key cannot be a prefix of the text, but a shorter one may still follow: for
        // /home/c the key /home/bobby is passed over before /home/c matches. Hence continue and
        // not break.
        if (strFolder.size() > text.size())
            continue;
        const int iOrder = std::string_view(strFolder).compare(text.substr(0, strFolder.size()));
        if (iOrder > 0)
            break; // every later key sorts after the text too
        if (iOrder == 0 && (strFolder.size() == text.size() || text[strFolder.size()] == '/'))
            return concat(strAlias, text.substr(strFolder.size()));
    }
    return {};
}

// Shortens a path by leaving out folders in its middle. It starts with the shortest form, first
// and last part around the ellipsis, and lets both sides grow in turn while the result fits.
std::string cropPath(std::string_view text, bool bAliases, const std::string& strEllipsis,
                     const Measure& m)
{
    std::string strPath;
    if (bAliases)
    {
        DETAIL::initFileNameAliasMap();
        strPath = applyFolderAlias(text);
    }
    // A found alias contains at least its brackets, so an empty string can only mean that no
    // folder matched or aliases are off.
    if (strPath.empty())
        strPath = std::string(text);

    const std::int32_t iPathWidth = m.width(strPath);
    if (iPathWidth <= m.iWidth)
        return strPath;
    // No form with an ellipsis can fit, so cropPrepend is left to return the bare end of the path.
    if (m.width(strEllipsis) > m.iWidth)
        return cropPrepend(strPath, strEllipsis, m);

    const std::size_t uFirst = strPath.find('/');
    std::size_t uLast = strPath.rfind('/');
    // A trailing slash belongs to the last part: in /a/b/ the search goes on before it and finds
    // the slash at offset 2. A path that is only "/" has no last part.
    if (uLast != std::string::npos && uLast + 1 == strPath.size())
        uLast = uLast == 0 ? std::string::npos : strPath.rfind('/', uLast - 1);
    // With fewer than two usable slashes there is no middle to leave out.
    if (uFirst == std::string::npos || uLast == std::string::npos || uFirst >= uLast)
        return cropPrepend(strPath, strEllipsis, m);

    const std::string_view path(strPath);
    // Both slashes stay in the result. For /a/b/c/d.txt the first slash is at 0 and the last at 6,
    // which gives "/", the ellipsis and "/d.txt".
    auto candidateFor = [&](std::size_t uHeadSlash, std::size_t uTailSlash)
    { return concat(path.substr(0, uHeadSlash + 1), strEllipsis, path.substr(uTailSlash)); };
    // Near enough to the width: not worth measuring longer candidates.
    auto closeEnough = [&](std::int32_t iCandidateWidth)
    { return std::int64_t{iCandidateWidth} >= std::int64_t{m.iWidth} - 10; };

    std::string strBest = candidateFor(uFirst, uLast);
    std::int32_t iBestWidth = m.width(strBest);
    if (iBestWidth > m.iWidth)
        return cropPrepend(strPath, strEllipsis, m);

    std::size_t uHead = uFirst;
    std::size_t uTail = uLast;
    bool bGrowTail = true;
    // The tail grows first. In /a/b/c/d.txt it moves from 6 to 4 and takes in "/c", then the head
    // moves from 0 to 2 and takes in "a/". The next tail step reaches 2 as well and the loop ends.
    while (!closeEnough(iBestWidth))
    {
        if (bGrowTail)
            uTail = path.rfind('/', uTail - 1);
        else
            uHead = path.find('/', uHead + 1);
        bGrowTail = !bGrowTail;
        // Once head and tail meet, no folder would be left out, so the last fitting candidate
        // stands.
        if (uTail == std::string::npos || uHead == std::string::npos || uHead >= uTail)
            break;
        std::string strCandidate = candidateFor(uHead, uTail);
        const std::int32_t iCandidateWidth = m.width(strCandidate);
        // The first candidate that is too wide ends the search; the other side is not tried any
        // further.
        if (iCandidateWidth > m.iWidth)
            break;
        strBest = std::move(strCandidate);
        iBestWidth = iCandidateWidth;
    }
    return strBest;
}

// Shortens by dropping characters in stages, from the least to the most harmful for reading, and
// returns after the first stage that fits. No ellipsis is added.
std::string cropShrink(std::string_view text, const Measure& m)
{
    if (m.iWidth < 1)
        return {};
    if (m.width(text) <= m.iWidth)
        return std::string(text);

    std::string str(text);
    str.erase(std::remove(str.begin(), str.end(), ' '), str.end());
    if (m.fits(str))
        return str;
    removeNonAlnum(str);
    if (m.fits(str))
        return str;
    collapseRuns(str);
    if (m.fits(str))
        return str;
    for (const char* pszPair : {"ei", "ie", "ou", "ue"})
    {
        // The search starts at offset 1 to keep the first letter, and starts again there after
        // each removal: "Beieid" becomes "Beid" and then "Bd". The width is measured only once all
        // occurrences of a pair are gone.
        for (std::size_t uAt = str.find(pszPair, 1); uAt != std::string::npos;
             uAt = str.find(pszPair, 1))
            str.erase(uAt, 2);
        if (m.fits(str))
            return str;
    }
    // One vowel at a time, measured after each: "Overture" becomes "Ovrtur" without its e and
    // "Ovrtr" once u has gone too. Only lower-case vowels are removed.
    for (char chVowel : std::string_view("eaiou"))
    {
        removeLetterAfterFirst(str, chVowel);
        if (m.fits(str))
            return str;
    }
    // Everything readable has been tried, so the rest is cut hard. Only ASCII is left, so each
    // offset is a character boundary.
    return str.substr(0, m.position(str, m.iWidth));
}

// Like cropShrink but word by word: each word gets a capital so that the words can still be told
// apart without spaces, as in "my new song" to "MyNewSong".
std::string cropShrink2(std::string_view text, Measure m)
{
    m.iWidth = std::max(m.iWidth, 0);
    if (m.width(text) <= m.iWidth)
        return std::string(text);

    // The tokenizer keeps iterators into this string, so it needs a named copy that lives as long
    // as the token loop.
    const std::string strText(text);
    const boost::char_separator<char> separator(" ");
    const boost::tokenizer<boost::char_separator<char>> tokens(strText, separator);
    std::vector<std::string> collWords;
    for (const std::string& strToken : tokens)
    {
        std::string strWord = strToken;
        removeNonAlnum(strWord);
        // A word of punctuation only vanishes here; the stages below need a first letter.
        if (strWord.empty())
            continue;
        // std::toupper needs a value in the unsigned char range, hence the cast. The word is not
        // empty here, so its first character exists.
        strWord[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(strWord[0])));
        collWords.push_back(std::move(strWord));
    }
    auto joined = [&collWords]
    {
        std::string str;
        for (const std::string& strWord : collWords)
            str += strWord;
        return str;
    };

    std::string str = joined();
    if (m.fits(str))
        return str;
    // Done inside each word and not on the joined text, so equal letters on both sides of a word
    // boundary survive: "BassSolo" becomes "BasSolo".
    for (std::string& strWord : collWords)
        collapseRuns(strWord);
    str = joined();
    if (m.fits(str))
        return str;
    // All vowels go in one stage before measuring, which turns "BasSolo" into "BsSl". The first
    // letter of each word stays even when it is a vowel.
    for (std::string& strWord : collWords)
        for (char chVowel : std::string_view("eaiou"))
            removeLetterAfterFirst(strWord, chVowel);
    str = joined();
    if (m.fits(str))
        return str;
    // Words are cut to 5, 4, 3 and at last 2 characters, with a measurement after each round. A
    // word containing a digit keeps its length, so numbers are not cut into different ones.
    for (std::size_t uLimit : {5u, 4u, 3u, 2u})
    {
        for (std::string& strWord : collWords)
            if (strWord.size() > uLimit &&
                std::none_of(strWord.begin(), strWord.end(), isAsciiDigit))
                strWord.resize(uLimit);
        str = joined();
        if (m.fits(str))
            return str;
    }
    return str.substr(0, m.position(str, m.iWidth));
}

// Applies the replacements in list order, ignoring case, and stops at the first one that makes the
// text fit. If none does, cropShrink2 goes on with the replaced text.
std::string cropShrink3(std::string_view text,
                        const std::vector<StringCropper::tReplacement>& collReplacements, Measure m)
{
    m.iWidth = std::max(m.iWidth, 0);
    if (m.width(text) <= m.iWidth)
        return std::string(text);

    std::string str(text);
    for (const auto& [strSearch, strReplacement] : collReplacements)
    {
        // An empty search text matches at every offset and the search would never end.
        if (strSearch.empty())
            continue;
        // The search resumes behind the inserted text. Otherwise a replacement that contains its
        // own search text, such as "a" to "aa", would be found again forever.
        for (std::size_t uAt = StringUtil::findPosOfSubStringNoCase(str, strSearch, 0);
             uAt != std::string::npos; uAt = StringUtil::findPosOfSubStringNoCase(
                                           str, strSearch, uAt + strReplacement.size()))
        {
            str.replace(uAt, strSearch.size(), strReplacement);
            if (m.fits(str))
                return str;
        }
    }
    return cropShrink2(str, m);
}

// Keeps the start and the end of the text around the ellipsis. The head is fixed once; only the
// tail is shortened until the result fits.
std::string cropMiddle(std::string_view text, const std::string& strEllipsis, const Measure& m)
{
    const std::int32_t iTextWidth = m.width(text);
    if (iTextWidth <= m.iWidth)
        return std::string(text);
    const std::int32_t iEllipsisWidth = m.width(strEllipsis);
    // With no room for the ellipsis, cropAppend returns the start of the text without one.
    if (iEllipsisWidth > m.iWidth)
        return cropAppend(text, strEllipsis, m);

    const std::int64_t iHeadWidth = (std::int64_t{m.iWidth} - iEllipsisWidth) / 2;
    const std::string_view head =
        text.substr(0, m.position(text, std::max<std::int64_t>(iHeadWidth, 0)));
    // For a text of 300, a width of 100 and an ellipsis of 20 the head gets 40 and the tail starts
    // at 240. That makes 40 + 20 + 60 = 120, so the loop below takes characters off the tail until
    // about 40 of it remain.
    const std::int64_t iTailAt =
        std::int64_t{iTextWidth} - (std::int64_t{iEllipsisWidth} + m.iWidth) / 2;
    std::size_t uTail = m.position(text, std::max<std::int64_t>(iTailAt, 0));

    const CharStepper chars(text);
    std::string strCandidate = concat(head, strEllipsis, text.substr(uTail));
    while (!m.fits(strCandidate) && uTail < text.size())
    {
        uTail = chars.next(uTail);
        strCandidate = concat(head, strEllipsis, text.substr(uTail));
    }
    return strCandidate;
}

// Gives head and tail half the width each, with no room set aside for the ellipsis, and then
// removes one character per round from the ellipsis, the tail or the head until the result fits.
// Offsets and character counts are kept side by side and must change together.
std::string cropMiddle2(std::string_view text, const std::string& strEllipsis, Measure m)
{
    m.iWidth = std::max(m.iWidth, 0);
    const std::int32_t iTextWidth = m.width(text);
    if (iTextWidth <= m.iWidth)
        return std::string(text);

    const CharStepper chars(text);
    const std::size_t uChars = chars.count(0, text.size());
    const std::int32_t iHalf = static_cast<std::int32_t>(static_cast<std::uint32_t>(m.iWidth) / 2);
    const std::size_t uProvisionalHeadEnd = m.position(text, std::max(iHalf, 1));
    std::size_t uTail =
        m.position(text, std::max<std::int64_t>(std::int64_t{iTextWidth} - iHalf, 1));
    std::size_t uTailChars = chars.count(uTail, text.size());
    const std::size_t uProvisionalHeadChars = chars.count(0, uProvisionalHeadEnd);
    // The head may use only what the tail leaves, and at least four characters are held back from
    // it. With 5 characters, a tail of 1 and a provisional head of 3, the head becomes min(3, 5 -
    // 4) = 1. This also keeps head and tail from overlapping.
    const std::size_t uReserved = std::max<std::size_t>(uTailChars, 4);
    std::size_t uHeadChars =
        uChars < uReserved ? 0 : std::min(uProvisionalHeadChars, uChars - uReserved);
    std::size_t uHeadEnd = chars.advance(0, uHeadChars);

    const CharStepper ellipsisChars(strEllipsis);
    std::size_t uEllipsisEnd = strEllipsis.size();
    std::size_t uEllipsisChars = ellipsisChars.count(0, uEllipsisEnd);

    // Captures by reference, so each call joins the pieces at their current ends.
    auto candidate = [&]
    {
        return concat(text.substr(0, uHeadEnd),
                      std::string_view(strEllipsis).substr(0, uEllipsisEnd), text.substr(uTail));
    };
    // Each round removes one character, so the loop must end. If nothing fits, all three counts
    // reach 0 and the result is empty.
    while (uHeadChars + uEllipsisChars + uTailChars >= 1)
    {
        if (m.fits(candidate()))
            break;
        const std::size_t uKept = uHeadChars + uTailChars;
        // The ellipsis shrinks along with the text: three characters become two once 7 or fewer
        // are kept around them, two become one at 3, and the last one goes at 2.
        if ((uEllipsisChars >= 3 && uKept <= 7) || (uEllipsisChars >= 2 && uKept <= 3) ||
            (uEllipsisChars >= 1 && uKept <= 2))
        {
            uEllipsisEnd = ellipsisChars.previous(uEllipsisEnd);
            --uEllipsisChars;
        }
        else if (uHeadChars < uTailChars && (uTailChars > 4 || uHeadChars == 0))
        {
            uTail = chars.next(uTail);
            --uTailChars;
        }
        else
        {
            // The head cannot be empty here: with an empty head either the tail branch or the
            // ellipsis branch has been taken, or the loop has ended.
            uHeadEnd = chars.previous(uHeadEnd);
            --uHeadChars;
        }
    }
    // Spaces next to the ellipsis are dropped after fitting, so the result may be a little shorter
    // than the width would allow.
    while (uHeadEnd > 0 && text[uHeadEnd - 1] == ' ')
        --uHeadEnd;
    while (uTail < text.size() && text[uTail] == ' ')
        ++uTail;
    return candidate();
}

} // namespace

StringCropper::StringCropper()
    : m_eCropMode(eCropNone)
{
}

StringCropper::StringCropper(eCropMode eMode, const CharSequence<char>& ellipsis)
    : m_eCropMode(eMode)
    , m_strEllipsis(ellipsis.str())
{
}

std::string StringCropper::cropString(const CharSequence<char>& text, std::int32_t iWidth,
                                      const WidthFunction& fnWidth,
                                      const PositionFunction& fnPosition) const
{
    // Empty text returns before either measuring function is called.
    if (text.empty())
        return {};
    switch (m_eCropMode)
    {
    case eCropAppend:
        return cropStringAppend(text, fnWidth, fnPosition, iWidth);
    case eCropPrepend:
        return cropStringPrepend(text, fnWidth, fnPosition, iWidth);
    case eCropPath:
    // Both path modes share one method, which looks at the mode again to decide about aliases.
    case eCropPathAliased:
        return cropStringPath(text, fnWidth, fnPosition, iWidth);
    case eCropShrink:
        return cropStringShrink(text, fnWidth, fnPosition, iWidth);
    case eCropShrink2:
        return cropStringShrink2(text, fnWidth, fnPosition, iWidth);
    case eCropShrink3:
        return cropStringShrink3(text, fnWidth, fnPosition, iWidth);
    case eCropMiddle:
        return cropStringMiddle(text, fnWidth, fnPosition, iWidth);
    case eCropMiddle2:
        return cropStringMiddle2(text, fnWidth, fnPosition, iWidth);
    case eCropNone:
    default:
        // Without a crop mode the text comes back whole, however wide it is.
        return text.str();
    }
}

std::string StringCropper::cropStringAppend(const CharSequence<char>& text,
                                            const WidthFunction& fnWidth,
                                            const PositionFunction& fnPosition,
                                            std::int32_t iWidth) const
{
    return cropAppend(text.view(), m_strEllipsis, Measure{fnWidth, fnPosition, iWidth});
}

std::string StringCropper::cropStringPrepend(const CharSequence<char>& text,
                                             const WidthFunction& fnWidth,
                                             const PositionFunction& fnPosition,
                                             std::int32_t iWidth) const
{
    return cropPrepend(text.view(), m_strEllipsis, Measure{fnWidth, fnPosition, iWidth});
}

std::string StringCropper::cropStringPath(const CharSequence<char>& text,
                                          const WidthFunction& fnWidth,
                                          const PositionFunction& fnPosition,
                                          std::int32_t iWidth) const
{
    return cropPath(text.view(), m_eCropMode == eCropPathAliased, m_strEllipsis,
                    Measure{fnWidth, fnPosition, iWidth});
}

std::string StringCropper::cropStringShrink(const CharSequence<char>& text,
                                            const WidthFunction& fnWidth,
                                            const PositionFunction& fnPosition,
                                            std::int32_t iWidth) const
{
    return cropShrink(text.view(), Measure{fnWidth, fnPosition, iWidth});
}

std::string StringCropper::cropStringShrink2(const CharSequence<char>& text,
                                             const WidthFunction& fnWidth,
                                             const PositionFunction& fnPosition,
                                             std::int32_t iWidth) const
{
    return cropShrink2(text.view(), Measure{fnWidth, fnPosition, iWidth});
}

std::string StringCropper::cropStringShrink3(const CharSequence<char>& text,
                                             const WidthFunction& fnWidth,
                                             const PositionFunction& fnPosition,
                                             std::int32_t iWidth) const
{
    return cropShrink3(text.view(), m_collReplacements, Measure{fnWidth, fnPosition, iWidth});
}

std::string StringCropper::cropStringMiddle(const CharSequence<char>& text,
                                            const WidthFunction& fnWidth,
                                            const PositionFunction& fnPosition,
                                            std::int32_t iWidth) const
{
    return cropMiddle(text.view(), m_strEllipsis, Measure{fnWidth, fnPosition, iWidth});
}

std::string StringCropper::cropStringMiddle2(const CharSequence<char>& text,
                                             const WidthFunction& fnWidth,
                                             const PositionFunction& fnPosition,
                                             std::int32_t iWidth) const
{
    return cropMiddle2(text.view(), m_strEllipsis, Measure{fnWidth, fnPosition, iWidth});
}

} // namespace Vel::GP
