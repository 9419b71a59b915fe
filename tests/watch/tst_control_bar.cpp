// The control bar in the player view on the scripted fake player: what the
// row shows by width, the play/pause animation pair and the SVG icons that
// stand in for animations that cannot load, the next button without a next
// episode, and taps that leave the keyboard with the player's shortcuts.
#include "IconFonts.h"
#include "QmlWarnings.h"
#include "playback/session/KeyRepeatFilter.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "PlayerViewFixture.h"

#include <QFontMetrics>
#include <QImageReader>
#include <QQmlAbstractUrlInterceptor>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

const QStringList kKeyed{"player-time", "player-volume-control", "player-quality-menu", "player-danmaku-input",
                         "player-speed-menu", "player-enhance-menu"};

// The keyed controls of the row that show, as letters in the order of kKeyed.
QString shownControls(PlayerWindow &w)
{
    QString shown;
    const QString letters = QStringLiteral("TVQDSE");
    for (qsizetype i = 0; i < kKeyed.size(); ++i)
        shown += shows(w.item(kKeyed[i])) ? letters[i] : QLatin1Char('-');
    return shown;
}

// The shape of one of the player's SVG icons at 24 × 24: its opaque pixels.
QImage iconShape(const QString &name)
{
    QImageReader reader(QStringLiteral(":/tavik/assets/player_ui/icons/") + name + QStringLiteral(".svg"));
    reader.setScaledSize(QSize(24, 24));
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// How well the light pixels of `box` in `shot` (a light sign on the dark
// bar) cover `shape`: the pixels both hold over the pixels either holds.
double overlap(const QImage &shot, QRect box, const QImage &shape)
{
    int both = 0;
    int either = 0;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            const bool lit = qGray(shot.pixel(box.left() + x, box.top() + y)) > 128;
            const bool inShape = qAlpha(shape.pixel(x, y)) > 128;
            both += lit && inShape ? 1 : 0;
            either += lit || inShape ? 1 : 0;
        }
    }
    return either ? double(both) / either : 0;
}

// Which sign the 24 × 24 `box` of `shot` shows: "pause" (two bars), "play"
// (the triangle), or, with the overlaps, what it does not clearly match.
QString drawnSign(const QImage &shot, QRect box)
{
    static const QImage pause = iconShape(QStringLiteral("pause"));
    static const QImage play = iconShape(QStringLiteral("play"));
    const double asPause = overlap(shot, box, pause);
    const double asPlay = overlap(shot, box, play);
    if (asPause > 0.6 && asPause > asPlay + 0.2)
        return QStringLiteral("pause");
    if (asPlay > 0.6 && asPlay > asPause + 0.2)
        return QStringLiteral("play");
    return QStringLiteral("neither (pause %1, play %2)").arg(asPause, 0, 'f', 2).arg(asPlay, 0, 'f', 2);
}

// The 24 × 24 icon box in the middle of the 36 × 36 play/pause button.
QRect iconBox(QQuickItem *button) { return QRectF(button->mapToScene(QPointF(6, 6)), QSizeF(24, 24)).toRect(); }

// The sign the button ends on once a change's animation is over (its first
// frames show the sign it leaves), as `drawn` takes its frames; whether it is `sign`.
bool endsOnSign(QQuickItem *button, const std::function<QImage()> &grab, const QString &sign, QString &drawn)
{
    QObject *settle = button->findChild<QObject *>(QStringLiteral("play-pause-settle"));
    if (!settle || !QTest::qWaitFor([settle] { return !settle->property("running").toBool(); }, 3000))
        return false;
    return QTest::qWaitFor([&] { return (drawn = drawnSign(grab(), iconBox(button))) == sign; }, 3000);
}

// An engine without the player's animations: every Lottie file it asks for is missing.
class WithoutAnimations final : public QQmlAbstractUrlInterceptor {
public:
    QUrl intercept(const QUrl &url, DataType) override
    {
        if (url.path().contains(QStringLiteral("/lottie/")))
            return QUrl(QStringLiteral("qrc:/no-such-folder/missing.json"));
        return url;
    }
};

} // namespace

class TestControlBar : public QObject {
    Q_OBJECT
private slots:
    void init() { failOnOwnQmlWarnings(); }

    // The row has 12 px of padding each side: a view 24 px wider than each threshold.
    void rowByWidth_data()
    {
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<QString>("shown");
        QTest::newRow("359") << 383 << "------";
        QTest::newRow("360") << 384 << "T-----";
        QTest::newRow("420") << 444 << "TV----";
        QTest::newRow("460") << 484 << "TVQ---";
        QTest::newRow("519") << 543 << "TVQ---";
        QTest::newRow("520") << 544 << "TVQD--";
        QTest::newRow("650") << 674 << "TVQDS-";
        QTest::newRow("779") << 803 << "TVQDS-";
        QTest::newRow("780") << 804 << "TVQDSE";
    }
    void rowByWidth()
    {
        QFETCH(int, viewWidth);
        PlayerWindow w(QStringLiteral("第1集"), QSize(viewWidth, 400));
        QVERIFY(w.view);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QCOMPARE(w.item(QStringLiteral("player-control-row"))->width(), viewWidth - 24.0);
        QTEST(shownControls(w), "shown");
        // Always there: play/pause, next, settings, fullscreen.
        for (const char *key : {"player-play-pause", "player-next-part", "player-settings-menu", "player-fullscreen"})
            QVERIFY2(shows(w.item(QString::fromLatin1(key))), key);
    }

    // The pair of animations replaces the SVG icon once loaded, the one that
    // ends on the current state; the time text follows the position.
    void playPauseAndTime()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(w.view);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QQuickItem *button = w.item(QStringLiteral("player-play-pause"));
        QTRY_VERIFY(button->property("pairLoaded").toBool());
        QVERIFY(!shows(w.item(QStringLiteral("play-pause-fallback"))));
        QVERIFY(shows(w.item(QStringLiteral("lottie-playToPause"))));
        w.play();
        QTRY_VERIFY(shows(w.item(QStringLiteral("lottie-pauseToPlay"))));
        QVERIFY(!shows(w.item(QStringLiteral("lottie-playToPause"))));

        w.player().emitProperty("duration", 3725.0);
        w.player().emitProperty("time-pos", 65.0);
        w.time.advance(300ms);
        QTRY_COMPARE(w.item(QStringLiteral("player-time"))->property("text").toString(),
                     QStringLiteral("01:05 / 01:02:05"));
    }

    // However the playing flag comes and goes (a next episode's open while
    // the controls are hidden, a pause right after a new page), the button
    // shows a drawn icon of the state, never an empty box.
    void playPauseAlwaysDrawsItsState_data()
    {
        QTest::addColumn<QString>("flips");
        QTest::addColumn<bool>("hiddenMeanwhile");
        QTest::newRow("pause on a new page") << "yes" << false;
        QTest::newRow("pause, then play") << "yes no" << false;
        QTest::newRow("next episode behind hidden controls") << "yes no" << true;
        QTest::newRow("quick flips behind hidden controls") << "yes no yes no yes" << true;
    }
    void playPauseAlwaysDrawsItsState()
    {
        QFETCH(QString, flips);
        QFETCH(bool, hiddenMeanwhile);
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QQuickItem *button = w.item(QStringLiteral("player-play-pause"));
        QTRY_VERIFY(button->property("pairLoaded").toBool());
        w.play();
        if (hiddenMeanwhile)
            w.state().sharedContext()->ui->setControlsVisible(false);
        for (const QString &pause : flips.split(u' '))
            w.player().emitProperty("pause", pause == QStringLiteral("yes"));
        w.state().sharedContext()->ui->setControlsVisible(true);
        const bool playing = !flips.endsWith(QStringLiteral("yes"));
        QTRY_COMPARE(w.state().notifiers()->flags().playing, playing);

        // The sign of what a tap does: the pause sign while playing.
        const QString sign = playing ? QStringLiteral("pause") : QStringLiteral("play");
        QString drawn;
        QVERIFY2(endsOnSign(button, [&] { return w.window->grabWindow(); }, sign, drawn),
                 qPrintable(QStringLiteral("the button shows ") + drawn));
        QVERIFY(shows(w.item(playing ? QStringLiteral("lottie-pauseToPlay") : QStringLiteral("lottie-playToPause"))));
        QCOMPARE(button->property("tooltip").toString(), playing ? QStringLiteral("暂停") : QStringLiteral("播放"));
    }

    // The button on its own, animated and from its SVG icons alone: the
    // pause sign and "暂停" while playing, the triangle and "播放" while
    // paused, right after a change of the state (its animation played).
    void signFollowsTheState_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("animated, playing") << true << true << "pause" << "暂停";
        QTest::newRow("animated, paused") << true << false << "play" << "播放";
        QTest::newRow("icons, playing") << false << true << "pause" << "暂停";
        QTest::newRow("icons, paused") << false << false << "play" << "播放";
    }
    void signFollowsTheState()
    {
        QFETCH(bool, animated);
        QFETCH(bool, playing);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        WithoutAnimations noAnimations;
        if (!animated)
            engine.addUrlInterceptor(&noAnimations);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tavik.Watch\n"
                          "Rectangle { color: \"black\"; width: 48; height: 48\n"
                          "  PlayPauseButton { objectName: \"button\"; x: 6; y: 6 }\n}\n",
                          QUrl());
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(48, 48);
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickItem *button = findItem(root.get(), QStringLiteral("button"));
        QQuickItem *toPlay = findItem(root.get(), QStringLiteral("lottie-pauseToPlay"));
        // LottieAnimation's status: 2 ready, 3 failed.
        QTRY_COMPARE(toPlay->property("status").toInt(), animated ? 2 : 3);
        QCOMPARE(button->property("pairLoaded").toBool(), animated);

        button->setProperty("playing", !playing);
        QTest::qWait(100);
        button->setProperty("playing", playing);
        QFETCH(QString, sign);
        QString drawn;
        QVERIFY2(endsOnSign(button, [&] { return window.grabWindow(); }, sign, drawn),
                 qPrintable(QStringLiteral("the button shows ") + drawn));
        QTEST(button->property("tooltip").toString(), "tooltip");
    }

    // Animations that cannot load leave every animated control its SVG icon.
    void svgStandsInForAMissingAnimation()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tavik.Watch\nRow {\n"
                          "  AnimatedIconButton { animation: \"no-such\"; iconName: \"fullscreen\" }\n"
                          "  HoverAnimatedIcon { animation: \"no-such-either\"; iconName: \"setting\" }\n}\n",
                          QUrl());
        std::unique_ptr<QObject> row(component.create());
        QVERIFY2(row, qPrintable(component.errorString()));
        auto *root = qobject_cast<QQuickItem *>(row.get());
        QTRY_VERIFY(shows(findItem(root, QStringLiteral("lottie-fallback-fullscreen"))));
        QVERIFY(shows(findItem(root, QStringLiteral("lottie-fallback-setting"))));
        QVERIFY(!shows(findItem(root, QStringLiteral("lottie-no-such"))));
        QCOMPARE(findItem(root, QStringLiteral("lottie-fallback-fullscreen"))->property("loaded").toBool(), true);
    }

    void nextEpisode_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("partAfterTap");
        QTest::newRow("with a next part") << "第1集" << true << "下一集" << "第2集";
        QTest::newRow("last part") << "第2集" << false << "没有下一集" << "第2集";
    }
    void nextEpisode()
    {
        QFETCH(QString, part);
        PlayerWindow w(part);
        QVERIFY(w.view);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QQuickItem *next = w.item(QStringLiteral("player-next-part"));
        QTEST(next->property("available").toBool(), "available");
        QTEST(next->property("tooltip").toString(), "tooltip");
        w.player().clearCalls();
        w.click(next);
        QTest::qWait(50);
        QTEST(w.controller->target().part, "partAfterTap");
        // Inert, it is not a tap on the video either (the next part's opening sets the pause itself).
        QFETCH(bool, available);
        if (!available)
            QVERIFY(w.player().callsStartingWith(QStringLiteral("set pause=")).isEmpty());
        // A disabled button shows no toast either: the bar never asked.
        QVERIFY(w.state().notifiers()->toast().message != QStringLiteral("没有下一集"));
    }

    // The shipped icon fonts hold every glyph the watch page names.
    void iconFontsHoldTheirGlyphs_data()
    {
        QTest::addColumn<bool>("lucide");
        QTest::addColumn<uint>("codePoint");
        QTest::newRow("exit fullscreen") << true << 0xE11Au;
        for (const auto &[name, code] : std::initializer_list<std::pair<const char *, uint>>{
                 {"pin", 0xF10D}, {"minimize", 0xE931}, {"maximize", 0xE3C1}, {"restore", 0xE3E0},
                 {"close", 0xE5CD}, {"back", 0xE2EA}, {"chevron left", 0xE5CB}, {"chevron right", 0xE5CC}})
            QTest::newRow(name) << false << code;
    }
    void iconFontsHoldTheirGlyphs()
    {
        QFETCH(bool, lucide);
        QFETCH(uint, codePoint);
        QVERIFY(IconFonts::shipped());
        QFont font(lucide ? IconFonts::lucideFamily() : IconFonts::materialFamily());
        QVERIFY(QFontMetrics(font).inFontUcs4(codePoint));
    }

    void tapsLeaveTheKeyboardWithTheShortcuts()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(w.view);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QQuickItem *shortcuts = w.item(QStringLiteral("player-shortcuts"));
        QTRY_VERIFY(shortcuts->hasActiveFocus());
        w.play();
        w.player().clearCalls();
        w.click(w.item(QStringLiteral("player-play-pause")));
        QTRY_VERIFY(w.player().calls().contains(QStringLiteral("set pause=yes")));
        // The controls keep their taps: the tap layer below plays nothing again.
        // In the danmaku input, the parts that are no text field (the field
        // itself takes the keyboard, as a field does).
        for (const char *key : {"player-fullscreen", "player-settings-menu", "player-quality-menu",
                                "player-volume-control", "danmaku-settings", "danmaku-send", "player-seek-bar"})
            w.click(w.item(QString::fromLatin1(key)));
        QTest::qWait(50);
        QCOMPARE(w.player().callsStartingWith(QStringLiteral("set pause=")), QStringList{"set pause=yes"});
        QVERIFY(shortcuts->hasActiveFocus());
    }

    // A tap at three quarters of a 20-minute episode seeks to 15:00 at once,
    // and the bar keeps showing the tapped place for 1.2 s; a drag seeks on
    // its way and ends at the release position.
    void seekBarTapsAndDrags()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(w.view);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w.play();
        w.player().emitProperty("duration", 1200.0);
        w.player().emitProperty("time-pos", 0.0);
        w.time.advance(300ms);
        w.player().clearCalls();
        QQuickItem *bar = w.item(QStringLiteral("player-seek-bar"));
        QQuickItem *played = w.item(QStringLiteral("player-seek-played"));
        QTRY_VERIFY(bar->width() > 0);
        const auto at = [&](double fraction) {
            return bar->mapToScene(QPointF(bar->width() * fraction, bar->height() / 2)).toPoint();
        };
        QTest::mouseMove(w.window.get(), at(0.75));
        clickAt(w.window.get(), at(0.75));
        QTRY_COMPARE(w.player().callsStartingWith(QStringLiteral("command seek")),
                     QStringList{"command seek 900.000 absolute"});
        QCOMPARE(played->width(), bar->width() * 0.75);

        w.player().clearCalls();
        QVERIFY(waitForWindowReady(w.window.get()));
        QTest::mousePress(w.window.get(), Qt::LeftButton, {}, at(0.1));
        for (int i = 2; i <= 6; ++i)
            QTest::mouseMove(w.window.get(), at(i / 10.0));
        QTest::mouseRelease(w.window.get(), Qt::LeftButton, {}, at(0.6));
        w.time.advance(300ms);
        QTRY_COMPARE(w.player().callsStartingWith(QStringLiteral("command seek")).last(),
                     QStringLiteral("command seek 720.000 absolute"));
        QVERIFY(w.player().callsStartingWith(QStringLiteral("command seek")).size() < 6);
    }

    // The arrow keys reach the session through the "player-shortcuts" node.
    void arrowKeyTapSeeks()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(w.view);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QQuickItem *shortcuts = w.item(QStringLiteral("player-shortcuts"));
        QTRY_VERIFY(shortcuts->hasActiveFocus());
        w.play();
        w.player().emitProperty("duration", 1200.0);
        w.player().emitProperty("time-pos", 100.0);
        w.time.advance(300ms);
        w.player().clearCalls();
        QTest::keyClick(w.window.get(), Qt::Key_Right);
        // A release is a key-up once no press of the key follows it closely.
        w.time.advance(KeyRepeatFilter::kRepeatGap);
        QTRY_COMPARE(w.player().callsStartingWith(QStringLiteral("command seek")),
                     QStringList{"command seek 105.000 absolute"});
        QTRY_COMPARE(w.state().notifiers()->toast().message, QStringLiteral("已快进 5 秒"));
    }
};

QTEST_MAIN(TestControlBar)
#include "tst_control_bar.moc"
