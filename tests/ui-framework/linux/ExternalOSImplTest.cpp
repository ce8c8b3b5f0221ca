// Opening addresses through the desktop's default handler.
#include "ui-framework/External.h"

#include "ProbeProcess.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using Vel::UIA::Test::ProbeProcess;
using namespace std::chrono_literals;

namespace
{

/// A data folder with one handler of https addresses that writes the address it gets, as
/// the only one known: a fresh process (GIO reads the folders once) opens through it.
class HandlerFolder
{
public:
    // Builds the folder in the order it is needed: directories, an executable script, the desktop
    // entry that runs it, and the list that makes this entry the default for https.
    HandlerFolder()
        : m_strPath(g_dir_make_tmp("uia-open-XXXXXX", nullptr))
    {
        g_mkdir_with_parents((m_strPath + "/data/applications").c_str(), 0700);
        g_mkdir_with_parents((m_strPath + "/config").c_str(), 0700);
        const std::string strScript = m_strPath + "/handler.sh";
        // The address goes into a .part file that is then renamed, so a file named received() is
        // complete as soon as it exists.
        write(strScript, "#!/bin/sh\nprintf '%s' \"$1\" > '" + received() + ".part' && mv '" +
                             received() + ".part' '" + received() + "'\n");
        g_chmod(strScript.c_str(), 0700);
        write(m_strPath + "/data/applications/uia-test-handler.desktop",
              "[Desktop Entry]\nType=Application\nName=UIA test handler\nExec=" + strScript +
                  " %u\nMimeType=x-scheme-handler/https;\nNoDisplay=true\n");
        write(m_strPath + "/config/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/https=uia-test-handler.desktop\n");
    }
    ~HandlerFolder()
    {
        const std::string strCommand = "rm -rf '" + m_strPath + "'";
        // A destructor cannot return an error, so a failed removal is recorded as a failure of the
        // running test.
        if (std::system(strCommand.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << m_strPath;
    }
    // A copy would remove the same folder a second time.
    HandlerFolder(const HandlerFolder&) = delete;
    HandlerFolder& operator=(const HandlerFolder&) = delete;

    // The strings are kept in mutable members because the result carries pointers into them: it
    // stays usable while this object lives and until environment() is called again.
    ProbeProcess::Environment environment() const
    {
        m_strData = m_strPath + "/data";
        m_strConfig = m_strPath + "/config";
        return {{"XDG_DATA_HOME", m_strData.c_str()},
                {"XDG_DATA_DIRS", m_strData.c_str()},
                {"XDG_CONFIG_HOME", m_strConfig.c_str()},
                {"XDG_CONFIG_DIRS", m_strConfig.c_str()},
                {"DBUS_SESSION_BUS_ADDRESS", nullptr}};
    }
    std::string received() const { return m_strPath + "/received"; }

private:
    static void write(const std::string& strPath, const std::string& strText)
    {
        std::ofstream(strPath) << strText;
    }

    std::string m_strPath;
    mutable std::string m_strData;
    mutable std::string m_strConfig;
};

// Starts a new process for each address and returns the first line it prints, which the tests
// expect to be 1 for opened and 0 for refused.
std::string openInProbe(const HandlerFolder& folder, const char* pszUrl)
{
    ProbeProcess probe({"open", pszUrl}, folder.environment());
    return probe.readLine();
}

} // namespace

TEST(ExternalOSImpl, OpenURLRefusesWhatIsNoAbsoluteAddress)
{
    // Null is tried in this process, as it could not be passed on as a command-line argument.
    EXPECT_FALSE(Vel::UIA::External::openURL(nullptr));
    HandlerFolder folder;
    // Covers text without a scheme, an empty string, a relative path, and an https address with a
    // space in its host.
    for (const char* pszUrl : {"not a url", "", "relative/path", "https://exa mple.org/"})
        EXPECT_EQ(openInProbe(folder, pszUrl), "0") << pszUrl;
    EXPECT_FALSE(g_file_test(folder.received().c_str(), G_FILE_TEST_EXISTS));
}

TEST(ExternalOSImpl, AnHttpsAddressReachesTheDefaultHandler)
{
    HandlerFolder folder;
    // The escapes, the question mark and the ampersand must arrive unchanged, which would show any
    // decoding or shell splitting on the way.
    const char* pszUrl = "https://example.org/knowledge-base?q=Q7%20R3&x=1";
    EXPECT_EQ(openInProbe(folder, pszUrl), "1");
    // The handler runs on its own: wait for what it writes.
    for (int i = 0; i < 200 && !g_file_test(folder.received().c_str(), G_FILE_TEST_EXISTS); ++i)
        std::this_thread::sleep_for(50ms);
    // The wait ends after 200 rounds of 50 ms, 10 seconds. If the file is still missing then, the
    // text stays empty and the comparison fails.
    std::ifstream received(folder.received());
    std::stringstream text;
    text << received.rdbuf();
    EXPECT_EQ(text.str(), pszUrl);
}
