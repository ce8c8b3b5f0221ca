// Format identifiers, the raw forms of the three formats and the platforms' reading rule.
#include "ui-framework/ClipBoardFormatHandle.h"
#include "ui-framework/FileListClipBoardFormat.h"
#include "ui-framework/InternalClipBoardFormat.h"
#include "ui-framework/TextClipBoardFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Vel::UIA;
using Block = ClipBoardFormat::Block;

namespace
{

// Copies the units in the machine's own byte order and adds no terminator, so "abc" gives 6 bytes.
Block unitsOf(const std::u16string& strText)
{
    Block block(strText.size() * 2);
    std::memcpy(block.data(), strText.data(), block.size());
    return block;
}

Block bytesOf(const std::string& strText)
{
    return Block(strText.begin(), strText.end());
}

struct tTextCase
{
    const char* pszName;
    Block bytes;
    std::u16string strExpected;
};

} // namespace

TEST(ClipBoardFormatHandle, FlavourAndEqualityGoByTheNameNotByWhereItCameFrom)
{
    // Made at run time, so no pointer can be shared with the constants.
    const std::string strPrefix(std::string("velmora") + ".");
    const ClipBoardFormatHandle text(strPrefix + "unicodetext");
    const ClipBoardFormatHandle files(strPrefix + "filelist");
    EXPECT_EQ(text, s_TextClipboardFormat_UIA);
    EXPECT_EQ(flavorFromFormatHandle(text), eClipBoardFlavorText);
    EXPECT_EQ(files, s_FileListClipboardFormat_UIA);
    EXPECT_EQ(flavorFromFormatHandle(files), eClipBoardFlavorFileList);
    EXPECT_EQ(flavorFromFormatHandle(s_InternalClipboardFormat_UIA), eClipBoardFlavorInProcess);
    // Any name that begins with the prefix counts as in-process unless it is one of the known
    // names above. "other.velmora.x" contains the word but does not begin with it, so it falls
    // under other.
    EXPECT_EQ(flavorFromFormatType("velmora.anything"), eClipBoardFlavorInProcess);
    EXPECT_EQ(flavorFromFormatType("other.velmora.x"), eClipBoardFlavorOther);
    EXPECT_EQ(flavorFromFormatType("text/plain"), eClipBoardFlavorOther);
}

TEST(ClipBoardFormatHandle, InProcessNameIsThePrefixAndAFreshUUID)
{
    const std::string& strName = s_InternalClipboardFormat_UIA.getName();
    // 36 is the length of a UUID in text form: 32 hex digits and 4 hyphens.
    ASSERT_EQ(strName.size(), s_stdFormatPrefix.size() + 36);
    EXPECT_TRUE(strName.starts_with(s_stdFormatPrefix));
    EXPECT_NE(strName, "velmora.00000000-0000-0000-0000-000000000000");
    // Index 14 of the UUID text is the version digit: 8 digits, a hyphen, 4 digits and another
    // hyphen come before it.
    EXPECT_EQ(strName[s_stdFormatPrefix.size() + 14], '4') << "a version 4 UUID";
}

TEST(TextClipBoardFormat, RawReadsStopAtAZeroUnitDropAnOddByteAndNormalise)
{
    // Six bytes for "abc" and one more make 7, so the last byte is half a unit and must be
    // dropped.
    Block oddBlock = unitsOf(u"abc");
    oddBlock.push_back('d');
    // The texts with a zero unit inside are built with an explicit length, because a string made
    // from the bare literal would end at the zero and never test the cut.
    const tTextCase cases[] = {
        {"SevenBytes", oddBlock, u"abc"},
        {"ZeroUnitInside", unitsOf(std::u16string(u"ab\0cd", 5)), u"ab"},
        {"LeadingZeroUnit", unitsOf(std::u16string(u"\0ab", 3)), u""},
        {"OneByte", Block{'a'}, u""},
        {"CrLfBecomesCr", unitsOf(u"a\r\nb\r\n"), u"a\rb\r"},
        {"LoneLfKept", unitsOf(u"a\nb\r"), u"a\nb\r"},
        {"CrCrLf", unitsOf(u"\r\r\n"), u"\r\r"},
        {"LeadingByteOrderMark", unitsOf(u"\uFEFFab"), u"ab"},
        {"InnerByteOrderMarkKept", unitsOf(u"a\uFEFF"), u"a\uFEFF"},
        {"Surrogates", unitsOf(u"\U0001F600"), u"\U0001F600"},
    };
    for (const tTextCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Starting with a text shows that each read replaces it, even in the cases that expect an
        // empty result.
        TextClipBoardFormat format(u"old");
        // Read from an odd address too: the platform's blocks need not be aligned.
        std::vector<std::uint8_t> shifted(c.bytes.size() + 1);
        std::memcpy(shifted.data() + 1, c.bytes.data(), c.bytes.size());
        // The extra byte in front moves the data off its alignment and also keeps the pointer
        // valid for an empty block. A reader that treated it as an array of 16-bit units would be
        // relying on alignment it does not have.
        EXPECT_TRUE(format.readRawData(shifted.data() + 1, c.bytes.size()));
        EXPECT_EQ(format.getText(), c.strExpected);
    }
}

TEST(TextClipBoardFormat, WritesTwoBytesPerUnitWithoutTerminator)
{
    TextClipBoardFormat format;
    // Three bytes of UTF-8 become two UTF-16 units, hence the raw size of 4.
    format.setValue("h\xC3\xA9");
    EXPECT_EQ(format.getRawDataSize(), 4u);
    std::vector<Block> collBlocks;
    ClipBoardFormat::IOContext context(&collBlocks);
    ASSERT_TRUE(format.writeToContext(context));
    ASSERT_EQ(collBlocks.size(), 1u);
    EXPECT_EQ(collBlocks[0], unitsOf(u"h\u00E9"));

    // A context made without a block list has nowhere to write, so the write reports failure.
    ClipBoardFormat::IOContext noList;
    EXPECT_FALSE(format.writeToContext(noList));

    TextClipBoardFormat readBack;
    ASSERT_TRUE(readBack.addItemsFromBlocks(collBlocks));
    EXPECT_EQ(readBack.getValue(), "h\xC3\xA9");
}

TEST(TextClipBoardFormat, ReadingTakesTheFirstNonEmptyBlockOnly)
{
    TextClipBoardFormat format;
    // The empty block is passed over, "one" is taken and "two" is ignored. When every block is
    // empty, as in the second call, the read fails.
    EXPECT_TRUE(format.addItemsFromBlocks({Block{}, unitsOf(u"one"), unitsOf(u"two")}));
    EXPECT_EQ(format.getText(), u"one");
    EXPECT_FALSE(format.addItemsFromBlocks({Block{}}));
}

namespace
{
struct tEntryCase
{
    const char* pszName;
    const char* pszURI;
    std::vector<std::string> collExpected;
};
} // namespace

TEST(FileListClipBoardFormat, EntriesBecomeLocalPathsOrAreSkipped)
{
    // A path is accepted only from a file URI with an empty host or localhost and an absolute
    // path. Escapes are decoded and must give valid UTF-8 without a zero byte, while a query or
    // fragment is cut off. Anything else yields no path instead of an error.
    const tEntryCase cases[] = {
        {"EscapedSpace", "file:///tmp/a%20b", {"/tmp/a b"}},
        {"ValidUTF8", "file:///tmp/%E2%82%AC", {"/tmp/\xE2\x82\xAC"}},
        {"InvalidUTF8", "file:///tmp/%C3%28", {}},
        {"RawInvalidUTF8", "file:///tmp/\xC3(", {}},
        {"HttpURI", "http://example.org/a.txt", {}},
        {"LocalHost", "file://localhost/etc/x", {"/etc/x"}},
        {"OtherHost", "file://server/etc/x", {}},
        {"ShortForm", "file:/etc/x", {"/etc/x"}},
        {"UpperCaseScheme", "FILE:///etc/x", {"/etc/x"}},
        {"PlusStaysPlus", "file:///a+b", {"/a+b"}},
        {"EscapedZeroByte", "file:///a%00b", {}},
        {"BrokenEscape", "file:///a%2", {}},
        {"BrokenEscapeDigits", "file:///a%zz", {}},
        {"RelativePath", "file:a", {}},
        {"QueryAndFragmentCut", "file:///a?b#c", {"/a"}},
        {"PlainPath", "/etc/x", {}},
        {"Empty", "", {}},
    };
    for (const tEntryCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        FileListClipBoardFormat format;
        EXPECT_TRUE(format.addItemFromDataBytes(c.pszURI, std::strlen(c.pszURI)))
            << "an entry never fails the read";
        std::vector<std::string> collPaths;
        for (const auto& path : format.getFiles())
            collPaths.push_back(path.string());
        EXPECT_EQ(collPaths, c.collExpected);
    }
}

TEST(FileListClipBoardFormat, WritesOneEscapedURIPerPathAndReadsThemBackInOrder)
{
    // The percent sign in the second path has to be escaped itself, as %25, or reading it back
    // would take it for the start of an escape.
    const FileListClipBoardFormat format({"/tmp/a b", "/tmp/\xE2\x82\xAC%", "//x/y"});
    std::vector<Block> collBlocks;
    ClipBoardFormat::IOContext context(&collBlocks);
    ASSERT_TRUE(format.writeToContext(context));
    ASSERT_EQ(collBlocks.size(), 3u);
    EXPECT_EQ(collBlocks[0], bytesOf("file:///tmp/a%20b"));
    EXPECT_EQ(collBlocks[1], bytesOf("file:///tmp/%E2%82%AC%25"));
    EXPECT_EQ(collBlocks[2], bytesOf("file:////x/y")) << "a leading double slash is a path";

    FileListClipBoardFormat readBack;
    // An entry that is skipped still counts as a read.
    collBlocks.insert(collBlocks.begin() + 1, bytesOf("http://example.org/"));
    // The foreign entry now sits between the first and second path, so equality with the written
    // list shows that it is skipped without disturbing the order.
    ASSERT_TRUE(readBack.addItemsFromBlocks(collBlocks));
    EXPECT_EQ(readBack.getFiles(), format.getFiles());

    ClipBoardFormat::IOContext noList;
    EXPECT_FALSE(format.writeToContext(noList));
}

TEST(FileListClipBoardFormat, RelativePathsAreWrittenAbsolute)
{
    // The path is resolved against the directory the test runs in, which is not known here, so
    // only the start and the end of the URI are checked.
    const std::string strURI = FileListClipBoardFormat::fileURIFromPath("rel");
    EXPECT_TRUE(strURI.starts_with("file:///")) << strURI;
    EXPECT_TRUE(strURI.ends_with("/rel")) << strURI;
}

TEST(InternalClipBoardFormat, BytesOfNoRunningDragGiveNoData)
{
    InternalClipBoardFormat format;
    EXPECT_EQ(format.getRawDataSize(), 16u);
    EXPECT_EQ(&format.getHandle(), &InternalClipBoardFormat::FormatHandle());
    // Whatever they hold, even what looks like two pointers of this process.
    const void* pointers[2] = {&format, &format};
    // The bytes have the expected size where a pointer takes 8 bytes, so the refusal cannot come
    // from the length, and neither address may be taken over into the format.
    EXPECT_FALSE(format.readRawData(pointers, sizeof pointers));
    EXPECT_EQ(format.getData(), nullptr);
    EXPECT_EQ(format.getSourceWindow(), nullptr);
    const Block zeros(16);
    EXPECT_FALSE(format.readRawData(zeros.data(), zeros.size()));
    // One byte short of the raw size of 16, so this block is refused as well.
    EXPECT_FALSE(format.readRawData(zeros.data(), 15));
    EXPECT_FALSE(format.addItemsFromBlocks({zeros}));
}
