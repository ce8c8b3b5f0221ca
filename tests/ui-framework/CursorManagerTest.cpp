// The standard cursor registration.
#include "ui-framework/CursorManager.h"
#include "fake/FakeCursorPlatform.h"

#include <gtest/gtest.h>

using namespace Vel::UIA;
using Vel::UIA::Fake::CursorPlatform;

namespace
{

// Checks the bookkeeping of CursorManager::init and deInit through the manager's static members
// and the fake platform's counters. init registers the standard set once and records where its
// objects start and which registration it is; deInit uses that record to decide what to undo.
// CountedCursor objects are pushed straight into the manager's list, and the counter they share
// shows which ones a deInit deleted.
class CountedCursor : public Cursor
{
public:
    explicit CountedCursor(int& iDeleted)
        : m_iDeleted(iDeleted)
    {
    }
    ~CountedCursor() override { ++m_iDeleted; }

private:
    int& m_iDeleted;
};

/// Starts and ends with the manager not initialised and no cursor objects.
class CursorManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override
    {
        // Runs before the loop because deInit deletes the objects of its own registration and
        // takes them off the list; the loop then meets the remaining ones, and none is deleted
        // twice.
        CursorManager::deInit();
        for (Cursor* pCursor : CursorManager::s_collCursors)
            delete pCursor;
        reset();
    }
    // Clearing the list drops raw pointers without deleting them, so objects must be deleted
    // before this call. The init flag and the registration handle are not touched here; deInit
    // resets those.
    static void reset()
    {
        CursorManager::s_collCursors.clear();
        CursorManager::s_nRegistrationCount = 0;
        CursorManager::s_nCurrentRegistrationPos = -1;
        CursorPlatform::s_iRegistered = 0;
        CursorPlatform::s_iDestroyed = 0;
    }
};

} // namespace

TEST_F(CursorManagerTest, InitTwiceRegistersTheStandardSetOnce)
{
    EXPECT_TRUE(CursorManager::init());
    EXPECT_TRUE(CursorManager::init());
    EXPECT_EQ(CursorPlatform::s_iRegistered, 1);
    EXPECT_TRUE(CursorManager::s_bInit);
    EXPECT_EQ(CursorManager::s_nRegistrationCount, 1);
    EXPECT_EQ(CursorManager::s_nCurrentRegistrationPos, -1) << "the registration is closed";
    EXPECT_EQ(CursorManager::s_hStdRegistration, 0) << "start 0, index 0";
    EXPECT_NE(CursorManager::s_hStdCursors[12], nullptr);
}

TEST_F(CursorManagerTest, DeInitWithoutInitDoesNothing)
{
    // A count without an init is a state that deInit would visibly lower if it did not check first
    // that the manager is initialised.
    CursorManager::s_nRegistrationCount = 3;
    CursorManager::deInit();
    EXPECT_EQ(CursorPlatform::s_iDestroyed, 0);
    EXPECT_EQ(CursorManager::s_nRegistrationCount, 3);
    EXPECT_EQ(CursorManager::s_hStdRegistration, CursorManager::kNoRegistration);
}

TEST_F(CursorManagerTest, DeInitUndoesTheLatestRegistrationFromItsStart)
{
    int iDeleted = 0;
    // One object of an earlier registration, which stays.
    CursorManager::s_collCursors.push_back(new CountedCursor(iDeleted));
    CursorManager::s_nRegistrationCount = 1;
    ASSERT_TRUE(CursorManager::init());
    // The handle packs start and index into two 32-bit halves. One object is already listed and
    // one registration already counted, so both halves are 1.
    EXPECT_EQ(CursorManager::s_hStdRegistration, (std::int64_t{1} << 32) | 1);
    // Objects made in the standard set's place go with it.
    CursorManager::s_collCursors.push_back(new CountedCursor(iDeleted));
    CursorManager::s_collCursors.push_back(new CountedCursor(iDeleted));

    CursorManager::deInit();
    EXPECT_EQ(CursorPlatform::s_iDestroyed, 1);
    // The list held three objects and the standard registration starts at position 1, so the two
    // behind it are deleted and the one at position 0 stays.
    EXPECT_EQ(iDeleted, 2);
    EXPECT_EQ(CursorManager::s_collCursors.size(), 1u);
    EXPECT_EQ(CursorManager::s_nRegistrationCount, 1);
    EXPECT_EQ(CursorManager::s_hStdRegistration, CursorManager::kNoRegistration);
    EXPECT_FALSE(CursorManager::s_bInit);

    CursorManager::deInit();
    EXPECT_EQ(CursorPlatform::s_iDestroyed, 1) << "a second deInit does nothing";
    ASSERT_TRUE(CursorManager::init());
    EXPECT_EQ(CursorPlatform::s_iRegistered, 2) << "initialised again after deInit";
}

TEST_F(CursorManagerTest, AStandardRegistrationThatIsNotTheLatestKeepsItsObjects)
{
    int iDeleted = 0;
    ASSERT_TRUE(CursorManager::init());
    CursorManager::s_collCursors.push_back(new CountedCursor(iDeleted));
    // The count goes from 1 to 2, so the standard registration with index 0 is no longer the last
    // one.
    ++CursorManager::s_nRegistrationCount; // a later registration
    CursorManager::deInit();
    // The platform registration is still undone and the flag cleared, but the objects and the
    // count of 2 stay, since positions behind the start may now belong to the later registration.
    EXPECT_EQ(CursorPlatform::s_iDestroyed, 1);
    EXPECT_EQ(iDeleted, 0);
    EXPECT_EQ(CursorManager::s_nRegistrationCount, 2);
    EXPECT_FALSE(CursorManager::s_bInit);
}
