// The sheet parser: marks, streams and files, constants, imports and the messages it sends.
#include "vwl/StyleParser2.h"

#include "ResourceTestSupport.h"
#include "StyleSheetTestSupport.h"
#include "TestWidgets.h"
#include "gp/CharSequence.h"
#include "gp/MemoryStream.h"
#include "vwl/StyleSheetErrorsLogSource.h"

#include <boost/filesystem.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace Vel::VWL;
using namespace Vel::VWL::TestSupport;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{

const std::string s_strSheet = "Bar { a: 1; }\nLabel { b: x; }";

/// Parses the bytes through a memory stream, as a sheet read from a resource.
bool parseStream(StyleParser2& parser, std::string strBytes, const std::string& strName = "s")
{
    Vel::GP::MemoryStream stream;
    // The stream is given the buffer of strBytes, a by-value parameter that lives until
    // processStream has returned. Passing the size keeps zero bytes inside a mark from ending the
    // text early.
    if (!stream.init(Vel::GP::IStorage::eRead, strBytes.data(), strBytes.size()))
        return false;
    return parser.processStream(stream, strName);
}

struct tMarkCase
{
    const char* pszName;
    // A std::string and not a plain pointer, because some marks contain zero bytes and need their
    // length kept.
    std::string strPrefix;
    StyleParser2::eEncoding eEncoding;
    bool bRejected;
};

class StyleParser2Marks : public ::testing::TestWithParam<tMarkCase>
{
};

TEST_P(StyleParser2Marks, AreSkippedOrRejected)
{
    StyleParser2 parser;
    const bool bResult = parseStream(parser, GetParam().strPrefix + s_strSheet);
    EXPECT_EQ(parser.getEncoding(), GetParam().eEncoding);
    if (GetParam().bRejected)
    {
        EXPECT_FALSE(bResult);
        EXPECT_THAT(parser.getRules(), IsEmpty());
        EXPECT_THAT(describeMessages(parser), ElementsAre("0: Unsupported buffer encoding"));
    }
    else
    {
        // Parsed exactly like the text without a mark.
        StyleParser2 plain;
        ASSERT_TRUE(plain.processString(s_strSheet));
        EXPECT_TRUE(bResult);
        EXPECT_EQ(describeRules(parser), describeRules(plain));
        EXPECT_THAT(parser.getMessages(), IsEmpty());
    }
}

// The UTF-32LE mark starts with the two bytes of the UTF-16LE one, so the next two bytes decide:
// FF FE 00 00 is UTF-32LE, while FF FE 00 42 is still UTF-16LE. Entries with zero bytes pass a
// length of 4, as the constructor would otherwise stop at the first zero.
const tMarkCase s_marks[] = {
    {"None", "", StyleParser2::eEncodingNone, false},
    {"UTF8", "\xEF\xBB\xBF", StyleParser2::eEncodingUTF8, false},
    {"UTF16BE", "\xFE\xFF", StyleParser2::eEncodingUTF16BE, true},
    {"UTF16LE", "\xFF\xFE", StyleParser2::eEncodingUTF16LE, true},
    {"UTF16LEZeroThenByte", std::string("\xFF\xFE\0B", 4), StyleParser2::eEncodingUTF16LE, true},
    {"UTF32LE", std::string("\xFF\xFE\0\0", 4), StyleParser2::eEncodingUTF32LE, true},
    {"UTF32BE", std::string("\0\0\xFE\xFF", 4), StyleParser2::eEncodingUTF32BE, true},
};
INSTANTIATE_TEST_SUITE_P(Kinds, StyleParser2Marks, ::testing::ValuesIn(s_marks),
                         caseName<tMarkCase>);

TEST(StyleParser2, TextsUnderFourBytesHaveNoMark)
{
    StyleParser2 parser;
    // A rejected text first: the short one must not inherit its encoding.
    EXPECT_FALSE(parseStream(parser, "\xFE\xFF" + s_strSheet));
    // Three bytes that begin with the UTF-16BE mark are read as plain text. The result is true
    // although the text is malformed: parse errors only leave a message, while a refused encoding
    // gives false.
    EXPECT_TRUE(parseStream(parser, "\xFE\xFF;"));
    EXPECT_EQ(parser.getEncoding(), StyleParser2::eEncodingNone);
    // Even a complete UTF-8 mark is not recognised when nothing follows it, as it is only three
    // bytes long. The messages of all three calls add up in the one parser.
    EXPECT_TRUE(parseStream(parser, "\xEF\xBB\xBF"));
    EXPECT_THAT(describeMessages(parser), ElementsAre("0: Unsupported buffer encoding",
                                                      "1| Expecting statement, whitespace or eoi",
                                                      "1| Expecting statement, whitespace or eoi"));
}

TEST(StyleParser2, StringsAreNotExaminedForAMark)
{
    StyleParser2 parser;
    // The stray bytes cost the whole first rule: reading resumes at Label, which keeps its line
    // number 2.
    EXPECT_TRUE(parser.processString("\xFE\xFF" + s_strSheet));
    EXPECT_EQ(parser.getEncoding(), StyleParser2::eEncodingNone);
    EXPECT_THAT(describeRules(parser), ElementsAre("L2 Label { b=t:x/5 }"));
    EXPECT_THAT(describeMessages(parser), ElementsAre("1| Expecting statement, whitespace or eoi"));
    // The text form takes the same path.
    StyleParser2 fromSequence;
    EXPECT_TRUE(fromSequence.processString(Vel::GP::CharSequence<char>(s_strSheet.c_str())));
    EXPECT_THAT(describeRules(fromSequence),
                ElementsAre("L1 Bar { a=i:1/0 }", "L2 Label { b=t:x/5 }"));
}

TEST(StyleParser2, StreamsNameTheirSelectors)
{
    StyleParser2 parser;
    ASSERT_TRUE(parseStream(parser, s_strSheet, "main.css"));
    ASSERT_EQ(parser.getRules().size(), 2u);
    EXPECT_EQ(parser.getRules()[0].collSelectors.at(0).getSourceName(), "main.css");
}

class StyleParser2File : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each % becomes a random hexadecimal digit, so test runs side by side do not share a
        // folder.
        m_dir = boost::filesystem::temp_directory_path() /
                boost::filesystem::unique_path("vwl-style-%%%%-%%%%");
        boost::filesystem::create_directories(m_dir);
    }
    void TearDown() override { boost::filesystem::remove_all(m_dir); }

    boost::filesystem::path write(const std::string& strName, const std::string& strBytes)
    {
        const boost::filesystem::path path = m_dir / strName;
        // Binary mode keeps the bytes as given on every platform. The unnamed stream is closed at
        // the end of the statement, so the file is complete before the parser opens it.
        std::ofstream(path.string(), std::ios::binary) << strBytes;
        return path;
    }

    boost::filesystem::path m_dir;
};

TEST_F(StyleParser2File, ReadsUnderItsFileNameAndFilesMessagesUnderItsPath)
{
    const boost::filesystem::path path = write("skin.css", "\xEF\xBB\xBF\nBar { a 1; }");
    StyleParser2 parser;
    ASSERT_TRUE(parser.processFile(path));
    EXPECT_EQ(parser.getCurrentFile(), path);
    EXPECT_EQ(parser.getEncoding(), StyleParser2::eEncodingUTF8);
    ASSERT_EQ(parser.getRules().size(), 1u);
    EXPECT_EQ(parser.getRules()[0].collSelectors.at(0).getSourceName(), "skin.css");
    EXPECT_THAT(describeMessages(parser), ElementsAre(path.string() + ":2| Expecting :"));
}

TEST_F(StyleParser2File, MissingOrUnreadableFilesFail)
{
    StyleParser2 parser;
    EXPECT_FALSE(parser.processFile(m_dir / "missing.css"));
    // A folder exists but cannot be read as a sheet. Like a missing file it gives false and no
    // message, unlike the refused encoding below.
    EXPECT_FALSE(parser.processFile(m_dir));
    EXPECT_THAT(parser.getMessages(), IsEmpty());
    // The literal is split because B is a hexadecimal digit and would otherwise join the escape
    // \xFE. The length of 8 covers the two mark bytes and three two-byte characters.
    const std::string strUTF16("\xFF\xFE"
                               "B\0a\0r\0",
                               8);
    EXPECT_FALSE(parser.processFile(write("wide.css", strUTF16)));
    EXPECT_THAT(describeMessages(parser),
                ElementsAre((m_dir / "wide.css").string() + ":0: Unsupported buffer encoding"));
}

TEST(StyleParser2Constants, GiveTheirValueAndUnit)
{
    StyleParser2 parser;
    ASSERT_TRUE(parser.processString(std::string("@define $c #112233;\n"
                                                 "@define $w 12;\n"
                                                 "@define $f 12.5px;\n"
                                                 "Bar { background-color: $c; width: $w; "
                                                 "height: $f; }")));
    EXPECT_THAT(describeRules(parser),
                ElementsAre("L4 Bar { background-color=u:0xFF112233/6; width=i:12/0; "
                            "height=f:12.5/1 }"));
    EXPECT_THAT(parser.getMessages(), IsEmpty());
    StyleParser2::tPropertyValue value;
    // Constants are stored without the dollar sign: "c" is found and "$c" is not.
    ASSERT_TRUE(parser.getConstValueImpl("c", value));
    EXPECT_EQ(describeValue(value.value, value.eUnit), "u:0xFF112233/6");
    EXPECT_FALSE(parser.getConstValueImpl("$c", value));
}

TEST(StyleParser2Constants, UndefinedGiveIntegerZeroAndAMessage)
{
    StyleParser2 parser;
    ASSERT_TRUE(parser.processString(
        std::string("Bar { a: $d; }\n@define $d 1;\nLabel { background-color: $d; }")));
    EXPECT_THAT(describeRules(parser),
                ElementsAre("L1 Bar { a=i:0/0 }", "L3 Label { background-color=i:1/0 }"));
    EXPECT_THAT(describeMessages(parser), ElementsAre("1| use of undefined constant d"));
}

TEST(StyleParser2Constants, ARedefinitionKeepsTheFirst)
{
    StyleParser2 parser;
    ASSERT_TRUE(parser.processString(
        std::string("@define $c 1;\nBar { a: $c; }\n@define $c red;\nLabel { a: $c; }")));
    EXPECT_THAT(describeRules(parser), ElementsAre("L2 Bar { a=i:1/0 }", "L4 Label { a=i:1/0 }"));
    EXPECT_THAT(describeMessages(parser), ElementsAre("3| constant already defined"));
}

TEST(StyleParser2Imports, AMissingSheetFailsAndIsTriedAgain)
{
    // Without a sheet a text's imports are looked for in the current folder.
    const TemporaryTree tree;
    // Declared after the tree and so destroyed before it, while the folder is still there.
    const ScopedCurrentFolder current(tree.path());
    StyleParser2 parser;
    // Failed imports do not make processString fail, and the rule between them is kept. Both
    // spellings of the import reduce to the same name, x.css.
    ASSERT_TRUE(parser.processString(std::string("@import url('x.css');\n"
                                                 "Bar { a: 1; }\n"
                                                 "@import URL(\"x.css\")  ;")));
    EXPECT_THAT(describeRules(parser), ElementsAre("L2 Bar { a=i:1/0 }"));
    EXPECT_THAT(describeMessages(parser), ElementsAre("1| Failed to import stylesheet x.css",
                                                      "3| Failed to import stylesheet x.css"));
    // A name that failed is not recorded, which is what lets the second import be tried instead of
    // being refused as recursive.
    EXPECT_THAT(parser.getImportedNames(), IsEmpty());
    EXPECT_TRUE(parser.getCurrentFile().empty());
}

TEST(StyleParser2Imports, WithoutASheetComeFromBesideTheImportingFile)
{
    const TemporaryTree tree;
    tree.writeFile("sheets/main.css", "@import url('part.css');\nBar { a: 1; }\n");
    tree.writeFile("sheets/part.css", "Bar { b: 2; }\nBar { c }\n");
    // A decoy in the current folder: a look-up there instead of beside main.css would bring in the
    // property named wrong.
    tree.writeFile("part.css", "Bar { wrong: 3; }\n");
    const ScopedCurrentFolder current(tree.path());
    StyleParser2 parser;
    ASSERT_TRUE(parser.processFile(tree.path() / "sheets/main.css"));
    // Imported rules take the place of the import, ahead of the importer's own. Line numbers count
    // within each file, so L2 appears once for part.css and once for main.css.
    EXPECT_THAT(describeRules(parser),
                ElementsAre("L1 Bar { b=i:2/0 }", "L2 Bar { c=i:0/0 }", "L2 Bar { a=i:1/0 }"));
    // The imported sheet's messages are filed under its path.
    EXPECT_THAT(describeMessages(parser),
                ElementsAre((tree.path() / "sheets/part.css").string() + ":2| Expecting :"));
    // The file handed to processFile is listed too, not only what it imports.
    EXPECT_THAT(parser.getImportedNames(), ElementsAre("main.css", "part.css"));
}

TEST(StyleParser2Messages, ReachEverySinkInTheirLongForm)
{
    // The sinks hold references to these vectors, so the vectors are declared first and outlive
    // the handles.
    std::vector<std::string> collFirst;
    std::vector<std::string> collSecond;
    auto first = StyleSheetErrorsLogSource::addSink([&](std::string str)
                                                    { collFirst.push_back(std::move(str)); });
    auto second = StyleSheetErrorsLogSource::addSink([&](std::string str)
                                                     { collSecond.push_back(std::move(str)); });
    StyleParser2 parser;
    ASSERT_TRUE(parser.processString(std::string(11, '\n') + "Bar { a 1; }"));
    EXPECT_THAT(collFirst,
                ElementsAre("Stylesheet error: :12 - PARSER ERROR at line 12: Expecting :"));
    EXPECT_EQ(collSecond, collFirst);

    // A message added directly goes to the sinks with its text unchanged, without the "PARSER
    // ERROR at line" part that the parser puts before its own.
    parser.addErrorMessage("a.css", 3, "text");
    EXPECT_EQ(collFirst.back(), "Stylesheet error: a.css:3 - text");
    // Messages of one line keep their order.
    parser.addErrorMessage("a.css", 3, "again");
    EXPECT_THAT(describeMessages(parser),
                ElementsAre("12| Expecting :", "a.css:3: text", "a.css:3: again"));
}

} // namespace
