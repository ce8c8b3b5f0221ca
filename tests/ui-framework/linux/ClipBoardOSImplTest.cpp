// The clipboard on GTK against another X client, xclip: what we offer and what we read.
#include "ChildProcess.h"
#include "gp/linux/GLibRef.h"
#include "support/VirtualDisplay.h"
#include "ui-framework/ClipBoard.h"
#include "ui-framework/FileListClipBoardFormat.h"
#include "ui-framework/InternalClipBoardFormat.h"
#include "ui-framework/TextClipBoardFormat.h"
#include "ui-framework/linux/ClipboardExchangeData.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

using namespace Vel::UIA;
using namespace std::chrono_literals;
using Vel::Test::ChildProcess;
using Vel::Test::VirtualDisplay;

namespace
{

bool hasXclip()
{
    // The found path is allocated by GLib, and the owner frees it on return.
    const Vel::GP::DETAIL::UniqueGMemory<gchar> upPath(g_find_program_in_path("xclip"));
    return upPath != nullptr;
}

class ClipBoardOSImplTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!VirtualDisplay::isAvailable() || !hasXclip())
            GTEST_SKIP() << "needs Xvfb, xdotool and xclip";
        ASSERT_TRUE(VirtualDisplay::startGtk()) << VirtualDisplay::getError();
    }

    static GtkClipboard* clipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

    /// What xclip reads from the clipboard as `strTarget`; our main loop serves it.
    static std::string readWithXclip(const std::string& strTarget)
    {
        // The run keeps our main loop going while xclip waits; without it GTK could not answer the
        // request for data this process owns.
        return ChildProcess::run({"xclip", "-o", "-selection", "clipboard", "-t", strTarget});
    }

    /// xclip offers the bytes as `strTarget` until it ends; answers once it owns the
    /// clipboard.
    std::unique_ptr<ChildProcess> offerWithXclip(const std::string& strTarget,
                                                 const std::string& strBytes)
    {
        // An offer of our own would answer for the target before xclip took over.
        gtk_clipboard_clear(clipboard());
        // With -quiet xclip stays in the foreground, so the process held here is the one that owns
        // the clipboard, and destroying the object ends the offer.
        auto upXclip = std::make_unique<ChildProcess>(
            std::vector<std::string>{"xclip", "-i", "-quiet", "-selection", "clipboard", "-t",
                                     strTarget},
            strBytes);
        EXPECT_TRUE(upXclip->isStarted());
        const ClipBoardFormatHandle target(strTarget);
        // Starting xclip does not mean that it owns the clipboard yet, so the target is asked for
        // until it appears.
        EXPECT_TRUE(VirtualDisplay::pumpUntil(
            [&] { return GTK::ClipboardExchangeData(clipboard()).containsFormat(target); }, 20s))
            << "xclip never took the clipboard";
        // The caller must keep the result for as long as it reads: dropping it stops xclip.
        return upXclip;
    }
};

} // namespace

TEST_F(ClipBoardOSImplTest, OurTextIsOfferedUnderTheTextTargetsAndReadAsUTF8)
{
    TextClipBoardFormat text;
    // The bytes are UTF-8, two for the accented e and three for the euro sign, so a conversion to
    // a narrower encoding on the way would show in the comparisons below.
    text.setValue("h\xC3\xA9llo \xE2\x82\xAC");
    ASSERT_TRUE(ClipBoard::setFormat(text));
    const std::string strTargets = readWithXclip("TARGETS");
    std::cout << "offered for text:\n" << strTargets;
    for (const char* pszTarget : {"UTF8_STRING", "text/plain;charset=utf-8", "STRING"})
        EXPECT_NE(strTargets.find(pszTarget), std::string::npos) << pszTarget;
    // The same bytes are expected under both Unicode targets; for STRING only the offer is
    // checked, not its content.
    EXPECT_EQ(readWithXclip("UTF8_STRING"), "h\xC3\xA9llo \xE2\x82\xAC");
    EXPECT_EQ(readWithXclip("text/plain;charset=utf-8"), "h\xC3\xA9llo \xE2\x82\xAC");

    // This read starts and ends in our own process, where no other client is involved.
    TextClipBoardFormat readBack;
    ASSERT_TRUE(ClipBoard::getFormat(readBack)) << "our own offer, read back";
    EXPECT_EQ(readBack.getValue(), "h\xC3\xA9llo \xE2\x82\xAC");
}

TEST_F(ClipBoardOSImplTest, OurFileListIsOfferedAsAURIList)
{
    ASSERT_TRUE(ClipBoard::setFormat(FileListClipBoardFormat({"/tmp/a b", "/tmp/c"})));
    const std::string strTargets = readWithXclip("TARGETS");
    std::cout << "offered for a file list:\n" << strTargets;
    EXPECT_NE(strTargets.find("text/uri-list"), std::string::npos);
    // The space in the first path becomes %20, and each entry, the last one included, ends with CR
    // LF.
    EXPECT_EQ(readWithXclip("text/uri-list"), "file:///tmp/a%20b\r\nfile:///tmp/c\r\n");
    TextClipBoardFormat text;
    EXPECT_FALSE(ClipBoard::getFormat(text)) << "a file list is no text";
}

TEST_F(ClipBoardOSImplTest, TheirCrLfTextIsReadWithCrAlone)
{
    const auto upXclip = offerWithXclip("UTF8_STRING", "a\r\nb");
    TextClipBoardFormat text;
    ASSERT_TRUE(ClipBoard::getFormat(text));
    // The four bytes a, CR, LF, b give three UTF-16 units: the pair shrinks to a single CR.
    EXPECT_EQ(text.getText(), u"a\rb");
}

TEST_F(ClipBoardOSImplTest, AUTF8StringOnlyOfferIsText)
{
    const auto upXclip = offerWithXclip("UTF8_STRING", "plain \xC3\xA9");
    const std::string strTargets = readWithXclip("TARGETS");
    std::cout << "xclip offers:\n" << strTargets;
    // Confirms the premise: with no text/plain on offer, the text found below can only have come
    // through UTF8_STRING.
    EXPECT_EQ(strTargets.find("text/plain"), std::string::npos) << "UTF8_STRING alone";
    GTK::ClipboardExchangeData data(clipboard());
    EXPECT_TRUE(data.containsFormat(s_TextClipboardFormat_UIA));
    EXPECT_FALSE(data.containsFormat(s_FileListClipboardFormat_UIA));
    TextClipBoardFormat text;
    ASSERT_TRUE(ClipBoard::getFormat(text));
    EXPECT_EQ(text.getValue(), "plain \xC3\xA9");
}

// The list mixes an escaped space with a comment line: %20 must come back as a space, and the line
// starting with # must give no path.
TEST_F(ClipBoardOSImplTest, TheirURIListGivesItsPathsInOrder)
{
    const auto upXclip =
        offerWithXclip("text/uri-list", "file:///tmp/a%20b\r\n# a comment\r\nfile:///tmp/c\r\n");
    FileListClipBoardFormat files;
    ASSERT_TRUE(ClipBoard::getFormat(files));
    EXPECT_EQ(files.getFiles(), (std::vector<boost::filesystem::path>{"/tmp/a b", "/tmp/c"}));
}

// Another client can offer any target name, including the one used for data that is meaningful
// only inside this process. Such an offer must not be read as pointers.
TEST_F(ClipBoardOSImplTest, AnInProcessNameTheyOfferIsNoInProcessData)
{
    // Sixteen bytes that would be two pointers into this process.
    InternalClipBoardFormat format;
    const void* pointers[2] = {&format, &format};
    // The string is built with an explicit length, as the pointer bytes may contain zeros that
    // would cut it short.
    const auto upXclip =
        offerWithXclip(InternalClipBoardFormat::FormatHandle().getName(),
                       std::string(reinterpret_cast<const char*>(pointers), sizeof pointers));
    GTK::ClipboardExchangeData data(clipboard());
    // The name is present on the clipboard, so the refusal below does not come from a missing
    // target.
    EXPECT_TRUE(data.containsFormat(InternalClipBoardFormat::FormatHandle()));
    EXPECT_FALSE(ClipBoard::getFormat(format));
    EXPECT_EQ(format.getData(), nullptr);
    EXPECT_EQ(format.getSourceWindow(), nullptr);
}

// Reading the clipboard runs the main loop while it waits, so other callbacks can ask for the
// clipboard in the middle. That nested read must fail at once and leave the outer one intact.
TEST_F(ClipBoardOSImplTest, AReadFromInsideGtksWaitAnswersFalse)
{
    const auto upXclip = offerWithXclip("UTF8_STRING", "outer");
    struct tInner
    {
        // Both start as the opposite of what is expected, so a callback that never ran cannot pass
        // for a refused read.
        bool bRan = false;
        bool bFound = true;
    } inner;
    // Ahead of GDK's events: it runs in the wait's first iteration, before xclip's answer.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer pInner) -> gboolean
        {
            auto* p = static_cast<tInner*>(pInner);
            p->bRan = true;
            TextClipBoardFormat text;
            p->bFound = ClipBoard::getFormat(text);
            // Runs once only; the source points at a local of this test and must not stay behind.
            return G_SOURCE_REMOVE;
        },
        &inner, nullptr);
    TextClipBoardFormat text;
    // The wait inside this call is what dispatches the idle callback, before the answer from xclip
    // arrives.
    ASSERT_TRUE(ClipBoard::getFormat(text));
    EXPECT_EQ(text.getValue(), "outer");
    ASSERT_TRUE(inner.bRan) << "the wait ran no main loop";
    EXPECT_FALSE(inner.bFound);
}
