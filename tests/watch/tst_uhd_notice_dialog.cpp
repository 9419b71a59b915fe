// The 4K notice in the real root view: the ten-second countdown, clicks that
// do nothing before it ends or beside the dialog, the confirmation, and
// Escape, which does not close it (its button is the only way out).
#include "FakeClock.h"
#include "QmlWarnings.h"
#include "RootWindow.h"
#include "UhdNoticeState.h"
#include "playback/session/UhdNotice.h"

#include <QQuickItem>
#include "QuickFind.h"

#include <QtTest>
#include <memory>
#include <optional>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

const QString kScreens = QStringLiteral("uhd-notice");

// The root view in virtual time with the notice shown; its answer is kept once it comes.
struct NoticeOnScreen {
    VirtualTime time;
    RootWindow app;
    std::shared_ptr<std::optional<bool>> answer = std::make_shared<std::optional<bool>>();

    // False when the notice did not come up.
    bool show()
    {
        if (!app.root || !QTest::qWaitForWindowExposed(&app.window))
            return false;
        auto run = [](std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<void> {
            auto showing = showUhdNoticeDialog(nullptr);
            *out = co_await showing;
        };
        run(answer);
        return QTest::qWaitFor([this] { return app.item(QStringLiteral("uhd-notice-dialog")) != nullptr; });
    }
};

} // namespace

class TestUhdNoticeDialog : public QObject {
    Q_OBJECT
private slots:
    void init() { failOnOwnQmlWarnings(); }

    void initTestCase() { installUhdNoticeDialog(); }

    void countsDownThenConfirms()
    {
        NoticeOnScreen notice;
        QVERIFY(notice.show());
        RootWindow &app = notice.app;
        QQuickItem *dialog = app.item(QStringLiteral("uhd-notice-dialog"));
        QCOMPARE(dialog->width(), 520.0);
        QCOMPARE(app.text(QStringLiteral("uhd-notice-confirm-label")), QStringLiteral("10 秒后可继续观看"));
        QVERIFY(app.text(QStringLiteral("uhd-notice-text")).split(QStringLiteral("\n\n")).size() == 4);
        saveScreen(app.window, kScreens, QStringLiteral("uhd-notice-counting.png"));

        for (int left = 9; left >= 1; --left) {
            // A click before the end, on the button or beside the dialog, does nothing.
            app.click(QStringLiteral("uhd-notice-confirm"));
            clickAt(&app.window, QPoint(40, 40));
            QVERIFY(!notice.answer->has_value());
            QVERIFY(app.item(QStringLiteral("uhd-notice-dialog")));
            notice.time.advance(1000ms);
            QCOMPARE(app.text(QStringLiteral("uhd-notice-confirm-label")),
                     QStringLiteral("%1 秒后可继续观看").arg(left));
        }
        notice.time.advance(1000ms);
        QCOMPARE(app.text(QStringLiteral("uhd-notice-confirm-label")), QStringLiteral("确定观看"));
        saveScreen(app.window, kScreens, QStringLiteral("uhd-notice-ready.png"));
        app.click(QStringLiteral("uhd-notice-confirm"));
        QTRY_VERIFY(notice.answer->has_value());
        QCOMPARE(**notice.answer, true);
        QTRY_VERIFY(!app.item(QStringLiteral("uhd-notice-dialog")));
    }

    // Before the countdown ends and after it, Escape leaves the notice up.
    void escapeDoesNotClose_data()
    {
        QTest::addColumn<int>("secondsOpen");
        QTest::newRow("counting") << 3;
        QTest::newRow("ready") << 10;
    }
    void escapeDoesNotClose()
    {
        QFETCH(int, secondsOpen);
        NoticeOnScreen notice;
        QVERIFY(notice.show());
        RootWindow &app = notice.app;
        QTRY_VERIFY(app.item(QStringLiteral("uhd-notice-dialog"))->hasActiveFocus());
        notice.time.advance(std::chrono::seconds(secondsOpen));
        QTest::keyClick(&app.window, Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(!notice.answer->has_value());
        QVERIFY(app.item(QStringLiteral("uhd-notice-dialog")) && app.item(QStringLiteral("uhd-notice-dialog"))->isVisible());
        notice.time.advance(std::chrono::seconds(10 - secondsOpen));
        app.click(QStringLiteral("uhd-notice-confirm"));
        QTRY_VERIFY(notice.answer->has_value());
        QCOMPARE(**notice.answer, true);
    }
};

QTEST_MAIN(TestUhdNoticeDialog)
#include "tst_uhd_notice_dialog.moc"
