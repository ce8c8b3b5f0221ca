// The options of the q7r3-sim command.
#pragma once

#include "ControllerConfig.h"

#include <string>
#include <vector>

namespace Vel::Q7R3Sim
{

struct tCommandLine
{
    ControllerConfig config;
    /// Empty: the report goes to standard error.
    std::string strReportFile;
    /// Empty: the controller expects the image the build embeds.
    std::string strImageFile;
    std::vector<std::string> collCommand;
    /// Name the controller on standard error when it first plugs in.
    bool bAnnounce = false;
    bool bHelp = false;
};

/// Parses `q7r3-sim [options] -- COMMAND [ARGS]`. False with a message on a bad option.
bool parseCommandLine(int argc, char** argv, tCommandLine& commandLine, std::string& strError);

/// The --help text.
std::string usageText();

} // namespace Vel::Q7R3Sim
