// The file chooser: its settings and result here, its modal run in the platform half.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Vel::GP
{
class FileTypeGroupDescr;
} // namespace Vel::GP

namespace Vel::UIA
{

class WindowBase;

/// One modal run of the platform's file chooser. Main thread.
class FileDialog
{
public:
    enum eFileAction : std::uint32_t
    {
        eFileActionOpen = 0,
        eFileActionSave = 1,
        eFileActionChooseFolder = 2,
    };

    FileDialog();
    ~FileDialog();
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    /// UTF-8; the chooser's title when not empty.
    void setCaption(const std::string& strCaption) { m_strCaption = strCaption; }
    const std::string& getCaption() const noexcept { return m_strCaption; }
    /// Its folder is where the chooser starts, its name what saving proposes; clears the
    /// folder flag.
    void setInitialFile(const boost::filesystem::path& initialFile);
    const boost::filesystem::path& getInitialFile() const noexcept { return m_initialFile; }
    /// The initial file is itself the start folder, and no name is proposed.
    void setInitialFileIsFolder(bool bFolder) { m_bInitialFileIsFolder = bFolder; }
    bool isInitialFileFolder() const noexcept { return m_bInitialFileIsFolder; }
    /// Groups of file types the chooser offers for opening and saving; not owned.
    void setFilters(std::vector<const GP::FileTypeGroupDescr*> collFilters)
    {
        m_collFilters = std::move(collFilters);
    }
    const std::vector<const GP::FileTypeGroupDescr*>& getFilters() const noexcept
    {
        return m_collFilters;
    }
    void setCanCreateFolders(bool bCan) { m_bCanCreateFolders = bCan; }
    bool canCreateFolders() const noexcept { return m_bCanCreateFolders; }
    void setShowExtensions(bool bShow) { m_bShowExtensions = bShow; }
    bool showsExtensions() const noexcept { return m_bShowExtensions; }
    /// Called with the platform's chooser before a save run.
    void setPanelCallback(std::function<void(void*)> fnCallback)
    {
        m_fnPanelCallback = std::move(fnCallback);
    }
    const std::function<void(void*)>& getPanelCallback() const noexcept
    {
        return m_fnPanelCallback;
    }

    /// The chosen path after a confirmed run; empty otherwise.
    const boost::filesystem::path& getFileName() const noexcept { return m_fileName; }
    eFileAction getAction() const noexcept { return m_eAction; }

    /// Runs the chooser modally over `pParent` (may be null). True when the user confirmed
    /// it with a local path, which `getFileName` then holds; false when cancelled, without
    /// a local path or for an unknown action. Defined by the platform half.
    bool doModal(eFileAction eAction, WindowBase* pParent);

private:
    boost::filesystem::path m_fileName;
    boost::filesystem::path m_initialFile;
    bool m_bInitialFileIsFolder = false;
    eFileAction m_eAction = eFileActionOpen;
    std::vector<const GP::FileTypeGroupDescr*> m_collFilters;
    bool m_bCanCreateFolders = true;
    bool m_bShowExtensions = false;
    std::string m_strCaption;
    std::function<void(void*)> m_fnPanelCallback;
};

} // namespace Vel::UIA
