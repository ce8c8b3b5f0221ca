// Replaces the global operator new and delete of test_uia to count the allocations.
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<std::size_t> g_uAllocations{0};

void* allocate(std::size_t uSize)
{
    g_uAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(uSize ? uSize : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

std::size_t Vel::UIA::Test::allocationCount()
{
    return g_uAllocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t uSize)
{
    return allocate(uSize);
}

void* operator new[](std::size_t uSize)
{
    return allocate(uSize);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

// The nothrow forms too: left to the sanitizer's runtime, they would hand out blocks that the
// replaced delete frees with free() (the region allocator takes its packets this way).
void* operator new(std::size_t uSize, const std::nothrow_t&) noexcept
{
    g_uAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(uSize ? uSize : 1);
}

void* operator new[](std::size_t uSize, const std::nothrow_t&) noexcept
{
    g_uAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(uSize ? uSize : 1);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
