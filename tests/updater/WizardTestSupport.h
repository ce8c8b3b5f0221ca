// The wizard on a 627 x 335 pane without a window: the widget library on its built-in sheet
// (or a small sheet of the test's own), lookups into the tree, and a scripted device behind
// the five callbacks.
#pragma once

#include "FirmwareUpdaterConfig.h"
#include "UpdateWizardMainWidget.h"

#include "gp/Region.h"
#include "ui-framework/EventData.h"
#include "ui-framework/EventIds.h"
#include "usb-devices/USBDeviceInfo.h"
#include "vwl/Lib.h"
#include "vwl/Pane.h"
#include "vwl/StyleSheet.h"
#include "vwl/StyleSheetManager.h"
#include "vwl/Widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vel::Test
{

constexpr GP::Point kWizardSize{627, 335};
constexpr const char* kProductName = "Pelmar Q7 R3";
constexpr const char* kUpdaterName = "PQ7R3 Updater";
constexpr const char* kSerialNumber = "Q7R3-000123";
constexpr const char* kNewest = "0.2.7";

/// The first widget of the subtree (depth first, the root included) with this id.
inline VWL::Widget* findById(VWL::Widget& root, const char* pszId)
{
    if (root.getId() == pszId)
        return &root;
    for (const auto& spChild : root.getChildren())
        if (VWL::Widget* pFound = findById(*spChild, pszId))
            return pFound;
    return nullptr;
}

/// The first widget of the subtree with this style name.
inline VWL::Widget* findByStyle(VWL::Widget& root, const char* pszStyle)
{
    if (root.getStyle() == pszStyle)
        return &root;
    for (const auto& spChild : root.getChildren())
        if (VWL::Widget* pFound = findByStyle(*spChild, pszStyle))
            return pFound;
    return nullptr;
}

template <typename T>
T& widgetById(VWL::Widget& root, const char* pszId)
{
    T* pTyped = dynamic_cast<T*>(findById(root, pszId));
    if (!pTyped)
        throw std::runtime_error(std::string("no widget of that type with id ") + pszId);
    return *pTyped;
}

template <typename T>
T& widgetByStyle(VWL::Widget& root, const char* pszStyle)
{
    T* pTyped = dynamic_cast<T*>(findByStyle(root, pszStyle));
    if (!pTyped)
        throw std::runtime_error(std::string("no widget of that type with style ") + pszStyle);
    return *pTyped;
}

/// Sizes for the wizard's panels and buttons in 627 x 335, as a skin gives them: the built-in
/// sheet sizes nothing, so there the panels would clip the buttons away.
constexpr const char* kLayoutSheet =
    "Bar#FirmwareUpdaterTitlePanel { height: 40; }\n"
    "Button#FirmwareUpdaterTitlePanelAbout { width: 80; height: 30; }\n"
    "Label#FirmwareUpdaterTitlePanelHeadline { width: 300; height: 30; }\n"
    "Bar#FirmwareUpdaterBodyPanel { height: 295; }\n"
    "Bar#FirmwareUpdaterFirmwarePanel { height: 150; }\n"
    "Bar#FirmwareUpdaterInfoPanel { height: 85; }\n"
    "MultilineLabel#FirmwareUpdaterInfoPanelLabel { width: 500; }\n"
    "Bar#FirmwareUpdaterButtonPanel { height: 60; }\n"
    "Button#FirmwareUpdaterButtonAction { width: 100; height: 30; }\n"
    "Button#FirmwareUpdaterButtonQuit { width: 100; height: 30; }\n"
    "Bar#FirmwareUpdaterOverlayPanel { width: 450; height: 274; }\n"
    "Label#FirmwareUpdaterAboutTitle { width: 400; height: 30; }\n";

/// The widget library for one test on the layout sheet; `useSheet` replaces its rules.
class WizardLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(VWL::Lib::init());
        useSheet(kLayoutSheet);
    }
    void TearDown() override
    {
        m_upPane.reset();
        m_pWizard.reset();
        VWL::Lib::deInit();
    }

    static void useSheet(const std::string& strText)
    {
        VWL::StyleSheetManager::get()->getDefaultSheet().createDirect(
            GP::CharSequence<char>(strText.data(), strText.size()));
    }

    /// The product's texts, with another application title when given.
    static std::shared_ptr<UpdateWizardMainWidget>
    makeWizard(const std::string& strTitle = "PELMAR Q7 R3 UPDATER")
    {
        return std::make_shared<UpdateWizardMainWidget>(
            kProductName, "PQ7R3", "PQ7R3", kUpdaterName, strTitle, "\u00A9 2026 Velmora", "3.16.0",
            "credit 1", "credit 2", "credit 3", "credit 4", "");
    }

    /// The wizard as the window's root, at the window's size, laid out once.
    void host(std::shared_ptr<UpdateWizardMainWidget> pWizard)
    {
        m_pWizard = std::move(pWizard);
        m_upPane = std::make_unique<VWL::Pane>();
        m_upPane->setSize(kWizardSize);
        m_pWizard->setSize(kWizardSize);
        m_upPane->setRoot(m_pWizard, "FirmwareUpdaterMainWidget");
        update();
    }
    void update()
    {
        GP::Region region;
        m_upPane->update(region);
    }
    void ticks(int iCount)
    {
        for (int i = 0; i < iCount; ++i)
            m_upPane->executeTimers();
    }
    void mouse(const GP::Point& at, UIA::eMouseButtonState eState)
    {
        UIA::MouseButtonEventData data;
        data.position = at;
        data.eButton = UIA::eMouseButtonLeft;
        data.eState = eState;
        m_upPane->onEvent(UIA::eEventMouseButton, &data);
    }
    /// The middle of the widget, in window coordinates.
    static GP::Point middleOf(const VWL::Widget& widget)
    {
        return {widget.getAbsolutePos().x + widget.getSize().x / 2,
                widget.getAbsolutePos().y + widget.getSize().y / 2};
    }
    void click(const GP::Point& at)
    {
        mouse(at, UIA::eMouseButtonPressed);
        mouse(at, UIA::eMouseButtonReleased);
    }

    template <typename T>
    T& byId(const char* pszId)
    {
        return widgetById<T>(*m_pWizard, pszId);
    }
    template <typename T>
    T& byStyle(const char* pszStyle)
    {
        return widgetByStyle<T>(*m_pWizard, pszStyle);
    }

    std::shared_ptr<UpdateWizardMainWidget> m_pWizard;
    std::unique_ptr<VWL::Pane> m_upPane;
};

/// The five callbacks answering from scripts ('T' true, anything else false; false once a
/// script is used up) and logging each call with its answer ("normal:T", "info", ...).
/// `getDeviceInfo` reports as the logic does: only the newest version without a connected
/// device; with one, the next installed text of `collInstalled` (the last one repeats) and an
/// update whenever it is not the newest.
class ScriptedDevice
{
public:
    std::string strConnectNormal;
    std::string strReset;
    std::string strConnectUpdate;
    std::string strPerform;
    std::vector<std::string> collInstalled{"0.2.6"};

    std::vector<std::string> collCalls;
    /// The result of the last update the wizard started; the worker's share.
    std::shared_ptr<FirmwareUpdaterConfig::tUpdateResult> pResult;
    std::vector<std::shared_ptr<FirmwareUpdaterConfig::tUpdateResult>> collResults;

    void run(UpdateWizardMainWidget& wizard)
    {
        wizard.run([this] { return connect(strConnectNormal, m_uNormal, "normal"); },
                   [this] { return answer(strReset, m_uReset, "reset"); },
                   [this] { return connect(strConnectUpdate, m_uUpdate, "update"); },
                   [this](const std::shared_ptr<FirmwareUpdaterConfig::tUpdateResult>& p)
                   { return perform(p); },
                   [this](VHL2::USBDeviceInfo& info, std::string& strInstalled,
                          std::string& strNewest, bool& bUpdateAvailable)
                   { report(info, strInstalled, strNewest, bUpdateAvailable); });
    }

    /// The worker's last action.
    void finish(std::int32_t iResult) { pResult->store(iResult, std::memory_order_release); }

private:
    bool answer(const std::string& strScript, std::size_t& uNext, const char* pszName)
    {
        const bool bAnswer = uNext < strScript.size() && strScript[uNext] == 'T';
        ++uNext;
        collCalls.push_back(std::string(pszName) + (bAnswer ? ":T" : ":F"));
        return bAnswer;
    }
    bool connect(const std::string& strScript, std::size_t& uNext, const char* pszName)
    {
        m_bConnected = answer(strScript, uNext, pszName);
        return m_bConnected;
    }
    bool perform(const std::shared_ptr<FirmwareUpdaterConfig::tUpdateResult>& p)
    {
        pResult = p;
        collResults.push_back(p);
        const bool bStarted = answer(strPerform, m_uPerform, "perform");
        p->store(bStarted ? 0 : -1);
        return bStarted;
    }
    void report(VHL2::USBDeviceInfo& info, std::string& strInstalled, std::string& strNewest,
                bool& bUpdateAvailable)
    {
        collCalls.push_back("info");
        strNewest = kNewest;
        if (!m_bConnected)
        {
            info.uReleaseNumber = 0;
            bUpdateAvailable = false;
            return;
        }
        info.strSerialNumber = kSerialNumber;
        strInstalled = collInstalled[std::min(m_uInfo++, collInstalled.size() - 1)];
        bUpdateAvailable = strInstalled != kNewest;
    }

    bool m_bConnected = false;
    std::size_t m_uNormal = 0;
    std::size_t m_uReset = 0;
    std::size_t m_uUpdate = 0;
    std::size_t m_uPerform = 0;
    std::size_t m_uInfo = 0;
};

} // namespace Vel::Test
