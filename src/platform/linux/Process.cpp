/*
 * Flushes the C streams, then ends without running destructors or exit handlers.
 */
#include "platform/Process.h"

#include <cstdio>
#include <cstdlib>

namespace tavik::platform {

void exitProcess(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace tavik::platform
