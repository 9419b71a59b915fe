/*
 * Runs the display sleep guard and its screensaver lock against a real D-Bus daemon started for
 * the test. The guard lives on the main thread; its calls travel over the bus to a fake
 * screensaver on a second thread, which records them under a mutex, and the results come back
 * through callbacks into an Answer while the event loop runs. A PrivateBus is used in the order
 * start(), serveScreenSaver(), client(), and has to outlive the guard. Tests that need the daemon
 * are skipped when it cannot be started.
 */
#include "platform/DisplaySleepGuard.h"
#include "platform/linux/ScreenSaverWakeLock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <optional>

using namespace tavik;

namespace {

// The desktop's screensaver as a private bus has it: answers Inhibit with a
// cookie and records every call.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Called from the main thread while the slots run on the service's thread, so it returns a
    // copy made under the lock.
    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        // The wait comes before the lock is taken: otherwise calls() would block for as long as an
        // Inhibit is held. A held call is also not recorded until it is let go.
        if (holdInhibit)
            m_release.acquire();
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("Inhibit %1 %2").arg(application, reason);
        // Counts up from 40, so the first cookie is 41 and the second 42, the numbers the tests
        // expect back in UnInhibit.
        return ++m_next;
    }
    void UnInhibit(uint cookie)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("UnInhibit %1").arg(cookie);
    }

public:
    // While set, each Inhibit waits for release(): a screensaver that is slow to answer.
    std::atomic<bool> holdInhibit{false};
    // The semaphore keeps a permit given early, so it does not matter whether Inhibit is already
    // waiting.
    void release() { m_release.release(); }

private:
    QSemaphore m_release;
    mutable QMutex m_mutex;
    QStringList m_calls;
    uint m_next = 40;
};

// A bus daemon of the test's own, and the screensaver served from a thread of
// its own.
class PrivateBus {
public:
    // False when the daemon is not installed, does not start or prints nothing within 5 s for each
    // wait.
    bool start()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return false;
        // With --nofork the daemon stays the direct child of this QProcess, so kill() in the
        // destructor reaches it. Its address arrives as one line on standard output.
        m_daemon.start(daemon, {"--session", "--nofork", "--print-address"});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return false;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return !m_address.isEmpty();
    }

    // The object moves to the thread first, so that its slots run there and a held Inhibit blocks
    // that thread and not the test. The call below blocks until the lambda is done, which is what
    // makes writing to the local `ok` by reference valid.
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
    FakeScreenSaver &service() { return m_service; }

    // The order matters. An Inhibit that is still held must be let go first, or the blocking call
    // into its thread would never return.
    ~PrivateBus()
    {
        m_service.holdInhibit = false;
        m_service.release();
        // The thread runs only after serveScreenSaver(). Without it the service still belongs to
        // the main thread, and a blocking queued call there would deadlock.
        if (m_thread.isRunning()) {
            QMetaObject::invokeMethod(
                &m_service, [] { QDBusConnection::disconnectFromBus(QStringLiteral("screensaver")); },
                Qt::BlockingQueuedConnection);
            m_thread.quit();
            m_thread.wait();
        }
        // Connections are kept by name for the whole process. Were "client" left behind, the next
        // test's connectToBus() would get this connection to a dead daemon.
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

// The guard's answer, once the event loop brought it.
struct Answer {
    // Empty until the callback has run, which tells "no answer yet" from an answer of false.
    std::optional<bool> ok;
    // The callback holds a pointer to this Answer, so the Answer must still exist when it is
    // called.
    platform::DisplayWakeLock::Done done()
    {
        return [this](bool value) { ok = value; };
    }
};

class TestDisplaySleepGuardLinux : public QObject {
    Q_OBJECT
private slots:
    void noSessionBusIsAFailure()
    {
        const QDBusConnection none =
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/tavik-bus"), QStringLiteral("none"));
        QVERIFY(!none.isConnected());
        platform::DisplaySleepGuard guard(platform::screenSaverWakeLock(none));
        Answer on;
        guard.set(true, on.done());
        QTRY_VERIFY(on.ok.has_value());
        QVERIFY(!*on.ok);
        QVERIFY(!guard.enabled());
        // A failed request is not kept as a wish: wanted() falls back to false, which is why the
        // following set(false) has nothing to do and answers before it returns.
        QVERIFY(!guard.wanted());
        // Already as wanted: nothing to ask.
        Answer off;
        guard.set(false, off.done());
        QCOMPARE(off.ok, std::optional<bool>(true));
        QDBusConnection::disconnectFromBus(QStringLiteral("none"));
    }

    // Here the bus works but nobody owns the screensaver's name, so the failure comes from the
    // call and not from the connection.
    void busWithoutScreenSaverIsAFailure()
    {
        PrivateBus bus;
        if (!bus.start())
            QSKIP("dbus-daemon is not available");
        platform::DisplaySleepGuard guard(platform::screenSaverWakeLock(bus.client()));
        Answer on;
        guard.set(true, on.done());
        QTRY_VERIFY(on.ok.has_value());
        QVERIFY(!*on.ok);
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
            Answer on, again, off, last;
            guard.set(true, on.done());
            // Asked twice before the first answer: one call.
            guard.set(true, again.done());
            // Checked without waiting: the repeated request is answered on the spot, before the
            // bus has replied to the first.
            QCOMPARE(again.ok, std::optional<bool>(true));
            QTRY_COMPARE(on.ok, std::optional<bool>(true));
            QVERIFY(guard.enabled());
            // Switched off and on again with no wait between. Both are carried out in turn, so
            // cookie 41 is handed back and a new one, 42, taken.
            guard.set(false, off.done());
            guard.set(true, last.done());
            QTRY_COMPARE(last.ok, std::optional<bool>(true));
            QCOMPARE(off.ok, std::optional<bool>(true));
            QVERIFY(guard.enabled());
        } // destroyed while on
        // The last UnInhibit is sent as the guard goes, with no callback to wait for, so the list
        // is polled until it is complete.
        QTRY_COMPARE(bus.calls(), (QStringList{"Inhibit tavik 正在播放视频", "UnInhibit 41",
                                               "Inhibit tavik 正在播放视频", "UnInhibit 42"}));
    }

    // The main thread goes on while the screensaver takes its time; a guard
    // that goes before the answer came still hands the cookie back.
    void aSlowScreenSaverNeitherHoldsTheCallerNorKeepsTheLock()
    {
        PrivateBus bus;
        if (!bus.start())
            QSKIP("dbus-daemon is not available");
        QVERIFY(bus.serveScreenSaver());
        QCoreApplication::setApplicationName(QStringLiteral("tavik"));
        bus.service().holdInhibit = true;
        // Declared outside the guard's scope, so a callback that came after the guard had gone
        // would still find it and show up in the last check.
        Answer on;
        {
            platform::DisplaySleepGuard guard(platform::screenSaverWakeLock(bus.client()));
            guard.set(true, on.done());
            QVERIFY(guard.wanted());
            QVERIFY(!guard.enabled());
        } // gone while its Inhibit is unanswered
        bus.service().holdInhibit = false;
        bus.service().release();
        // Cookie 41 is handed out only now, with the guard already gone, and is still given back;
        // its caller is told nothing.
        QTRY_COMPARE(bus.calls(), (QStringList{"Inhibit tavik 正在播放视频", "UnInhibit 41"}));
        QVERIFY(!on.ok.has_value());
    }
};

QTEST_GUILESS_MAIN(TestDisplaySleepGuardLinux)
#include "tst_display_sleep_guard_linux.moc"
