/*
 * Pins how the running executable finds itself and its resources. The path text, the bundle handle
 * and the resources path are compared with each other and with the file system, and the handle is
 * released and resolved again. The tests rely on the executable being bin/test_gp in the build
 * tree.
 */
#include "gp/Bundle.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

namespace
{

namespace fs = boost::filesystem;

TEST(Bundle, IsTheRunningTestExecutable)
{
    const std::string& strPath = vel::system::get_current_bundle_path();
    ASSERT_FALSE(strPath.empty());
    const fs::path path(strPath);
    EXPECT_TRUE(path.is_absolute());
    EXPECT_EQ(path.filename(), "test_gp");
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
    // Equality with the canonical form means that no symbolic link or dot component is left in the
    // path.
    EXPECT_EQ(fs::canonical(path), path);
    // Computed once: the same text object every time.
    EXPECT_EQ(&vel::system::get_current_bundle_path(), &strPath);
}

TEST(Bundle, HandleLocatesFolderAndResources)
{
    vel::system::bundle* pBundle = vel::system::get_current_dso_handle();
    ASSERT_NE(pBundle, nullptr);
    EXPECT_EQ(Vel::GP::getCurrentDSOHandle(), pBundle);
    EXPECT_EQ(pBundle->executable_path().string(), vel::system::get_current_bundle_path());

    // The build tree mirrors the installed one: bin/test_gp beside share/pq7r3-updater.
    const fs::path folder = pBundle->folder();
    EXPECT_EQ(folder.filename(), "bin");
    EXPECT_EQ(pBundle->resources_path(), folder.parent_path() / "share" / "pq7r3-updater");
    EXPECT_EQ(vel::system::get_current_bundle_resources_path(), pBundle->resources_path().string());
}

TEST(Bundle, ReleaseThenResolveAgain)
{
    // Held by value, so it stays usable after the bundle it came from is released.
    const fs::path before = vel::system::get_current_dso_handle()->executable_path();
    vel::system::release_current_dso_handle();
    vel::system::release_current_dso_handle(); // releasing nothing is harmless
    vel::system::bundle* pAgain = vel::system::get_current_dso_handle();
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(pAgain->executable_path(), before);
    EXPECT_EQ(vel::system::get_current_bundle_path(), before.string());
}

} // namespace
