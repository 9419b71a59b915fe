#pragma once

#include "platform/DisplaySleepGuard.h"

#include <QDBusConnection>
#include <memory>

namespace tavik::platform {

// The display wake lock over the desktop's "org.freedesktop.ScreenSaver"
// service on `bus` (the session bus for the program; a private bus in tests).
std::unique_ptr<DisplayWakeLock> screenSaverWakeLock(const QDBusConnection &bus);

} // namespace tavik::platform
