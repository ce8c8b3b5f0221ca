// The application module, its start and stop through the launch code, and the command line.
#include "ui-framework/AppModule.h"

#include "ApplicationTestSupport.h"
#include "gp/Assertion.h"
#include "gp/BundleInfo.h"
#include "ui-framework/AppModuleStartup.h"
#include "ui-framework/CLI.h"
#include "ui-framework/ResourceFacade.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

using namespace Vel::UIA;
using ::testing::ElementsAre;
using vel::system::bundle_info;
using vel::system::bundle_info_entry;
using Vel::UIA::Test::CurrentModuleScope;
using Vel::UIA::Test::Log;
using Vel::UIA::Test::RecordingApplication;
using Vel::UIA::Test::RecordingModule;

namespace
{

/// Puts a bundle information table in place for one test.
class ScopedBundleInfo
{
public:
    // install answers the table it replaces, which the destructor puts back. A span owns nothing,
    // so the caller's entries must outlive this object.
    explicit ScopedBundleInfo(std::span<const bundle_info_entry> collEntries)
        : m_collSaved(bundle_info::install(collEntries))
    {
    }
    ~ScopedBundleInfo() { bundle_info::install(m_collSaved); }
    ScopedBundleInfo(const ScopedBundleInfo&) = delete;
    ScopedBundleInfo& operator=(const ScopedBundleInfo&) = delete;

private:
    std::span<const bundle_info_entry> m_collSaved;
};

} // namespace

TEST(AppModule, TheFirstModuleConstructedStaysCurrent)
{
    /// A module with nothing to start.
    class PlainModule : public AppModule
    {
    public:
        bool init() override { return true; }
        void deInit(bool) override {}
    };
    // Begins with no current module, so that `first` can take the place whatever ran before.
    CurrentModuleScope scope(nullptr);
    // Kept as a plain address because it is compared after `first` has ended; neither pointer may
    // be dereferenced then.
    const void* pFirstAddress = nullptr;
    {
        PlainModule first;
        PlainModule second;
        EXPECT_EQ(AppModule::getCurrentModule(), &first);
        pFirstAddress = &first;
    }
    EXPECT_EQ(static_cast<const void*>(AppModule::getCurrentModule()), pFirstAddress)
        << "the destructor leaves the link";
}

TEST(AppModule, CreateKeepsWhatInitAnswersAndAsksTheLocaleWithTheRegistrySetting)
{
    // Both answers of init must come back from create and stay readable through getInitResult.
    // Silence is switched on before each create, so finding it off afterwards shows that create
    // switched it off.
    for (const bool bAnswer : {true, false})
    {
        Log log;
        RecordingModule module(log);
        module.m_bInitAnswer = bAnswer;
        module.m_bInitRegistry = true;
        Vel::GP::Assertion::setSilent(true);
        EXPECT_EQ(module.create(), bAnswer);
        EXPECT_EQ(module.getInitResult(), bAnswer);
        EXPECT_FALSE(Vel::GP::Assertion::s_bSilent);
        // The test executable is a bundle: the locale is asked first.
        EXPECT_THAT(log, ElementsAre("getLocale 1", "module init"));
    }
}

TEST(AppModule, AttachRefusesASecondApplicationAndLeavesBothAlone)
{
    Log log;
    RecordingModule module(log);
    // On the heap, because the module destroys an application it has accepted. The second one
    // below can live on the stack, since a refused application stays with its caller.
    auto* pFirst = new RecordingApplication(log);
    ASSERT_TRUE(module.attachApplication(pFirst));
    EXPECT_THAT(log, ElementsAre("app owner set", "app init"));
    EXPECT_EQ(pFirst->getModuleOwner(), &module);

    log.clear();
    // A log of its own tells a call on the refused application from a call on the attached one.
    Log secondLog;
    RecordingApplication second(secondLog);
    EXPECT_FALSE(module.attachApplication(&second));
    EXPECT_TRUE(secondLog.empty());
    EXPECT_EQ(second.getModuleOwner(), nullptr);
    EXPECT_EQ(module.getApplication(), pFirst);
    EXPECT_TRUE(log.empty());
}

TEST(AppModule, AFailedApplicationInitStaysAttachedAndIsStoppedAgainWhenDestroyed)
{
    Log log;
    RecordingModule module(log);
    // The module's own start succeeds here, and destroyApplication later passes 1 to the
    // application's deInit. The stop straight after the failed init passes 0 all the same.
    ASSERT_TRUE(module.create());
    auto* pApplication = new RecordingApplication(log);
    pApplication->m_bInitAnswer = false;
    log.clear();
    EXPECT_FALSE(module.attachApplication(pApplication));
    EXPECT_THAT(log, ElementsAre("app owner set", "app init", "app deInit 0"));
    EXPECT_EQ(module.getApplication(), pApplication);

    log.clear();
    module.destroyApplication();
    EXPECT_THAT(log, ElementsAre("app deInit 1", "app owner cleared", "app destroyed"));
    EXPECT_EQ(module.getApplication(), nullptr);
    // Were the application still attached, this second call would add to the three entries.
    module.destroyApplication();
    EXPECT_EQ(log.size(), 3u) << "nothing attached: nothing happens";
}

TEST(AppModule, TheDestructorEndsAnApplicationStillAttached)
{
    Log log;
    {
        RecordingModule module(log);
        module.attachApplication(new RecordingApplication(log));
        // Drops the entries of attaching, so what remains comes from the destructor. The log is
        // declared outside the block because the module writes to it while it ends. No create has
        // run, and deInit gets 0.
        log.clear();
    }
    EXPECT_THAT(log, ElementsAre("app deInit 0", "app owner cleared", "app destroyed"));
}

TEST(AppModule, VersionInfoIsTheShortVersionCutAtItsComma)
{
    struct tCase
    {
        std::vector<bundle_info_entry> collEntries;
        bool bAnswer;
        std::string strExpected;
    };
    const tCase collCases[] = {
        {{{bundle_info::kShortVersionKey, "3.16.0,7"}, {bundle_info::kVersionKey, "9"}},
         true,
         "3.16.0"},
        {{{bundle_info::kVersionKey, "2.1"}}, true, "2.1"},
        {{{bundle_info::kShortVersionKey, ",1"}}, true, ""},
        {{{bundle_info::kNameKey, "No version"}}, false, "before?.??.???"},
        {{}, false, "before?.??.???"},
    };
    for (const tCase& testCase : collCases)
    {
        ScopedBundleInfo info(testCase.collEntries);
        Log log;
        RecordingModule module(log);
        std::string strVersion = "before";
        EXPECT_EQ(module.getVersionInfo(strVersion), testCase.bAnswer);
        EXPECT_EQ(strVersion, testCase.strExpected);
    }
}

TEST(AppModule, TheDefaultLocaleIsEmptyWithoutARegistryBackEnd)
{
    Log log;
    RecordingModule module(log);
    // The qualified names call the base class's own versions, past any override in
    // RecordingModule.
    EXPECT_FALSE(module.AppModule::initRegistry());
    EXPECT_EQ(module.AppModule::getLocale(false), "");
    EXPECT_EQ(module.AppModule::getLocale(true), "") << "no registry back end is installed";
}

TEST(AppModuleStartup, WithoutAModuleInitFailsAndDeInitDoesNothing)
{
    CurrentModuleScope scope(nullptr);
    EXPECT_FALSE(DETAIL::AppModuleStartup::init());
    // Nothing to compare here: the call just has to return with no module to stop.
    DETAIL::AppModuleStartup::deInit();
}

TEST(AppModuleStartup, StartsAndStopsTheCurrentModuleAndClearsTheResourceMap)
{
    Log log;
    RecordingModule module(log);
    CurrentModuleScope scope(&module);
    EXPECT_TRUE(DETAIL::AppModuleStartup::init());
    module.attachApplication(new RecordingApplication(log));
    static const char s_szBytes[] = "abc";
    // Gives deInit something to clear; without an entry the final isEmpty would prove nothing. The
    // size 3 leaves out the closing null, and the static array keeps the bytes alive beyond this
    // statement.
    ResourceFacade::g_theResourceMap.add(ResourceMap::typeCode("TEST"), 7, {s_szBytes, 3});
    log.clear();

    DETAIL::AppModuleStartup::deInit();
    // The module is told first and the application ends after it. The 1 in both entries goes with
    // the successful init above.
    EXPECT_THAT(
        log, ElementsAre("module deInit 1", "app deInit 1", "app owner cleared", "app destroyed"));
    EXPECT_TRUE(ResourceFacade::g_theResourceMap.isEmpty());
}

TEST(AppModuleStartup, AnApplicationTheModuleLeftAttachedEndsBeforeDeInitReturns)
{
    Log log;
    RecordingModule module(log);
    // With the module's deInit leaving the application alone, the startup code has to end it
    // itself. The order of the log stays the same as in the test before; the failed init turns
    // both flags into 0.
    module.m_bDestroyApplicationInDeInit = false;
    module.m_bInitAnswer = false;
    CurrentModuleScope scope(&module);
    EXPECT_FALSE(DETAIL::AppModuleStartup::init());
    module.attachApplication(new RecordingApplication(log));
    log.clear();

    DETAIL::AppModuleStartup::deInit();
    EXPECT_THAT(
        log, ElementsAre("module deInit 0", "app deInit 0", "app owner cleared", "app destroyed"));
    EXPECT_EQ(module.getApplication(), nullptr);
}

TEST(CLI, TheCopyIsPrivateAndEndsWithANullPointer)
{
    // Strings give writable buffers, as the arguments are char* and one text is altered later. The
    // fourth pointer is the null that closes an argv.
    std::array<std::string, 3> collTexts = {"updater", "--x", ""};
    std::array<char*, 4> collArgv = {collTexts[0].data(), collTexts[1].data(), collTexts[2].data(),
                                     nullptr};
    ASSERT_TRUE(CLI::parseCommandLineArguments(3, collArgv.data()));
    ASSERT_EQ(CLI::s_argc, 3);
    ASSERT_NE(CLI::s_argv, collArgv.data());
    EXPECT_STREQ(CLI::s_argv[0], "updater");
    EXPECT_STREQ(CLI::s_argv[1], "--x");
    EXPECT_STREQ(CLI::s_argv[2], "");
    EXPECT_EQ(CLI::s_argv[3], nullptr);
    // Each text counts with its closing null: "updater" takes 8 bytes, "--x" 4 and the empty text
    // 1, so 13 in all.
    EXPECT_EQ(CLI::getBuffer().size(), 8u + 4u + 1u);
    collTexts[0][0] = 'X';
    EXPECT_STREQ(CLI::s_argv[0], "updater") << "a copy, not the caller's text";

    // A second parse replaces the first copy: it picks up the altered "Xpdater", and the null
    // moves up to index 1.
    ASSERT_TRUE(CLI::parseCommandLineArguments(1, collArgv.data()));
    EXPECT_EQ(CLI::s_argc, 1);
    EXPECT_STREQ(CLI::s_argv[0], "Xpdater");
    EXPECT_EQ(CLI::s_argv[1], nullptr);
    EXPECT_EQ(CLI::getBuffer().size(), 8u) << "fewer arguments shrink the copy";
}

TEST(CLI, NoArgumentsGiveAnEmptyCopy)
{
    struct tCase
    {
        int iArgc;
        bool bNullArray;
    };
    char szName[] = "updater";
    char* collArgv[] = {szName, nullptr};
    // A count of zero, a negative count and a null array with a count of 2 must all end as no
    // arguments.
    for (const tCase testCase : {tCase{0, false}, tCase{-1, false}, tCase{2, true}})
    {
        ASSERT_TRUE(CLI::parseCommandLineArguments(2, collArgv)); // something to shrink from
        ASSERT_TRUE(CLI::parseCommandLineArguments(testCase.iArgc,
                                                   testCase.bNullArray ? nullptr : collArgv));
        EXPECT_EQ(CLI::s_argc, 0);
        // Even then s_argv points to an array holding just the closing null, so code that walks it
        // up to the null needs no check of its own.
        ASSERT_NE(CLI::s_argv, nullptr);
        EXPECT_EQ(CLI::s_argv[0], nullptr);
        EXPECT_TRUE(CLI::getBuffer().empty());
    }
}

TEST(CLI, TheOpenFileIsKeptAsUTF8)
{
    CLI::setCommandLineFile(boost::filesystem::path("/tmp/Fürmware.bin"));
    EXPECT_EQ(CLI::s_strOpenFileName, "/tmp/Fürmware.bin");
    // The name is static and would otherwise carry over into later tests of this process.
    CLI::s_strOpenFileName.clear();
}
