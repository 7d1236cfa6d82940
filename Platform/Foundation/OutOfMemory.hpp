#pragma once

#include <new>
#include <stdexcept>
#include <utility>

namespace platform {

// Runs `block`, which reads what another process sent; false when that wanted more memory than this
// process can hold (std::bad_alloc) or a length beyond what a container takes (std::length_error): the
// caller then refuses the input and goes on. Anything else the block throws goes on to the caller.
template <class Block> bool ranWithinMemory(Block&& block)
{
    try {
        std::forward<Block>(block)();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

} // namespace platform
