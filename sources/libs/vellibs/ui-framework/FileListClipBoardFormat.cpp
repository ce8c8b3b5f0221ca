// File list format: file URIs to paths and back.
#include "ui-framework/FileListClipBoardFormat.h"

#include "gp/UTFConversion.h"

#include <boost/filesystem/operations.hpp>

#include <optional>
#include <string_view>

namespace Vel::UIA
{

namespace
{

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// Percent escapes only ('+' is a plus in a path); null for a broken escape or a zero byte,
/// which no path can hold.
std::optional<std::string> decodePercent(std::string_view text)
{
    std::string strResult;
    strResult.reserve(text.size());
    for (std::size_t u = 0; u < text.size(); ++u)
    {
        char c = text[u];
        if (c == '%')
        {
            // Both digits must exist: in "%4" the second would be at index 2 of a two-byte text,
            // so the escape is refused before anything is read past the end.
            if (u + 2 >= text.size())
                return std::nullopt;
            const int iHigh = hexValue(text[u + 1]);
            const int iLow = hexValue(text[u + 2]);
            if (iHigh < 0 || iLow < 0)
                return std::nullopt;
            // For "%2F" this gives 2 << 4 | 15 = 47, a slash.
            c = static_cast<char>(iHigh << 4 | iLow);
            u += 2;
        }
        // Tested after decoding, so a raw zero byte and "%00" are refused alike.
        if (c == '\0')
            return std::nullopt;
        strResult += c;
    }
    return strResult;
}

// The text counts as valid when converting it from UTF-8 to UTF-8 gives back the same bytes.
bool isValidUTF8(const std::string& strText)
{
    return GP::details::utf_to_utf<char, char, true>::apply(strText) == strText;
}

// Only `text` is folded, and only its ASCII letters, so `prefix` must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t u = 0; u < prefix.size(); ++u)
    {
        char c = text[u];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[u])
            return false;
    }
    return true;
}

/// The local path of a "file:" URI: "file:///p", "file://localhost/p" or "file:/p"; another
/// host, a relative path or anything but "file:" has none.
std::optional<std::string> localPathOfURI(std::string_view uri)
{
    if (!startsWithNoCase(uri, "file:"))
        return std::nullopt;
    std::string_view rest = uri.substr(5);
    if (rest.starts_with("//"))
    {
        rest.remove_prefix(2);
        const std::size_t uSlash = rest.find('/');
        if (uSlash == std::string_view::npos)
            return std::nullopt;
        const std::string_view host = rest.substr(0, uSlash);
        // The length test makes this a whole match; the prefix test alone would also accept a
        // longer host that begins with "localhost".
        const bool bLocalHost = host.size() == 9 && startsWithNoCase(host, "localhost");
        if (!host.empty() && !bLocalHost)
            return std::nullopt;
        // The slash itself stays, as it is the root of the path: "//localhost/p" leaves "/p".
        rest.remove_prefix(uSlash);
    }
    if (!rest.starts_with('/'))
        return std::nullopt;
    // Query and fragment are not part of the path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    // Decoding comes after the cut, so an escaped "%3F" or "%23" stays in the file name as '?' or
    // '#'.
    return decodePercent(rest);
}

// '%', '?' and '#' must stay out of this set: the reader would take them for an escape or for the
// end of the path. Bytes from 0x80 up are not in it either, so UTF-8 names are escaped byte by
// byte.
bool isKeptInURI(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("-._~/!$&'()*+,;=:@").find(static_cast<char>(c)) !=
           std::string_view::npos;
}

} // namespace

FileListClipBoardFormat::FileListClipBoardFormat()
    : ClipBoardFormat(s_FileListClipboardFormat_UIA)
{
}

FileListClipBoardFormat::FileListClipBoardFormat(std::vector<boost::filesystem::path> collFiles)
    : ClipBoardFormat(s_FileListClipboardFormat_UIA)
    , m_collFiles(std::move(collFiles))
{
}

bool FileListClipBoardFormat::readFromContext(IOContext&)
{
    return false;
}

bool FileListClipBoardFormat::writeToContext(IOContext& context) const
{
    std::vector<Block>* pBlocks = context.getBlocks();
    if (!pBlocks)
        return false;
    for (const boost::filesystem::path& path : m_collFiles)
    {
        const std::string strURI = fileURIFromPath(path);
        pBlocks->emplace_back(strURI.begin(), strURI.end());
    }
    return true;
}

bool FileListClipBoardFormat::addItemFromDataBytes(const void* pBytes, std::size_t uLength)
{
    if (!pBytes)
        return true;
    const std::string_view uri(static_cast<const char*>(pBytes), uLength);
    const std::optional<std::string> path = localPathOfURI(uri);
    // Escapes can produce arbitrary bytes, so UTF-8 is checked on the decoded path: "%FF" is a
    // sound escape but not valid text.
    if (path && isValidUTF8(*path))
        m_collFiles.emplace_back(*path);
    return true;
}

void FileListClipBoardFormat::reserveItems(std::size_t uCount)
{
    m_collFiles.reserve(m_collFiles.size() + uCount);
}

std::string FileListClipBoardFormat::fileURIFromPath(const boost::filesystem::path& path)
{
    // By the first character: the library takes "//name" for a network root, not absolute.
    boost::filesystem::path absolutePath = path;
    if (!path.string().starts_with('/'))
        absolutePath = boost::filesystem::absolute(path);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string strURI = "file://";
    for (const char c : absolutePath.string())
    {
        // A plain char may be negative, and shifting it would then index outside the digit table.
        const auto u = static_cast<unsigned char>(c);
        if (isKeptInURI(u))
        {
            strURI += c;
        }
        else
        {
            strURI += '%';
            strURI += kHex[u >> 4];
            strURI += kHex[u & 0xF];
        }
    }
    return strURI;
}

} // namespace Vel::UIA
