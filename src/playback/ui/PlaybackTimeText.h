#pragma once

#include <QString>

namespace tavik {

// Whole seconds as "mm:ss" below one hour, else "hh:mm:ss"; every part at
// least two digits, a negative value counts as 0.
QString formatPlaybackTime(qint64 seconds);

} // namespace tavik
