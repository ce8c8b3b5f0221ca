/*
 * Exercises the lock functions of vel::filesystem against a holder in another process, on another
 * descriptor of the same process and in another thread. Each test works on its own temporary file
 * and wraps descriptors or stdio files in a file_handle for the call; the tests open and close
 * them. The lock belongs to one open of the file, so two opens within a process exclude each other
 * just as two processes do. A refused try-lock is expected to be a silent false, while an unusable
 * handle gives false and a line on standard error.
 */
#include "gp/FileLock.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = boost::filesystem;
using vel::filesystem::file_handle;

class FileLock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = fs::temp_directory_path() / fs::unique_path("vel-lock-%%%%-%%%%");
        std::ofstream(m_path.string()) << "locked";
    }
    void TearDown() override { fs::remove(m_path); }

    // Every call makes a separate open of the file, so two results compete for the lock instead of
    // sharing it. Answers -1 when the open fails.
    int openFile() const { return ::open(m_path.c_str(), O_RDWR | O_CLOEXEC); }

    fs::path m_path;
};

TEST_F(FileLock, HeldByAnotherProcessAnswersFalseSilently)
{
    // Two pipes put the processes in order: the child reports on toParent once it has tried the
    // lock, then keeps it until toChild closes.
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Only async-signal-safe calls here: the test process has threads.
        ::close(toParent[0]);
        ::close(toChild[1]);
        const int fd = ::open(m_path.c_str(), O_RDWR);
        const char ok = (fd >= 0 && vel::filesystem::try_lock_file(file_handle(fd))) ? 'y' : 'n';
        (void)!::write(toParent[1], &ok, 1);
        char c;
        (void)!::read(toChild[0], &c, 1); // until the parent closes its end
        ::_exit(0);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    char ok = 0;
    // Blocks until the child has tried the lock, so the parent cannot get there first. The
    // parent's own write end is closed by now, so a child that died early gives 0 bytes and a
    // failure here, not a hang.
    ASSERT_EQ(::read(toParent[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    const int fd = openFile();
    ASSERT_GE(fd, 0);
    ::testing::internal::CaptureStderr();
    const bool bLocked = vel::filesystem::try_lock_file(file_handle(fd));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(bLocked);

    ::close(toChild[1]);
    int iStatus = 0;
    // Closing the last write end of toChild ended the child's read. Waiting for its exit makes
    // sure its descriptors are gone before the lock is tried again.
    ASSERT_EQ(::waitpid(child, &iStatus, 0), child);
    ::close(toParent[0]);
    // The child's exit dropped its lock.
    EXPECT_TRUE(vel::filesystem::try_lock_file(file_handle(fd)));
    EXPECT_TRUE(vel::filesystem::unlock_file(file_handle(fd)));
    ::close(fd);
}

// Gives one handle both a stdio file and a descriptor from different opens, so the answer shows
// which of the two was used. The stdio file holds the lock: a call that went by it would succeed
// on its own lock, so only the use of fdOther explains a refusal.
TEST_F(FileLock, DescriptorWinsOverStdioFile)
{
    std::FILE* pFile = std::fopen(m_path.c_str(), "r+");
    ASSERT_NE(pFile, nullptr);
    const int fdOther = openFile();

    EXPECT_TRUE(vel::filesystem::lock_file(file_handle(pFile)));
    // A second open of the file is excluded like another process would be.
    EXPECT_FALSE(vel::filesystem::try_lock_file(file_handle(fdOther)));
    file_handle both(pFile);
    both.m_iDescriptor = fdOther;
    EXPECT_FALSE(vel::filesystem::try_lock_file(both)); // uses fdOther, not the stdio file
    EXPECT_TRUE(vel::filesystem::unlock_file(file_handle(pFile)));
    EXPECT_TRUE(vel::filesystem::try_lock_file(both));
    EXPECT_TRUE(vel::filesystem::unlock_file(both));

    ::close(fdOther);
    std::fclose(pFile);
}

TEST_F(FileLock, FailuresAreReportedOnStandardError)
{
    struct Case
    {
        file_handle handle;
        const char* pszExpected;
    };
    // The first two are turned down as handles, with the same text. The third looks like a
    // descriptor but is not open, so its text is the system's own for that error.
    const Case cases[] = {
        {file_handle(), "filesystem: invalid file or descriptor\n"},
        {file_handle(-5), "filesystem: invalid file or descriptor\n"},
        {file_handle(1000000), "filesystem: Bad file descriptor\n"},
    };
    // The three operations share one signature, so each bad handle runs through all of them: 3 x 3
    // = 9 checks.
    bool (*const operations[])(const file_handle&) = {
        vel::filesystem::lock_file, vel::filesystem::try_lock_file, vel::filesystem::unlock_file};
    for (const Case& c : cases)
    {
        for (auto* pfnOperation : operations)
        {
            ::testing::internal::CaptureStderr();
            const bool bResult = pfnOperation(c.handle);
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.pszExpected);
            EXPECT_FALSE(bResult);
        }
    }
}

/// Waits until some thread of this process is queued on a lock of the file. Answers false
/// (and says why) when the waiter came back without waiting, or after 10 s: a guard, not a
/// timing check.
bool waitUntilBlocked(const fs::path& path, const std::atomic<bool>& bWaiterDone)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
    {
        ADD_FAILURE() << "cannot stat " << path;
        return false;
    }
    // A line of /proc/locks names the file as major:minor:inode followed by a blank. Keeping both
    // delimiters makes inode 123 search for ":123 ", which matches neither ":1234 " nor ":9123 ".
    const std::string strInode = ":" + std::to_string(info.st_ino) + " ";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;)
    {
        // Opened again in every round to read a fresh list of locks.
        std::ifstream locks("/proc/locks");
        if (!locks)
        {
            ADD_FAILURE() << "/proc/locks is needed to see the waiting lock";
            return false;
        }
        std::string strLine;
        while (std::getline(locks, strLine))
        {
            // The arrow marks a request that is blocked; the line of the lock's holder has none,
            // so the holder alone does not end the wait.
            if (strLine.find("-> FLOCK") != std::string::npos &&
                strLine.find(strInode) != std::string::npos)
                return true;
        }
        // The caller still holds the lock, so a waiter that has finished cannot have queued for
        // it.
        if (bWaiterDone)
        {
            ADD_FAILURE() << "the lock came back without waiting for the holder";
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline)
        {
            ADD_FAILURE() << "no lock of the file was seen waiting within 10 s";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST_F(FileLock, WaitingLockLetsOtherThreadsWorkAndUnlock)
{
    const int fdHolder = openFile();
    const int fdWaiter = openFile();
    const int fdProbe = openFile();
    ASSERT_TRUE(vel::filesystem::lock_file(file_handle(fdHolder)));

    // A plain bool is enough, as it is read only after join. bWaiterDone is polled while the
    // waiter runs and so has to be atomic.
    bool bWaiterLocked = false;
    std::atomic<bool> bWaiterDone = false;
    std::thread waiter(
        [&]
        {
            bWaiterLocked = vel::filesystem::lock_file(file_handle(fdWaiter));
            bWaiterDone = true;
        });
    const bool bBlocked = waitUntilBlocked(m_path, bWaiterDone);

    // While the waiter waits, the other lock operations go on and its unlock can happen.
    if (bBlocked)
    {
        EXPECT_FALSE(vel::filesystem::try_lock_file(file_handle(fdProbe)));
    }
    // Must run even when no waiter was seen: a waiter that is still blocked would otherwise never
    // return, and join would hang.
    EXPECT_TRUE(vel::filesystem::unlock_file(file_handle(fdHolder)));
    waiter.join();
    EXPECT_TRUE(bWaiterLocked);
    // The lock has passed to fdWaiter, so its former holder is now refused.
    EXPECT_FALSE(vel::filesystem::try_lock_file(file_handle(fdHolder)));

    ::close(fdHolder);
    ::close(fdWaiter);
    ::close(fdProbe);
}

} // namespace
