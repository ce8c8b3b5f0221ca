// What the updater's GTK tests share: a runtime folder of the process's own, and a working
// folder whose empty skin hides every other skin.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace Vel::Test
{

/// A fresh folder under the system's temporary folder, removed with everything in it when
/// the object goes.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        gchar* pszPath = g_dir_make_tmp("pq7r3-test-XXXXXX", nullptr);
        m_strPath = pszPath ? pszPath : "";
        g_free(pszPath);
    }
    ~TemporaryFolder()
    {
        if (m_strPath.empty())
            return;
        const std::string strCommand = "rm -rf '" + m_strPath + "'";
        if (std::system(strCommand.c_str()) != 0)
            g_warning("could not remove %s", m_strPath.c_str());
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    /// Empty when the folder could not be made.
    const std::string& getPath() const { return m_strPath; }

private:
    std::string m_strPath;
};

/// Points XDG_RUNTIME_DIR at a folder of this process's own, once: the single-instance
/// check locks there, and test processes running side by side must not see each other as
/// running copies. Call it before the first check.
inline const std::string& usePrivateRuntimeFolder()
{
    static const TemporaryFolder s_folder;
    [[maybe_unused]] static const bool s_bSet =
        g_setenv("XDG_RUNTIME_DIR", s_folder.getPath().c_str(), TRUE) != FALSE;
    return s_folder.getPath();
}

/// Makes a fresh folder the working folder while it lives; with `bEmptySkin` it holds an
/// empty "skin" folder, which is then the only place resources are looked for.
class WorkingFolder
{
public:
    explicit WorkingFolder(bool bEmptySkin)
    {
        char* pszSaved = ::getcwd(nullptr, 0);
        m_strSaved = pszSaved ? pszSaved : "";
        std::free(pszSaved);
        if (bEmptySkin)
            g_mkdir((m_folder.getPath() + "/skin").c_str(), 0700);
        m_bEntered = ::chdir(m_folder.getPath().c_str()) == 0;
    }
    ~WorkingFolder()
    {
        if (m_bEntered && !m_strSaved.empty() && ::chdir(m_strSaved.c_str()) != 0)
            std::abort(); // the next test would run in a removed folder
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    bool isEntered() const { return m_bEntered; }

private:
    TemporaryFolder m_folder;
    std::string m_strSaved;
    bool m_bEntered = false;
};

} // namespace Vel::Test
