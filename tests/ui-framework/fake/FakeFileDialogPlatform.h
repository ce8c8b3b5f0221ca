// The tests' file chooser: records each run and answers what the test chose for the user.
#pragma once

#include "ui-framework/FileDialog.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace Vel::UIA::Fake
{

/// One run of `FileDialog::doModal`, as it was asked.
struct tFileDialogRun
{
    FileDialog::eFileAction eAction = FileDialog::eFileActionOpen;
    std::string strCaption;
    boost::filesystem::path initialFile;
    WindowBase* pParent = nullptr;
};

class FileDialogPlatform
{
public:
    static inline int s_iRuns = 0;
    static inline tFileDialogRun s_lastRun;
    /// What the user picks; empty cancels the chooser.
    static inline boost::filesystem::path s_answer;
};

} // namespace Vel::UIA::Fake
