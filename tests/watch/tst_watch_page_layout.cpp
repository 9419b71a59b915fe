// The watch page's layout on the scripted fake player and a window manager
// that only remembers: the title, the side panel's column and its handle,
// the title bar's window buttons and drag area, fullscreen, and the page as
// a viewer sees it at the window's default and smallest sizes.
#include "RecordingWindowHost.h"
#include "QmlWarnings.h"
#include "PlayerViewFixture.h"

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

PlayerWindow *openLayout(std::optional<QString> part, QSize size, RecordingWindowHost *host)
{
    return new PlayerWindow(std::move(part), size, QStringLiteral("WatchPageLayout.qml"), host);
}

double handleTop(double height, bool panelShown)
{
    const double l = panelShown ? 64 : 0;
    return (height - l - 80) / 2 + l;
}

// Clicks the control bar's fullscreen button; the page's layout changes
// before the window does, and the sequence runs its course in 400 ms.
bool clickFullscreen(PlayerWindow &w)
{
    w.session()->showControls();
    QQuickItem *button = w.item(QStringLiteral("player-fullscreen"));
    if (!QTest::qWaitFor([button] { return shows(button); }))
        return false;
    w.click(button);
    if (!w.controller->panel().fullscreen)
        return false;
    for (int i = 0; i < 40; ++i) {
        w.time.advance(10ms);
        QCoreApplication::processEvents();
    }
    return true;
}

} // namespace

class TestWatchPageLayout : public QObject {
    Q_OBJECT
private slots:
    void init() { failOnOwnQmlWarnings(); }

    void title_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("title");
        QTest::newRow("part") << "第1集" << "星海 - 第1集";
        QTest::newRow("blank part") << "  " << "星海";
    }
    void title()
    {
        QFETCH(QString, part);
        RecordingWindowHost host;
        std::unique_ptr<PlayerWindow> w(openLayout(part, QSize(1280, 760), &host));
        QVERIFY(w->view);
        // The page settles the episode itself: the bar is given the part as it comes.
        w->item(QStringLiteral("watch-title-bar"))->setProperty("part", part);
        QTEST(w->item(QStringLiteral("watch-title"))->property("text").toString(), "title");
    }

    // The handle jumps; the column takes 240 ms.
    void handleAndColumn()
    {
        RecordingWindowHost host;
        std::unique_ptr<PlayerWindow> w(openLayout(QStringLiteral("第1集"), QSize(1280, 760), &host));
        QVERIFY(w->view);
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        QQuickItem *handle = w->item(QStringLiteral("watch-side-panel-handle"));
        QQuickItem *column = w->item(QStringLiteral("watch-side-column"));
        QCOMPARE(column->width(), 336.0);
        QCOMPARE(handle->x() + handle->width(), 1280.0 - 336);
        QCOMPARE(handle->y(), handleTop(760, true));
        QVERIFY(shows(w->item(QStringLiteral("watch-side-panel"))));

        w->play();
        w->player().clearCalls();
        w->click(handle);
        QVERIFY(!w->controller->panel().panelOpen);
        // The tap is the handle's alone, not the player's below it.
        QTest::qWait(50);
        QVERIFY(w->player().callsStartingWith(QStringLiteral("set pause=")).isEmpty());
        QCOMPARE(handle->x() + handle->width(), 1280.0);
        QCOMPARE(handle->y(), handleTop(760, false));
        // The content goes at once, the empty column narrows.
        QVERIFY(!shows(w->item(QStringLiteral("watch-side-panel"))));
        QVERIFY(column->width() > 0);
        QTRY_COMPARE(column->width(), 0.0);

        w->click(handle);
        QVERIFY(w->controller->panel().panelOpen);
        QCOMPARE(handle->x() + handle->width(), 1280.0 - 336);
        QVERIFY(shows(w->item(QStringLiteral("watch-side-panel"))));
        QVERIFY(column->width() < 336);
        QTRY_COMPARE(column->width(), 336.0);
    }

    void fullscreenShowsThePlayerAlone()
    {
        RecordingWindowHost host;
        std::unique_ptr<PlayerWindow> w(openLayout(QStringLiteral("第1集"), QSize(1280, 760), &host));
        QVERIFY(w->view);
        w->controller->setPanelFullscreen(true);
        QVERIFY(!shows(w->item(QStringLiteral("watch-title-bar"))));
        QVERIFY(!shows(w->item(QStringLiteral("watch-side-panel-handle"))));
        QTRY_COMPARE(w->item(QStringLiteral("watch-side-column"))->width(), 0.0);
        QTRY_COMPARE(w->item(QStringLiteral("watch-player-pane"))->height(), 760.0);
        w->controller->setPanelFullscreen(false);
        QVERIFY(shows(w->item(QStringLiteral("watch-title-bar"))));
        QTRY_COMPARE(w->item(QStringLiteral("watch-side-column"))->width(), 336.0);
    }

    // The control bar's button and Escape run the player's sequences; the
    // page follows the player and the window follows the page. Closing the
    // page in fullscreen leaves the window windowed too, the channel's own
    // cover of the monitor included.
    void fullscreenFromTheControlBar_data()
    {
        QTest::addColumn<bool>("closePage");
        QTest::newRow("Escape") << false;
        QTest::newRow("closing the page") << true;
    }
    void fullscreenFromTheControlBar()
    {
        QFETCH(bool, closePage);
        RecordingWindowHost host;
        auto channel = std::make_shared<ScriptedChannel>();
        // The toggle's test, then the window manager alone covers the monitor.
        channel->covers = {false, true};
        std::unique_ptr<PlayerWindow> w(new PlayerWindow(QStringLiteral("第1集"), QSize(1280, 760),
                                                         QStringLiteral("WatchPageLayout.qml"), &host, channel));
        QVERIFY(w->view);
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        QVERIFY(clickFullscreen(*w));
        QVERIFY(host.fullScreen);
        if (closePage) {
            channel->calls.clear();
            w->view.reset();
            QVERIFY(!host.fullScreen);
            QCOMPARE(channel->calls.filter(QStringLiteral("NativeFullscreen")), QStringList{"exitNativeFullscreen"});
            return;
        }
        QVERIFY(!shows(w->item(QStringLiteral("watch-title-bar"))));
        QTRY_COMPARE(w->item(QStringLiteral("watch-player-pane"))->height(), 760.0);
        QTRY_COMPARE(w->item(QStringLiteral("watch-side-column"))->width(), 0.0);
        QCOMPARE(w->state().notifiers()->toast().message, QStringLiteral("已进入全屏"));
        // The keyboard is the shortcuts' again after the frame.
        QTRY_VERIFY(w->item(QStringLiteral("player-shortcuts"))->hasActiveFocus());

        channel->covers = {false};
        QTest::keyClick(w->window.get(), Qt::Key_Escape);
        for (int i = 0; i < 40; ++i) {
            w->time.advance(10ms);
            QCoreApplication::processEvents();
        }
        QVERIFY(!host.fullScreen);
        QVERIFY(!w->controller->panel().fullscreen);
        QVERIFY(shows(w->item(QStringLiteral("watch-title-bar"))));
        QTRY_COMPARE(w->item(QStringLiteral("watch-side-column"))->width(), 336.0);
        QCOMPARE(w->state().notifiers()->toast().message, QStringLiteral("已退出全屏"));
        QVERIFY(channel->calls.contains(QStringLiteral("exitNativeFullscreen")));
    }

    // Window events reach only the player of the page on top.
    void windowEventsForThePageOnTop()
    {
        RecordingWindowHost host;
        std::unique_ptr<PlayerWindow> w(openLayout(QStringLiteral("第1集"), QSize(1280, 760), &host));
        QVERIFY(w->view);
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->view->setProperty("covered", true);
        emit host.fullScreenChanged(true);
        QVERIFY(!w->controller->panel().fullscreen);
        QVERIFY(!w->state().notifiers()->uiState().fullscreen);

        w->view->setProperty("covered", false);
        emit host.fullScreenChanged(true);
        QVERIFY(w->controller->panel().fullscreen);
        QVERIFY(w->state().notifiers()->uiState().fullscreen);
        // The window left fullscreen without being asked: the layout stays.
        emit host.fullScreenChanged(false);
        QVERIFY(w->controller->panel().fullscreen);
        w->state().disposePlayer();
        PlayerLogWriter::instance().waitForWrites(5s);
        QFile log(w->data.base() + QStringLiteral("/probe.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("FULLSCREEN_LEAVE_EVENT_UNEXPECTED requested=true")));
    }

    void windowButtons()
    {
        RecordingWindowHost host;
        std::unique_ptr<PlayerWindow> w(openLayout(QStringLiteral("第1集"), QSize(1280, 760), &host));
        QVERIFY(w->view);
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        QSignalSpy back(w->view.get(), SIGNAL(back()));

        QQuickItem *pin = w->item(QStringLiteral("watch-pin-on-top"));
        w->click(pin);
        QCOMPARE(host.calls.last(), QStringLiteral("setAlwaysOnTop 1"));
        QVERIFY(pin->property("active").toBool());

        w->click(w->item(QStringLiteral("watch-minimize")));
        QCOMPARE(host.calls.last(), QStringLiteral("minimize"));

        QQuickItem *maximize = w->item(QStringLiteral("watch-maximize"));
        w->click(maximize);
        QCOMPARE(host.calls.last(), QStringLiteral("maximize"));
        QVERIFY(maximize->property("maximized").toBool());

        // A double click on the title restores; the button's icon follows the window's event.
        QQuickItem *title = w->item(QStringLiteral("watch-title"));
        QVERIFY(waitForWindowReady(w->window.get()));
        QTest::mouseDClick(w->window.get(), Qt::LeftButton, {}, centreOf(title));
        QTRY_COMPARE(host.calls.last(), QStringLiteral("unmaximize"));
        QVERIFY(!maximize->property("maximized").toBool());

        // Close closes the page, not the window.
        w->click(w->item(QStringLiteral("watch-close")));
        QCOMPARE(back.size(), 1);
        w->click(w->item(QStringLiteral("watch-back")));
        QCOMPARE(back.size(), 2);
    }

    void dragMovesTheWindow()
    {
        RecordingWindowHost host;
        std::unique_ptr<PlayerWindow> w(openLayout(QStringLiteral("第1集"), QSize(1280, 760), &host));
        QVERIFY(w->view);
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        QQuickItem *area = w->item(QStringLiteral("watch-drag-area"));
        QCOMPARE(area->width(), 129.0);
        const QPoint from = centreOf(area);
        QVERIFY(waitForWindowReady(w->window.get()));
        QTest::mousePress(w->window.get(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(w->window.get(), from + QPoint(i * 8, 0));
        QTest::mouseRelease(w->window.get(), Qt::LeftButton, {}, from + QPoint(40, 0));
        QVERIFY(host.calls.contains(QStringLiteral("startDragging")));
    }

    void screens_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x760") << QSize(1280, 760);
        QTest::newRow("960x560") << QSize(960, 560);
    }
    void screens()
    {
        QFETCH(QSize, size);
        RecordingWindowHost host;
        std::unique_ptr<PlayerWindow> w(openLayout(QStringLiteral("第1集"), size, &host));
        QVERIFY(w->view);
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        w->play();
        const QString name = QStringLiteral("layout-%1x%2").arg(size.width()).arg(size.height());
        saveScreen(*w->window, QStringLiteral("screens"), name + QStringLiteral("-open.png"));
        w->controller->toggleSidePanel();
        QTRY_COMPARE(w->item(QStringLiteral("watch-side-column"))->width(), 0.0);
        saveScreen(*w->window, QStringLiteral("screens"), name + QStringLiteral("-closed.png"));
    }
};

QTEST_MAIN(TestWatchPageLayout)
#include "tst_watch_page_layout.moc"
