#include "platform/HeapPolicy.h"

#include <malloc.h>

namespace tavik::platform {

void limitThreadHeaps() { mallopt(M_ARENA_MAX, 2); }

void returnLargeBlocksWhenFreed()
{
    // The C library's own starting limit, kept fixed: a block of 128 KiB or
    // more is mapped on its own and unmapped when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Fixing that limit also fixes the one for handing back free space at
    // the top of a heap at 128 KiB. Playing frees and takes back about 1 MiB
    // of small blocks there every frame (the render thread's), and each time
    // the pages went back to the system and faulted in again; the C library
    // would have raised this limit itself.
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
}

// The byte freed blocks are filled with; blocks taken get its complement.
// Small blocks the C library keeps in its per-thread caches skip both fills;
// the weight tables are larger than those.
void clearTakenHeapBlocks() { mallopt(M_PERTURB, 0xff); }

void returnFreedMemory() { malloc_trim(0); }

} // namespace tavik::platform
