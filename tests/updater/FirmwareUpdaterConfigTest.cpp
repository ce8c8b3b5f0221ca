// The configuration record: its window title and the version the current module supplies.
#include "FirmwareUpdaterConfig.h"

#include "ApplicationTestSupport.h"
#include "gp/BundleInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

using vel::system::bundle_info;
using vel::system::bundle_info_entry;

namespace
{

using Config = Vel::FirmwareUpdaterConfig;

// Passes "3.16.0" as the built-in version, the fallback in the cases below. The callbacks are
// empty because the tests read nothing but texts.
std::unique_ptr<Config> makeConfig()
{
    return std::make_unique<Config>(
        "Pelmar Q7 R3", "PQ7R3", "PQ7R3", "PQ7R3 Updater", "PELMAR Q7 R3 UPDATER", "\u00A9 2026",
        "3.16.0", "1", "2", "3", "4", "", "PQ7R3Updater-PROJECT_GUID", Config::tConnectFunction(),
        Config::tConnectFunction(), Config::tConnectFunction(), Config::tPerformUpdateFunction(),
        Config::tDeviceInfoFunction(), Config::tIsUpdateRunningFunction(),
        Config::tDebugWindowFunction(), Config::tCloseRequestFunction());
}

// bModule says whether a current module exists; collTable is the bundle information it can draw
// on.
struct tVersionCase
{
    const char* pszName;
    bool bModule;
    std::vector<bundle_info_entry> collTable;
    const char* pszVersion;
};

class ConfigVersion : public ::testing::TestWithParam<tVersionCase>
{
};

TEST_P(ConfigVersion, ComesFromTheCurrentModuleWhenItHasOne)
{
    Vel::UIA::Test::Log log;
    Vel::UIA::Test::RecordingModule module(log);
    Vel::UIA::Test::CurrentModuleScope scope(GetParam().bModule ? &module : nullptr);
    // The table is global. It must be in place while the configuration is constructed, since the
    // version is fixed then, and the old one goes back before the checks.
    const auto savedTable = bundle_info::install(GetParam().collTable);
    const auto upConfig = makeConfig();
    bundle_info::install(savedTable);
    EXPECT_EQ(upConfig->m_strVersion, GetParam().pszVersion);
    EXPECT_EQ(upConfig->m_strWindowTitle, "PQ7R3 Updater");
}

// Without a module the table is ignored, so "1.2.3" does not replace "3.16.0". With one, the short
// version wins over the bundle version and ends at a comma: "2.0.1,5" beside "9" gives "2.0.1". An
// empty table falls back to "3.16.0".
INSTANTIATE_TEST_SUITE_P(
    Modules, ConfigVersion,
    ::testing::Values(
        tVersionCase{"NoModule", false, {{bundle_info::kShortVersionKey, "1.2.3"}}, "3.16.0"},
        tVersionCase{"NoVersionText", true, {}, "3.16.0"},
        tVersionCase{"ShortVersion", true, {{bundle_info::kShortVersionKey, "1.2.3"}}, "1.2.3"},
        tVersionCase{"CutAtTheComma",
                     true,
                     {{bundle_info::kShortVersionKey, "2.0.1,5"}, {bundle_info::kVersionKey, "9"}},
                     "2.0.1"},
        tVersionCase{"BundleVersion", true, {{bundle_info::kVersionKey, "2.1"}}, "2.1"}),
    [](const auto& testInfo) { return std::string(testInfo.param.pszName); });

} // namespace
