#pragma once

namespace tavik::platform {

// Ends the process at once with `code`, after flushing the C streams. Log
// files are closed after every write, so nothing buffered is lost; tear-down
// that could block (a media core waiting on the network) is skipped.
[[noreturn]] void exitProcess(int code);

} // namespace tavik::platform
