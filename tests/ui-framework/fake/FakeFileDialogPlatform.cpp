// The tests' file chooser.
#include "fake/FakeFileDialogPlatform.h"

namespace Vel::UIA
{

// Records how the chooser was asked to run, then takes the preset s_answer as the picked file,
// answering false when it is empty.
bool FileDialog::doModal(eFileAction eAction, WindowBase* pParent)
{
    Fake::FileDialogPlatform::s_lastRun = {eAction, m_strCaption, m_initialFile, pParent};
    ++Fake::FileDialogPlatform::s_iRuns;
    m_eAction = eAction;
    m_fileName = Fake::FileDialogPlatform::s_answer;
    return !m_fileName.empty();
}

} // namespace Vel::UIA
