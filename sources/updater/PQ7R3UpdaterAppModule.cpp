// The updater's application module.
#include "PQ7R3UpdaterAppModule.h"

#include "FirmwareUpdaterApp.h"
#include "FirmwareUpdaterConfig.h"
#include "PQ7R3UpdaterConfigBinding.h"
#include "PQ7R3UpdaterUpgradeLogic.h"

#include "gp/FileTypeMacMagic.h"
#include "gp/Lib.h"
#include "ui-framework/Lib.h"
#include "vwl/Lib.h"

namespace Vel
{

namespace
{
constexpr GP::FileTypeMacMagic kSignature("Q7R3");
constexpr const char* kApplicationName = "PELMAR Q7 R3 UPDATER";
} // namespace

PQ7R3UpdaterAppModule::PQ7R3UpdaterAppModule() = default;

PQ7R3UpdaterAppModule::~PQ7R3UpdaterAppModule()
{
    m_pConfig.reset();
    m_pLogic.reset();
}

bool PQ7R3UpdaterAppModule::init()
{
    // A library that fails to start leaves its services unused; the window still tries.
    GP::Lib::init(kSignature, kApplicationName);
    UIA::Lib::init();
    VWL::Lib::init();
    VWL::Lib::setSearchSkinDirectory(true);

    // The configuration's callbacks are bound to the logic: the old configuration goes
    // before the logic it is bound to.
    m_pConfig.reset();
    m_pLogic = std::make_unique<PQ7R3UpdaterUpgradeLogic>();
    m_pConfig = createPQ7R3UpdaterConfig(*m_pLogic);
    return attachApplication(new FirmwareUpdaterApp(*m_pConfig));
}

void PQ7R3UpdaterAppModule::deInit(bool)
{
    destroyApplication();
    m_pConfig.reset();
    // A running worker is detached, not joined; it keeps what it uses.
    m_pLogic.reset();
    VWL::Lib::deInit();
    UIA::Lib::deInit();
    GP::Lib::deInit();
}

} // namespace Vel
