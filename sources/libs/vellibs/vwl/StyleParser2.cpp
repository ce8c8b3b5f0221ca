// Reading sheets: files, streams, byte-order marks, constants, imports and messages.
#include "vwl/StyleParser2.h"

#include "gp/FileStream.h"
#include "gp/Stream.h"
#include "vwl/ManagerContainer.h"
#include "vwl/StyleGrammar.h"
#include "vwl/StyleSheet.h"
#include "vwl/StyleSheetErrorsLogSource.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace Vel::VWL
{

namespace
{

/// Mark bytes to step over before parsing, per encoding.
const std::map<StyleParser2::eEncoding, std::size_t>& encodingOffsets()
{
    // Has an entry for each eEncoding value, because processBuffer looks up with at(), which
    // throws on a missing key. A new encoding needs a row here too.
    static const std::map<StyleParser2::eEncoding, std::size_t> s_collEncodingOffsets = {
        {StyleParser2::eEncodingNone, 0},    {StyleParser2::eEncodingUTF8, 3},
        {StyleParser2::eEncodingUTF16BE, 2}, {StyleParser2::eEncodingUTF16LE, 2},
        {StyleParser2::eEncodingUTF32BE, 4}, {StyleParser2::eEncodingUTF32LE, 4},
    };
    return s_collEncodingOffsets;
}

std::string lineMessage(unsigned uLine, const std::string& strText)
{
    return fmt::format("PARSER ERROR at line {}: {}", uLine, strText);
}

} // namespace

StyleParser2::StyleParser2(StyleSheet* pOwner)
    : m_pOwner(pOwner)
{
}

bool StyleParser2::processFile(const boost::filesystem::path& path)
{
    GP::FileStream stream;
    if (!stream.getFileStorage().open(path, GP::IStorage::eRead, GP::IStorage::eNoLock))
        return false;
    // Set only once the file is open, so a file that fails to open leaves the current path alone.
    // Messages and relative imports depend on this path.
    m_pathCurrentFile = path;
    return processStream(stream, path.filename().string());
}

bool StyleParser2::processStream(GP::Stream& stream, const std::string& strName)
{
    std::optional<std::vector<unsigned char>> bytes = GP::toStdVectorRaw<unsigned char>(stream);
    if (!bytes)
        return false;
    // Built from a range, not from a C string, so NUL bytes survive and checkBOM can see the
    // UTF-32 marks.
    std::string strText(bytes->begin(), bytes->end());
    // The top-level sheet counts as imported under its own name: a sheet that imports itself
    // is read once.
    if (m_uImportDepth == 0)
        m_setImportedNames.insert(strName);
    checkBOM(strText);
    return processBuffer(strText, strName);
}

void StyleParser2::checkBOM(std::string& strText)
{
    m_eEncoding = eEncodingNone;
    // The tests below read up to index 3 without further checks, so this guard has to come first.
    if (strText.size() < 4)
        return;
    // Plain char may be signed; without the cast 0xEF would compare as a negative number and no
    // mark would match.
    const auto byteAt = [&](std::size_t u) { return static_cast<unsigned char>(strText[u]); };
    if (byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF)
        m_eEncoding = eEncodingUTF8;
    else if (byteAt(0) == 0xFE && byteAt(1) == 0xFF)
        m_eEncoding = eEncodingUTF16BE;
    else if (byteAt(0) == 0xFF && byteAt(1) == 0xFE)
        m_eEncoding = (byteAt(2) == 0 && byteAt(3) == 0) ? eEncodingUTF32LE : eEncodingUTF16LE;
    else if (byteAt(0) == 0 && byteAt(1) == 0 && byteAt(2) == 0xFE && byteAt(3) == 0xFF)
        m_eEncoding = eEncodingUTF32BE;
}

bool StyleParser2::processBuffer(const std::string& strText, const std::string& strName)
{
    // Relies on the enum order: none and UTF-8 come before eEncodingUTF16BE, the refused encodings
    // from there on.
    if (m_eEncoding >= eEncodingUTF16BE)
    {
        addErrorMessage(0, "Unsupported buffer encoding");
        return false;
    }
    // The encoding may come from an earlier checkBOM on another text, so the offset is capped at
    // the length. With UTF-8 and a 2-byte text it is 2, not 3, which keeps the start from passing
    // the end.
    const std::size_t uOffset = std::min(encodingOffsets().at(m_eEncoding), strText.size());
    return parseText(strText, uOffset, strName);
}

bool StyleParser2::processString(const std::string& strText)
{
    return parseText(strText, 0, s_pszStringSourceName);
}

bool StyleParser2::processString(const GP::CharSequence<char>& text)
{
    return processString(text.str());
}

bool StyleParser2::parseText(const std::string& strText, std::size_t uOffset,
                             const std::string& strName)
{
    // The grammar works on pointers into strText, which must stay unchanged until it returns. A
    // nested import parses a string of its own.
    const char* pBegin = strText.data();
    return runStyleGrammar(*this, strName, pBegin + uOffset, pBegin + strText.size());
}

void StyleParser2::addRule(const tRule& rule)
{
    m_collRules.push_back(rule);
}

void StyleParser2::addConstant(unsigned uLine, const tConstant& constant)
{
    // emplace leaves an existing entry untouched, and its false result is what reports the
    // duplicate.
    if (!m_mapConstants.emplace(constant.strName, constant.value).second)
        addErrorMessage(uLine, lineMessage(uLine, "constant already defined"));
}

StyleParser2::tPropertyValue StyleParser2::getConstValue(const std::string& strName, unsigned uLine)
{
    tPropertyValue value;
    if (!getConstValueImpl(strName, value))
        addErrorMessage(uLine, lineMessage(uLine, "use of undefined constant " + strName));
    return value;
}

bool StyleParser2::getConstValueImpl(const std::string& strName, tPropertyValue& out) const
{
    const auto it = m_mapConstants.find(strName);
    if (it == m_mapConstants.end())
        return false;
    out = it->second;
    return true;
}

void StyleParser2::processImport(unsigned uLine, const std::string& strName)
{
    // Copies, not references: reading the import overwrites both members, and the rest of the
    // importing sheet needs the old values back.
    const boost::filesystem::path pathRemembered = m_pathCurrentFile;
    const eEncoding eRemembered = m_eEncoding;
    m_pathCurrentFile = strName;
    // A name stays in the set after a successful import, so a second import of it anywhere in the
    // same parse ends here and is not read again.
    if (!m_setImportedNames.insert(strName).second)
    {
        addErrorMessage(pathRemembered.string(), uLine,
                        lineMessage(uLine, "recursive import of stylesheet " + strName));
    }
    else
    {
        // Above 0 the depth stops processStream from registering the imported name a second time
        // as a top-level sheet.
        ++m_uImportDepth;
        const bool bRead = readImport(strName, pathRemembered);
        --m_uImportDepth;
        if (!bRead)
        {
            addErrorMessage(
                pathRemembered.string(), uLine,
                lineMessage(uLine, "Failed to import stylesheet " + m_pathCurrentFile.string()));
            // Forgotten again, so a later import of this name makes a new attempt instead of being
            // reported as recursive.
            m_setImportedNames.erase(strName);
        }
    }
    m_pathCurrentFile = pathRemembered;
    m_eEncoding = eRemembered;
}

bool StyleParser2::isImportableName(const std::string& strName)
{
    // A sheet names its imports relative to where it comes from: no way out of there, and no
    // file anywhere else.
    if (strName.empty() || strName.find('\0') != std::string::npos)
        return false;
    // Compares whole path parts: "a/../b.css" is refused, while "a..b.css" passes.
    const boost::filesystem::path path(strName);
    if (path.has_root_directory() || path.has_root_name())
        return false;
    for (const boost::filesystem::path& part : path)
        if (part == "..")
            return false;
    return true;
}

bool StyleParser2::readImport(const std::string& strName,
                              const boost::filesystem::path& importingFile)
{
    if (!isImportableName(strName))
        return false;
    if (m_pOwner)
    {
        // The resource manager gets the name as written, not joined to the importing sheet's
        // folder.
        const std::shared_ptr<GP::Stream> spStream =
            m_pOwner->getResourceManager().getResourceStream(strName, ManagerContainer::eStyleSheet,
                                                             true);
        return spStream && processStream(*spStream, strName);
    }
    // With "ui/main.css" importing "base.css" this gives "ui/base.css". The failure message in
    // processImport reads the same member, so it shows the path that was tried.
    m_pathCurrentFile = importingFile.parent_path() / strName;
    return processFile(m_pathCurrentFile);
}

void StyleParser2::addErrorMessage(const std::string& strFile, unsigned uLine,
                                   const std::string& strText)
{
    m_mapMessages[strFile].emplace(static_cast<std::int32_t>(uLine), strText);
    StyleSheetErrorsLogSource::send(
        fmt::format("Stylesheet error: {0}:{1} - {2}", strFile, uLine, strText));
}

void StyleParser2::addErrorMessage(unsigned uLine, const std::string& strText)
{
    addErrorMessage(m_pathCurrentFile.string(), uLine, strText);
}

} // namespace Vel::VWL
