// The Linux half of the system information.
#include "gp/SystemInfoOSImpl.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <utility>

#include <limits.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace Vel::GP::DETAIL
{

namespace
{
// Answers questions about the processor, kernel, language and host name from /proc, /sys,
// environment variables and C library calls. Reading and parsing are kept apart: readCPUInfo
// fetches the text that parseCPUInfo takes, and parseKernelRelease works on a text such as the one
// kernelRelease returns. Nothing is cached, so every call asks the system again. A failed read
// shows up as an empty text or a zero, but the processor count falls back to 1.
std::string_view trim(std::string_view text)
{
    const std::size_t uFirst = text.find_first_not_of(" \t");
    if (uFirst == std::string_view::npos)
        return {};
    return text.substr(uFirst, text.find_last_not_of(" \t") - uFirst + 1);
}

std::int32_t toInt(std::string_view text)
{
    std::int32_t iValue = 0;
    for (char c : text)
    {
        // The cap is tested before the digit is added, so the largest result is 100000000 * 10 +
        // 9, which still fits 32 bits. Parsing stops at the first non-digit: "12 MB" gives 12,
        // while "-1" and an empty text give 0.
        if (c < '0' || c > '9' || iValue > 100000000)
            break;
        iValue = iValue * 10 + (c - '0');
    }
    return iValue;
}

std::string readFile(const char* pszPath)
{
    std::ifstream file(pszPath, std::ios::binary);
    if (!file)
        return {};
    // Reads until the end of the stream instead of asking for a size first, because files under
    // /proc report a size of 0.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

/// The first set and non-empty variable of `names`.
template <std::size_t N>
std::string firstEnvironmentValue(const char* const (&names)[N])
{
    for (const char* pszName : names)
    {
        const char* pszValue = std::getenv(pszName);
        if (pszValue && *pszValue)
            return pszValue;
    }
    return {};
}
} // namespace

// A "processor" line opens an entry, and the lines up to the next one describe that logical
// processor. Physical cores are the distinct pairs of physical id and core id: two hardware
// threads that both report 0 and 0 count as two logical cores and one physical core.
tProcCPUInfo SystemInfoOSImpl::parseCPUInfo(std::string_view text)
{
    tProcCPUInfo info;
    std::set<std::pair<std::int32_t, std::int32_t>> setCores;
    std::int32_t iPhysicalId = -1;
    std::int32_t iCoreId = -1;
    bool bFirstEntry = true;
    auto closeEntry = [&]
    {
        // An entry lacking either id adds no pair, so a text without these keys yields 0 physical
        // cores.
        if (iPhysicalId >= 0 && iCoreId >= 0)
            setCores.emplace(iPhysicalId, iCoreId);
        // Without the reset, an entry that has no ids would inherit those of the entry before it.
        iPhysicalId = iCoreId = -1;
    };

    while (!text.empty())
    {
        const std::size_t uEnd = text.find('\n');
        const std::string_view line = text.substr(0, uEnd);
        text = uEnd == std::string_view::npos ? std::string_view() : text.substr(uEnd + 1);
        const std::size_t uColon = line.find(':');
        if (uColon == std::string_view::npos)
            continue;
        const std::string_view key = trim(line.substr(0, uColon));
        const std::string_view value = line.substr(uColon + 1);
        if (key == "processor")
        {
            // The first "processor" line has no entry before it to close. From the second on,
            // bFirstEntry is false, so brand and cores per package come from the first processor
            // alone.
            if (info.iLogicalCores > 0)
            {
                closeEntry();
                bFirstEntry = false;
            }
            ++info.iLogicalCores;
        }
        else if (key == "physical id")
            iPhysicalId = toInt(trim(value));
        else if (key == "core id")
            iCoreId = toInt(trim(value));
        else if (key == "cpu cores" && bFirstEntry)
            info.iCoresPerPackage = toInt(trim(value));
        else if (key == "model name" && bFirstEntry && info.strBrand.empty())
            info.strBrand = std::string(value);
    }
    // No "processor" line follows the last entry, so it has to be closed here or its core would be
    // missing.
    closeEntry();
    info.iPhysicalCores = static_cast<std::int32_t>(setCores.size());
    return info;
}

tProcCPUInfo SystemInfoOSImpl::readCPUInfo()
{
    return parseCPUInfo(readFile("/proc/cpuinfo"));
}

std::uint64_t SystemInfoOSImpl::readMaxFrequencyHz()
{
    std::istringstream stream(readFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"));
    std::uint64_t uKHz = 0;
    if (!(stream >> uKHz))
        return 0;
    // The kernel reports kilohertz: 3600000 becomes 3600000000 Hz, which is why the result needs
    // 64 bits.
    return uKHz * 1000;
}

std::uint32_t SystemInfoOSImpl::onlineProcessorCount()
{
    const long lCount = ::sysconf(_SC_NPROCESSORS_ONLN);
    return lCount > 0 ? static_cast<std::uint32_t>(lCount) : 1;
}

tKernelVersion SystemInfoOSImpl::parseKernelRelease(std::string_view release)
{
    // Parts that are not present stay 0: "6.8.0-45-generic" gives 6, 8, 0 and "5.10" gives 5, 10,
    // 0. A third dot ends the loop like any other character, which keeps uPart within the array.
    std::uint32_t auParts[3] = {};
    std::size_t uPart = 0;
    for (char c : release)
    {
        if (c >= '0' && c <= '9')
        {
            if (auParts[uPart] < 100000000)
                auParts[uPart] = auParts[uPart] * 10 + static_cast<std::uint32_t>(c - '0');
        }
        else if (c == '.' && uPart < 2)
            ++uPart;
        else
            break;
    }
    return {auParts[0], auParts[1], auParts[2]};
}

std::string SystemInfoOSImpl::kernelRelease()
{
    struct utsname names;
    return ::uname(&names) == 0 ? std::string(names.release) : std::string();
}

std::string SystemInfoOSImpl::machine()
{
    struct utsname names;
    return ::uname(&names) == 0 ? std::string(names.machine) : std::string();
}

std::string SystemInfoOSImpl::preferredLanguage()
{
    // LANGUAGE is gettext's list of preferred languages, most wanted first.
    if (const char* pszList = std::getenv("LANGUAGE"))
    {
        const std::string_view list(pszList);
        // "de:en" gives "de". A list that is empty or starts with a colon falls through to the
        // locale variables.
        const std::string_view first = list.substr(0, list.find(':'));
        if (!first.empty())
            return std::string(first);
    }
    return localeIdentifier();
}

std::string SystemInfoOSImpl::localeIdentifier()
{
    // The order is the precedence of the locale system: LC_ALL overrides the category, and LANG is
    // the fallback. The value is returned as it stands, for example "de_DE.UTF-8".
    static const char* const s_names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    return firstEnvironmentValue(s_names);
}

std::string SystemInfoOSImpl::computerName()
{
    // The buffer is zeroed and its last byte is withheld from gethostname, so the name stays
    // terminated even if the call cuts it short.
    char szName[HOST_NAME_MAX + 1] = {};
    if (::gethostname(szName, sizeof szName - 1) != 0)
        return {};
    return szName;
}

bool SystemInfoOSImpl::hasCPUID()
{
#if defined(__x86_64__) || defined(__i386__)
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return false;
#endif
}

IA32::tCPUIDRegisters SystemInfoOSImpl::cpuid(std::uint32_t uLeaf, std::uint32_t uSubLeaf)
{
    IA32::tCPUIDRegisters regs;
#if defined(__x86_64__) || defined(__i386__)
    __cpuid_count(uLeaf, uSubLeaf, regs.uEAX, regs.uEBX, regs.uECX, regs.uEDX);
#else
    (void)uLeaf;
    (void)uSubLeaf;
#endif
    return regs;
}

} // namespace Vel::GP::DETAIL
