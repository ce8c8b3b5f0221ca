// Collecting the system information at library start.
#include "gp/SystemInfo.h"

#include "gp/CPUCaps.h"
#include "gp/SystemInfo2.h"
#include "gp/SystemInfoOSImpl.h"

#include <string_view>

namespace Vel::GP
{

// Holds the process-wide facts about the host and fills them in one pass. init gathers processor
// counts and details, then the OS version, the language settings and the computer name, from
// helpers that query the system. Both language settings pass through
// convertMacLocaleToSystemLanguage. The fields are plain statics written without a lock, so init
// must finish before other threads read them; until then they hold the defaults below.
SystemInfo::eOSType SystemInfo::s_eOSType = SystemInfo::eOSTypeUnknown;
std::uint32_t SystemInfo::s_uMajorVersion = 0;
std::uint32_t SystemInfo::s_uMinorVersion = 0;
std::uint32_t SystemInfo::s_uMicroVersion = 0;
SystemInfo::eOSLanguage SystemInfo::s_eOSLanguage = SystemInfo::eOtherLanguage;
SystemInfo::eOSLanguage SystemInfo::s_eOSLocale = SystemInfo::eOtherLanguage;
std::string SystemInfo::s_strComputerName;
std::uint32_t SystemInfo::s_uProcessorVendor = 0;
std::uint32_t SystemInfo::s_uProcessorType = 0;
std::uint32_t SystemInfo::s_uProcessorFamilyCode = 0;
std::uint32_t SystemInfo::s_uProcessorModelNumber = 0;
std::uint32_t SystemInfo::s_uProcessorRevision = 0;
std::string SystemInfo::s_strProcessorName;
std::uint32_t SystemInfo::s_eSIMDSupport = 0;
std::uint32_t SystemInfo::s_eProcessorFeatures = 0;
// The counts start at 1 rather than 0, so they describe a single processor until init has run.
std::uint32_t SystemInfo::s_uNumberOfProcessingUnits = 1;
std::uint32_t SystemInfo::s_uNumberOfCores = 1;
std::uint32_t SystemInfo::s_uNumberOfPackages = 1;
std::uint32_t SystemInfo::s_uNumberOfCoresPerPackage = 1;
std::uint32_t SystemInfo::s_uNumberOfUnitsPerCore = 1;

SystemInfo::eOSLanguage convertMacLocaleToSystemLanguage(const CharSequence<char>& identifier)
{
    // Codes must be two characters long, because they are compared with a two-character prefix.
    static constexpr struct
    {
        std::string_view code;
        SystemInfo::eOSLanguage eLanguage;
    } s_languages[] = {
        {"en", SystemInfo::eEnglish},  {"fr", SystemInfo::eFrench},  {"de", SystemInfo::eGerman},
        {"ja", SystemInfo::eJapanese}, {"es", SystemInfo::eSpanish}, {"it", SystemInfo::eItalian},
    };
    // "de_AT" is cut to "de" and gives eGerman. An empty or one-character identifier is not an
    // error; it matches no entry and ends as eOtherLanguage. The comparison is case-sensitive.
    const std::string_view prefix = identifier.view().substr(0, 2);
    for (const auto& entry : s_languages)
    {
        if (prefix == entry.code)
            return entry.eLanguage;
    }
    return SystemInfo::eOtherLanguage;
}

bool SystemInfo::init()
{
    using DETAIL::SystemInfoOSImpl;

    // The host's count stands in for both counts when the kernel's are not trustworthy.
    const std::uint32_t uHostCount = SystemInfoOSImpl::onlineProcessorCount();
    const std::int32_t iPackages = SystemInfo2::getNumProcessorPacks();
    const std::int32_t iPhysical = SystemInfo2::getNumPhysicalCores();
    const std::int32_t iLogical = SystemInfo2::getNumLogicalCores();
    // The three counts are judged together and used together or not at all. The divisions below
    // need a valid set to have nonzero packages and cores.
    const bool bValid = DETAIL::isValidProcessorCount(iPackages, iPhysical, iLogical);
    s_uNumberOfProcessingUnits = bValid ? static_cast<std::uint32_t>(iLogical) : uHostCount;
    s_uNumberOfCores = bValid ? static_cast<std::uint32_t>(iPhysical) : uHostCount;

    s_eSIMDSupport = 0;
    s_uProcessorRevision = 0;
    // Must run before the branch below, which replaces some of these results when the kernel's
    // counts are valid and otherwise divides by the cores per package set here.
    IA32::getCPUCaps(s_eSIMDSupport, s_eProcessorFeatures, s_uNumberOfCoresPerPackage,
                     s_uNumberOfUnitsPerCore, s_uProcessorVendor, s_uProcessorType,
                     s_uProcessorFamilyCode, s_uProcessorModelNumber, s_uProcessorRevision,
                     s_strProcessorName);

    if (bValid)
    {
        s_uNumberOfPackages = static_cast<std::uint32_t>(iPackages);
        // With 2 packages, 16 cores and 32 logical processors this gives 8 cores per package and,
        // on the next line, 2 units per core.
        s_uNumberOfCoresPerPackage = s_uNumberOfCores / s_uNumberOfPackages;
        s_uNumberOfUnitsPerCore = s_uNumberOfProcessingUnits / s_uNumberOfCores;
        s_strProcessorName = SystemInfo2::getProcessorName();
    }
    else
    {
        // A process limited to fewer processors than one package holds still runs on one.
        s_uNumberOfPackages = s_uNumberOfCores / s_uNumberOfCoresPerPackage;
        // With 2 processors available and 4 cores per package, the integer division gives 0, which
        // is raised to 1.
        if (s_uNumberOfPackages == 0)
            s_uNumberOfPackages = 1;
    }

    s_eOSType = eOSTypeDesktop;
    const VersionNumber& osVersion = SystemInfo2::getOSVersion();
    s_uMajorVersion = osVersion.m_uMajor;
    s_uMinorVersion = osVersion.m_uMinor;
    s_uMicroVersion = osVersion.m_uMicro;

    s_eOSLanguage = eOtherLanguage;
    const std::string strLanguage = SystemInfoOSImpl::preferredLanguage();
    if (!strLanguage.empty())
        s_eOSLanguage = convertMacLocaleToSystemLanguage(strLanguage);
    // The locale is stored as a language too, and may differ from the preferred language set
    // above.
    s_eOSLocale = convertMacLocaleToSystemLanguage(SystemInfoOSImpl::localeIdentifier());

    s_strComputerName = SystemInfoOSImpl::computerName();
    return true;
}

} // namespace Vel::GP
