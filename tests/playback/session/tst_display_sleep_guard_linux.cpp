#include "platform/DisplaySleepGuard.h"
#include "platform/linux/ScreenSaverWakeLock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

using namespace tavik;

namespace {

// The desktop's screensaver as a private bus has it: answers Inhibit with a
// cookie and records every call.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("Inhibit %1 %2").arg(application, reason);
        return ++m_next;
    }
    void UnInhibit(uint cookie)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("UnInhibit %1").arg(cookie);
    }

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
    uint m_next = 40;
};

// A bus daemon of the test's own, and the screensaver served from a thread of
// its own (the guard's calls block the main thread until answered).
class PrivateBus {
public:
    bool start()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return false;
        m_daemon.start(daemon, {"--session", "--nofork", "--print-address"});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return false;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return !m_address.isEmpty();
    }

    bool serveScreenSaver()
    {
        m_service.moveToThread(&m_thread);
        m_thread.start();
        bool ok = false;
        const QString address = m_address;
        QMetaObject::invokeMethod(
            &m_service,
            [this, address, &ok] {
                QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("screensaver"));
                ok = bus.isConnected() && bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))
                     && bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_service,
                                           QDBusConnection::ExportAllSlots);
            },
            Qt::BlockingQueuedConnection);
        return ok;
    }

    QDBusConnection client() { return QDBusConnection::connectToBus(m_address, QStringLiteral("client")); }
    QStringList calls() const { return m_service.calls(); }

    ~PrivateBus()
    {
        if (m_thread.isRunning()) {
            QMetaObject::invokeMethod(
                &m_service, [] { QDBusConnection::disconnectFromBus(QStringLiteral("screensaver")); },
                Qt::BlockingQueuedConnection);
            m_thread.quit();
            m_thread.wait();
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QThread m_thread;
    FakeScreenSaver m_service;
};

} // namespace

class TestDisplaySleepGuardLinux : public QObject {
    Q_OBJECT
private slots:
    void noSessionBusIsAFailure()
    {
        const QDBusConnection none =
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/tavik-bus"), QStringLiteral("none"));
        QVERIFY(!none.isConnected());
        platform::DisplaySleepGuard guard(platform::screenSaverWakeLock(none));
        QVERIFY(!guard.set(true));
        QVERIFY(!guard.enabled());
        // Already as wanted: nothing to ask.
        QVERIFY(guard.set(false));
        QDBusConnection::disconnectFromBus(QStringLiteral("none"));
    }

    void busWithoutScreenSaverIsAFailure()
    {
        PrivateBus bus;
        if (!bus.start())
            QSKIP("dbus-daemon is not available");
        platform::DisplaySleepGuard guard(platform::screenSaverWakeLock(bus.client()));
        QVERIFY(!guard.set(true));
        QVERIFY(!guard.enabled());
    }

    void inhibitsAndReleasesTheScreenSaver()
    {
        PrivateBus bus;
        if (!bus.start())
            QSKIP("dbus-daemon is not available");
        QVERIFY(bus.serveScreenSaver());
        QCoreApplication::setApplicationName(QStringLiteral("tavik"));
        {
            platform::DisplaySleepGuard guard(platform::screenSaverWakeLock(bus.client()));
            QVERIFY(guard.set(true));
            QVERIFY(guard.enabled());
            QVERIFY(guard.set(true));
            QVERIFY(guard.set(false));
            QVERIFY(!guard.enabled());
            QVERIFY(guard.set(true));
        } // destroyed while on
        QCOMPARE(bus.calls(), (QStringList{"Inhibit tavik 正在播放视频", "UnInhibit 41", "Inhibit tavik 正在播放视频",
                                           "UnInhibit 42"}));
    }
};

QTEST_GUILESS_MAIN(TestDisplaySleepGuardLinux)
#include "tst_display_sleep_guard_linux.moc"
