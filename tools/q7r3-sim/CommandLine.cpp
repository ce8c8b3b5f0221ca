// Option parsing for q7r3-sim: every setting and fault of the simulated controller.
#include "CommandLine.h"

#include <charconv>
#include <cstring>
#include <functional>
#include <map>

namespace Vel::Q7R3Sim
{

namespace
{
// Succeeds when std::stoul takes the string to its very end. With the default base 0 the prefix
// picks the base, so "16", "0x10" and "020" all give 16; with base 16 the "0x" is optional. u can
// already be overwritten when the result is false ("12ms" leaves 12 in it), so a caller has to
// test the result before it uses u.
bool parseNumber(const std::string& str, unsigned long& u, int iBase = 0)
{
    if (str.empty())
        return false;
    std::size_t uUsed = 0;
    // std::stoul throws both for text without digits and for a number too large for unsigned long.
    // Both become a plain false here, so that the option parser can report a bad value instead of
    // ending in an exception.
    try
    {
        u = std::stoul(str, &uUsed, iBase);
    }
    catch (...)
    {
        return false;
    }
    // std::stoul stops quietly at the first character it cannot use. Comparing the count of
    // characters used with the length is what rejects "5ms" or "27g".
    return uUsed == str.size();
}

// Checks the limit on the wide number before narrowing it to T. Without that order 70000 for a
// 16-bit field would be stored as 4464 instead of being refused. value keeps its old content on
// failure, so a default survives a bad argument.
template <typename T>
bool parseBounded(const std::string& str, T& value, unsigned long uMax, int iBase = 0)
{
    unsigned long u = 0;
    if (!parseNumber(str, u, iBase) || u > uMax)
        return false;
    value = static_cast<T>(u);
    return true;
}

/// "KIND:N" for the request faults.
bool parseRequestFault(const std::string& str, eRequestFaultAction eAction,
                       ControllerConfig& config)
{
    // "DNLOAD:3" gives the kind DNLOAD and the ordinal 3. The colon test has to come first in the
    // condition below, because npos + 1 wraps to 0 and the whole text would then be read as the
    // number. Ordinal 0 is refused since Controller::faultFor() counts the first request as 1 and
    // could not match it.
    const auto uColon = str.find(':');
    tRequestFault fault;
    fault.eAction = eAction;
    if (uColon == std::string::npos || !requestKindFromName(str.substr(0, uColon), fault.eKind) ||
        !parseBounded(str.substr(uColon + 1), fault.uOrdinal, 0xFFFFFFFFul) || fault.uOrdinal == 0)
        return false;
    // Faults add up over repeated options. If two entries name the same kind and ordinal, the one
    // given first takes effect, because faultFor() stops at its first match.
    config.collRequestFaults.push_back(fault);
    return true;
}

// Tries the names of the codes 0 to 15 first and then reads the text as a number with the same
// upper limit, so "15" and "0xF" both select code 15, and 16 is refused. eStatus is written on
// success alone, which keeps the configured default otherwise.
bool parseStatus(const std::string& str, eDFUStatus& eStatus)
{
    for (unsigned u = 0; u <= 15; ++u)
    {
        if (str == statusName(static_cast<eDFUStatus>(u)))
        {
            eStatus = static_cast<eDFUStatus>(u);
            return true;
        }
    }
    std::uint8_t uCode = 0;
    if (!parseBounded(str, uCode, 15))
        return false;
    eStatus = static_cast<eDFUStatus>(uCode);
    return true;
}

// The keys are the NAME values of both --config-fault and --updated-config-fault. The fault-free
// value eNone has no key, so an option can set a fault but cannot take an earlier one back.
const std::map<std::string, eConfigFault> kConfigFaults = {
    {"zero-length", eConfigFault::eZeroLength},
    {"past-total-length", eConfigFault::ePastTotalLength},
    {"alt-between", eConfigFault::eAltBetween},
    {"protocol0-intf0", eConfigFault::eProtocol0Intf0},
    {"protocol0-intf1", eConfigFault::eProtocol0Intf1},
    {"no-configuration", eConfigFault::eNoConfiguration},
};

const std::map<std::string, eStringFault> kStringFaults = {
    {"length1", eStringFault::eLength1},
    {"length2", eStringFault::eLength2},
    {"length3", eStringFault::eLength3},
    {"odd", eStringFault::eOddLength},
};

const std::map<std::string, eDeviceString> kStrings = {
    {"manufacturer", eDeviceString::eManufacturer},
    {"product", eDeviceString::eProduct},
    {"serial", eDeviceString::eSerialNumber},
};
} // namespace

// The defaults in this text are typed in by hand and are not read from ControllerConfig. A changed
// default, limit or option name has to be changed here as well, or the help no longer matches the
// parser.
std::string usageText()
{
    return R"(Usage: q7r3-sim [OPTIONS] -- COMMAND [ARGS...]

Runs COMMAND with one simulated Pelmar Q7 R3 controller plugged into a umockdev testbed
(COMMAND sees it through libusb as a USB device), answers with COMMAND's exit status and
then reports every request the controller received, the received image's length and
CRC-32, and the controller's final mode and release. The controller is a strict USB DFU
1.1 device: application mode 2E4A:4B60 with a run-time DFU interface, DFU mode 2E4A:4B62.

Report:
  --report FILE            write the report to FILE (default: standard error)
  --announce               say on standard error what plugs in when the controller first
                           plugs in (ids, release, serial number)

Identity:
  --image FILE             the image the controller accepts (default: the build's image)
  --vendor-id HEX          idVendor (default 2e4a)
  --product-id HEX         application-mode idProduct (default 4b60)
  --dfu-product-id HEX     DFU-mode idProduct (default 4b62)
  --release HEX            bcdDevice before an update (default 0026)
  --updated-release HEX    bcdDevice once the image is accepted (default 0027)
  --boot-loader-release HEX
                           bcdDevice in DFU mode, the boot loader's (default: the
                           application's release)
  --manufacturer TEXT      manufacturer string (default "Pelmar")
  --product TEXT           product string (default "Sorvel Q7 R3")
  --serial TEXT            serial-number string (default "Q7R3-000123")
  --no-manufacturer, --no-product, --no-serial
                           leave that string out (index 0)

DFU functional descriptor:
  --attributes HEX         bmAttributes (default 05: can download, manifestation
                           tolerant; 08 is will-detach, 02 can-upload is never honoured)
  --detach-timeout MS      wDetachTimeOut (default 1000)
  --transfer-size N        wTransferSize (default 2048)
  --start-in-dfu           plug in already in DFU mode

Timing (milliseconds):
  --poll-timeout MS        bwPollTimeout while a block is written (default 5)
  --busy-time MS           how long dfuDNBUSY really lasts (default: the poll time-out);
                           a request during it is stalled and enters dfuERROR
  --busy-count N           dfuDNBUSY answers per block (default 1)
  --manifest-time MS       length of the manifestation phase (default 10)
  --reenumerate-delay MS   time off the bus when switching modes (default 50)
  --self-reset-delay MS    from dfuMANIFEST-WAIT-RESET to the controller's own reset
                           (default 10)
  --plug-delay MS          plug the controller in MS after the command started (default 0:
                           before it starts)
  --return-delay MS|never  after an accepted image, from leaving DFU mode to being back in
                           application mode (default: the re-enumeration delay); never:
                           the new firmware does not boot and the controller stays away

Faults:
  --stall KIND:N           stall the N-th request of KIND (counted from 1)
  --no-answer KIND:N       never answer the N-th request of KIND
                           KIND: GET_DESCRIPTOR, SET_INTERFACE, STANDARD, DETACH, DNLOAD,
                           UPLOAD, GETSTATUS, CLRSTATUS, GETSTATE, ABORT, RESETINTODFU
                           (0xF2), RESETFROMDFU (0xF3), CLASS
  --error-at-block K[:STATUS]
                           writing data block K (0-based) fails with STATUS (a name such
                           as errWRITE or a number; default errWRITE)
  --idle-at-block K        after data block K (0-based) forget the download and report
                           dfuIDLE with status OK
  --no-return              do not come back after leaving application mode
  --return-serial TEXT     come back in DFU mode with this serial number
  --unplug-at-block K      leave the bus for good when data block K arrives
  --config-fault NAME      zero-length, past-total-length, alt-between, protocol0-intf0,
                           protocol0-intf1, no-configuration (bNumConfigurations 0)
  --updated-config-fault NAME
                           the same fault (but not protocol0-intf1) in the application
                           once an image was accepted: new firmware with broken
                           descriptors
  --silent-manifestation   while manifesting, answer no request (not even with a stall)
                           until the dfuMANIFEST answer's bwPollTimeout has passed, as a
                           device busy writing its flash: the host's time-out ends it
  --no-boot-after-failed-download
                           once a download has begun and not ended in an accepted image,
                           a USB reset or 0xF3 brings the controller back in DFU mode
                           (with --boot-loader-release) instead of the old application
  --string-fault WHICH:KIND
                           WHICH: manufacturer, product, serial;
                           KIND: length1, length2, length3, odd

  --help                   show this text

The simulator runs itself under libumockdev-preload.so.0 when it is not already, and
COMMAND inherits the preload and the testbed (UMOCKDEV_DIR).
)";
}

// Walks the arguments from left to right and applies each option at once through one of two
// tables: mapWithValue for options with a value, mapFlags for those without. A repeated setting
// therefore ends up with its last value. On failure strError is filled and commandLine keeps what
// was applied up to then, so it should not be used. The table entries hold references to
// commandLine and to locals and must not outlive the call.
bool parseCommandLine(int argc, char** argv, tCommandLine& commandLine, std::string& strError)
{
    ControllerConfig& config = commandLine.config;
    using Handler = std::function<bool(const std::string&)>;
    const std::map<std::string, Handler> mapWithValue = {
        {"--report",
         [&](const std::string& s)
         {
             // An empty name is refused because the empty string already means standard error in
             // tCommandLine; the same goes for --image, where it means the built-in image.
             commandLine.strReportFile = s;
             return !s.empty();
         }},
        {"--image",
         [&](const std::string& s)
         {
             commandLine.strImageFile = s;
             return !s.empty();
         }},
        {"--vendor-id",
         [&](const std::string& s) { return parseBounded(s, config.uVendorId, 0xFFFF, 16); }},
        {"--product-id",
         [&](const std::string& s) { return parseBounded(s, config.uAppProductId, 0xFFFF, 16); }},
        {"--dfu-product-id",
         [&](const std::string& s) { return parseBounded(s, config.uDFUProductId, 0xFFFF, 16); }},
        {"--release",
         [&](const std::string& s) { return parseBounded(s, config.uRelease, 0xFFFF, 16); }},
        {"--updated-release",
         [&](const std::string& s) { return parseBounded(s, config.uUpdatedRelease, 0xFFFF, 16); }},
        {"--boot-loader-release",
         [&](const std::string& s)
         {
             // The configuration field is optional, and having a value is what makes
             // Controller::identity() replace the release in DFU mode. Release 0 given on the
             // command line is thus different from the option being absent.
             std::uint16_t u = 0;
             const bool bOK = parseBounded(s, u, 0xFFFF, 16);
             config.uBootLoaderRelease = u;
             return bOK;
         }},
        {"--manufacturer",
         [&](const std::string& s)
         {
             // Empty text is accepted: "--manufacturer=" sets a string of length zero, whereas
             // --no-manufacturer takes the string away altogether. The product and serial options
             // work alike.
             config.strManufacturer = s;
             return true;
         }},
        {"--product",
         [&](const std::string& s)
         {
             config.strProduct = s;
             return true;
         }},
        {"--serial",
         [&](const std::string& s)
         {
             config.strSerialNumber = s;
             return true;
         }},
        {"--attributes",
         [&](const std::string& s) { return parseBounded(s, config.uAttributes, 0xFF, 16); }},
        {"--detach-timeout",
         [&](const std::string& s) { return parseBounded(s, config.uDetachTimeOut, 0xFFFF); }},
        {"--transfer-size",
         [&](const std::string& s) { return parseBounded(s, config.uTransferSize, 0xFFFF); }},
        {"--poll-timeout",
         [&](const std::string& s) { return parseBounded(s, config.uPollTimeout, 0xFFFFFF); }},
        {"--busy-time",
         [&](const std::string& s)
         {
             // Left unset, the busy time follows the poll time-out in Controller::getStatus(). An
             // explicit 0 is a value of its own: the block is then finished by the time of the
             // next request.
             std::uint32_t u = 0;
             const bool bOK = parseBounded(s, u, 0xFFFFFF);
             config.uBusyTime = u;
             return bOK;
         }},
        {"--busy-count",
         [&](const std::string& s) { return parseBounded(s, config.uBusyCount, 1000000); }},
        {"--manifest-time",
         [&](const std::string& s) { return parseBounded(s, config.uManifestTime, 0xFFFFFF); }},
        {"--reenumerate-delay", [&](const std::string& s)
         { return parseBounded(s, config.uReenumerationDelay, 3600000); }},
        {"--self-reset-delay",
         [&](const std::string& s) { return parseBounded(s, config.uSelfResetDelay, 3600000); }},
        {"--plug-delay",
         [&](const std::string& s) { return parseBounded(s, config.uPlugDelay, 3600000); }},
        {"--return-delay",
         [&](const std::string& s)
         {
             // Both fields are rewritten so that the last of several --return-delay options
             // counts. "never" followed by "50" clears the flag and sets 50 ms; the other way
             // round the delay is dropped and the flag stays set. The upper limit of 3600000 ms is
             // one hour.
             config.uReturnDelay.reset();
             config.bNoReturnAfterUpdate = s == "never";
             if (config.bNoReturnAfterUpdate)
                 return true;
             std::uint32_t u = 0;
             const bool bOK = parseBounded(s, u, 3600000);
             config.uReturnDelay = u;
             return bOK;
         }},
        {"--stall", [&](const std::string& s)
         { return parseRequestFault(s, eRequestFaultAction::eStall, config); }},
        {"--no-answer", [&](const std::string& s)
         { return parseRequestFault(s, eRequestFaultAction::eNoAnswer, config); }},
        {"--error-at-block",
         [&](const std::string& s)
         {
             // Without a colon uColon is npos, and substr(0, npos) is the whole text, so "3" is
             // block 3 with the status already configured. "3:errWRITE" is cut into the block and
             // the status name.
             const auto uColon = s.find(':');
             unsigned uBlock = 0;
             if (!parseBounded(s.substr(0, uColon), uBlock, 0xFFFFFFFFul))
                 return false;
             config.uErrorAtBlock = uBlock;
             return uColon == std::string::npos ||
                    parseStatus(s.substr(uColon + 1), config.eBlockErrorStatus);
         }},
        {"--idle-at-block",
         [&](const std::string& s)
         {
             unsigned uBlock = 0;
             const bool bOK = parseBounded(s, uBlock, 0xFFFFFFFFul);
             config.uIdleAtBlock = uBlock;
             return bOK;
         }},
        {"--return-serial",
         [&](const std::string& s)
         {
             // plugNow() uses this serial number for any plug-in in DFU mode, which includes the
             // first one under --start-in-dfu.
             config.strReturnSerialNumber = s;
             return true;
         }},
        {"--unplug-at-block",
         [&](const std::string& s)
         {
             unsigned uBlock = 0;
             const bool bOK = parseBounded(s, uBlock, 0xFFFFFFFFul);
             config.uUnplugAtBlock = uBlock;
             return bOK;
         }},
        {"--config-fault",
         [&](const std::string& s)
         {
             const auto it = kConfigFaults.find(s);
             if (it == kConfigFaults.end())
                 return false;
             config.eConfigurationFault = it->second;
             return true;
         }},
        {"--updated-config-fault",
         [&](const std::string& s)
         {
             // Renumbering the DFU interface is a fault of the whole device, not of one
             // firmware.
             const auto it = kConfigFaults.find(s);
             // The updated fault is handed out by Controller::identity() in application mode after
             // an accepted image, while dfuInterfaceNumber() is worked out from the configuration
             // as a whole. A DFU interface number that differed between firmwares would not fit
             // that scheme.
             if (it == kConfigFaults.end() || it->second == eConfigFault::eProtocol0Intf1)
                 return false;
             config.eUpdatedConfigurationFault = it->second;
             return true;
         }},
        {"--string-fault",
         [&](const std::string& s)
         {
             // "serial:odd" selects the serial-number string and the kind odd. Both halves are
             // looked up before anything is stored, so a wrong half leaves the configuration as it
             // was. There is room for one string fault; a second option replaces the first.
             const auto uColon = s.find(':');
             if (uColon == std::string::npos)
                 return false;
             const auto itWhich = kStrings.find(s.substr(0, uColon));
             const auto itKind = kStringFaults.find(s.substr(uColon + 1));
             if (itWhich == kStrings.end() || itKind == kStringFaults.end())
                 return false;
             config.eStringFaultTarget = itWhich->second;
             config.eStringFaultKind = itKind->second;
             return true;
         }},
    };
    // These take effect when they are met, so order matters against the options with values:
    // "--serial X --no-serial" ends without a serial number, the reverse order ends with X.
    const std::map<std::string, std::function<void()>> mapFlags = {
        {"--no-manufacturer", [&] { config.strManufacturer.reset(); }},
        {"--no-product", [&] { config.strProduct.reset(); }},
        {"--no-serial", [&] { config.strSerialNumber.reset(); }},
        {"--start-in-dfu", [&] { config.bStartInDFUMode = true; }},
        {"--no-return", [&] { config.bNoReturnAfterDetach = true; }},
        {"--silent-manifestation", [&] { config.bSilentManifestation = true; }},
        {"--no-boot-after-failed-download", [&] { config.bNoBootAfterFailedDownload = true; }},
        {"--announce", [&] { commandLine.bAnnounce = true; }},
        {"--help", [&] { commandLine.bHelp = true; }},
    };

    int i = 1;
    for (; i < argc; ++i)
    {
        std::string strArg = argv[i];
        // Has to be tested before the option lookup. Stepping past the separator here lets the
        // last loop start at the command's own name.
        if (strArg == "--")
        {
            ++i;
            break;
        }
        std::string strValue;
        bool bInlineValue = false;
        // Splits at the first equals sign, so "--product=a=b" has the value "a=b". The separate
        // flag is needed because "--serial=" carries a value that is empty, which strValue alone
        // could not tell from no value.
        if (const auto uEquals = strArg.find('=');
            strArg.starts_with("--") && uEquals != std::string::npos)
        {
            strValue = strArg.substr(uEquals + 1);
            strArg.resize(uEquals);
            bInlineValue = true;
        }
        // A flag with an inline value, such as "--help=1", is not taken here. It falls through to
        // the second table, is not found there either and is reported as an unknown option.
        if (const auto itFlag = mapFlags.find(strArg); itFlag != mapFlags.end() && !bInlineValue)
        {
            itFlag->second();
            continue;
        }
        // A word without dashes also ends up here, so "q7r3-sim ls" without the separator fails as
        // an unknown option instead of running ls.
        const auto it = mapWithValue.find(strArg);
        if (it == mapWithValue.end())
        {
            strError = "unknown option " + strArg;
            return false;
        }
        if (!bInlineValue)
        {
            // The next argument is taken as the value whatever it looks like: in "--serial -- ls"
            // the serial number becomes "--", and ls is then an unknown option.
            if (i + 1 >= argc)
            {
                strError = "option " + strArg + " needs a value";
                return false;
            }
            strValue = argv[++i];
        }
        if (!it->second(strValue))
        {
            strError = "bad value for " + strArg + ": " + strValue;
            return false;
        }
    }
    // Everything after the separator is copied unread, so the command may have options with the
    // same names as the simulator's. Without a separator i has reached argc and the command stays
    // empty.
    for (; i < argc; ++i)
        commandLine.collCommand.emplace_back(argv[i]);
    // --help is excused from naming a command, but it does not stop the parsing: a wrong option
    // after it still makes the call fail.
    if (!commandLine.bHelp && commandLine.collCommand.empty())
    {
        strError = "no command given (q7r3-sim [OPTIONS] -- COMMAND [ARGS...])";
        return false;
    }
    return true;
}

} // namespace Vel::Q7R3Sim
