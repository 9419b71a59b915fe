#pragma once

#include <QApplication>
#include <exception>

namespace tavik {

// The stack of the calling thread as text, one frame a line.
QString captureStackText();

// Writes a "ZONE_ERROR" entry for an error that escaped to the top of the
// program (start-up, an event handler, a detached coroutine).
void reportZoneError(std::exception_ptr error, const QString &stack = captureStackText());
// The text form of a caught error.
QString errorText(std::exception_ptr error);

// Routes the toolkit's error messages ("QT_ERROR") and terminations
// ("PLATFORM_ERROR") to the crash log.
void installErrorHooks();

// The application object: an exception that escapes an event handler is the
// zone's failure; it is written to the crash log and the event loop goes on.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace tavik
