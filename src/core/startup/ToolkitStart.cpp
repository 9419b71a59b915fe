#include "startup/ToolkitStart.h"

#include "log/CrashLog.h"
#include "platform/Process.h"

#include <QStringList>
#include <cstdio>
#include <vector>

namespace tavik {

namespace {

// One report of the toolkit, kept until we know whether the start worked.
struct HeldReport {
    QtMsgType type;
    QByteArray category;
    QString text;
};

std::vector<HeldReport> &heldReports()
{
    static std::vector<HeldReport> reports;
    return reports;
}

void holdingHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (type != QtFatalMsg) {
        heldReports().push_back({type, QByteArray(context.category ? context.category : ""), msg});
        return;
    }
    // The toolkit gives up here (no platform could start). Name the cause in
    // the crash log and end cleanly rather than abort.
    QStringList cause;
    for (const HeldReport &report : heldReports())
        cause << report.text;
    cause << msg;
    writeCrashLog(QStringLiteral("ZONE_ERROR"),
                  QStringLiteral("the user interface could not open a display: ") + cause.join(QLatin1Char('\n')),
                  captureStackText());
    std::fprintf(stderr, "%s\n", kNoDisplayText);
    platform::exitProcess(1);
}

void passOnHeldReports(QtMessageHandler handler)
{
    for (const HeldReport &report : heldReports()) {
        const QMessageLogContext context(nullptr, 0, nullptr,
                                         report.category.isEmpty() ? "default" : report.category.constData());
        handler(report.type, context, report.text);
    }
    heldReports().clear();
}

} // namespace

std::unique_ptr<GuardedApplication> startToolkit(int &argc, char **argv)
{
    // Qt hands back its default handler when none was set, so `previous` is never null.
    const QtMessageHandler previous = qInstallMessageHandler(holdingHandler);
    auto app = std::make_unique<GuardedApplication>(argc, argv);
    qInstallMessageHandler(previous);
    passOnHeldReports(previous);
    return app;
}

} // namespace tavik
