// q7r3-sim's options reach the controller configuration; bad ones are refused.
#include "CommandLine.h"

#include <gtest/gtest.h>

using namespace Vel::Q7R3Sim;

namespace
{
// Takes the arguments by value because the parser gets pointers to writable characters. The
// program name goes in before the pointers are taken, since an insertion moves the strings. The
// array has exactly argc entries and no null pointer behind them, so the parser has to go by the
// count.
bool parse(std::vector<std::string> collArgs, tCommandLine& commandLine, std::string& strError)
{
    collArgs.insert(collArgs.begin(), "q7r3-sim");
    std::vector<char*> collArgv;
    for (std::string& str : collArgs)
        collArgv.push_back(str.data());
    return parseCommandLine(static_cast<int>(collArgv.size()), collArgv.data(), commandLine,
                            strError);
}
} // namespace

TEST(SimCommandLineTest, OptionsSetTheControllerAndTheCommandFollowsTheSeparator)
{
    tCommandLine commandLine;
    std::string strError;
    // Values are given both ways, as "--release=0110" and as a separate argument. Releases and
    // attributes are read as hexadecimal, so "0d" becomes 0x0D, while the transfer size 8191 is
    // decimal.
    ASSERT_TRUE(parse({"--report",
                       "r.txt",
                       "--release=0110",
                       "--no-serial",
                       "--attributes",
                       "0d",
                       "--transfer-size",
                       "8191",
                       "--stall",
                       "dnload:3",
                       "--no-answer",
                       "DFU_GETSTATE:1",
                       "--error-at-block",
                       "4:errVERIFY",
                       "--idle-at-block",
                       "6",
                       "--string-fault",
                       "product:odd",
                       "--config-fault",
                       "alt-between",
                       "--updated-config-fault",
                       "no-configuration",
                       "--boot-loader-release",
                       "0100",
                       "--silent-manifestation",
                       "--no-boot-after-failed-download",
                       "--",
                       "dfu-util",
                       "-l",
                       "--help"},
                      commandLine, strError))
        << strError;
    const ControllerConfig& config = commandLine.config;
    EXPECT_EQ(commandLine.strReportFile, "r.txt");
    EXPECT_EQ(config.uRelease, 0x0110);
    // The serial number is optional, and --no-serial leaves it without a value, which is not the
    // same as an empty text.
    EXPECT_FALSE(config.strSerialNumber);
    EXPECT_EQ(config.uAttributes, 0x0D);
    EXPECT_EQ(config.uTransferSize, 8191);
    // --stall and --no-answer add to one list in the order given. "dnload:3" becomes the third
    // DNLOAD request with a stall, and "DFU_GETSTATE:1" the first GETSTATE without an answer. The
    // size is asserted because the next lines index the list.
    ASSERT_EQ(config.collRequestFaults.size(), 2u);
    EXPECT_EQ(config.collRequestFaults[0].eKind, eRequestKind::eDNLoad);
    EXPECT_EQ(config.collRequestFaults[0].uOrdinal, 3u);
    EXPECT_EQ(config.collRequestFaults[1].eAction, eRequestFaultAction::eNoAnswer);
    // "4:errVERIFY" splits at the colon into the block number and the DFU status to report there.
    EXPECT_EQ(*config.uErrorAtBlock, 4u);
    EXPECT_EQ(config.eBlockErrorStatus, eDFUStatus::eErrVerify);
    EXPECT_EQ(*config.uIdleAtBlock, 6u);
    EXPECT_EQ(config.eStringFaultTarget, eDeviceString::eProduct);
    EXPECT_EQ(config.eStringFaultKind, eStringFault::eOddLength);
    EXPECT_EQ(config.eConfigurationFault, eConfigFault::eAltBetween);
    EXPECT_EQ(config.eUpdatedConfigurationFault, eConfigFault::eNoConfiguration);
    EXPECT_EQ(config.uBootLoaderRelease, std::optional<std::uint16_t>(0x0100));
    EXPECT_TRUE(config.bSilentManifestation);
    EXPECT_TRUE(config.bNoBootAfterFailedDownload);
    EXPECT_FALSE(commandLine.bHelp); // after "--" it belongs to the command
    EXPECT_EQ(commandLine.collCommand, (std::vector<std::string>{"dfu-util", "-l", "--help"}));
}

TEST(SimCommandLineTest, BadOptionsAreRefused)
{
    // Apart from the bare "--" and the final "--report" without its value, the rows end in a valid
    // command, so the refusal has to come from the option. "12345" and "10000" are hexadecimal and
    // do not fit 16 bits: 0x10000 is one above the largest release. Ordinals count from 1, which
    // rules out "dnload:0". Flags such as --announce take no value, and "never" is accepted only
    // in lower case.
    const std::vector<std::vector<std::string>> collCases = {
        {
            "--",
        },
        {"--bogus", "--", "true"},
        {"--release", "12345", "--", "true"},
        {"--stall", "dnload", "--", "true"},
        {"--stall", "dnload:0", "--", "true"},
        {"--stall", "nothing:1", "--", "true"},
        {"--string-fault", "serial:long", "--", "true"},
        {"--config-fault", "odd", "--", "true"},
        {"--updated-config-fault", "protocol0-intf1", "--", "true"},
        {"--boot-loader-release", "10000", "--", "true"},
        {"--silent-manifestation=1", "--", "true"},
        {"--poll-timeout", "-1", "--", "true"},
        {"--plug-delay", "soon", "--", "true"},
        {"--return-delay", "-1", "--", "true"},
        {"--return-delay", "Never", "--", "true"},
        {"--announce=1", "--", "true"},
        {"--report"},
    };
    for (const auto& collArgs : collCases)
    {
        // Fresh objects for each row, so that a message left by an earlier refusal cannot satisfy
        // the check for an error text.
        tCommandLine commandLine;
        std::string strError;
        EXPECT_FALSE(parse(collArgs, commandLine, strError)) << collArgs[0];
        EXPECT_FALSE(strError.empty());
    }
}

TEST(SimCommandLineTest, PlugAndReturnDelays)
{
    struct tCase
    {
        std::vector<std::string> collArgs;
        std::uint32_t uPlugDelay;
        std::optional<std::uint32_t> uReturnDelay;
        bool bNoReturnAfterUpdate;
    };
    // The last --return-delay wins and undoes the one before it: "never" then "0" clears the flag
    // and stores 0, "40" then "never" drops the 40 and sets the flag. A delay of 0 is a real
    // value, different from no delay given.
    const tCase aCases[] = {
        {{}, 0, std::nullopt, false},
        {{"--plug-delay", "2500"}, 2500, std::nullopt, false},
        {{"--return-delay", "3000"}, 0, 3000, false},
        {{"--return-delay=never"}, 0, std::nullopt, true},
        {{"--return-delay", "never", "--return-delay", "0"}, 0, 0, false},
        {{"--return-delay", "40", "--return-delay", "never"}, 0, std::nullopt, true},
    };
    for (const tCase& test : aCases)
    {
        SCOPED_TRACE(testing::PrintToString(test.collArgs));
        auto collArgs = test.collArgs;
        // A command line without a command is refused, so each case gets one.
        collArgs.insert(collArgs.end(), {"--", "true"});
        tCommandLine commandLine;
        std::string strError;
        ASSERT_TRUE(parse(collArgs, commandLine, strError)) << strError;
        EXPECT_EQ(commandLine.config.uPlugDelay, test.uPlugDelay);
        EXPECT_EQ(commandLine.config.uReturnDelay, test.uReturnDelay);
        EXPECT_EQ(commandLine.config.bNoReturnAfterUpdate, test.bNoReturnAfterUpdate);
    }
}
