#pragma once

#include <QString>

namespace tavik::platform {

// The operating system's version as text, for the decoder compatibility
// test, which looks for a dotted "major.minor.build" triple of a Windows
// release. Linux reports its distribution name and release without such a
// triple, so the test never asks for compatibility decoding there.
QString osVersionText();

} // namespace tavik::platform
