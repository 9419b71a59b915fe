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
        QVERIFY2(app.waitForAppLog([](const QStringList &lines) {
            return lines.join('\n').contains("BOOT runApp.ok home=home");
        }),
                 qPrintable(app.appLog().join('\n')));
        QCOMPARE(app.process().state(), QProcess::Running);

        QStringList boot;
        for (const QString &line : app.appLog()) {
            const QString text = line.section("] ", 1);
            if (text.startsWith("START ") || text.startsWith("BOOT "))
                boot << text.section(' ', 0, 1);
        }
        QCOMPARE(boot.value(0), QStringLiteral("START exe=") + test::AppProcess::executable());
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
};

QTEST_GUILESS_MAIN(TestAppStart)
#include "tst_app_start.moc"
