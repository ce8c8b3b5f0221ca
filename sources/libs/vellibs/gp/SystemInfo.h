// Facts about the machine and the operating system, collected once at library start.
#pragma once

#include "gp/CharSequence.h"

#include <cstdint>
#include <string>

namespace Vel::GP
{

/// Process-wide statics written by `init` on the main thread; nothing in the program reads
/// them afterwards.
class SystemInfo
{
public:
    enum eOSType : std::uint32_t
    {
        eOSTypeUnknown = 0,
        eOSTypeDesktop = 4, ///< the library's own desktop platform
    };

    /// Languages by the first two characters of a locale or language identifier.
    enum eOSLanguage : std::uint32_t
    {
        eEnglish = 0,
        eFrench = 1,
        eGerman = 2,
        eJapanese = 3,
        eSpanish = 4,
        eOtherLanguage = 5,
        eItalian = 6,
    };

    /// Always answers true; unreadable facts keep their initial values.
    static bool init();
    static bool deInit() { return true; }

    static eOSType s_eOSType;
    static std::uint32_t s_uMajorVersion;
    static std::uint32_t s_uMinorVersion;
    static std::uint32_t s_uMicroVersion;
    static eOSLanguage s_eOSLanguage;
    static eOSLanguage s_eOSLocale;
    static std::string s_strComputerName;
    static std::uint32_t s_uProcessorVendor;
    static std::uint32_t s_uProcessorType;
    static std::uint32_t s_uProcessorFamilyCode;
    static std::uint32_t s_uProcessorModelNumber;
    static std::uint32_t s_uProcessorRevision;
    static std::string s_strProcessorName;
    static std::uint32_t s_eSIMDSupport;       ///< IA32::eSIMDSupport bits
    static std::uint32_t s_eProcessorFeatures; ///< IA32::eProcessorFeatures bits
    static std::uint32_t s_uNumberOfProcessingUnits;
    static std::uint32_t s_uNumberOfCores;
    static std::uint32_t s_uNumberOfPackages;
    static std::uint32_t s_uNumberOfCoresPerPackage;
    static std::uint32_t s_uNumberOfUnitsPerCore;
};

/// The language of a locale or language identifier such as "fr-CA" or "de_DE.UTF-8".
SystemInfo::eOSLanguage convertMacLocaleToSystemLanguage(const CharSequence<char>& identifier);

namespace DETAIL
{
/// Whether the kernel's processor counts can be trusted.
constexpr bool isValidProcessorCount(std::int32_t iPackages, std::int32_t iPhysicalCores,
                                     std::int32_t iLogicalCores)
{
    return iPackages > 0 && iPhysicalCores >= iPackages && iLogicalCores >= iPhysicalCores;
}
} // namespace DETAIL

} // namespace Vel::GP
