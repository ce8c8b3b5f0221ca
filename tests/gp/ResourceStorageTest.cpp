/*
 * Checks how a storage over resources compiled into the program behaves: reads and seeks move
 * through fixed bytes, a write is refused, and an id or name that cannot be found is reported.
 * Both tests have the same five bytes registered first, because the look-ups depend on what the
 * process has registered so far. The state changes with the calls, so the order of steps in the
 * first test matters.
 */
#include "gp/CompiledResources.h"
#include "gp/ResourceStream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

using Vel::GP::IStorage;
using Vel::GP::ResourceStorage;
using Vel::GP::ResourceStream;

namespace
{
const std::array<std::byte, 5> kBytes = {std::byte{'h'}, std::byte{'e'}, std::byte{'l'},
                                         std::byte{'l'}, std::byte{'o'}};

/// Registers the test resource once per process, under "RSTT" 3 and under "rst-by-name".
void registerTestResources()
{
    // The initialiser of a function-local static runs on the first call only, so the tests may run
    // in either order, or alone, without registering twice.
    static const bool s_bRegistered = []
    {
        vel::compiled_resources::register_resource(vel::symbol("RSTT", 4), 3, kBytes);
        vel::compiled_resources::register_resource(vel::symbol("rst-by-name", 11), kBytes);
        return true;
    }();
    (void)s_bRegistered;
}
} // namespace

TEST(ResourceStorage, ReadsACompiledResourceButNeverWritesIt)
{
    registerTestResources();
    ResourceStream stream;
    ASSERT_TRUE(stream.init(nullptr, 3u, "RSTT"));
    IStorage* pStorage = stream.getStorage();
    EXPECT_EQ(pStorage->getState(), IStorage::eGood);
    char buffer[8] = {};
    EXPECT_EQ(pStorage->read(buffer, 8), 5u);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    // Asking for 8 bytes where 5 remain delivers the 5 and still counts as a failure.
    EXPECT_EQ(pStorage->getState(), IStorage::eFailed);
    // An absolute seek ends the failed state, which is why the refused write below can be seen to
    // set it again.
    pStorage->seek64(1, IStorage::eFromStart);
    EXPECT_EQ(pStorage->getState(), IStorage::eGood);
    EXPECT_EQ(pStorage->write("J", 1), 0u);
    EXPECT_EQ(pStorage->getState(), IStorage::eFailed);
    EXPECT_EQ(kBytes[1], std::byte{'e'});
    // One before the end of 5 bytes is position 4, the 'o'. Reading it uses up the data exactly,
    // hence eEnd and not eFailed.
    pStorage->seek64(-1, IStorage::eFromEnd);
    EXPECT_EQ(stream.readU8(), 'o');
    EXPECT_EQ(pStorage->getState(), IStorage::eEnd);

    // By name, the compiled-in look-up goes by the kind.
    ResourceStorage byName;
    EXPECT_TRUE(byName.init(nullptr, "ignored", "rst-by-name"));
    EXPECT_TRUE(byName.initWithCompiledResource("rst-by-name"));
    EXPECT_EQ(byName.getPos64(), 0);
}

TEST(ResourceStorage, MissingResourcesAreReportedOnStandardError)
{
    struct tCase
    {
        const char* pszWhat;
        bool (*pfnInit)(ResourceStorage&);
        const char* pszExpected;
    };
    const tCase cases[] = {
        {"by id", [](ResourceStorage& s) { return s.init(nullptr, 7u, "NOPE"); },
         "cannot resolve resource: NOPE 7\n"},
        {"by name", [](ResourceStorage& s) { return s.init(nullptr, "x", "NOPE"); },
         "cannot resolve resource: NOPE\n"},
        {"compiled by name",
         [](ResourceStorage& s) { return s.initWithCompiledResource("no-such-resource"); },
         "cannot resolve resource: no-such-resource\n"},
        {"compiled by id",
         [](ResourceStorage& s) { return s.initWithCompiledResource(4u, "RSTT"); },
         "cannot resolve resource: RSTT 4\n"},
    };
    // With "RSTT" 3 registered, the miss on "RSTT" 4 shows that the id has to match as well as the
    // kind.
    registerTestResources();
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        ResourceStorage storage;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(c.pfnInit(storage));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.pszExpected);
        // A failed init leaves the storage closed, and a closed storage reports -1, not 0.
        EXPECT_FALSE(storage.isOpen());
        EXPECT_EQ(storage.getPos64(), -1);
    }
}
