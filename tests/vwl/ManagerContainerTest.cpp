/*
 * Runs the manager container against files on disk and checks what it finds, what it keeps and
 * which texts it reports. A request joins the folder for its resource type with the name. Pictures
 * and fonts build on that look-up and are then shared between requests. One fixture works in a
 * skin folder under the current folder, the other with the search for it switched off, where the
 * app bundle and then the linked resources are tried. Taking the texts from the sink also empties
 * it, so each check sees only what was reported since the last one.
 */
#include "vwl/ManagerContainer.h"

#include "ResourceTestSupport.h"
#include "StyleLibraryFixture.h"
#include "TestWidgets.h"

#include "gp/Bundle.h"
#include "gp/Stream.h"
#include "ui-framework/FontEngine.h"
#include "ui-framework/Picture.h"
#include "vwl/Lib.h"
#include "vwl/Pane.h"

#include <boost/filesystem/operations.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vel::VWL;
using namespace Vel::VWL::TestSupport;
using ::testing::ElementsAre;
using Vel::UIA::Font;
using Vel::UIA::Picture;
using Vel::UIA::PictureProperties;
namespace fs = boost::filesystem;

namespace
{

const std::string kMissingText = "VWL::ManagerContainer::getResourceStream - can't find resource: ";
// The %s is filled in by bundleText, so the tests compare the whole text.
const std::string kBundleText = "VWL::ManagerContainer::getResourceStream - warning: can't load "
                                "resource %s from app bundle";
const std::string kLinkedText =
    "VWL::ManagerContainer::getStreamFromGPResources - can't load linked resource ";

std::string bundleText(const std::string& strName)
{
    std::string strText = kBundleText;
    return strText.replace(strText.find("%s"), 2, strName);
}

/// The library started with the skin search on and a folder "skin" in the current folder,
/// the test's own: the first request decides on that folder. A texts sink is registered.
class SkinInCurrentFolder : public StyleLibrary
{
protected:
    // Builds the path as the container writes it in its texts; the file need not exist.
    std::string skinPath(const std::string& strRelative) const
    {
        return (m_tree.path() / "skin" / strRelative).string();
    }
    // The base colour tells the files apart in later pixel checks: 0x00AA0000 reads back as
    // 0xFFAA0000 at the first pixel.
    void writePicture(const std::string& strName, int iWidth, int iHeight, std::uint32_t uBase)
    {
        m_tree.writeFile("skin/pictures/" + strName,
                         makePNG(iWidth, iHeight, distinctPixels(iWidth, iHeight, uBase)));
    }
};

TEST_F(SkinInCurrentFolder, TheLibraryOwnsOneContainer)
{
    EXPECT_EQ(Pane::getManagerContainer(), m_pContainer);
    EXPECT_EQ(Lib::getManagerContainer(), m_pContainer);
}

TEST_F(SkinInCurrentFolder, StreamsComeFromTheTypesFolderAndItsSubFolders)
{
    m_tree.writeFile("skin/stylesheets/sub/deep/Main.txt", "Bar { }\n");
    const auto spStream =
        m_pContainer->getResourceStream("sub/deep/Main.txt", ManagerContainer::eStyleSheet, true);
    ASSERT_NE(spStream, nullptr);
    // The first byte of "Bar" proves that the file itself was opened.
    EXPECT_EQ(spStream->readU8(), 'B');
    EXPECT_TRUE(m_sink.take().empty());

    // The name exists for style sheets only. A picture request looks in another folder and finds
    // nothing, and the last argument decides whether that is reported.
    EXPECT_EQ(m_pContainer->getResourceStream("Main.txt", ManagerContainer::ePicture, false),
              nullptr);
    EXPECT_TRUE(m_sink.take().empty());
    EXPECT_EQ(m_pContainer->getResourceStream("Main.txt", ManagerContainer::ePicture, true),
              nullptr);
    EXPECT_THAT(m_sink.take(), ElementsAre(kMissingText + skinPath("pictures/Main.txt")));
}

struct tRefusedName
{
    const char* pszName;
    // A std::string and not a plain pointer, because one of the names contains a NUL byte.
    std::string strName;
};

class RefusedNamesInSkinFolder : public SkinInCurrentFolder,
                                 public ::testing::WithParamInterface<tRefusedName>
{
};

// Each name, if it were opened as given, would reach a file the test made.
TEST_P(RefusedNamesInSkinFolder, AreMissingWithTheText)
{
    // One file above the skin and one above the pictures: a name that climbed one or two folders
    // would find something to open.
    m_tree.writeFile("secret.txt", "outside the skin");
    m_tree.writeFile("skin/secret.txt", "outside the pictures");
    m_tree.writeFile("skin/pictures/a.txt", "a");
    // The folder must exist, or "sub/../../secret.txt" would fail on the disk without the check of
    // the name being tested.
    m_tree.makeFolder("skin/pictures/sub");
    std::string strName = GetParam().strName;
    // The temporary folder is not known when the cases are registered, so its path replaces the
    // six characters of "<tree>" here.
    if (strName.starts_with("<tree>"))
        strName.replace(0, 6, m_tree.path().string());

    EXPECT_EQ(m_pContainer->getResourceStream(strName, ManagerContainer::ePicture, true), nullptr);
    // The text repeats the name as it was asked for, with its dots and any NUL byte.
    EXPECT_THAT(m_sink.take(), ElementsAre(kMissingText + skinPath("pictures/" + strName)));
    EXPECT_EQ(m_pContainer->getResourceStream(strName, ManagerContainer::ePicture, false), nullptr);
    EXPECT_TRUE(m_sink.take().empty());
}

// The length 10 counts five characters of "a.txt", the NUL and four of ".png". Without it the
// string would end at the NUL and be the name of an existing file.
INSTANTIATE_TEST_SUITE_P(Names, RefusedNamesInSkinFolder,
                         ::testing::Values(tRefusedName{"Empty", ""},
                                           tRefusedName{"Parent", "../secret.txt"},
                                           tRefusedName{"GrandParent", "../../secret.txt"},
                                           tRefusedName{"ParentInside", "sub/../../secret.txt"},
                                           tRefusedName{"ParentAlone", ".."},
                                           tRefusedName{"Absolute", "<tree>/secret.txt"},
                                           tRefusedName{"NulByte", std::string("a.txt\0.png", 10)}),
                         caseName<tRefusedName>);

// Only a path part that is exactly ".." leads out of the folder. Two dots within a longer part, or
// a single dot as a part, are allowed.
TEST_F(SkinInCurrentFolder, DotsInsideANameAreNoParentFolder)
{
    m_tree.writeFile("skin/pictures/..a/b..png", "x");
    EXPECT_NE(m_pContainer->getResourceStream("..a/./b..png", ManagerContainer::ePicture, true),
              nullptr);
    EXPECT_TRUE(m_sink.take().empty());
}

TEST_F(SkinInCurrentFolder, UnitFileAloneServesScaleTwoAsADoubledCopy)
{
    writePicture("b.png", 2, 3, 0x00AA0000);
    const LazyPicture picture = m_pContainer->getImage("b.png", PictureProperties());
    // Scale 2.0 is asked for first, so the unit file has to be loaded on the way to it.
    const Picture* pDoubled = picture.resolve(2.0f);
    ASSERT_NE(pDoubled, nullptr);
    // The missing "@2x" variant is not reported.
    EXPECT_TRUE(m_sink.take().empty());
    const Picture* pUnit = picture.resolve(1.0f);
    ASSERT_NE(pUnit, nullptr);
    ASSERT_EQ(pUnit->getWidth(), 2);
    ASSERT_EQ(pUnit->getHeight(), 3);
    EXPECT_EQ(pUnit->getPixel(1, 2), 0xFFAA0028u);
    ASSERT_EQ(pDoubled->getWidth(), 4);
    ASSERT_EQ(pDoubled->getHeight(), 6);
    // Each unit pixel covers a 2 by 2 block: (3, 5) of the doubled picture is compared with (1, 2)
    // of the unit.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pDoubled->getPixel(x, y), pUnit->getPixel(x / 2, y / 2));

    // Kept: gone from the disk, both scales still answer, and a new lazy picture of the same
    // file finds the manager's picture.
    fs::remove(m_tree.path() / "skin/pictures/b.png");
    EXPECT_EQ(picture.resolve(2.0f), pDoubled);
    EXPECT_EQ(picture.resolve(1.0f), pUnit);
    // A new lazy picture has kept nothing itself, so the same pointer can only come from the
    // manager.
    EXPECT_EQ(m_pContainer->getImage("b.png", PictureProperties()).resolve(1.0f), pUnit);
    EXPECT_TRUE(m_sink.take().empty());
}

TEST_F(SkinInCurrentFolder, HighResolutionVariantIsPreferred)
{
    writePicture("b.png", 2, 3, 0x00AA0000);
    writePicture("b@2x.png", 4, 6, 0x0000BB00);
    const LazyPicture picture = m_pContainer->getImage("b.png", PictureProperties());
    const Picture* pPicture = picture.resolve(2.0f);
    ASSERT_NE(pPicture, nullptr);
    // The two files have different base colours, so the first pixel tells which one was read: the
    // "@2x" file for 2.0, the plain one for 1.0.
    EXPECT_EQ(pPicture->getPixel(0, 0), 0xFF00BB00u);
    EXPECT_EQ(picture.resolve(1.0f)->getPixel(0, 0), 0xFFAA0000u);
}

TEST_F(SkinInCurrentFolder, MissingPictureIsReportedOncePerRequestAndTriedAgain)
{
    const LazyPicture picture = m_pContainer->getImage("late.png", PictureProperties());
    EXPECT_EQ(picture.resolve(2.0f), nullptr);
    // Scale 2.0 tries more than one file, but there is one text only, and it names the plain file.
    EXPECT_THAT(m_sink.take(), ElementsAre(kMissingText + skinPath("pictures/late.png")));
    EXPECT_EQ(picture.resolve(1.0f), nullptr);
    EXPECT_THAT(m_sink.take(), ElementsAre(kMissingText + skinPath("pictures/late.png")));

    writePicture("late.png", 1, 1, 0x00123400);
    // The earlier failures were not kept, so the same lazy picture finds the file as soon as it
    // exists.
    const Picture* pPicture = picture.resolve(1.0f);
    ASSERT_NE(pPicture, nullptr);
    EXPECT_EQ(pPicture->getPixel(0, 0), 0xFF123400u);
    EXPECT_TRUE(m_sink.take().empty());
}

TEST_F(SkinInCurrentFolder, UndecodableFileGivesNoPictureAndNoText)
{
    // The file is found, so the text about a missing resource does not apply, and the failed
    // decoding adds none of its own.
    m_tree.writeFile("skin/pictures/bad.png", "junk");
    EXPECT_EQ(m_pContainer->getImage("bad.png", PictureProperties()).resolve(1.0f), nullptr);
    EXPECT_TRUE(m_sink.take().empty());
}

// The four borders all differ, so that mixed-up sides are noticed: a border of 1 gives top 1,
// bottom 2, left 3 and right 4.
PictureProperties makeProperties(int iBorder, bool bAlpha)
{
    PictureProperties properties;
    properties.setFixedTop(iBorder);
    properties.setFixedBottom(iBorder + 1);
    properties.setFixedLeft(iBorder + 2);
    properties.setFixedRight(iBorder + 3);
    properties.setAlphaChannel(bAlpha);
    return properties;
}

// Borders are stored in the picture itself, so requests with different borders cannot share one.
// The alpha property does not separate them: the third request gets the first one's picture.
TEST_F(SkinInCurrentFolder, OtherBordersAreCachedApartOtherAlphaTogether)
{
    writePicture("b.png", 8, 8, 0x00AA0000);
    const Picture* pFirst = m_pContainer->getImage("b.png", makeProperties(1, false)).resolve(1.0f);
    const Picture* pOther = m_pContainer->getImage("b.png", makeProperties(2, false)).resolve(1.0f);
    const Picture* pAlpha = m_pContainer->getImage("b.png", makeProperties(1, true)).resolve(1.0f);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pOther, nullptr);
    EXPECT_NE(pFirst, pOther);
    EXPECT_EQ(pAlpha, pFirst);
    EXPECT_EQ(pFirst->getFixedTop(), 1);
    EXPECT_EQ(pFirst->getFixedRight(), 4);
    EXPECT_EQ(pOther->getFixedTop(), 2);
    EXPECT_EQ(pOther->getFixedRight(), 5);
    // The reader's alpha flag stays: the file is opaque.
    EXPECT_FALSE(pAlpha->hasAlphaChannel());
}

TEST_F(SkinInCurrentFolder, ScalesSharingTheHighResolutionFileKeepTheirOwnBorders)
{
    writePicture("b@2x.png", 16, 16, 0x0000BB00);
    const PictureProperties properties = makeProperties(10, false);
    const Picture* pAtOneAndHalf = m_pContainer->getImage("b.png", properties).resolve(1.5f);
    const Picture* pAtTwo = m_pContainer->getImage("b.png", properties).resolve(2.0f);
    ASSERT_NE(pAtOneAndHalf, nullptr);
    ASSERT_NE(pAtTwo, nullptr);
    EXPECT_EQ(pAtOneAndHalf->getFixedTop(), 15);
    EXPECT_EQ(pAtOneAndHalf->getFixedLeft(), 18);
    EXPECT_EQ(pAtTwo->getFixedTop(), 20);
    EXPECT_EQ(pAtTwo->getFixedRight(), 26);
}

TEST_F(SkinInCurrentFolder, PropertiesAreAppliedToTheLoadedPicture)
{
    // Two frames of 4 × 4: the first wholly transparent, the second opaque.
    std::vector<std::uint32_t> collPixels(8 * 4, 0x00000000u);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x)
            collPixels[std::size_t(y * 8 + x)] = 0xFF336699u;
    m_tree.writeFile("skin/pictures/strip.png", makePNG(8, 4, collPixels));
    PictureProperties properties;
    properties.setAnimationOrientation(PictureProperties::eHorizontal);
    properties.setNumAnimations(2);
    properties.setVertResizable(true);
    properties.setHorzResizable(true);
    const Picture* pPicture = m_pContainer->getImage("strip.png", properties).resolve(1.0f);
    ASSERT_NE(pPicture, nullptr);
    EXPECT_TRUE(pPicture->isHorizontalAnimation());
    EXPECT_EQ(pPicture->getNumAnimations(), 2u);
    // The width of 8 is divided among two frames side by side.
    EXPECT_EQ(pPicture->getAnimationWidth(), 4);
    EXPECT_EQ(pPicture->getResizableBits(), 3u);
    // The empty-area flags are made for the frames as the properties lay them out.
    ASSERT_EQ(pPicture->getEmptyAreaFlags().size(), 2u);
    // All nine flag bits are set for the transparent frame. Flags worked out before the frames
    // were laid out would have covered the whole strip, opaque half included.
    EXPECT_EQ(pPicture->getEmptyAreaFlags()[0], 511u);
    EXPECT_EQ(pPicture->getEmptyAreaFlags()[1] & 0x10u, 0u);
}

// Asks for a font by file name at 12 pixels; the other fields keep their defaults.
Font::CreateData namedFont(const std::string& strName)
{
    Font::CreateData data;
    data.strName = strName;
    data.iPixelSize = 12;
    return data;
}

TEST_F(SkinInCurrentFolder, MissingFontFileIsNullAndTriedAgain)
{
    const Font::CreateData data = namedFont("later.ttf");
    EXPECT_EQ(m_pContainer->getFont(data), nullptr);
    EXPECT_THAT(m_sink.take(), ElementsAre(kMissingText + skinPath("fonts/later.ttf")));
    // The second request reports the text again, so the null result was not kept.
    EXPECT_EQ(m_pContainer->getFont(data), nullptr);
    EXPECT_THAT(m_sink.take(), ElementsAre(kMissingText + skinPath("fonts/later.ttf")));

    m_tree.writeFile("skin/fonts/later.ttf", defaultFontBytes());
    Font* pFont = m_pContainer->getFont(data);
    ASSERT_NE(pFont, nullptr);
    EXPECT_EQ(pFont->getRenderCacheCount(), 1u);
    // Once loaded, the font is kept and the same object is handed out.
    EXPECT_EQ(m_pContainer->getFont(data), pFont);
    EXPECT_TRUE(m_sink.take().empty());
}

TEST_F(SkinInCurrentFolder, FontsByResourceIdAreSharedWhateverTheEngine)
{
    const Font::CreateData& defaults = m_pContainer->getDefaultFontData();
    // Both calls return the same object, so a reference to the default data can be held.
    EXPECT_EQ(&m_pContainer->getDefaultFontData(), &defaults);
    EXPECT_EQ(defaults.strName, "");
    EXPECT_EQ(defaults.iResourceId, 1);
    EXPECT_EQ(defaults.iPixelSize, 12);
    EXPECT_EQ(defaults.uOptions, 0u);
    EXPECT_EQ(defaults.pEngine, Vel::UIA::getSystemFontEngine().handle());

    Font* pFont = m_pContainer->getFont(defaults);
    ASSERT_NE(pFont, nullptr);
    EXPECT_EQ(pFont->getRenderCacheCount(), 1u);
    Font::CreateData otherEngine = defaults;
    // Only the engine differs, and the same font comes back: the engine is not part of what fonts
    // are looked up by. The pixel size is, as 13 instead of 12 gives another font.
    otherEngine.pEngine = nullptr;
    EXPECT_EQ(m_pContainer->getFont(otherEngine), pFont);
    Font::CreateData larger = defaults;
    larger.iPixelSize = 13;
    EXPECT_NE(m_pContainer->getFont(larger), pFont);
    // Found by id: the skin's fonts folder is not read.
    EXPECT_TRUE(m_sink.take().empty());
}

/// The library started with the skin search off: the program's resources folder, then the
/// resources linked into test_vwl.
class LinkedResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Lib::init());
        m_pContainer = ManagerContainer::get();
    }
    // One test switches the skin search on. As the setting outlives the library, it is switched
    // off again for the tests that follow.
    void TearDown() override
    {
        Lib::deInit();
        Lib::setSearchSkinDirectory(false);
    }

    // Belongs to the library and is gone after deInit.
    ManagerContainer* m_pContainer = nullptr;
    // As a member it exists before SetUp starts the library and lasts until after TearDown has
    // stopped it.
    TextSink m_sink;
};

TEST_F(LinkedResources, BundleIsTriedFirst)
{
    const auto spStream =
        m_pContainer->getResourceStream("vwl-linked.txt", ManagerContainer::eStyleSheet, true);
    ASSERT_NE(spStream, nullptr);
    EXPECT_EQ(spStream->readU8(), 'l');
    // The resource is found, yet the bundle's warning is there: the bundle was asked first and had
    // nothing.
    EXPECT_THAT(m_sink.take(), ElementsAre(bundleText("vwl-linked.txt")));
}

TEST_F(LinkedResources, LocationIsDecidedOnce)
{
    // This first request fixes where resources are looked for.
    ASSERT_NE(
        m_pContainer->getResourceStream("vwl-linked.txt", ManagerContainer::eStyleSheet, false),
        nullptr);
    // A skin folder that would now be chosen is not looked at.
    TemporaryTree tree;
    tree.writeFile("skin/stylesheets/vwl-linked.txt", "skin copy\n");
    // Declared after the tree, so the current folder is restored before the tree is destroyed.
    const ScopedCurrentFolder current(tree.path());
    Lib::setSearchSkinDirectory(true);
    const auto spStream =
        m_pContainer->getResourceStream("vwl-linked.txt", ManagerContainer::eStyleSheet, false);
    ASSERT_NE(spStream, nullptr);
    // The linked text begins with "l" and the skin's copy with "s", so the first byte tells which
    // one was read.
    EXPECT_EQ(spStream->readU8(), 'l');
}

// The linked look-up reads a terminated name: cut at the NUL, the name would be found.
TEST_F(LinkedResources, NameWithANulByteIsMissingWithBothTexts)
{
    // The 16 characters are the 14 of the linked name, the NUL and one more. The explicit length
    // keeps the part after the NUL.
    const std::string strName("vwl-linked.txt\0x", 16);
    EXPECT_EQ(m_pContainer->getResourceStream(strName, ManagerContainer::eStyleSheet, true),
              nullptr);
    // Bundle and linked resources each report the failure, in the order they are tried, and both
    // texts carry the whole name.
    EXPECT_THAT(m_sink.take(), ElementsAre(bundleText(strName), kLinkedText + strName));
}

} // namespace
