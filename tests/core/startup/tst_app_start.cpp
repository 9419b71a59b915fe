/*
 * Launches the built program as a child process and judges it from outside, by its log files,
 * error output and exit code. One test gives it a display and waits for log lines while it keeps
 * running; the other takes the display away and waits for it to end.
 */
#include "AppProcess.h"

#include <QtTest>

using namespace tavik;

// The real program under the test's X display.
class TestAppStart : public QObject {
    Q_OBJECT
private slots:
    void bootLinesInOrder()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (run under xvfb-run)");
        test::AppProcess app;
        QVERIFY(app.start());
        // Waits for the line that closes the ordered boot sequence, so the log read below already
        // holds the lines before it.
        QVERIFY2(app.waitForAppLog([](const QStringList &lines) {
            return lines.join('\n').contains("BOOT runApp.ok home=home");
        }),
                 qPrintable(app.appLog().join('\n')));
        QCOMPARE(app.process().state(), QProcess::Running);

        QStringList boot;
        for (const QString &line : app.appLog()) {
            // Drops everything up to the first "] ". The first two words are then kept: "BOOT
            // runApp.ok home=home" becomes "BOOT runApp.ok".
            const QString text = line.section("] ", 1);
            if (text.startsWith("START ") || text.startsWith("BOOT "))
                boot << text.section(' ', 0, 1);
        }
        QCOMPARE(boot.value(0), QStringLiteral("START exe=") + test::AppProcess::executable());
        // These two lines have no fixed place among the others, so they are taken out before the
        // order is compared. The warm-up is waited for on its own below.
        boot.removeAll("BOOT bridge.warmUp.ok");
        boot.removeAll("BOOT window.show.ok");
        QCOMPARE(boot.mid(1), QStringList({"BOOT zone.enter", "BOOT widgets.ensureInitialized.ok",
                                           "BOOT windowManager.ensureInitialized.start",
                                           "BOOT windowManager.ensureInitialized.ok",
                                           "BOOT window.readyToShow.start", "BOOT window.show.start",
                                           "BOOT window.readyToShow.ok", "BOOT runApp.ok"}));
        QVERIFY(app.waitForAppLog([](const QStringList &lines) {
            return lines.join('\n').contains("BOOT bridge.warmUp.ok");
        }));
        QVERIFY(!QFile::exists(app.data().file("crash.log")));
    }

    // A machine without a display: a clear line and status 1, not the
    // toolkit's abort, with the start line and the cause left behind.
    void startWithoutDisplayEndsCleanly()
    {
        test::TempDataDir data;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LOCALAPPDATA", data.base());
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        // Forces the X11 platform, which cannot start once DISPLAY is gone.
        env.insert("QT_QPA_PLATFORM", "xcb");
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(test::AppProcess::executable(), {"--first"});
        QVERIFY(app.waitForFinished(20000));

        // An abort by signal would give CrashExit here, whatever the exit code.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(app.readAllStandardError()),
                 QStringLiteral("no display available: run inside a graphical session, or under xvfb-run\n"));
        const QStringList lines = data.lines("app.log");
        QVERIFY2(lines.value(0).contains("] START exe=") && lines.value(0).endsWith(R"( args=["--first"])"),
                 qPrintable(lines.join('\n')));
        QVERIFY(lines.value(1).endsWith("] BOOT zone.enter"));
        // Together with the line before, this places the failure between entering the zone and the
        // toolkit being ready.
        QVERIFY(!lines.join('\n').contains("BOOT widgets.ensureInitialized.ok"));
        const QString crash = QString::fromUtf8(data.read("crash.log"));
        QVERIFY2(crash.contains("] ZONE_ERROR\nthe user interface could not open a display: "), qPrintable(crash));
        QVERIFY2(crash.contains("could not connect to display"), qPrintable(crash));
    }
};

QTEST_GUILESS_MAIN(TestAppStart)
#include "tst_app_start.moc"
