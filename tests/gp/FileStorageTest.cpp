/*
 * Checks how FileStorage opens, locks, reads, writes and seeks on real files, and which state each
 * step leaves behind. The fixture gives each test a folder of its own, and its helpers reach the
 * file through plain streams, so what is expected of the contents does not depend on the class
 * under test. LockingChild provides a lock holder in another process and reports over a pipe
 * before its constructor returns, which lets a test go straight on to the contested open.
 */
#include "gp/FileStorage.h"
#include "gp/FileStream.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using Vel::GP::FileStorage;
using Vel::GP::IStorage;

namespace
{
struct FileStorageTest : ::testing::Test
{
    void SetUp() override
    {
        folder = boost::filesystem::temp_directory_path() /
                 boost::filesystem::unique_path("file-storage-%%%%-%%%%");
        boost::filesystem::create_directory(folder);
        path = folder / "data.bin";
    }
    void TearDown() override { boost::filesystem::remove_all(folder); }

    // Opening the stream truncates, so the new contents replace the old ones.
    void put(const std::string& strContents) const
    {
        std::ofstream(path.string(), std::ios::binary) << strContents;
    }
    // A missing file also reads as an empty string; OpenModes therefore asks for existence where
    // it expects no file. The lock is advisory, so this works while the child holds it.
    std::string contents() const
    {
        std::ifstream in(path.string(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    boost::filesystem::path folder;
    boost::filesystem::path path;
};

/// A child process that holds an exclusive lock on a file until `release`.
class LockingChild
{
public:
    // Returns only after the child has answered, so locked() is final from then on. If the pipes
    // or the fork fail, it stays false.
    explicit LockingChild(const boost::filesystem::path& path)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0)
        {
            // Only the parent may hold the write end, or the child never sees it close.
            ::close(release[1]);
            ::close(ready[0]);
            // Read access is enough, since flock does not depend on the open mode.
            const int iFd = ::open(path.c_str(), O_RDONLY);
            // The file is the test's own: a lock not taken at once is a failure, not a wait.
            const char cLocked = iFd >= 0 && ::flock(iFd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &cLocked, 1);
            // Ends with 0 bytes when the parent closes its end, also when the parent dies, so the
            // child does not stay behind with the lock.
            char c;
            (void)!::read(release[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_iRelease = release[1];
        char cLocked = 'n';
        // End of file, from a child that died before answering, counts as not locked.
        m_bLocked = ::read(ready[0], &cLocked, 1) == 1 && cLocked == 'y';
        ::close(ready[0]);
    }
    ~LockingChild() { release(); }

    bool locked() const { return m_bLocked; }
    // Closing the pipe lets the child exit, and the wait makes sure its lock is gone on return.
    // Resetting m_pid makes a second call do nothing, which the destructor needs after an explicit
    // release.
    void release()
    {
        if (m_pid <= 0)
            return;
        ::close(m_iRelease);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_iRelease = -1;
    bool m_bLocked = false;
};
} // namespace

TEST_F(FileStorageTest, TryLockAgainstAnotherProcessFailsAndKeepsTheFile)
{
    put("keep me");
    LockingChild child(path);
    ASSERT_TRUE(child.locked());
    // eWrite is the telling case: it empties an existing file, so the contents survive only if the
    // lock is had before anything is truncated.
    for (IStorage::eAccessMode eAccess : {IStorage::eWrite, IStorage::eReadWrite, IStorage::eRead})
    {
        SCOPED_TRACE(eAccess);
        FileStorage storage;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(storage.open(path, eAccess, IStorage::eTryLock));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(storage.getState(), IStorage::eFailed);
        EXPECT_FALSE(storage.isLocked());
        EXPECT_EQ(contents(), "keep me");
    }
    child.release();

    FileStorage storage;
    ASSERT_TRUE(storage.open(path, IStorage::eWrite, IStorage::eTryLock));
    EXPECT_TRUE(storage.isLocked());
    // With the lock free, the same open as above succeeds and empties the file.
    EXPECT_EQ(storage.getFileSize(), 0);
    EXPECT_EQ(contents(), "");
    // The lock belongs to the open file: a second open waits its turn like another process.
    FileStorage second;
    EXPECT_FALSE(second.open(path, IStorage::eRead, IStorage::eTryLock));
    storage.close();
    // Closing the first storage dropped its lock, and an object whose open has failed can be
    // opened again.
    EXPECT_TRUE(second.open(path, IStorage::eRead, IStorage::eTryLock));
}

TEST_F(FileStorageTest, OpenModes)
{
    put("0123");
    struct tCase
    {
        const char* pszWhat;
        // The folder itself is opened in place of data.bin; the contents are still checked on
        // data.bin.
        bool bOnFolder;
        bool bMissing;
        IStorage::eAccessMode eAccess;
        bool bOpens;
        // Refusals come in two kinds: a folder or eNoAccess leaves the storage eClosed, a missing
        // file leaves it eFailed.
        IStorage::eState eState;
        const char* pszContentsAfter; // null: the file does not exist
    };
    const tCase cases[] = {
        {"folder for reading", true, false, IStorage::eRead, false, IStorage::eClosed, "0123"},
        {"missing for reading", false, true, IStorage::eRead, false, IStorage::eFailed, nullptr},
        {"missing for both", false, true, IStorage::eReadWrite, true, IStorage::eGood, ""},
        {"missing for writing", false, true, IStorage::eWrite, true, IStorage::eGood, ""},
        {"existing for both keeps it", false, false, IStorage::eReadWrite, true, IStorage::eGood,
         "0123"},
        {"existing for writing empties it", false, false, IStorage::eWrite, true, IStorage::eGood,
         ""},
        {"no access", false, false, IStorage::eNoAccess, false, IStorage::eClosed, "0123"},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        // Each row starts from a fresh file or none, whatever the row before did to it.
        boost::filesystem::remove(path);
        if (!c.bMissing)
            put("0123");
        FileStorage storage;
        EXPECT_EQ(storage.open(c.bOnFolder ? folder : path, c.eAccess), c.bOpens);
        EXPECT_EQ(storage.getState(), c.eState);
        // Closing brings the state to eClosed after a failed open as well.
        storage.close();
        EXPECT_EQ(storage.getState(), IStorage::eClosed);
        if (c.pszContentsAfter)
            EXPECT_EQ(contents(), c.pszContentsAfter);
        else
            EXPECT_FALSE(boost::filesystem::exists(path));
    }
}

TEST_F(FileStorageTest, TransfersSetTheState)
{
    put("abcdef");
    Vel::GP::FileStream stream;
    FileStorage& storage = stream.getFileStorage();
    ASSERT_TRUE(storage.open(path, IStorage::eReadWrite));
    EXPECT_EQ(storage.getFileSize(), 6);
    char buffer[8] = {};
    EXPECT_EQ(storage.read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    // A write straight after a read lands at the position.
    EXPECT_EQ(stream.writeU32(0x34333231u), 4u);
    // The read left the position at 2, and the four bytes went out low byte first as "1234", so
    // the file is now "ab1234" and the position is its end. The next read therefore gets nothing
    // and sets eFailed.
    EXPECT_EQ(storage.getPos64(), 6);
    EXPECT_EQ(storage.read(buffer, 1), 0u);
    EXPECT_EQ(storage.getState(), IStorage::eFailed);
    // Relative seeks wait for an absolute one after the failure.
    storage.seek64(-3, IStorage::eFromCurrent);
    EXPECT_EQ(storage.getState(), IStorage::eFailed);
    // An absolute seek clears the failure. Three back from the end of 6 bytes is position 3, so
    // asking for 8 bytes yields the 3 that are left, "234".
    storage.seek64(-3, IStorage::eFromEnd);
    EXPECT_EQ(storage.getState(), IStorage::eGood);
    EXPECT_EQ(storage.read(buffer, 8), 3u);
    EXPECT_EQ(std::string(buffer, 3), "234");
    // A target before the start of the file is a failure, not a move to 0.
    storage.seek64(-1, IStorage::eFromStart);
    EXPECT_EQ(storage.getState(), IStorage::eFailed);
    storage.close();
    EXPECT_EQ(contents(), "ab1234");
    // A closed storage answers -1 for its position and reads nothing.
    EXPECT_EQ(storage.getPos64(), -1);
    EXPECT_EQ(storage.read(buffer, 1), 0u);
}
