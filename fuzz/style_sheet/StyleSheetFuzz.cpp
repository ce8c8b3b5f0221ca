// Fuzz target: arbitrary bytes as a style sheet, read as a stream (with the byte-order mark
// check) and as a string. Every text in a supported encoding must parse to its end, and no
// message or rule may name a line the text does not have.
#include "gp/MemoryStream.h"
#include "vwl/StyleParser2.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

using Vel::VWL::StyleParser2;

/// CR LF, a lone CR and a lone LF count one each.
std::int64_t countLineBreaks(const std::string& strText, std::size_t uFrom)
{
    std::int64_t iBreaks = 0;
    for (std::size_t u = uFrom; u < strText.size(); ++u)
    {
        if (strText[u] == '\n' ||
            (strText[u] == '\r' && (u + 1 == strText.size() || strText[u + 1] != '\n')))
            ++iBreaks;
    }
    return iBreaks;
}

void check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

void checkLines(const StyleParser2& parser, std::int64_t iLastLine)
{
    for (const auto& [strFile, messages] : parser.getMessages())
        for (const auto& [iLine, strText] : messages)
            check(iLine >= 0 && iLine <= iLastLine && !strText.empty());
    for (const StyleParser2::tRule& rule : parser.getRules())
    {
        check(rule.iLine >= 1 && rule.iLine <= iLastLine);
        check(!rule.collSelectors.empty() && !rule.collDeclarations.empty());
        for (const Vel::VWL::Selector& selector : rule.collSelectors)
            check(selector.getLine() == rule.iLine);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uSize)
{
    std::string strText(reinterpret_cast<const char*>(pData), uSize);

    StyleParser2 fromString;
    check(fromString.processString(strText));
    checkLines(fromString, countLineBreaks(strText, 0) + 1);

    StyleParser2 fromStream;
    Vel::GP::MemoryStream stream;
    check(stream.init(Vel::GP::IStorage::eRead, strText.data(), strText.size()));
    const bool bParsed = fromStream.processStream(stream, "fuzz.css");
    const StyleParser2::eEncoding eEncoding = fromStream.getEncoding();
    check(bParsed == (eEncoding <= StyleParser2::eEncodingUTF8));
    if (bParsed)
    {
        const std::size_t uMark = eEncoding == StyleParser2::eEncodingUTF8 ? 3 : 0;
        checkLines(fromStream, countLineBreaks(strText, uMark) + 1);
    }
    else
    {
        check(fromStream.getRules().empty());
    }
    return 0;
}
