/*
 * Turns failures from three sources into crash log entries: toolkit messages, std::terminate, and
 * exceptions caught at the top of an event handler or a detached task. The last kind meets in
 * reportZoneError, which uses errorText for the message. installErrorHooks sets the first two and
 * must run before they are reported.
 */
#include "startup/ErrorHooks.h"

#include "error/AppError.h"
#include "log/CrashLog.h"

#include <QLoggingCategory>
#include <cstdlib>
#include <execinfo.h>

namespace tavik {

namespace {
QtMessageHandler previousHandler = nullptr;

void toolkitMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    // The toolkit's own console report comes first.
    if (previousHandler)
        previousHandler(type, context, msg);
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        QString description = msg;
        if (context.file)
            description += QStringLiteral(" (%1:%2)").arg(QString::fromUtf8(context.file)).arg(context.line);
        writeCrashLog(QStringLiteral("QT_ERROR"), description, QString());
    }
}

void terminateHandler()
{
    const std::exception_ptr current = std::current_exception();
    // Without a current exception, terminate was called directly and there is no error text to
    // take.
    writeCrashLog(QStringLiteral("PLATFORM_ERROR"),
                  current ? errorText(current) : QStringLiteral("std::terminate called"),
                  captureStackText());
    // A terminate handler must not return.
    std::abort();
}
} // namespace

QString captureStackText()
{
    void *frames[64];
    const int count = ::backtrace(frames, 64);
    char **symbols = ::backtrace_symbols(frames, count);
    QString text;
    // Starts at 1 to leave out this function's own frame; the caller's frame is printed as #0.
    for (int i = 1; i < count; ++i) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QStringLiteral("#%1 ").arg(i - 1)
                + (symbols ? QString::fromLocal8Bit(symbols[i]) : QStringLiteral("?"));
    }
    // backtrace_symbols allocates one block for all the strings, so one free is enough; freeing
    // null does nothing.
    std::free(symbols);
    return text;
}

QString errorText(std::exception_ptr error)
{
    try {
        // Needs a non-null pointer, which is why terminateHandler tests before it calls.
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void reportZoneError(std::exception_ptr error, const QString &stack)
{
    writeCrashLog(QStringLiteral("ZONE_ERROR"), errorText(error), stack);
}

void installErrorHooks()
{
    // Keeps the handler it replaces, so that toolkitMessageHandler can pass each message on.
    previousHandler = qInstallMessageHandler(toolkitMessageHandler);
    std::set_terminate(terminateHandler);
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportZoneError(std::current_exception());
        // Tells Qt that the event was not handled; the exception must not travel on through the
        // event loop.
        return false;
    }
}

} // namespace tavik
