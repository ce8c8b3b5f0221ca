// The platform base library's start-up and shut-down of its process-wide services.
#pragma once

#include "gp/FileTypeMacMagic.h"

#include <string>
#include <utility>
#include <vector>

namespace Vel::GP
{

/// Starts and stops the library on the main thread, before and after the other libraries.
class Lib
{
public:
    /// Sets the application identity (a null name keeps the current one) and starts
    /// SystemInfo, FileTypeManager, DeviceNotification, VolumeManager and Authentication in
    /// this order. When a step fails, everything is stopped again (`deInit`) and the answer is
    /// false. A second `init` while initialised is a failed internal check.
    static bool init(FileTypeMacMagic signature, const char* pszName);
    /// Stops Registry, FileTypeManager, VolumeManager, DeviceNotification, Authentication and
    /// SystemInfo in this order. Harmless when not initialised.
    static void deInit();
    /// Chooses the user-interface language of the translations; independent of `init`.
    static void initLocale(const char* pszLocale);

    static bool s_bInitialized;
    /// Whether `init` starts the device notifications; nothing changes it.
    static bool s_bInitializeDeviceNotifications;
};

namespace DETAIL
{
/// The guarded start steps, in order.
enum class eLibStartStep
{
    eSystemInfo,
    eFileTypeManager,
    eDeviceNotification,
    eVolumeManager,
};
/// Called before each guarded step when set; a step fails when it throws. Tests only.
extern void (*s_pfnBeforeLibStartStep)(eLibStartStep eStep);

// Process-wide constants and lists the library defines for its clients; nothing in this
// program uses them.
extern const std::string s_strFileURIScheme;
extern const std::string s_strLocalFileURIScheme;
/// How the file container marks an invalid entry.
extern const std::string s_strInvalidContainerEntry;
/// Named feature toggles: none are defined.
extern std::vector<std::pair<std::string, bool>> s_collFeatureToggles;
/// False for a toggle that is not in the list.
bool isFeatureEnabled(const char* pszName);
extern const std::string s_strUniquePropertyKey;
extern const std::string s_strUniquePropertyValue;
extern std::string s_strUserFolder;
extern std::string s_strUserKey;
} // namespace DETAIL

} // namespace Vel::GP
