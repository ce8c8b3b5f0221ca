// The widget library's start-up and shut-down.
#pragma once

#include <memory>

namespace Vel::VWL
{

class ManagerContainer;

/// Started once after the framework library and before any pane or widget exists; stopped
/// after every window is gone. Main thread.
class Lib
{
public:
    /// Starts the region allocator and makes the resource manager. A second `init` while
    /// started is a failed internal check.
    static bool init();
    /// Deletes the resource manager, then stops the region allocator.
    static void deInit();

    static ManagerContainer* getManagerContainer() noexcept { return s_managerContainer.get(); }

    static bool getSearchSkinDirectory() noexcept { return s_searchSkinDirectory; }
    static void setSearchSkinDirectory(bool bSearch) noexcept { s_searchSkinDirectory = bSearch; }
    static bool isSetUseLegacyAlphaCompositing() noexcept { return s_useLegacyAlphaCompositing; }
    static bool isFontHintingEnabled() noexcept { return s_useFontHinting; }

    static bool s_initialized;
    static std::unique_ptr<ManagerContainer> s_managerContainer;
    static bool s_searchSkinDirectory;
    /// No setters: both stay false.
    static bool s_useLegacyAlphaCompositing;
    static bool s_useFontHinting;
};

} // namespace Vel::VWL
