#include "Platform/Foundation/HeapPolicy.hpp"

#include <malloc.h>

namespace platform {

void keepFreedHeapForReuse()
{
    // mallopt, not GLIBC_TUNABLES: the program sets it whoever starts it.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(HeapPolicy::keptTopBytes));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(HeapPolicy::ownMappingFromBytes));
}

} // namespace platform
