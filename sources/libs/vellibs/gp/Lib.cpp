// The platform base library's start-up, shut-down and process-wide constants.
#include "gp/Lib.h"

#include "gp/Application.h"
#include "gp/Assertion.h"
#include "gp/Authentication.h"
#include "gp/DebugTrace.h"
#include "gp/DeviceNotification.h"
#include "gp/FileTypeManager.h"
#include "gp/GetTextLoader.h"
#include "gp/Registry.h"
#include "gp/SystemInfo.h"
#include "gp/VolumeManager.h"

#include <algorithm>
#include <stdexcept>

namespace Vel::GP
{

// Starts and stops the library's process-wide services and defines its shared constants. init sets
// the application identity, then runs the guarded steps inside one try block; a failure there
// leads to deInit and false. s_bInitialized becomes true only after the last step, and deInit
// clears it, so init can follow again. initLocale merely forwards to GetTextLoader and touches
// none of this state.
bool Lib::s_bInitialized = false;
bool Lib::s_bInitializeDeviceNotifications = true;

namespace DETAIL
{
void (*s_pfnBeforeLibStartStep)(eLibStartStep eStep) = nullptr;

const std::string s_strFileURIScheme = "file://";
const std::string s_strLocalFileURIScheme = "file://";
const std::string s_strInvalidContainerEntry = "/\\/\\";
std::vector<std::pair<std::string, bool>> s_collFeatureToggles;
const std::string s_strUniquePropertyKey = "VelUniquePropertyUUID";
const std::string s_strUniquePropertyValue = "5e0b7c1a-93d4-4f2e-8a61-2c7d9b3e4f10";
std::string s_strUserFolder;
std::string s_strUserKey;

bool isFeatureEnabled(const char* pszName)
{
    // Must come first: comparing a std::string with a null pointer is undefined.
    if (!pszName)
        return false;
    auto it = std::find_if(s_collFeatureToggles.begin(), s_collFeatureToggles.end(),
                           [&](const auto& toggle) { return toggle.first == pszName; });
    return it != s_collFeatureToggles.end() && it->second;
}
} // namespace DETAIL

namespace
{
void beforeStep(DETAIL::eLibStartStep eStep)
{
    if (DETAIL::s_pfnBeforeLibStartStep)
        DETAIL::s_pfnBeforeLibStartStep(eStep);
}
} // namespace

bool Lib::init(FileTypeMacMagic signature, const char* pszName)
{
    if (s_bInitialized)
        Assertion::DoFail("sources/libs/vellibs/gp/src/Common/Init_GP", 55, nullptr);

    // The identity is set outside the guarded steps, and deInit does not reset it after a failure.
    Application::setSignature(signature);
    if (pszName)
        Application::setName(pszName);
    Assertion::setSilent(false);

    try
    {
        using DETAIL::eLibStartStep;
        // The hook runs inside the try block, so an exception from it takes the same path as a
        // failing service.
        beforeStep(eLibStartStep::eSystemInfo);
        SystemInfo::init();
        beforeStep(eLibStartStep::eFileTypeManager);
        FileTypeManager::init();
        if (s_bInitializeDeviceNotifications)
        {
            beforeStep(eLibStartStep::eDeviceNotification);
            // This service reports failure by its result; the exception brings it to the common
            // clean-up below.
            if (!DeviceNotification::init())
                throw std::runtime_error("device notifications");
        }
        beforeStep(eLibStartStep::eVolumeManager);
        VolumeManager::init();
    }
    catch (...)
    {
        // Runs whichever step failed, so each service's deInit must cope with a service that was
        // never started.
        deInit();
        return false;
    }

    Authentication::init();
    s_bInitialized = true;
    return true;
}

void Lib::deInit()
{
    Registry::deInit();
    FileTypeManager::deInit();
    VolumeManager::deInit();
    DeviceNotification::deInit();
    Authentication::deInit();
    // SystemInfo is started first and stopped last, so it outlasts the other services stopped
    // here.
    SystemInfo::deInit();
    Assertion::setSilent(true);
    DebugTrace::clearGroupFilter();
    s_bInitialized = false;
}

void Lib::initLocale(const char* pszLocale)
{
    GetTextLoader::initLocale(pszLocale);
}

} // namespace Vel::GP
