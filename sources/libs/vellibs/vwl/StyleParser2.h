// Runs the style-sheet grammar over one sheet and collects its rules, its "@define" constants
// and its messages.
#pragma once

#include "gp/CharSequence.h"
#include "vwl/AttibuteSelector.h"
#include "vwl/Property.h"
#include "vwl/Selector.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Vel::GP
{
class Stream;
} // namespace Vel::GP

namespace Vel::VWL
{

class StyleSheet;

/// Made on the stack for one parse (main thread). Imported sheets are read by the same
/// parser, so rules, constants and messages of every import gather here.
class StyleParser2
{
public:
    /// The byte-order mark of the text being read.
    enum eEncoding : std::uint32_t
    {
        eEncodingNone = 0,
        eEncodingUTF8 = 1,
        eEncodingUTF16BE = 2,
        eEncodingUTF16LE = 3,
        eEncodingUTF32BE = 4,
        eEncodingUTF32LE = 5,
    };

    struct tPropertyValue
    {
        Property::tValue value{std::int32_t(0)};
        Property::eUnit eUnit = Property::eUnitNone;
    };

    struct tConstant
    {
        std::string strName; ///< without "$"
        tPropertyValue value;
    };

    struct tStateSelector
    {
        bool bNegated = false;
        std::string strName;
    };

    struct tAttrSelector
    {
        vel::symbol symName;
        AttibuteSelector::eRule eOperator = AttibuteSelector::eRuleNone;
        std::string strValue;
    };

    /// The parts of one simple selector while the grammar reads it.
    struct tSimpleSelector
    {
        std::string strType;
        std::string strTemplateArg;
        std::string strStyle;
        std::string strId;
        std::vector<tStateSelector> collStates;
        std::vector<tAttrSelector> collAttributes;
        /// Introduced by "::".
        bool bDirectRelation = false;

        void clear() { *this = tSimpleSelector(); }
    };

    struct tRule
    {
        std::vector<Selector> collSelectors;
        std::vector<Property> collDeclarations;
        std::int32_t iLine = 0;

        /// Empties both lists.
        void reset()
        {
            collSelectors.clear();
            collDeclarations.clear();
        }
    };

    /// Line -> text; texts of one line keep the order they came in.
    using tFileMessages = std::multimap<std::int32_t, std::string>;

    /// The source name of texts given in memory.
    static constexpr const char* s_pszStringSourceName = "(StyleParser2::processString)";

    explicit StyleParser2(StyleSheet* pOwner = nullptr);

    /// Reads the file (no lock) and parses it under its file name; the path becomes the
    /// current file. False when it does not open or does not parse.
    bool processFile(const boost::filesystem::path& path);
    /// Reads the whole stream from its start, examines the byte-order mark and parses the
    /// text under `strName`.
    bool processStream(GP::Stream& stream, const std::string& strName);
    /// Sets the encoding from the mark at the start of the text; texts under 4 bytes have none.
    void checkBOM(std::string& strText);
    /// Parses the text behind the mark the encoding says; UTF-16 and UTF-32 are refused with
    /// "Unsupported buffer encoding".
    bool processBuffer(const std::string& strText, const std::string& strName);
    /// Parses a text given in memory from its first byte, without a mark check.
    bool processString(const std::string& strText);
    bool processString(const GP::CharSequence<char>& text);

    /// Called by the grammar for each finished rule.
    void addRule(const tRule& rule);
    /// Called by the grammar for "@define": the first definition of a name stays.
    void addConstant(unsigned uLine, const tConstant& constant);
    /// The value of «$name»; an undefined name gives the integer 0 without unit and a message.
    tPropertyValue getConstValue(const std::string& strName, unsigned uLine);
    bool getConstValueImpl(const std::string& strName, tPropertyValue& out) const;
    /// Called by the grammar as soon as the url of an "@import" has been read.
    void processImport(unsigned uLine, const std::string& strName);

    /// Files the message under (file, line) and sends "Stylesheet error: file:line - text" to
    /// every diagnostic sink.
    void addErrorMessage(const std::string& strFile, unsigned uLine, const std::string& strText);
    /// The same for the current file.
    void addErrorMessage(unsigned uLine, const std::string& strText);

    StyleSheet* getOwner() const noexcept { return m_pOwner; }
    const std::vector<tRule>& getRules() const noexcept { return m_collRules; }
    const std::map<std::string, tPropertyValue>& getConstants() const noexcept
    {
        return m_mapConstants;
    }
    const std::map<std::string, tFileMessages>& getMessages() const noexcept
    {
        return m_mapMessages;
    }
    eEncoding getEncoding() const noexcept { return m_eEncoding; }
    const boost::filesystem::path& getCurrentFile() const noexcept { return m_pathCurrentFile; }
    const std::set<std::string>& getImportedNames() const noexcept { return m_setImportedNames; }

    /// Refuses the empty name, absolute names, ".." parts and NUL bytes.
    static bool isImportableName(const std::string& strName);

private:
    /// Step 3 of an import: through the owner's resource manager, else beside the importing
    /// file. False when the sheet could not be read.
    bool readImport(const std::string& strName, const boost::filesystem::path& importingFile);
    /// Runs the grammar from `uOffset` to the end of the text.
    bool parseText(const std::string& strText, std::size_t uOffset, const std::string& strName);

    StyleSheet* m_pOwner;
    std::vector<tRule> m_collRules;
    std::map<std::string, tPropertyValue> m_mapConstants;
    std::map<std::string, tFileMessages> m_mapMessages;
    eEncoding m_eEncoding = eEncodingNone;
    boost::filesystem::path m_pathCurrentFile;
    std::set<std::string> m_setImportedNames;
    /// Imports being read; 0 while the top-level sheet is.
    std::uint32_t m_uImportDepth = 0;
};

} // namespace Vel::VWL
