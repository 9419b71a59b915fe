#pragma once

namespace tavik::platform {

// Large blocks (decoded pictures, the software renderer's textures) are given
// back to the system as soon as they are freed. By default the C library
// raises this limit after the first large block is freed, and later pictures
// of that size then stay in its free lists when the views let go of them.
// Called once, first thing in main.
void returnLargeBlocksWhenFreed();

} // namespace tavik::platform
