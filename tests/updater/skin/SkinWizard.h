// The real wizard on a pane of the window's content size, with the product's texts and
// scripted callbacks that lead it to each of its pages, for looking at it with the skin.
#pragma once

#include "UpdateWizardMainWidget.h"

#include "vwl/Pane.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Vel::SkinTest
{

/// The window's content area.
inline constexpr GP::Point kContentSize{627, 335};

/// Attribute names the wizard sets, as the sheet's conditions read them.
inline const char* const kAttrIcon = "icon";
inline const char* const kAttrBackground = "background";
inline const char* const kAttrStep = "step";
inline const char* const kAttrProduct = "product";
inline const char* const kAttrTitleLength = "titleLength";
inline const char* const kAttrState = "state";
inline const char* const kAttrHasFocus = "hasFocus";

/// A pane that can hold the left button, so a widget reads as pressed.
class SkinPane : public VWL::Pane
{
public:
    void holdLeftButton(bool bHeld) { setButtonHeld(UIA::eMouseButtonLeft, bHeld); }
};

/// The wizard's pages, and the outcomes of an update that end on its failure page.
enum class ePage
{
    NoDevice,
    NoUpdate,
    UpdateAvailable,
    Updating,
    NoUpdateMode,
    Successful,
    WaitingForReboot,
    FailedNotInDFUMode,
    FailedTransfer,
    FailedAfterReboot,
};

/// Main thread; the widget library must be started.
class SkinWizard
{
public:
    SkinWizard();
    ~SkinWizard();

    /// Runs the wizard's steps that end on the page; `iWheelCalls` more polls while updating.
    void reach(ePage ePageWanted, int iWheelCalls = 0);
    /// Lays the tree out as the window's ticks do.
    void update();

    UpdateWizardMainWidget& wizard() const { return *m_spWizard; }
    SkinPane& pane() const { return *m_upPane; }
    /// The widget inserted under `pszId` (and, when given, of the style name `pszStyle`).
    VWL::Widget& find(const char* pszId, const char* pszStyle = nullptr) const;
    static void setAttribute(VWL::Widget& widget, const char* pszName, const std::string& strValue);

private:
    bool m_bConnected = false;
    bool m_bUpdateAvailable = false;
    bool m_bResetSucceeds = false;
    std::string m_strInstalled;
    std::shared_ptr<FirmwareUpdaterConfig::tUpdateResult> m_spResult;
    std::shared_ptr<UpdateWizardMainWidget> m_spWizard;
    std::unique_ptr<SkinPane> m_upPane;
};

} // namespace Vel::SkinTest
