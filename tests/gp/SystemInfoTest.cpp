/*
 * Tests the pure helpers behind the system information with fixed input, then runs init() on the
 * real machine. The helpers map locale names to languages, check processor counts and parse the
 * text of /proc/cpuinfo and kernel release strings. init() puts its results into static members
 * that outlast the test, so each check on them has to follow a successful init() call. Values that
 * depend on the host are tested only as bounds.
 */
#include "gp/SystemInfo.h"
#include "gp/SystemInfo2.h"
#include "gp/SystemInfoOSImpl.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Vel::GP;

TEST(SystemInfo, LanguageOfAnIdentifier)
{
    // The first two letters decide, in lower case only, and what follows them may be a region, an
    // encoding or a modifier. A single letter such as "f" is too short to match.
    struct
    {
        const char* pszIdentifier;
        SystemInfo::eOSLanguage eLanguage;
    } const cases[] = {
        {"en_US.UTF-8", SystemInfo::eEnglish}, {"fr-CA", SystemInfo::eFrench},
        {"de", SystemInfo::eGerman},           {"ja_JP", SystemInfo::eJapanese},
        {"es-419", SystemInfo::eSpanish},      {"it_IT@euro", SystemInfo::eItalian},
        {"pt-BR", SystemInfo::eOtherLanguage}, {"C", SystemInfo::eOtherLanguage},
        {"f", SystemInfo::eOtherLanguage},     {"", SystemInfo::eOtherLanguage},
        {"FR", SystemInfo::eOtherLanguage},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convertMacLocaleToSystemLanguage(c.pszIdentifier), c.eLanguage)
            << c.pszIdentifier;
}

// The arguments are packages, cores and processing units, in that order, each a total for the
// machine. A valid set has at least one package and does not shrink from one to the next.
TEST(SystemInfo, ProcessorCountValidity)
{
    EXPECT_TRUE(DETAIL::isValidProcessorCount(1, 1, 1));
    EXPECT_TRUE(DETAIL::isValidProcessorCount(2, 8, 16));
    EXPECT_FALSE(DETAIL::isValidProcessorCount(0, 4, 8)); // no package
    EXPECT_FALSE(DETAIL::isValidProcessorCount(2, 1, 8)); // fewer cores than packages
    EXPECT_FALSE(DETAIL::isValidProcessorCount(1, 8, 4)); // fewer units than cores

    // Total cores divided by cores per package: 16 / 8 = 2. A divisor of zero or less yields one
    // package instead of a division by zero.
    EXPECT_EQ(DETAIL::processorPackages(16, 8), 2);
    EXPECT_EQ(DETAIL::processorPackages(4, 0), 1); // cores per package unknown
    EXPECT_EQ(DETAIL::processorPackages(4, -1), 1);
}

TEST(SystemInfo, ParsesProcCPUInfo)
{
    // Two packages of two cores with two threads each; entries abridged.
    std::string strText;
    // Pairs of physical id and core id, one per logical processor. Core ids start again in each
    // package, so a physical core is known only by the pair: the eight entries hold four distinct
    // pairs, while the core ids alone would give two.
    const int aiIds[][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 8; ++i)
    {
        strText += "processor\t: " + std::to_string(i) + "\n";
        strText += "model name\t:   Example(R) CPU @ 2.00GHz\n";
        strText += "physical id\t: " + std::to_string(aiIds[i][0]) + "\n";
        strText += "siblings\t: 4\ncore id\t\t: " + std::to_string(aiIds[i][1]) + "\n";
        strText += "cpu cores\t: 2\nflags\t\t: fpu sse2\n\n";
    }
    const DETAIL::tProcCPUInfo info = DETAIL::SystemInfoOSImpl::parseCPUInfo(strText);
    EXPECT_EQ(info.iLogicalCores, 8);
    EXPECT_EQ(info.iPhysicalCores, 4);
    EXPECT_EQ(info.iCoresPerPackage, 2);
    // The blanks after the colon are part of the brand: the parser does not trim the value.
    EXPECT_EQ(info.strBrand, "   Example(R) CPU @ 2.00GHz");

    // A machine that does not tell its topology.
    const DETAIL::tProcCPUInfo bare =
        DETAIL::SystemInfoOSImpl::parseCPUInfo("processor\t: 0\nBogoMIPS\t: 50.00\n\n"
                                               "processor\t: 1\nBogoMIPS\t: 50.00\n");
    EXPECT_EQ(bare.iLogicalCores, 2);
    EXPECT_EQ(bare.iPhysicalCores, 0);
    EXPECT_EQ(bare.iCoresPerPackage, 0);
    // Unknown topology must be recognisable as such: zero cores per package gives 1 package, and 1
    // package with 0 cores is refused although 2 logical processors were counted.
    EXPECT_FALSE(DETAIL::isValidProcessorCount(
        DETAIL::processorPackages(bare.iPhysicalCores, bare.iCoresPerPackage), bare.iPhysicalCores,
        bare.iLogicalCores));
}

TEST(SystemInfo, ParsesKernelReleases)
{
    struct
    {
        const char* pszRelease;
        std::uint32_t uMajor, uMinor, uPatch;
    } const cases[] = {
        {"6.1.0-13-amd64", 6, 1, 0},
        {"5.15.133.1-microsoft-standard-WSL2", 5, 15, 133},
        {"6.8-rc1", 6, 8, 0},
        {"", 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        const DETAIL::tKernelVersion v = DETAIL::SystemInfoOSImpl::parseKernelRelease(c.pszRelease);
        EXPECT_EQ(v.uMajor, c.uMajor) << c.pszRelease;
        EXPECT_EQ(v.uMinor, c.uMinor) << c.pszRelease;
        EXPECT_EQ(v.uPatch, c.uPatch) << c.pszRelease;
    }
}

TEST(SystemInfo, InitReadsThisMachineAndTheLocaleEnvironment)
{
    // The two variables name different languages to show which one feeds which result: the
    // language comes from the first entry of the LANGUAGE list, the locale from LC_ALL.
    Vel::GP::Test::ScopedEnvironment environment(
        {{"LANGUAGE", "de_DE:fr"}, {"LC_ALL", "ja_JP.UTF-8"}});
    // ASSERT rather than EXPECT, since after a failed init() the checks below would look at stale
    // or unset static members.
    ASSERT_TRUE(SystemInfo::init());
    EXPECT_EQ(SystemInfo::s_eOSLanguage, SystemInfo::eGerman);
    EXPECT_EQ(SystemInfo::s_eOSLocale, SystemInfo::eJapanese);

    environment.set("LANGUAGE", nullptr);
    environment.set("LC_ALL", "C");
    // A repeated init() has to overwrite the earlier result: eGerman must not survive the change
    // of environment.
    ASSERT_TRUE(SystemInfo::init());
    EXPECT_EQ(SystemInfo::s_eOSLanguage, SystemInfo::eOtherLanguage);

    EXPECT_EQ(SystemInfo::s_eOSType, SystemInfo::eOSTypeDesktop);
    EXPECT_GT(SystemInfo::s_uMajorVersion, 2u);
    // Equal counts are allowed, as on a processor without simultaneous multithreading.
    EXPECT_GE(SystemInfo::s_uNumberOfProcessingUnits, SystemInfo::s_uNumberOfCores);
    EXPECT_GE(SystemInfo::s_uNumberOfCores, 1u);
    EXPECT_GE(SystemInfo::s_uNumberOfPackages, 1u);
    EXPECT_GE(SystemInfo::s_uNumberOfUnitsPerCore, 1u);
    EXPECT_FALSE(SystemInfo::s_strComputerName.empty());
    EXPECT_TRUE(SystemInfo2::s_calledRetrieveCPUInfo);
#if defined(__x86_64__)
    EXPECT_EQ(SystemInfo2::getOSTargetISA(), SystemInfo2::eISAx86_64);
    EXPECT_NE(SystemInfo::s_eSIMDSupport & 0x08, 0u); // every x86-64 processor has SSE2
#endif
}
