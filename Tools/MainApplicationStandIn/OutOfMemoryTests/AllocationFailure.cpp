#include "AllocationFailure.hpp"

#include <cstdlib>
#include <new>

namespace {

thread_local long t_allocationsLeft = -1;

bool allocationFails()
{
    if (t_allocationsLeft == 0)
        return true;
    if (t_allocationsLeft > 0)
        --t_allocationsLeft;
    return false;
}

} // namespace

long& allocationsLeft()
{
    return t_allocationsLeft;
}

// This program's own operator new, which can be made to fail: the program holds only tests that need it,
// so that the others keep the sanitizer's own (and its check of each delete against its new).
void* operator new(std::size_t size)
{
    if (!allocationFails()) {
        if (void* block = std::malloc(size ? size : 1))
            return block;
    }
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocationFails() ? nullptr : std::malloc(size ? size : 1);
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
