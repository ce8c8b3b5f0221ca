// The tests' cursors and pointer.
#include "fake/FakeCursorPlatform.h"

#include "ui-framework/Cursor.h"
#include "ui-framework/CursorManager.h"
#include "ui-framework/InputState.h"

namespace Vel::UIA
{

namespace
{
// Distinct addresses for the standard cursors; nobody dereferences them.
char s_stdCursorSlots[CursorManager::kStdCursorCount];
} // namespace

void CursorManager::registerDefaultCursors()
{
    ++Fake::CursorPlatform::s_iRegistered;
    // Every handle is the address of its own array element, so tests can tell the standard cursors
    // apart by comparing pointers.
    for (std::size_t u = 0; u < kStdCursorCount; ++u)
        s_hStdCursors[u] = &s_stdCursorSlots[u];
}

void CursorManager::destroyDefaultCursors()
{
    ++Fake::CursorPlatform::s_iDestroyed;
    s_hStdCursors.fill(nullptr);
}

void CursorManager::setSystemCursor(void* pCursor)
{
    // Null selects the first standard cursor; after destroyDefaultCursors that entry is null as
    // well.
    Fake::CursorPlatform::s_pCurrentCursor = pCursor ? pCursor : s_hStdCursors[0];
}

void CursorManager::resetSystemCursor()
{
    Fake::CursorPlatform::s_pCurrentCursor = s_hStdCursors[0];
}

void Cursor::setCursorPos(const GP::Point& point)
{
    Fake::CursorPlatform::s_pointerPosition = point;
}

std::uint32_t InputState::getSyncModifierKeys()
{
    return Fake::CursorPlatform::s_uHeldModifiers;
}

} // namespace Vel::UIA
