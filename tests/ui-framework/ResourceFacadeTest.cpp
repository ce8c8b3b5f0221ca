/*
 * Looks up resources by type name and id, and checks which of two sources answers: the
 * process-wide resource map or the resources compiled into the program. The map is asked first and
 * the compiled data serves what it lacks. Streams come back in the byte order asked for, or null
 * when neither source has the resource. Because the map is shared by the whole process, the
 * fixture clears it after each test.
 */
#include "ui-framework/ResourceFacade.h"

#include "gp/CompiledResources.h"
#include "gp/Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

using Vel::UIA::ResourceMap;
namespace ResourceFacade = Vel::UIA::ResourceFacade;

namespace
{
/// Leaves the process-wide map empty after each test.
class ResourceFacadeTest : public ::testing::Test
{
protected:
    void TearDown() override { ResourceFacade::clearResourceMap(); }
};
} // namespace

TEST_F(ResourceFacadeTest, TypeCodeStopsAtTheTerminator)
{
    // The first character lands in the highest byte: T, T, F, d are 0x54, 0x54, 0x46, 0x64.
    // Characters after the fourth are ignored, and a shorter name leaves its low bytes zero, so
    // "AB" gives 0x41420000.
    EXPECT_EQ(ResourceMap::typeCode("TTFd"), 0x54544664u);
    EXPECT_EQ(ResourceMap::typeCode("TTFdXYZ"), 0x54544664u);
    EXPECT_EQ(ResourceMap::typeCode("AB"), 0x41420000u);
    // Bytes after the terminator are never read, even when something follows it.
    const char text[] = {'A', '\0', 'Z', 'Z'};
    EXPECT_EQ(ResourceMap::typeCode(text), 0x41000000u);
    EXPECT_EQ(ResourceMap::typeCode(""), 0u);
}

TEST_F(ResourceFacadeTest, DefaultFontIsEmbeddedAsTTFd1)
{
    const auto pStream = ResourceFacade::getResource(1, "TTFd", Vel::GP::Endian::eLittleEndian);
    ASSERT_TRUE(pStream);
    EXPECT_EQ(pStream->getByteOrder(), Vel::GP::Endian::eLittleEndian);
    const auto collBytes = Vel::GP::toStdVectorRaw<unsigned char>(*pStream);
    ASSERT_TRUE(collBytes);
    // The embedded font must match this installed file byte for byte, so the test depends on the
    // font being present at this path.
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::vector<unsigned char> collFile{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(*collBytes, collFile);
}

TEST_F(ResourceFacadeTest, MissingOrNullTypeGivesNull)
{
    EXPECT_FALSE(ResourceFacade::getResource(77, "TTFd", Vel::GP::Endian::eLittleEndian));
    EXPECT_FALSE(ResourceFacade::getResource(1, "NoSuchType", Vel::GP::Endian::eLittleEndian));
    EXPECT_FALSE(ResourceFacade::getResource(1, nullptr, Vel::GP::Endian::eLittleEndian));
}

TEST_F(ResourceFacadeTest, MapServesItsEntriesFirst)
{
    static const unsigned char s_bytes[] = {1, 2, 3};
    // Same type and id as the embedded font, so the entry hides it until the map is cleared.
    ResourceFacade::g_theResourceMap.add(ResourceMap::typeCode("TTFd"), 1,
                                         {s_bytes, sizeof s_bytes});
    auto pStream = ResourceFacade::getResource(1, "TTFd", Vel::GP::Endian::eBigEndian);
    ASSERT_TRUE(pStream);
    EXPECT_EQ(pStream->getByteOrder(), Vel::GP::Endian::eBigEndian);
    EXPECT_EQ(Vel::GP::toStdVectorRaw<unsigned char>(*pStream),
              (std::vector<unsigned char>{1, 2, 3}));
    // The view is read-only.
    EXPECT_EQ(pStream->getStorage()->write("x", 1), 0u);

    // What the map lacks still comes from the compiled resources.
    EXPECT_EQ(Vel::GP::toStdVectorRaw<unsigned char>(
                  *ResourceFacade::getResource(1, "TTFd", Vel::GP::Endian::eLittleEndian)),
              (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_FALSE(ResourceFacade::getResource(2, "TTFd", Vel::GP::Endian::eLittleEndian));

    ResourceFacade::clearResourceMap();
    EXPECT_TRUE(ResourceFacade::g_theResourceMap.isEmpty());
    pStream = ResourceFacade::getResource(1, "TTFd", Vel::GP::Endian::eLittleEndian);
    ASSERT_TRUE(pStream);
    // More than three bytes means the embedded font answers again and not the entry added above.
    EXPECT_GT(Vel::GP::toStdVectorRaw<unsigned char>(*pStream)->size(), 3u);
}
