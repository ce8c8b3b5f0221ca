// The mouse pointer.
#pragma once

#include "gp/Point.h"

namespace Vel::UIA
{

/// A cursor object kept in the cursor manager's registrations; the platform handle is not
/// owned.
class Cursor
{
public:
    explicit Cursor(void* pHandle = nullptr)
        : m_pHandle(pHandle)
    {
    }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    virtual ~Cursor() = default;

    void* getHandle() const noexcept { return m_pHandle; }

    /// Moves the pointer to a point of the whole screen (top-left origin). Defined by the
    /// platform half.
    static void setCursorPos(const GP::Point& point);

private:
    void* m_pHandle;
};

} // namespace Vel::UIA
