#include "platform/HeapPolicy.h"

#include <malloc.h>

namespace tavik::platform {

void returnLargeBlocksWhenFreed()
{
    // The C library's own starting limit, kept fixed: a block of 128 KiB or
    // more is mapped on its own and unmapped when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

} // namespace tavik::platform
