/*
 * Pins the lookup of resources compiled into the program, by name or by name and index. One test
 * compares embedded bytes with the source file, one tries keys that don't exist, and one registers
 * its own arrays at run time. A failed lookup throws rather than returning empty data.
 */
#include "gp/CompiledResources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

namespace res = vel::compiled_resources;

std::vector<std::byte> fileBytes(const std::string& strPath)
{
    // Stream-buffer iterators copy each byte, whitespace included. A file that can't be opened
    // gives an empty vector, which the caller's size check catches.
    std::ifstream file(strPath, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i)
        bytes[i] = static_cast<std::byte>(chars[i]);
    return bytes;
}

void expectNotFound(auto&& lookUp)
{
    // Only a std::runtime_error with this exact text passes; an exception of another type leaves
    // the function and fails the test.
    try
    {
        lookUp();
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "resource not found");
    }
}

// tests/gp/CMakeLists.txt embeds data/embedded-resource.bin twice with vel_embed_resources.
TEST(CompiledResources, EmbeddedFileResolves)
{
    const std::vector<std::byte> expected =
        fileBytes(VEL_GP_TEST_DATA_DIR "/embedded-resource.bin");
    ASSERT_EQ(expected.size(), 280u);

    const res::resource_data byName = res::resolve_resource_data(vel::symbol("embedded-resource"));
    EXPECT_EQ(std::vector<std::byte>(byName.begin(), byName.end()), expected);

    const res::resource_data byIndex = res::resolve_resource_data(vel::symbol("EMBD"), 7);
    EXPECT_EQ(std::vector<std::byte>(byIndex.begin(), byIndex.end()), expected);
}

TEST(CompiledResources, MissingKeysThrow)
{
    expectNotFound([] { res::resolve_resource_data(vel::symbol("no-such-resource")); });
    // A name and a (name, index) key live in separate tables.
    expectNotFound([] { res::resolve_resource_data(vel::symbol("embedded-resource"), 0); });
    expectNotFound([] { res::resolve_resource_data(vel::symbol("EMBD")); });
    expectNotFound([] { res::resolve_resource_data(vel::symbol("EMBD"), 8); });
}

TEST(CompiledResources, FirstRegistrationWins)
{
    // Static, because the registry hands back the very address it was given instead of a copy, as
    // the data() checks show; the arrays have to outlive the registration.
    static const std::byte kFirst[] = {std::byte{1}, std::byte{2}};
    static const std::byte kSecond[] = {std::byte{3}};
    const vel::symbol name("compiled-resources-test-registration");

    EXPECT_TRUE(res::register_resource(name, kFirst));
    EXPECT_FALSE(res::register_resource(name, kSecond));
    EXPECT_EQ(res::resolve_resource_data(name).data(), kFirst);
    EXPECT_EQ(res::resolve_resource_data(name).size(), 2u);

    // The same name with an index is a separate key, so kSecond is accepted here although it was
    // refused above.
    EXPECT_TRUE(res::register_resource(name, 3, kSecond));
    EXPECT_EQ(res::resolve_resource_data(name, 3).data(), kSecond);
    expectNotFound([&] { res::resolve_resource_data(name, 4); });
}

} // namespace
