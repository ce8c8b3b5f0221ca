// Advisory whole-file locks on open files, shared between processes.
#pragma once

#include <cstdio>

namespace vel::filesystem
{

/// An open file named by a stdio handle, a descriptor, or both; the descriptor wins when it
/// is 0 or more. Neither is owned.
struct file_handle
{
    file_handle() noexcept = default;
    explicit file_handle(std::FILE* pFile) noexcept
        : m_pFile(pFile)
    {
    }
    explicit file_handle(int iDescriptor) noexcept
        : m_iDescriptor(iDescriptor)
    {
    }

    std::FILE* m_pFile = nullptr;
    int m_iDescriptor = -1;
};

// Each answers whether it succeeded. Failures are written to standard error:
// "filesystem: invalid file or descriptor" for a handle without a file, else "filesystem: "
// and the system's text. The locks are exclusive and belong to the open file, so two opens
// of one file in this process exclude each other as two processes do.

/// Waits until the lock is taken. Other lock operations of the process go on meanwhile.
bool lock_file(const file_handle& file);
/// Takes the lock only when it is free; a lock held elsewhere answers false silently.
bool try_lock_file(const file_handle& file);
bool unlock_file(const file_handle& file);

} // namespace vel::filesystem
