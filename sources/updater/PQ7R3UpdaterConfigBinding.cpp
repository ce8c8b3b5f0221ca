// The product's configuration and its binding to the upgrade logic.
#include "PQ7R3UpdaterConfigBinding.h"

#include "PQ7R3UpdaterUpgradeLogic.h"

#include <cstdio>
#include <cstdlib>

namespace Vel
{

namespace
{

/// A build carrying the generated test image may flash only the simulated controller: the
/// image is no firmware, and a real controller given it would stop working.
bool mayFlash()
{
#ifdef VEL_FIRMWARE_IMAGE_IS_TEST
    // Only the variable's presence counts, not its value. It is read again at each call, so every
    // start of an update is decided anew.
    if (!std::getenv("UMOCKDEV_DIR"))
    {
        std::fputs("pq7r3-updater: this build carries a generated test image, not the "
                   "controller's firmware; it updates only a simulated controller (no "
                   "UMOCKDEV_DIR), so the update is refused\n",
                   stderr);
        return false;
    }
#endif
    // Without the test image macro this is the whole function, so a build with the real image
    // never refuses here.
    return true;
}

} // namespace

// Texts and callbacks go in by position. The callbacks hold no state of their own: each passes its
// call on to the logic, and only the one that starts the update adds a check.
std::unique_ptr<FirmwareUpdaterConfig> createPQ7R3UpdaterConfig(PQ7R3UpdaterUpgradeLogic& logic)
{
    PQ7R3UpdaterUpgradeLogic* pLogic = &logic;
    return std::make_unique<FirmwareUpdaterConfig>(
        "Pelmar Q7 R3", "PQ7R3", "PQ7R3", "PQ7R3 Updater", "PELMAR Q7 R3 UPDATER",
        "\u00A9 2026 Velmora", "3.16.0", "Built on the Vel libraries of this project",
        "GTK 3, GLib and cairo", "libusb-1.0, Boost and FreeType",
        "AGG, libpng, libjpeg-turbo and DejaVu fonts", "", "PQ7R3Updater-PROJECT_GUID",
        [pLogic] { return pLogic->connectInNormalMode(); },
        [pLogic] { return pLogic->resetIntoUpdateMode(); },
        [pLogic] { return pLogic->connectInUpdateMode(); },
        [pLogic](const std::shared_ptr<FirmwareUpdaterConfig::tUpdateResult>& pResult)
        {
            // Checked before the logic is asked, so a refusal starts no flashing thread.
            if (!mayFlash())
            {
                // The same value the logic stores for its own refusals. Whoever watches the result
                // sees a failure and not 0, which would mean an update still running.
                pResult->store(PQ7R3UpdaterUpgradeLogic::eResultNotInDFUMode);
                return false;
            }
            return pLogic->performUpdate(pResult);
        },
        [pLogic](VHL2::USBDeviceInfo& info, std::string& strInstalled, std::string& strNewest,
                 bool& bUpdateAvailable)
        { pLogic->getDeviceInfo(info, strInstalled, strNewest, bUpdateAvailable); },
        [pLogic] { return pLogic->isUpdateRunning(); },
        [pLogic](VWL::Window<UIA::StandaloneWindow>* pWindow)
        { pLogic->createDebugWindow(pWindow); },
        [pLogic] { pLogic->applicationCloseRequest(); });
}

} // namespace Vel
