// The outside-comment dialog as the players open it: on the root navigator,
// with the episode playing in its hint, and gone with its state whether the
// viewer presses Escape or clicks beside it; the player hears of the close
// once.
#include "QuickItems.h"
#include "danmaku/ExternalDanmakuDialogState.h"
#include "views/RootNavigator.h"

#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

using namespace tavik;
using namespace tavik::test;

namespace {

void xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(5000);
}

// A window with the navigator's route layer, as the root view has it.
struct Host {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;

    // `routesHeight`: the height of the space the routes are given (0: the window's).
    explicit Host(int routesHeight = 0)
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tavik.Views\n"
                          "Rectangle { color: Theme.background\n"
                          "  property real routesHeight: 0\n"
                          "  Item { id: routes; width: parent.width\n"
                          "    height: parent.routesHeight > 0 ? parent.routesHeight : parent.height }\n"
                          "  Component.onCompleted: RootNavigator.attach(routes) }",
                          QUrl(QStringLiteral("qrc:/tests/external-dialog-host.qml")));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!root) {
            qWarning() << component.errorString();
            return;
        }
        root->setProperty("routesHeight", routesHeight);
        root->setParentItem(window.contentItem());
        window.setGeometry(100, 100, 1280, 760);
        root->setSize(QSizeF(1280, 760));
        window.show();
        window.requestActivate();
    }
    QQuickItem *dialog() const { return findItem(window.contentItem(), QStringLiteral("external-danmaku-dialog")); }
};

} // namespace

class TestExternalDanmakuDialogView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs an X display and xdotool");
        installExternalDanmakuDialog();
    }

    void closesOnce_data()
    {
        QTest::addColumn<bool>("clickBeside");
        QTest::newRow("Escape") << false;
        QTest::newRow("click beside") << true;
    }
    void closesOnce()
    {
        QFETCH(bool, clickBeside);
        Host host;
        QVERIFY(host.root);
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        int closed = 0;
        ExternalDanmakuDialogSeed seed;
        seed.partLabel = QStringLiteral("第3集");
        seed.episodeNumber = 3;
        seed.closed = [&closed] { ++closed; };
        registeredExternalDanmakuDialogOpener()(seed);

        QTRY_VERIFY(host.dialog());
        QQuickItem *dialog = host.dialog();
        QCOMPARE(dialog->width(), 760.0);
        QCOMPARE(RootNavigator::instance()->routeCount(), 1);
        auto *state = dialog->property("dialogState").value<ExternalDanmakuDialogState *>();
        QVERIFY(state);
        QVERIFY(state->playingHint().contains(QStringLiteral("第3集")));
        QPointer<ExternalDanmakuDialogState> alive(state);

        const QPoint origin = host.window.mapToGlobal(QPoint(0, 0));
        const QPoint at = clickBeside ? origin + QPoint(40, 40)
                                      : origin + dialog->mapToScene(QPointF(dialog->width() / 2, 28)).toPoint();
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        if (clickBeside)
            xdotool({"click", "1"});
        else
            xdotool({"key", "Escape"});

        QTRY_VERIFY(!host.dialog());
        QTRY_COMPARE(RootNavigator::instance()->routeCount(), 0);
        QCOMPARE(closed, 1);
        // The state went with the dialog: a reply that comes later finds nothing.
        QTRY_VERIFY(!alive);
    }

    // With a binding shown, the message under the panes lies below the fold
    // of the default window: each new message is scrolled into view. The
    // dialog takes its height from the space the routes are given.
    void messageComesIntoView_data()
    {
        QTest::addColumn<int>("routesHeight");
        QTest::addColumn<double>("highest");
        QTest::newRow("the window's space") << 0 << 760 * 0.88;
        QTest::newRow("a smaller space") << 600 << 600 * 0.88;
    }
    void messageComesIntoView()
    {
        QFETCH(int, routesHeight);
        QFETCH(double, highest);
        Host host(routesHeight);
        QVERIFY(host.root);
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        ExternalDanmakuDialogSeed seed;
        seed.boundAnime = ExternalAnime{};
        seed.boundAnime->title = QStringLiteral("已接入的番剧");
        seed.boundCommentCount = 12;
        registeredExternalDanmakuDialogOpener()(seed);
        QTRY_VERIFY(host.dialog());
        QQuickItem *dialog = host.dialog();
        QTRY_VERIFY(dialog->height() > 0);
        QVERIFY2(dialog->height() <= highest + 0.5, qPrintable(QString::number(dialog->height())));
        auto *state = dialog->property("dialogState").value<ExternalDanmakuDialogState *>();
        QVERIFY(state && state->hasBinding());
        QQuickItem *message = findItem(dialog, QStringLiteral("external-danmaku-message"));
        QVERIFY(message);
        // An empty search answers under the panes.
        state->setQuery(QString());
        state->search();
        QCOMPARE(state->message(), QStringLiteral("请输入番剧名"));
        const auto inSight = [&] {
            const QRectF box = message->mapRectToItem(dialog, QRectF(0, 0, message->width(), message->height()));
            // Between the header (56 + line) and the footer (line + 62).
            return message->isVisible() && message->height() > 0 && box.top() >= 57
                && box.bottom() <= dialog->height() - 63;
        };
        QTRY_VERIFY(inSight());
        QVERIFY(RootNavigator::instance()->topRoute());
        RootNavigator::instance()->topRoute()->close();
        QTRY_VERIFY(!host.dialog());
    }
};

QTEST_MAIN(TestExternalDanmakuDialogView)
#include "tst_external_danmaku_dialog_view.moc"
