#pragma once

#include <cstddef>
#include <cstdint>

namespace tavik::fuzz {

// Feeds one input to every reply reader and checks what they promise: no
// exception other than AppError where a reader may fail, comment lists
// sorted, unique and clean, the fast "content" reading equal to the full
// decode. A broken promise aborts (so a fuzzer records the input).
void runModelReaders(const std::uint8_t *data, std::size_t size);

} // namespace tavik::fuzz
