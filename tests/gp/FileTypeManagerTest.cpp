/*
 * Pins down the standard types and groups of the FileTypeManager registry, what may still be added
 * after init, and that deInit followed by init gives the same registry again. The registry is
 * static, so the fixture brings it up before each test and takes it down afterwards; an extension
 * added by one test is thus gone for the next. Entries are compared by pointer where identity
 * matters. Across a deInit they are compared as text, because the old pointers must not be used
 * any more.
 */
#include "gp/FileTypeManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Vel::GP::FileTypeDescr;
using Vel::GP::FileTypeGroupDescr;
using Vel::GP::FileTypeMacMagic;
using Vel::GP::FileTypeManager;

class FileTypeManagerTest : public ::testing::Test
{
protected:
    // A fatal failure here makes the framework skip the test body, so the tests can rely on a
    // registry that is up.
    void SetUp() override { ASSERT_TRUE(FileTypeManager::init()); }
    void TearDown() override { FileTypeManager::deInit(); }
};

// Keeps the order in which the group lists its types. The group is dereferenced unchecked, so
// callers must pass one that exists.
std::vector<std::string> typeNames(const FileTypeGroupDescr* pGroup)
{
    std::vector<std::string> names;
    for (const FileTypeDescr* pType : pGroup->getFileTypes())
        names.push_back(pType->getName());
    return names;
}

// Everything the registry answers about the standard table, as text.
std::vector<std::string> snapshot()
{
    // Everything is copied into strings, so the result stays usable after deInit. Type 3 begins as
    // "WAV File|WAV Files|WAV File|wav,1463899717,", the number being the code "WAVE" in decimal.
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < FileTypeManager::kStdTypeCount; ++i)
    {
        const FileTypeDescr* pType = FileTypeManager::getStdType(i);
        // A missing entry gets a line of its own, which keeps the later lines in place and makes
        // the gap show up in a comparison.
        if (!pType)
        {
            lines.push_back("type " + std::to_string(i) + " missing");
            continue;
        }
        std::string strLine = pType->getName() + "|" + pType->getPluralName() + "|" +
                              pType->getGroup()->getName() + "|";
        for (const std::string& strExtension : pType->getExtensions())
            strLine += strExtension + ",";
        for (const FileTypeMacMagic& code : pType->getMacMagics())
            strLine += std::to_string(code.value()) + ",";
        lines.push_back(strLine);
    }
    for (int i = 0; i < static_cast<int>(FileTypeManager::kStdGroupCount); ++i)
    {
        const FileTypeGroupDescr* pGroup =
            FileTypeManager::getStdGroup(static_cast<FileTypeManager::eStdGroupType>(i));
        // A missing group is written out for the same reason as a missing type, and its list of
        // types is then not asked for.
        std::string strLine =
            pGroup ? pGroup->getName() + "|" + pGroup->getPluralName() + "|" : "group missing";
        if (pGroup)
            for (const std::string& strName : typeNames(pGroup))
                strLine += strName + ",";
        lines.push_back(strLine);
    }
    return lines;
}

// The row number is the index passed to getStdType, so the order of the table is checked too.
// Other tests depend on it when they ask for types 3, 4, 5 or 10.
TEST_F(FileTypeManagerTest, StandardTypes)
{
    struct Expected
    {
        const char* pszName;
        const char* pszPluralName;
        std::vector<std::string> extensions;
        std::vector<FileTypeMacMagic> codes;
    };
    const Expected table[] = {
        {"Unknown", "All Files", {"*"}, {"????"}},
        {"Directory", "Directories", {"*"}, {"????"}},
        {"Volume", "Volumes", {"*"}, {"????"}},
        {"WAV File", "WAV Files", {"wav"}, {"WAVE", "WAV ", ".WAV"}},
        {"AIFF File", "AIFF Files", {"aif", "aiff"}, {"AIFF"}},
        {"SD2 File", "SD2 Files", {"sd2"}, {"Sd2f"}},
        {"MIDI File", "MIDI Files", {"mid"}, {"Midi"}},
        {"Executable File", "Executable Files", {"app"}, {"APPL"}},
        {"Dynamic Link Library", "Dynamic Link Libraries", {"dylib"}, {"BNDL", "aPcs"}},
        {"GIF File", "GIF Files", {"gif"}, {"GIF "}},
        {"Bitmap File", "Bitmap Files", {"bmp"}, {"BMPf"}},
        {"Picture File", "Picture Files", {"pic"}, {"PICT"}},
        {"JPEG File", "JPEG Files", {"jpeg", "jpg", "jpe", "jfif", "jif"}, {"JPEG"}},
        {"PNG File", "PNG Files", {"png"}, {"PNGf"}},
        {"True Type Font", "True Type Fonts", {"ttf"}, {"tfil"}},
        {"XML File", "XML Files", {"xml"}, {"????"}},
    };
    // A standard type added or dropped without a matching row here stops the build instead of
    // going untested.
    static_assert(std::size(table) == FileTypeManager::kStdTypeCount);
    for (std::size_t i = 0; i < std::size(table); ++i)
    {
        const FileTypeDescr* pType = FileTypeManager::getStdType(i);
        // Fatal, because the checks below dereference the pointer.
        ASSERT_NE(pType, nullptr) << i;
        EXPECT_EQ(pType->getName(), table[i].pszName);
        EXPECT_EQ(pType->getPluralName(), table[i].pszPluralName);
        EXPECT_EQ(pType->getExtensions(), table[i].extensions) << table[i].pszName;
        EXPECT_EQ(pType->getMacMagics(), table[i].codes) << table[i].pszName;
        // Each type sits in a group of its own names that lists it.
        ASSERT_NE(pType->getGroup(), nullptr);
        EXPECT_EQ(pType->getGroup()->getName(), table[i].pszName);
        EXPECT_EQ(pType->getGroup()->getPluralName(), table[i].pszPluralName);
        // The group lists exactly this one type, and it is the same object, not an equal copy.
        EXPECT_EQ(pType->getGroup()->getFileTypes(), std::vector<const FileTypeDescr*>{pType});
    }
    // The table has 16 rows, 0 to 15, so 16 is the first index past the end and answers null.
    EXPECT_EQ(FileTypeManager::getStdType(16), nullptr);
    // The first character lands in the highest byte: 'W' is 0x57, 'A' 0x41, 'V' 0x56 and 'E' 0x45.
    EXPECT_EQ(FileTypeMacMagic("WAVE").value(), 0x57415645u);
}

TEST_F(FileTypeManagerTest, StandardGroups)
{
    using G = FileTypeManager::eStdGroupType;
    const FileTypeGroupDescr* pAudio = FileTypeManager::getStdGroup(G::eStdGroupAudio);
    ASSERT_NE(pAudio, nullptr);
    EXPECT_EQ(pAudio->getName(), "Audio File");
    EXPECT_EQ(pAudio->getPluralName(), "Audio Files");
    // The group lists the very objects that getStdType returns. Their getGroup still names each
    // type's own group, so a type can be listed by a group that it does not name itself.
    EXPECT_EQ(pAudio->getFileTypes(),
              (std::vector<const FileTypeDescr*>{FileTypeManager::getStdType(3),
                                                 FileTypeManager::getStdType(4),
                                                 FileTypeManager::getStdType(5)}));
    EXPECT_EQ(typeNames(pAudio), (std::vector<std::string>{"WAV File", "AIFF File", "SD2 File"}));

    const FileTypeGroupDescr* pUnknown = FileTypeManager::getStdGroup(G::eStdGroupUnknown);
    // The standard unknown group is type 0's own group, not a second one with the same name. It is
    // also what a null group falls back to, while a real group comes back unchanged.
    EXPECT_EQ(pUnknown, FileTypeManager::getStdType(0)->getGroup());
    EXPECT_EQ(FileTypeManager::getGroupDescrFor(nullptr), pUnknown);
    EXPECT_EQ(FileTypeManager::getGroupDescrFor(pAudio), pAudio);

    const FileTypeGroupDescr* pBitmap = FileTypeManager::getStdGroup(G::eStdGroupBitmap);
    // Two groups bear the name "Bitmap File": this empty standard one and the own group of type
    // 10. A name alone does not identify a group.
    EXPECT_EQ(pBitmap->getName(), "Bitmap File");
    EXPECT_TRUE(pBitmap->getFileTypes().empty());
    EXPECT_NE(pBitmap, FileTypeManager::getStdType(10)->getGroup()); // the type's own group
    EXPECT_EQ(FileTypeManager::getStdGroup(G::eStdGroupSample)->getPluralName(), "Sample Files");
    EXPECT_TRUE(FileTypeManager::getStdGroup(G::eStdGroupSample)->getFileTypes().empty());
    EXPECT_EQ(typeNames(FileTypeManager::getStdGroup(G::eStdGroupMidi)),
              std::vector<std::string>{"MIDI File"});
    // This group has a name of its own, although the one type it lists is called "MIDI File".
    EXPECT_EQ(FileTypeManager::getStdGroup(G::eStdGroupMidi)->getName(), "Midi Sequence");

    // Values outside the enumeration answer null, both above and below it.
    EXPECT_EQ(FileTypeManager::getStdGroup(static_cast<G>(5)), nullptr);
    EXPECT_EQ(FileTypeManager::getStdGroup(static_cast<G>(-1)), nullptr);
}

// After init the registry takes no new types or groups and answers null for them. Handles that do
// not stand for the latest registration must leave the entries untouched.
TEST_F(FileTypeManagerTest, RegistrationIsClosedAfterInit)
{
    EXPECT_TRUE(FileTypeManager::init()); // a second call changes nothing
    EXPECT_EQ(FileTypeManager::registerType("Foo File", "Foo Files", "foo", "FOO "), nullptr);
    EXPECT_EQ(FileTypeManager::registerGroup("Foo", "Foos"), nullptr);

    FileTypeManager::RegistrationHandle invalid;
    FileTypeManager::unregister(invalid);
    FileTypeManager::RegistrationHandle stale{7, 0, 0};
    FileTypeManager::unregister(stale); // not the latest registration
    // The handle is still valid because nothing was unregistered through it.
    EXPECT_TRUE(stale.isValid());
    // The first and the last standard type are both still there, so neither call to unregister
    // took one away.
    EXPECT_NE(FileTypeManager::getStdType(0), nullptr);
    EXPECT_NE(FileTypeManager::getStdType(15), nullptr);
}

// Unlike types and groups, extensions can still be added to a registered type after init, and the
// change shows through pointers already handed out. An extension with a byte above 0x7F is dropped
// without an error: here the two UTF-8 bytes of "ä" in the middle of the text.
TEST_F(FileTypeManagerTest, ExtensionsAreAsciiOnly)
{
    const FileTypeDescr* pWav = FileTypeManager::getStdType(3);
    FileTypeManager::registerExtensionForType("wave", pWav);
    FileTypeManager::registerExtensionForType("w\xC3\xA4v", pWav);
    EXPECT_EQ(pWav->getExtensions(), (std::vector<std::string>{"wav", "wave"}));

    // A type the registry does not hold is left alone.
    FileTypeDescr outside("Other", "Others", nullptr);
    FileTypeManager::registerExtensionForType("oth", &outside);
    EXPECT_TRUE(outside.getExtensions().empty());
    // The type applies the same filter when it is called directly; 0x80 is the lowest byte outside
    // ASCII.
    outside.addExtension("\x80");
    outside.addExtension("ok");
    EXPECT_EQ(outside.getExtensions(), std::vector<std::string>{"ok"});
}

TEST_F(FileTypeManagerTest, DeInitThenInitRebuildsTheSameRegistry)
{
    // Taken while the first registry is up, as the text to compare the second one with.
    const std::vector<std::string> before = snapshot();
    FileTypeManager::deInit();

    // Nothing points at the destroyed entries.
    for (int i = 0; i < static_cast<int>(FileTypeManager::kStdGroupCount); ++i)
        EXPECT_EQ(FileTypeManager::getStdGroup(static_cast<FileTypeManager::eStdGroupType>(i)),
                  nullptr);
    // Even the fallback to the unknown group is gone now, so callers get null until the next init.
    EXPECT_EQ(FileTypeManager::getGroupDescrFor(nullptr), nullptr);
    EXPECT_EQ(FileTypeManager::getStdType(0), nullptr);
    // Registration is refused while the registry is down, too.
    EXPECT_EQ(FileTypeManager::registerType("Foo File", "Foo Files", "foo", "FOO "), nullptr);
    FileTypeManager::deInit(); // a second call is harmless

    ASSERT_TRUE(FileTypeManager::init());
    // Compared as text, since the rebuilt entries are new objects and may lie at other addresses.
    EXPECT_EQ(snapshot(), before);
    // The second init closes registration again, like the first.
    EXPECT_EQ(FileTypeManager::registerType("Foo File", "Foo Files", "foo", "FOO "), nullptr);
}

} // namespace
