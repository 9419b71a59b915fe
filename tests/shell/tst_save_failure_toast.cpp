// The note of a failed settings save: shown at the first failure of the run
// (also one from before the window was built), hidden after a while, and
// never again in the same run.
#include "FakeClock.h"
#include "QmlWarnings.h"
#include "RootView.h"
#include "SaveFailureToast.h"
#include "settings/SaveFailureNotice.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {
const AppError kFull(QStringLiteral("设置保存失败"), QStringLiteral("player_settings.json: No space left on device"));
}

class TestSaveFailureToast : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        failOnOwnQmlWarnings();
        SaveFailureNotice::instance().resetForTest();
    }

    void shownOnceThenHidden()
    {
        VirtualTime time;
        SaveFailureToast toast;
        QSignalSpy changes(&toast, &SaveFailureToast::shownChanged);
        QVERIFY(!toast.shown());
        SaveFailureNotice::instance().report(kFull);
        QVERIFY(toast.shown());
        QCOMPARE(toast.message(), QStringLiteral("设置保存失败，更改可能不会保留"));
        // Every later failure of the run is only logged.
        SaveFailureNotice::instance().report(kFull);
        time.advance(SaveFailureToast::kShownFor - 1ms);
        QVERIFY(toast.shown());
        time.advance(1ms);
        QVERIFY(!toast.shown());
        SaveFailureNotice::instance().report(AppError(QStringLiteral("设置文件格式错误，未作修改")));
        QVERIFY(!toast.shown());
        QCOMPARE(changes.size(), 2);
    }

    void aFailureBeforeTheWindowIsShownToo()
    {
        VirtualTime time;
        SaveFailureNotice::instance().report(kFull);
        QQuickWindow window;
        window.resize(800, 200);
        QQmlComponent component(&RootView::engine(),
                                QUrl(QStringLiteral("qrc:/qt/qml/Tavik/Shell/SaveFailureToastView.qml")));
        std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(view, qPrintable(component.errorString()));
        view->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(view->isVisible());
        auto *text = view->findChild<QQuickItem *>(QStringLiteral("settings-save-failed-text"));
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), QStringLiteral("设置保存失败，更改可能不会保留"));
        QVERIFY(view->width() > text->width());
        time.advance(SaveFailureToast::kShownFor);
        QVERIFY(!view->isVisible());
    }
};

QTEST_MAIN(TestSaveFailureToast)
#include "tst_save_failure_toast.moc"
