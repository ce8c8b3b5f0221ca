// The real wizard led to its pages by scripted callbacks.
#include "SkinWizard.h"

#include "gp/Region.h"
#include "gp/Symbol.h"
#include "usb-devices/USBDeviceInfo.h"

#include <stdexcept>

namespace Vel::SkinTest
{

namespace
{

// Reported as the newest revision on every page, and also as the installed one where no update is
// due or the update succeeded.
const char* const kNewest = "0.2.7";

// Searches depth first, the widget itself before its children, and returns the first match or
// null. Where several widgets share an id, a non-null pStyle picks the right one.
VWL::Widget* findIn(VWL::Widget& widget, const vel::symbol& id, const vel::symbol* pStyle)
{
    if (widget.getId() == id && (!pStyle || widget.getStyle() == *pStyle))
        return &widget;
    for (const auto& spChild : widget.getChildren())
        if (VWL::Widget* pFound = findIn(*spChild, id, pStyle))
            return pFound;
    return nullptr;
}

} // namespace

SkinWizard::SkinWizard()
    : m_spWizard(std::make_shared<UpdateWizardMainWidget>(
          "Pelmar Q7 R3", "PQ7R3", "PQ7R3", "PQ7R3 Updater", "PELMAR Q7 R3 UPDATER",
          "\u00A9 2026 Velmora", "3.16.0", "Built on the Vel libraries of this project",
          "GTK 3, GLib and cairo", "libusb-1.0, Boost and FreeType",
          "AGG, libpng, libjpeg-turbo and DejaVu fonts", ""))
    , m_upPane(std::make_unique<SkinPane>())
{
    m_upPane->setSize(kContentSize);
    m_upPane->setRoot(m_spWizard, "FirmwareUpdaterMainWidget");
}

SkinWizard::~SkinWizard() = default;

// Sets the answers first, then runs the wizard, starts the update if the page lies beyond that
// step, and finally posts a result. The callbacks read the members at each call, so changing a
// member later changes what the wizard is told next.
void SkinWizard::reach(ePage ePageWanted, int iWheelCalls)
{
    m_bConnected = ePageWanted != ePage::NoDevice;
    m_bUpdateAvailable = ePageWanted != ePage::NoUpdate;
    m_bResetSucceeds = ePageWanted != ePage::NoUpdateMode;
    m_strInstalled = ePageWanted == ePage::NoUpdate ? kNewest : "0.2.6";
    m_spWizard->run([this] { return m_bConnected; }, [this] { return m_bResetSucceeds; },
                    [] { return false; },
                    [this](const std::shared_ptr<FirmwareUpdaterConfig::tUpdateResult>& spResult)
                    {
                        // Keeps the wizard's result object, so the switch below can post the
                        // outcome itself.
                        m_spResult = spResult;
                        return true;
                    },
                    [this](VHL2::USBDeviceInfo& info, std::string& strInstalled,
                           std::string& strNewest, bool& bUpdateAvailable)
                    {
                        info.strSerialNumber = "PQ7R3-000417";
                        strInstalled = m_strInstalled;
                        strNewest = kNewest;
                        bUpdateAvailable = m_bUpdateAvailable;
                    });
    const bool bUpdates = ePageWanted != ePage::NoDevice && ePageWanted != ePage::NoUpdate &&
                          ePageWanted != ePage::UpdateAvailable;
    if (bUpdates)
        m_spWizard->onAction();
    // The result is null if no update was started. The wheel calls come before any outcome is
    // stored, while the update is still running.
    if (m_spResult)
        for (int i = 0; i < iWheelCalls; ++i)
            m_spWizard->onTimer();
    switch (ePageWanted)
    {
    case ePage::Successful:
        // The new revision must be in place before the timer call, which acts on the stored
        // result.
        m_strInstalled = kNewest;
        m_spResult->store(1);
        m_spWizard->onTimer();
        break;
    case ePage::WaitingForReboot:
        // The same result as for success, but with the controller gone, so the wizard keeps
        // waiting.
        m_bConnected = false;
        m_spResult->store(1);
        m_spWizard->onTimer();
        break;
    case ePage::FailedNotInDFUMode:
        m_spResult->store(-1);
        m_spWizard->onTimer();
        break;
    case ePage::FailedTransfer:
        m_spResult->store(-2);
        m_spWizard->onTimer();
        break;
    case ePage::FailedAfterReboot:
        // Differs from Successful only in that the installed revision stays at "0.2.6" after a
        // good transfer.
        m_spResult->store(1);
        m_spWizard->onTimer();
        break;
    default:
        break;
    }
    update();
}

void SkinWizard::update()
{
    // A few ticks: a size that changes in one pass lets the bars that follow it catch up.
    for (int i = 0; i < 3; ++i)
    {
        GP::Region region;
        m_upPane->update(region);
    }
}

VWL::Widget& SkinWizard::find(const char* pszId, const char* pszStyle) const
{
    const vel::symbol id{std::string(pszId)};
    // The empty text only avoids building a string from null; the null pointer passed below is
    // what means any style.
    const vel::symbol style{std::string(pszStyle ? pszStyle : "")};
    VWL::Widget* pFound = findIn(*m_spWizard, id, pszStyle ? &style : nullptr);
    // Throwing names the missing id in the test's failure and lets callers use the reference
    // unchecked.
    if (!pFound)
        throw std::logic_error(std::string("no widget ") + pszId);
    return *pFound;
}

void SkinWizard::setAttribute(VWL::Widget& widget, const char* pszName, const std::string& strValue)
{
    widget.setAttribute(vel::symbol(std::string(pszName)), strValue);
}

} // namespace Vel::SkinTest
