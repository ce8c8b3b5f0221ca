// The file chooser's portable half.
#include "ui-framework/FileDialog.h"

namespace Vel::UIA
{

FileDialog::FileDialog() = default;

FileDialog::~FileDialog() = default;

void FileDialog::setInitialFile(const boost::filesystem::path& initialFile)
{
    m_initialFile = initialFile;
    m_bInitialFileIsFolder = false;
}

} // namespace Vel::UIA
