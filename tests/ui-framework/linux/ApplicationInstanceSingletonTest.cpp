// The single-instance check between processes, with and without a runtime folder.
#include "ui-framework/ApplicationInstanceSingleton.h"

#include "ProbeProcess.h"
#include "support/ScopedEnvironment.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using Vel::UIA::ApplicationInstanceSingleton;
using Vel::UIA::Test::ProbeProcess;

namespace
{

constexpr const char* kLockName = "com.velmora.test.UiaProbe.lock";

/// A temporary folder, removed with what is in it.
class TemporaryFolder
{
public:
    TemporaryFolder()
        : m_strPath(g_dir_make_tmp("uia-instance-XXXXXX", nullptr))
    {
    }
    ~TemporaryFolder()
    {
        const std::string strCommand = "rm -rf '" + m_strPath + "'";
        if (std::system(strCommand.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << m_strPath;
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return m_strPath; }

private:
    std::string m_strPath;
};

/// The probes' environment: the runtime folder given (or none), no session bus.
ProbeProcess::Environment environmentWith(const char* pszRuntimeFolder, const std::string& strCache)
{
    return {{"XDG_RUNTIME_DIR", pszRuntimeFolder},
            {"XDG_CACHE_HOME", strCache.c_str()},
            {"DBUS_SESSION_BUS_ADDRESS", nullptr}};
}

// Uses lstat, so a link counts by itself and is not followed: a dangling link exists, while the
// missing file it names does not.
bool exists(const std::string& strPath)
{
    struct stat info
    {
    };
    return ::lstat(strPath.c_str(), &info) == 0;
}

} // namespace

// Runs the same exchange twice, once with the lock in the runtime folder and once, with that
// variable unset, in the cache folder.
TEST(ApplicationInstanceSingleton, ASecondProcessSeesTheFirst)
{
    TemporaryFolder folder;
    const std::string strCache = folder.path() + "/cache";
    for (const bool bRuntimeFolder : {true, false})
    {
        SCOPED_TRACE(bRuntimeFolder ? "in the runtime folder" : "in the cache folder");
        const auto environment =
            environmentWith(bRuntimeFolder ? folder.path().c_str() : nullptr, strCache);
        ProbeProcess first({"instance"}, environment);
        ASSERT_TRUE(first.isStarted());
        // Waits for the first probe's answer before the second starts; otherwise the two would
        // race and either could be the one that runs.
        ASSERT_EQ(first.readLine(), "running");
        {
            ProbeProcess second({"instance"}, environment);
            EXPECT_EQ(second.readLine(), "conflict");
            // A conflict is an ordinary outcome for the probe, which still exits with 0.
            EXPECT_EQ(second.wait(), 0);
        }
        const std::string strLock = (bRuntimeFolder ? folder.path() : strCache) + "/" + kLockName;
        EXPECT_TRUE(exists(strLock)) << strLock;
        // The holder must have ended before the third probe asks, or that one would meet a
        // conflict too.
        EXPECT_EQ(first.wait(), 0);

        ProbeProcess afterwards({"instance"}, environment);
        EXPECT_EQ(afterwards.readLine(), "running") << "the lock ended with its holder";
    }
    struct stat info
    {
    };
    // The test only names the cache folder and never creates it, so its existence and mode are the
    // work of the probe that ran without a runtime folder.
    ASSERT_EQ(::stat(strCache.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the cache folder is the user's alone";
}

TEST(ApplicationInstanceSingleton, OfSeveralStartedAtOnceOneRuns)
{
    TemporaryFolder folder;
    const auto environment = environmentWith(folder.path().c_str(), folder.path() + "/cache");
    std::vector<std::unique_ptr<ProbeProcess>> collProbes;
    // All eight are started before any answer is read, so they really compete for the lock.
    for (int i = 0; i < 8; ++i)
        collProbes.push_back(
            std::make_unique<ProbeProcess>(std::vector<std::string>{"instance"}, environment));
    int iRunning = 0;
    int iConflicts = 0;
    for (const auto& pProbe : collProbes)
    {
        const std::string strAnswer = pProbe->readLine();
        // Each comparison adds 0 or 1. An answer that is neither word adds to neither count, so
        // the totals 1 and 7 also show that all eight answered.
        iRunning += strAnswer == "running";
        iConflicts += strAnswer == "conflict";
    }
    EXPECT_EQ(iRunning, 1);
    EXPECT_EQ(iConflicts, 7);
}

TEST(ApplicationInstanceSingleton, ALinkInPlaceOfTheLockFileIsNotFollowed)
{
    TemporaryFolder folder;
    const std::string strTarget = folder.path() + "/elsewhere";
    // The link dangles: an open that followed it while creating the file would make "elsewhere",
    // which the last check would find.
    ASSERT_EQ(::symlink(strTarget.c_str(), (folder.path() + "/" + kLockName).c_str()), 0);
    ProbeProcess probe({"instance"}, environmentWith(folder.path().c_str(), folder.path()));
    EXPECT_EQ(probe.readLine(), "running") << "no lock to be had: the program runs as if alone";
    EXPECT_FALSE(exists(strTarget));
}

// Asks within the test process itself, so the lock file bears this program's name and not the
// probe's.
TEST(ApplicationInstanceSingleton, TheHolderAsksAgainWithoutConflictAndAnEmptyNameNeverConflicts)
{
    TemporaryFolder folder;
    Vel::GP::Test::ScopedEnvironment environment({{"XDG_RUNTIME_DIR", folder.path().c_str()}});
    EXPECT_FALSE(ApplicationInstanceSingleton::hasConflictingInstance(""));
    const std::string strLock = folder.path() + "/com.velmora.test.UiaGtk.lock";
    EXPECT_FALSE(exists(strLock)) << "an empty name takes nothing";

    EXPECT_FALSE(ApplicationInstanceSingleton::hasConflictingInstance("tests"));
    // Held now: another open of the file is refused the lock.
    const int iOther = ::open(strLock.c_str(), O_RDWR | O_CLOEXEC);
    // The open has no O_CREAT, so it succeeds only because the call before has created the file.
    ASSERT_GE(iOther, 0);
    // An flock belongs to the open file and not to the process, so a second open is refused even
    // in the process that holds the lock.
    EXPECT_NE(::flock(iOther, LOCK_EX | LOCK_NB), 0);
    ::close(iOther);
    // The same process asks a second time and must not take its own lock for that of another
    // instance.
    EXPECT_FALSE(ApplicationInstanceSingleton::hasConflictingInstance("tests"));
}
