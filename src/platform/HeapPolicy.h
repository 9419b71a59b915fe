#pragma once

namespace tavik::platform {

// Few heaps for all threads. The C library gives every new thread that finds
// the existing heaps busy a heap of its own, up to eight per core, and keeps
// each one with whatever it still holds; each player brings a dozen new
// threads (demuxer, decoders, audio, cache), so every watch page visit left
// about 1 MB more in half-used heaps, rising for dozens of visits. Called
// first thing in main, before any thread starts.
void limitThreadHeaps();

// From now on, large blocks (decoded pictures, the software renderer's
// textures) are given back to the system as soon as they are freed. By
// default the C library raises its limit for this to the size of the first
// large block freed, and later pictures of that size then stay in its free
// lists when the views let go of them. Not set from the start: mapping every
// large block afresh slows the start-up's own allocations.
void returnLargeBlocksWhenFreed();

// From now on, a block taken from the C library's heaps comes filled with
// zeros, not with what its last owner left there (a freed block is
// overwritten instead). libmpv 0.35 writes only part of the weight table of a
// scaler whose kernel is not a multiple of four taps wide (spline36: six of
// every eight) and uploads the rest as it finds it; a leftover that reads as
// not-a-number there turns the whole picture black until the scaler is next
// set up. Called before libmpv is loaded.
void clearTakenHeapBlocks();

// Gives the system back the free pages inside the C library's heaps (every
// thread's): memory freed in small blocks otherwise stays with the process
// until the same thread allocates again. Up to tens of milliseconds, each
// heap locked in turn: for a quiet moment after a burst of work, off the
// main thread.
void returnFreedMemory();

} // namespace tavik::platform
