// Advisory file locks: the choice of descriptor, the serialisation and the reports.
#include "gp/FileLock.h"

#include "gp/FilesystemOSImpl.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace vel::filesystem
{

namespace
{

// Serialises the lock operations that return at once. A blocking lock_file never holds it:
// waiting under it would stall every other lock operation of the process, and the unlock
// that the waiter needs could never run.
std::atomic_flag g_spinLock = ATOMIC_FLAG_INIT;

class SpinGuard
{
public:
    SpinGuard() noexcept
    {
        while (g_spinLock.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    ~SpinGuard() { g_spinLock.clear(std::memory_order_release); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;
};

int descriptorOf(const file_handle& file) noexcept
{
    if (file.m_iDescriptor >= 0)
        return file.m_iDescriptor;
    return file.m_pFile ? vel::detail::descriptor_of(file.m_pFile) : -1;
}

bool apply(const file_handle& file, vel::detail::lock_operation eOperation)
{
    const int iDescriptor = descriptorOf(file);
    if (iDescriptor < 0)
    {
        std::fputs("filesystem: invalid file or descriptor\n", stderr);
        return false;
    }
    const int iError = vel::detail::apply_file_lock(iDescriptor, eOperation);
    if (iError == 0)
        return true;
    if (eOperation == vel::detail::lock_operation::exclusive_no_wait &&
        vel::detail::is_would_block(iError))
        return false;
    std::fprintf(stderr, "filesystem: %s\n", std::generic_category().message(iError).c_str());
    return false;
}

} // namespace

bool lock_file(const file_handle& file)
{
    return apply(file, vel::detail::lock_operation::exclusive);
}

bool try_lock_file(const file_handle& file)
{
    SpinGuard guard;
    return apply(file, vel::detail::lock_operation::exclusive_no_wait);
}

bool unlock_file(const file_handle& file)
{
    SpinGuard guard;
    return apply(file, vel::detail::lock_operation::unlock);
}

} // namespace vel::filesystem
