// The updater's application object: it builds the user interface at start and answers the
// close query, the Help commands and the about command.
#pragma once

#include "vwl/App.h"

#include <boost/function.hpp>

#include <cstdint>

namespace Vel
{

struct FirmwareUpdaterConfig;

/// Made by the module on its configuration, which outlives it. From `init` on it holds the
/// wizard through the about callback; the main window deletes itself with its native window.
/// Main thread only.
class FirmwareUpdaterApp : public VWL::App
{
public:
    /// The maker's pages behind the Help menu's two items.
    static constexpr const char* kKnowledgeBaseUrl =
        "https://support.example.com/pq7r3/knowledge-base";
    static constexpr const char* kHomePageUrl = "https://www.example.com/";

    /// The Help menu's command ids.
    static constexpr std::uint32_t kCommandKnowledgeBase = 40000;
    static constexpr std::uint32_t kCommandHomePage = 40001;

    explicit FirmwareUpdaterApp(const FirmwareUpdaterConfig& config);
    /// Drops the about callback's share of the wizard first.
    ~FirmwareUpdaterApp() override;

    /// Title, the framework's start, the single-instance check (false when another copy
    /// runs), the style sheet, the menu bar, the wizard and its first scan, then the main
    /// window.
    bool init() override;
    void deInit(bool bInitResult) override;
    /// While an update runs the close query asks the user; Help commands open the maker's
    /// pages; 'abou' shows the wizard's about overlay.
    bool onEvent(std::uint32_t uId, UIA::EventData* pData) override;

private:
    bool onCloseQuery(UIA::BoolEventData& closeQuery);

    boost::function<void()> m_fnAbout;
    const FirmwareUpdaterConfig* m_pConfig;
};

} // namespace Vel
