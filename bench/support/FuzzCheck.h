#pragma once

#include <cstdio>
#include <cstdlib>

namespace tavik::fuzz {

// A broken promise aborts, so the fuzzer records the input that broke it.
inline void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

} // namespace tavik::fuzz
