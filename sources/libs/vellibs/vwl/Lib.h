// The widget library's start-up and shut-down.
#pragma once

namespace Vel::VWL
{

/// Started once after the framework library and before any pane or widget exists; stopped
/// after every window is gone. Main thread.
class Lib
{
public:
    /// Starts the region allocator. A second `init` while started is a failed internal check.
    static bool init();
    static void deInit();

    static bool getSearchSkinDirectory() noexcept { return s_searchSkinDirectory; }
    static void setSearchSkinDirectory(bool bSearch) noexcept { s_searchSkinDirectory = bSearch; }
    static bool isSetUseLegacyAlphaCompositing() noexcept { return s_useLegacyAlphaCompositing; }
    static bool isFontHintingEnabled() noexcept { return s_useFontHinting; }

    static bool s_initialized;
    static bool s_searchSkinDirectory;
    /// No setters: both stay false.
    static bool s_useLegacyAlphaCompositing;
    static bool s_useFontHinting;
};

} // namespace Vel::VWL
