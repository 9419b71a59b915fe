// The danmaku bar in the player view on the scripted fake player, used as a
// viewer would: the switch, the comment field and "发送", the style and
// settings popovers with their swatches, sliders and chips, and the
// outside-comment row.
#include "PlayerViewFixture.h"
#include "QmlWarnings.h"
#include "danmaku/external/ExternalDanmakuDialogSeed.h"
#include "playback/session/ViewerControls.h"

#include <QSignalSpy>

using namespace tavik;
using namespace tavik::test;

namespace {

// A click at `fraction` of the item's width (the first whole pixel at or
// after it), on its vertical middle.
void clickAt(PlayerWindow &w, QQuickItem *item, double fraction)
{
    const QPointF exact = item->mapToScene(QPointF(item->width() * fraction, item->height() / 2));
    const QPoint at(int(std::ceil(exact.x())), int(std::round(exact.y())));
    QTest::mouseMove(w.window.get(), at);
    tavik::test::clickAt(w.window.get(), at);
}

// Types `text` key by key, as a viewer does.
void type(PlayerWindow &w, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(w.window.get(), char(c.toLatin1()));
}

const PlayerUiState &ui(PlayerWindow &w) { return w.session()->notifiers()->uiState(); }
QString toast(PlayerWindow &w) { return w.session()->notifiers()->toast().message; }

void shoot(PlayerWindow &w, const QString &name)
{
    if (const QString dir = qEnvironmentVariable("TAVIK_SCREENSHOTS"); !dir.isEmpty()) {
        QTest::qWait(200);
        w.window->grabWindow().save(dir + QLatin1Char('/') + name);
    }
}

// Opens a popover of the bar by hovering its anchor.
QQuickItem *openPopover(PlayerWindow &w, const QString &name)
{
    QQuickItem *anchor = w.item(name);
    if (!anchor)
        return nullptr;
    hover(w, anchor);
    if (!QTest::qWaitFor([&] { return anchor->property("isOpen").toBool(); }))
        return nullptr;
    return anchor;
}

} // namespace

class TestDanmakuBar : public QObject {
    Q_OBJECT
private slots:
    void init() { failOnOwnQmlWarnings(); }

    // The switch shows the current value and toggles it, with its toast.
    void switchToggles()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QQuickItem *toggle = w.item(QStringLiteral("danmaku-switch"));
        QVERIFY(shows(toggle));
        QQuickItem *icon = w.item(QStringLiteral("danmaku-switch-icon"));
        QCOMPARE(icon->property("name").toString(), QStringLiteral("danmaku_switch_on"));
        w.click(toggle);
        QTRY_VERIFY(!ui(w).danmakuEnabled);
        QCOMPARE(toast(w), QStringLiteral(u"弹幕已关闭"));
        QCOMPARE(icon->property("name").toString(), QStringLiteral("danmaku_switch_off"));
        w.click(toggle);
        QTRY_VERIFY(ui(w).danmakuEnabled);
        QCOMPARE(toast(w), QStringLiteral(u"弹幕已开启"));
    }

    // Blank text leaves "发送" disabled and Enter sends nothing; the 51st
    // character is refused; a comment sent empties the field.
    void sendRules()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QQuickItem *field = w.item(QStringLiteral("danmaku-text-field"));
        QQuickItem *send = w.item(QStringLiteral("danmaku-send"));
        QVERIFY(shows(field));
        QVERIFY(!send->property("active").toBool());
        w.click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QVERIFY(w.state().controls()->danmakuInputFocused());

        type(w, QStringLiteral("   "));
        QCOMPARE(field->property("text").toString(), QStringLiteral("   "));
        QVERIFY(!send->property("active").toBool());
        QTest::keyClick(w.window.get(), Qt::Key_Return);
        QCOMPARE(field->property("text").toString(), QStringLiteral("   "));
        QVERIFY(!toast(w).startsWith(QStringLiteral(u"已发送弹幕")));
        // A tap on the disabled button does nothing either.
        w.click(send);
        QVERIFY(!toast(w).startsWith(QStringLiteral(u"已发送弹幕")));

        QTest::keyClick(w.window.get(), Qt::Key_A, Qt::ControlModifier);
        type(w, QString(51, QLatin1Char('x')));
        QCOMPARE(field->property("text").toString(), QString(50, QLatin1Char('x')));
        QVERIFY(send->property("active").toBool());
        shoot(w, QStringLiteral("danmaku-bar.png"));
        w.click(send);
        QTRY_COMPARE(toast(w), QStringLiteral(u"已发送弹幕：") + QString(50, QLatin1Char('x')));
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(!send->property("active").toBool());

        type(w, QStringLiteral(" hello "));
        QTest::keyClick(w.window.get(), Qt::Key_Return);
        QTRY_COMPARE(toast(w), QStringLiteral(u"已发送弹幕：hello"));

        // Escape hands the keyboard back to the player.
        QTest::keyClick(w.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!field->hasActiveFocus());
        QVERIFY(!w.state().controls()->danmakuInputFocused());
    }

    // Taps at 40, 50 and 85 % of a four-preset track pick the second, third
    // and fourth preset; a tap on the selected one calls nothing. The panel
    // stays open meanwhile and keeps the controls up.
    void sliderTaps()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QQuickItem *settings = openPopover(w, QStringLiteral("danmaku-settings"));
        QVERIFY(settings);
        QVERIFY(w.state().controls()->controlsPopoverOpen());
        QQuickItem *track = overlayItem(w, QStringLiteral("danmaku-speed-slider-track"));
        QVERIFY(shows(track));
        QSignalSpy picks(track, SIGNAL(picked(int)));

        clickAt(w, track, 0.40);
        QTRY_COMPARE(ui(w).danmakuSpeed, 150);
        clickAt(w, track, 0.50);
        QTRY_COMPARE(ui(w).danmakuSpeed, 200);
        clickAt(w, track, 0.85);
        QTRY_COMPARE(ui(w).danmakuSpeed, 300);
        QCOMPARE(picks.size(), 3);
        clickAt(w, track, 0.85);
        QCOMPARE(picks.size(), 3);
        QCOMPARE(overlayItem(w, QStringLiteral("danmaku-speed-slider-value"))->property("text").toString(),
                 QStringLiteral("300"));

        QQuickItem *area = overlayItem(w, QStringLiteral("danmaku-area-slider-track"));
        clickAt(w, area, 0.40);
        QTRY_COMPARE(ui(w).danmakuAreaPercent, 50);
        QCOMPARE(overlayItem(w, QStringLiteral("danmaku-area-slider-value"))->property("text").toString(),
                 QStringLiteral("50%"));
        QQuickItem *font = overlayItem(w, QStringLiteral("danmaku-font-slider-track"));
        clickAt(w, font, 0.97);
        QTRY_COMPARE(ui(w).danmakuFontSize, 35.0);

        // With no limit "不限" is the chip selected; 30 is then chosen.
        QQuickItem *unlimited = overlayItem(w, QStringLiteral("danmaku-fps-chip-0"));
        QVERIFY(unlimited->property("selected").toBool());
        w.click(overlayItem(w, QStringLiteral("danmaku-fps-chip-30")));
        QTRY_COMPARE(ui(w).danmakuFpsLimit, 30);
        // The chips are built anew from the new limit.
        QTRY_VERIFY(overlayItem(w, QStringLiteral("danmaku-fps-chip-30"))->property("selected").toBool());
        QVERIFY(!overlayItem(w, QStringLiteral("danmaku-fps-chip-0"))->property("selected").toBool());
        QVERIFY(settings->property("isOpen").toBool());
        shoot(w, QStringLiteral("danmaku-settings.png"));

        QVERIFY(SettingsStore::instance().drain(std::chrono::seconds(10)));
        const auto json = nlohmann::ordered_json::parse(w.data.read(QStringLiteral("player_settings.json")).toStdString());
        QCOMPARE(json["danmakuDisplay"]["speed"].get<int>(), 300);
        QCOMPARE(json["danmakuDisplay"]["fpsLimit"].get<int>(), 30);

        // Out of both: it closes 120 ms later.
        QTest::mouseMove(w.window.get(), QPoint(20, 20));
        QTRY_VERIFY(!settings->property("isOpen").toBool());
    }

    // A swatch closes the popover first and then sets the colour, also when
    // it is the colour already chosen; opening it closed the settings.
    void styleSwatches()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QQuickItem *settings = openPopover(w, QStringLiteral("danmaku-settings"));
        QVERIFY(settings);
        QQuickItem *style = openPopover(w, QStringLiteral("danmaku-style"));
        QVERIFY(style);
        QVERIFY(!settings->property("isOpen").toBool());
        QSignalSpy chosen(style, SIGNAL(colorChosen(int)));
        QQuickItem *white = overlayItem(w, QStringLiteral("danmaku-swatch-0"));
        QVERIFY(white->property("selected").toBool());
        shoot(w, QStringLiteral("danmaku-style.png"));
        w.click(white);
        QTRY_VERIFY(!style->property("isOpen").toBool());
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(ui(w).danmakuColor, 0xFFFFFF);

        QVERIFY(openPopover(w, QStringLiteral("danmaku-style")));
        w.click(overlayItem(w, QStringLiteral("danmaku-swatch-1")));
        QTRY_COMPARE(ui(w).danmakuColor, 0xFE0302);
        QVERIFY(!style->property("isOpen").toBool());
        QVERIFY(overlayItem(w, QStringLiteral("danmaku-swatch-1"))->property("selected").toBool());
    }

    // With outside comments off the row shows its label dimmed and
    // "打开设置" alone, which opens the dialog and closes the popover.
    void externalRow()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        std::vector<ExternalDanmakuDialogSeed> opened;
        setExternalDanmakuDialogOpener([&opened](ExternalDanmakuDialogSeed seed) { opened.push_back(std::move(seed)); });
        QQuickItem *settings = openPopover(w, QStringLiteral("danmaku-settings"));
        QVERIFY(settings);
        QQuickItem *off = overlayItem(w, QStringLiteral("danmaku-external-off"));
        QVERIFY(shows(off));
        w.click(off);
        QTRY_VERIFY(!ui(w).externalDanmakuEnabled);
        QTRY_VERIFY(!settings->property("isOpen").toBool());

        QVERIFY(openPopover(w, QStringLiteral("danmaku-settings")));
        QVERIFY(!shows(overlayItem(w, QStringLiteral("danmaku-external-manage"))));
        QVERIFY(!shows(overlayItem(w, QStringLiteral("danmaku-external-off"))));
        QQuickItem *open = overlayItem(w, QStringLiteral("danmaku-external-open"));
        QVERIFY(shows(open));
        QQuickItem *label = overlayItem(w, QStringLiteral("danmaku-external-label"));
        QCOMPARE(label->property("text").toString(), QStringLiteral(u"已关闭"));
        QCOMPARE(label->property("color").value<QColor>().alphaF() < 0.9, true);
        w.click(open);
        QTRY_COMPARE(opened.size(), std::size_t(1));
        QTRY_VERIFY(!settings->property("isOpen").toBool());
        QCOMPARE(opened.front().partLabel, QStringLiteral(u"第1集"));
        setExternalDanmakuDialogOpener({});
    }
};

QTEST_MAIN(TestDanmakuBar)
#include "tst_danmaku_bar.moc"
