// The player's settings panel in the player view on the scripted fake
// player: the intro-skip switch, stepper, seconds field and presets, "立即跳过",
// the decoding grid and the decode reminder; the keyboard goes back to the
// player's shortcuts after a menu was used. Also the panel's rules.
#include "PlayerViewFixture.h"
#include "QmlWarnings.h"
#include "SettingsPanelRules.h"
#include "danmaku/DanmakuRenderer.h"
#include "playback/session/SettingsPanelActions.h"

#include <QSignalSpy>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// Reads the setting the session holds, not what the panel displays, so a comparison with it shows
// that a change really left the panel.
IntroSkipSetting introSkipOf(PlayerWindow &w) { return w.session()->notifiers()->uiState().introSkip; }

// The view with the settings popover open.
struct SettingsWindow : PlayerWindow {
    QQuickItem *menu = nullptr;
    // If the window is never exposed, menu stays null and open() stays false, so the test stops at
    // its first wait for the popover. The start setting goes in before the hover, so the panel
    // opens with it.
    explicit SettingsWindow(IntroSkipSetting start = {})
        : PlayerWindow(QStringLiteral("第1集"))
    {
        if (!QTest::qWaitForWindowExposed(window.get()))
            return;
        // The start's settings first: they would replace what the test sets.
        waitForSettings();
        state().updatePlayerUiState({.introSkip = start});
        menu = item(QStringLiteral("player-settings-menu"));
        // The popover may open a little later than the hover, so each test waits for open() before
        // it touches the panel.
        hover(*this, menu);
    }
    bool open() const { return menu && menu->property("isOpen").toBool(); }
    // Items inside a popover are looked up through overlayItem; controls of the view itself go
    // through item.
    QQuickItem *panelItem(const QString &name) { return overlayItem(*this, name); }
    // Inside the panel, away from every control.
    void tapPanelBackground()
    {
        QQuickItem *panel = panelItem(QStringLiteral("player-settings-menu-panel"));
        // Three pixels in from the top right corner. The pointer moves there before the click, so
        // that it stays over the panel: a pointer that leaves closes the popover, as
        // closingCommitsTheField uses.
        const QPoint at = panel->mapToScene(QPointF(panel->width() - 3, 3)).toPoint();
        QTest::mouseMove(window.get(), at);
        clickAt(window.get(), at);
    }
    QQuickItem *shortcuts() { return item(QStringLiteral("player-shortcuts")); }
};

// Does nothing unless TAVIK_SCREENSHOTS names a directory. The directory has to exist, as saving
// an image does not create it, and a failed save does not fail the test.
void saveScreen(PlayerWindow &w, const QString &name)
{
    if (const QString dir = qEnvironmentVariable("TAVIK_SCREENSHOTS"); !dir.isEmpty())
        w.window->grabWindow().save(dir + u'/' + name);
}

} // namespace

// The first tests call the rules directly with plain values and need no window. The later ones
// each build their own window, so no setting, log line or player call carries over from one test
// or data row to the next.
class TestSettingsPanel : public QObject {
    Q_OBJECT
private slots:
    void init() { failOnOwnQmlWarnings(); }

    // --- the rules ---
    void committedSeconds_data()
    {
        // Zero and an empty text both fall back to 90, while a length over the limit is cut to
        // 600. The text is read as decimal, so "0120" is 120.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");
        QTest::newRow("0 gives 90") << "0" << 90;
        QTest::newRow("700 gives 600") << "700" << 600;
        QTest::newRow("empty gives 90") << "" << 90;
        QTest::newRow("45") << "45" << 45;
        QTest::newRow("leading zeros") << "0120" << 120;
    }
    void committedSeconds()
    {
        QFETCH(QString, text);
        QTEST(SettingsPanelRules::committedSeconds(text), "seconds");
    }

    void typedSeconds_data()
    {
        // Unlike a committed text, a typed 0 is raised to 1 instead of becoming 90. A result of -1
        // means there is nothing to report: either the text holds no number or it equals the
        // current length.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("reported");
        QTest::newRow("0 reads 1") << "0" << 90 << 1;
        QTest::newRow("700 reads 600") << "700" << 90 << 600;
        QTest::newRow("the length in force") << "90" << 90 << -1;
        QTest::newRow("no number") << "" << 90 << -1;
    }
    void typedSeconds()
    {
        QFETCH(QString, text);
        QFETCH(int, current);
        QTEST(SettingsPanelRules::typedSeconds(text, current), "reported");
    }

    void introChanges_data()
    {
        QTest::addColumn<IntroSkipSetting>("current");
        QTest::addColumn<QString>("control");
        QTest::addColumn<IntroSkipSetting>("reported");
        // Switching either way replaces a length of 0 with 90, so the switch never leaves a zero
        // length behind. Any other length, such as 45, is kept.
        QTest::newRow("on at 0 stores 90") << IntroSkipSetting{false, 0} << "on" << IntroSkipSetting{true, 90};
        QTest::newRow("off at 0 stores 90") << IntroSkipSetting{true, 0} << "off" << IntroSkipSetting{false, 90};
        QTest::newRow("on keeps 45") << IntroSkipSetting{false, 45} << "on" << IntroSkipSetting{true, 45};
        // A step turns skipping on even when it cannot move the length: 0 - 10 is held at 0.
        QTest::newRow("minus at 0 keeps 0, on") << IntroSkipSetting{false, 0} << "minus" << IntroSkipSetting{true, 0};
        // 595 + 10 would be 605, which is cut to the limit of 600.
        QTest::newRow("plus stops at 600") << IntroSkipSetting{true, 595} << "plus" << IntroSkipSetting{true, 600};
        QTest::newRow("minus") << IntroSkipSetting{false, 90} << "minus" << IntroSkipSetting{true, 80};
    }
    void introChanges()
    {
        QFETCH(IntroSkipSetting, current);
        QFETCH(QString, control);
        // Only the length is passed on. Whether skipping was on before has no effect on the
        // result: the switch names its new state and a step always ends with skipping on.
        const int s = current.seconds;
        const IntroSkipSetting reported = control == "on"      ? SettingsPanelRules::toggled(s, true)
                                          : control == "off"   ? SettingsPanelRules::toggled(s, false)
                                          : control == "minus" ? SettingsPanelRules::stepped(s, -10)
                                                               : SettingsPanelRules::stepped(s, 10);
        QTEST(reported, "reported");
    }

    void decodeGridAndTooltip()
    {
        // Each grid row is flattened to one string of mode=label pairs, so the comparison checks
        // the order of the rows, the pairing within a row and the labels all at once.
        QStringList modes;
        for (const QVariant &row : SettingsPanelRules::decodeModeRows()) {
            QStringList pair;
            for (const QVariant &entry : row.toList())
                pair.append(entry.toMap().value("mode").toString() + u'=' + entry.toMap().value("label").toString());
            modes.append(pair.join(u','));
        }
        QCOMPARE(modes, (QStringList{"auto=自动,cpu=CPU兼容", "autoSafe=自动安全,autoCopy=自动拷贝",
                                     "gpu=D3D11拷贝,d3d11va=D3D11直通", "dxva2Copy=DXVA2拷贝,dxva2=DXVA2直通"}));
        QCOMPARE(SettingsPanelRules::settingsTooltip(true), QStringLiteral("设置：解码配置在这里"));
        QCOMPARE(SettingsPanelRules::settingsTooltip(false), QStringLiteral("设置"));
        // introSkipSetting bounds the length itself: 900 comes down to 600 and -5 comes up to 0.
        QCOMPARE(introSkipSetting(true, 900).seconds, 600);
        QCOMPARE(introSkipSetting(true, -5).seconds, 0);
    }

    // --- the panel in the player ---
    void panelShowsTheSettings()
    {
        SettingsWindow w({true, 90});
        QTRY_VERIFY(w.open());
        // The controls have to know about the open popover as well, not just the menu item.
        QVERIFY(w.state().controls()->controlsPopoverOpen());
        QQuickItem *field = w.panelItem(QStringLiteral("intro-skip-seconds"));
        QVERIFY(shows(field));
        QCOMPARE(field->property("text").toString(), QStringLiteral("90"));
        // The start setting {true, 90} meets both conditions for this preset: skipping is on and
        // the length matches.
        QVERIFY(w.panelItem(QStringLiteral("player-settings-intro-preset-90"))->property("selected").toBool());
        QVERIFY(w.panelItem(QStringLiteral("player-settings-decode-auto"))->property("selected").toBool());
        QCOMPARE(w.panelItem(QStringLiteral("player-settings-decode-dxva2"))->property("label").toString(),
                 QStringLiteral("DXVA2直通"));
        // Inside the window, 276 px wide, 8 px above the gear.
        QQuickItem *panel = w.panelItem(QStringLiteral("player-settings-menu-panel"));
        QCOMPARE(panel->width(), 276.0);
        // Mapped to scene coordinates so that the panel can be compared with the window's edges
        // and with the menu button, which has a different parent.
        const QRectF box = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        QVERIFY(box.left() >= 12 && box.right() <= w.window->width() - 12);
        QCOMPARE(box.bottom(), w.menu->mapToScene(QPointF(0, 0)).y() - 8);
        saveScreen(w, QStringLiteral("settings-panel.png"));
    }

    void switchAndRow()
    {
        // The steps build on each other: {false, 0} becomes {true, 90} by the switch, {false, 90}
        // by the row's label and {true, 60} by the preset.
        SettingsWindow w({false, 0});
        QTRY_VERIFY(w.open());
        w.click(w.panelItem(QStringLiteral("player-settings-intro-switch")));
        QTRY_COMPARE(introSkipOf(w), (IntroSkipSetting{true, 90}));
        QVERIFY(w.panelItem(QStringLiteral("player-settings-intro-switch"))->property("value").toBool());
        // Checked before the row is clicked, as later changes would add lines of their own. A
        // single line also shows that one click on the switch is not counted a second time by the
        // row around it.
        QCOMPARE(w.logLines("INTRO_SKIP_CHANGE"),
                 QStringList{QStringLiteral("INTRO_SKIP_CHANGE key=%1 enabled=true seconds=90").arg(w.state().context().probeKey)});
        // The row's label toggles too; the popover stays open.
        QQuickItem *row = w.panelItem(QStringLiteral("player-settings-intro-row"));
        // Twenty pixels from the row's left edge at half its height, which lands on the label and
        // not on the switch.
        const QPoint label = row->mapToScene(QPointF(20, row->height() / 2)).toPoint();
        QTest::mouseMove(w.window.get(), label);
        clickAt(w.window.get(), label);
        QTRY_COMPARE(introSkipOf(w), (IntroSkipSetting{false, 90}));
        QVERIFY(w.open());
        // Preset 90 is selected only while skipping is on.
        QVERIFY(!w.panelItem(QStringLiteral("player-settings-intro-preset-90"))->property("selected").toBool());
        // A preset does more than set the length: skipping was off here, and the choice turns it
        // on.
        w.click(w.panelItem(QStringLiteral("player-settings-intro-preset-60")));
        QTRY_COMPARE(introSkipOf(w), (IntroSkipSetting{true, 60}));
        QVERIFY(w.panelItem(QStringLiteral("player-settings-intro-preset-60"))->property("selected").toBool());
        QCOMPARE(w.panelItem(QStringLiteral("intro-skip-seconds"))->property("text").toString(), QStringLiteral("60"));
    }

    // Minus at 0 keeps 0 and turns skipping on; "立即跳过" then says the
    // length cannot be 0, and closes the popover.
    void minusAtZeroThenSkipNow()
    {
        SettingsWindow w({false, 0});
        QTRY_VERIFY(w.open());
        w.click(w.panelItem(QStringLiteral("player-settings-intro-minus")));
        QTRY_COMPARE(introSkipOf(w), (IntroSkipSetting{true, 0}));
        // The stepper leaves the popover open, which the next click needs; only the skip button
        // closes it.
        QVERIFY(w.open());
        w.click(w.panelItem(QStringLiteral("player-settings-skip-now")));
        QTRY_COMPARE(w.session()->notifiers()->toast().message, QStringLiteral("片头时长不能为 0"));
        QVERIFY(!w.open());
    }

    // "立即跳过" seeks to the length whether or not skipping is on, and the
    // automatic skip leaves that open alone afterwards.
    void skipNowSeeks()
    {
        SettingsWindow w({false, 60});
        QTRY_VERIFY(w.open());
        // A duration of 1200 s puts the 60 s target well inside the video.
        w.player().emitProperty("duration", 1200.0);
        // Cleared so that the first seek found below is the one this click asked for.
        w.player().clearCalls();
        w.click(w.panelItem(QStringLiteral("player-settings-skip-now")));
        QTRY_VERIFY(!w.player().callsStartingWith(QStringLiteral("command seek")).isEmpty());
        // The space before 60 makes it the start of an argument, so a seek to 160 would not match.
        QVERIFY2(w.player().callsStartingWith(QStringLiteral("command seek")).first().contains(QStringLiteral(" 60")),
                 qPrintable(w.player().calls().join(u',')));
        QTRY_COMPARE(w.session()->notifiers()->toast().message, QStringLiteral("已跳过片头 01:00"));
        // The manual skip marks the intro as done for this open, and the automatic skip goes by
        // that mark.
        QVERIFY(w.state().playerEvents().fields().introSkipDone);
    }

    // The field reports only when committed: typing "120" never reports 1
    // or 12, and the committed text is the stored length.
    void secondsField_data()
    {
        // byEnter chooses how the text is committed: with Return, or by a click on the panel's
        // empty space that takes the keyboard away from the field.
        QTest::addColumn<IntroSkipSetting>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<IntroSkipSetting>("stored");
        QTest::newRow("0 with the switch on") << IntroSkipSetting{true, 45} << "0" << true << "90" << IntroSkipSetting{true, 90};
        QTest::newRow("700") << IntroSkipSetting{true, 90} << "700" << false << "600" << IntroSkipSetting{true, 600};
        QTest::newRow("empty") << IntroSkipSetting{true, 45} << "" << false << "90" << IntroSkipSetting{true, 90};
        QTest::newRow("120 turns skipping on") << IntroSkipSetting{false, 90} << "120" << true << "120" << IntroSkipSetting{true, 120};
        // The length ends where it began, at 90, yet the setting still changes because committing
        // turns skipping on. That is why this row, too, expects one logged change.
        QTest::newRow("0 when 90") << IntroSkipSetting{false, 90} << "0" << false << "90" << IntroSkipSetting{true, 90};
    }
    void secondsField()
    {
        QFETCH(IntroSkipSetting, start);
        QFETCH(QString, typed);
        QFETCH(bool, byEnter);
        SettingsWindow w(start);
        QTRY_VERIFY(w.open());
        QQuickItem *field = w.panelItem(QStringLiteral("intro-skip-seconds"));
        w.click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // The whole text is selected: typing replaces it.
        QCOMPARE(field->property("selectedText").toString(), QString::number(start.seconds));
        // Removes the selected text explicitly. The row that types nothing needs this, since its
        // field would otherwise still hold 45 when it is committed.
        QTest::keyClick(w.window.get(), Qt::Key_Backspace);
        for (const QChar c : typed) {
            QTest::keyClick(w.window.get(), c.toLatin1());
            // Checked after every key, so that a report of a half-typed length such as 1 or 12 is
            // caught at the key that caused it.
            QCOMPARE(introSkipOf(w), start);
        }
        QCOMPARE(field->property("text").toString(), typed);
        QVERIFY(w.logLines("INTRO_SKIP_CHANGE").isEmpty());
        if (byEnter)
            QTest::keyClick(w.window.get(), Qt::Key_Return);
        else
            w.tapPanelBackground();
        QTRY_VERIFY(!field->hasActiveFocus());
        QTEST(field->property("text").toString(), "text");
        QTEST(introSkipOf(w), "stored");
        const QStringList changes = w.logLines("INTRO_SKIP_CHANGE");
        // Return commits and the field also loses the keyboard, two occasions to report; just one
        // change may come of them.
        QCOMPARE(changes.size(), 1);
        QVERIFY(w.open());
        // The keyboard is the player's again.
        QTRY_VERIFY(w.shortcuts()->hasActiveFocus());
        // The Down key serves as the probe: it lowers the volume only if the player's shortcuts
        // receive it. The volume before the key is kept because only the direction of the change
        // matters.
        const double volume = w.session()->notifiers()->uiState().volume;
        QTest::keyClick(w.window.get(), Qt::Key_Down);
        QTRY_VERIFY(w.session()->notifiers()->uiState().volume < volume);
    }

    // Closing the popover while the field has the keyboard commits it.
    void closingCommitsTheField()
    {
        // Clicking the field selects its 90, so the keys 7 and 5 replace it and leave 75, with no
        // Backspace needed.
        SettingsWindow w({true, 90});
        QTRY_VERIFY(w.open());
        QQuickItem *field = w.panelItem(QStringLiteral("intro-skip-seconds"));
        w.click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(w.window.get(), Qt::Key_7);
        QTest::keyClick(w.window.get(), Qt::Key_5);
        // A point far from both the button and the panel, so the popover closes because the
        // pointer has left, without any click or Return that could commit the field first.
        QTest::mouseMove(w.window.get(), QPoint(20, 20));
        QTRY_VERIFY(!w.open());
        QTRY_COMPARE(introSkipOf(w), (IntroSkipSetting{true, 75}));
        QTRY_VERIFY(w.shortcuts()->hasActiveFocus());
    }

    // A mode is handed on (the one in force too) and closes the popover.
    void decodeModeChoice()
    {
        SettingsWindow w;
        QTRY_VERIFY(w.open());
        // The signal is named by string because the bar is known here only as a QQuickItem, a type
        // that does not declare it.
        QSignalSpy chosen(w.item(QStringLiteral("player-control-bar")), SIGNAL(decodeModeSelected(QString)));
        w.click(w.panelItem(QStringLiteral("player-settings-decode-cpu")));
        QTRY_COMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("cpu"));
        QVERIFY(!w.open());
        // The first choice closed the popover, so it has to be hovered open again for the second.
        hover(w, w.menu);
        QTRY_VERIFY(w.open());
        w.click(w.panelItem(QStringLiteral("player-settings-decode-auto")));
        QTRY_COMPARE(chosen.size(), 2);
        QCOMPARE(chosen.at(1).at(0).toString(), QStringLiteral("auto"));
        QVERIFY(w.shortcuts()->hasActiveFocus());
    }

    // With the mode auto, switching the reminder on offers the guide (the
    // tooltip and the dot); switching it off removes both.
    void decodeReminder()
    {
        SettingsWindow w;
        QTRY_VERIFY(w.open());
        // Puts the reminder into its off state first, so that the first click on the switch turns
        // it on and the second turns it off again.
        w.state().updatePlayerUiState({.decodeGuideAvailable = false, .decodeGuideDismissed = true});
        QQuickItem *sw = w.panelItem(QStringLiteral("player-settings-reminder-switch"));
        QTRY_VERIFY(!sw->property("value").toBool());
        QQuickItem *dot = w.item(QStringLiteral("player-settings-dot"));
        QVERIFY(!shows(dot));
        w.click(sw);
        // Waits for the session's state before reading the switch, the dot and the tooltip, which
        // all follow from it.
        QTRY_VERIFY(w.session()->notifiers()->uiState().decodeGuideAvailable);
        QVERIFY(!w.session()->notifiers()->uiState().decodeGuideDismissed);
        QVERIFY(sw->property("value").toBool());
        QVERIFY(shows(dot));
        QCOMPARE(w.menu->property("label").toString(), QStringLiteral("设置：解码配置在这里"));
        QVERIFY(w.open());
        w.click(sw);
        QTRY_VERIFY(!w.session()->notifiers()->uiState().decodeGuideAvailable);
        QVERIFY(!shows(dot));
        QCOMPARE(w.menu->property("label").toString(), QStringLiteral("设置"));
        // The trailing space keeps out log tags that merely begin with the same words. The two
        // lines stand in the order of the clicks, and setting the state by hand above added none.
        QCOMPARE(w.logLines("DECODE_SETTINGS_GUIDE_SETTING "),
                 (QStringList{QStringLiteral("DECODE_SETTINGS_GUIDE_SETTING enabled=true"),
                              QStringLiteral("DECODE_SETTINGS_GUIDE_SETTING enabled=false")}));
    }

    // The enhancement menu hands on a new mode only; the keyboard stays with
    // the shortcuts through the list menus.
    void enhanceChoiceKeepsTheKeyboard()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QQuickItem *shortcuts = w.item(QStringLiteral("player-shortcuts"));
        QTRY_VERIFY(shortcuts->hasActiveFocus());
        // Set up before the first pick, so that the count at the end covers both picks.
        QSignalSpy chosen(w.item(QStringLiteral("player-control-bar")), SIGNAL(enhanceModeSelected(QString)));
        QQuickItem *menu = w.item(QStringLiteral("player-enhance-menu"));
        hover(w, menu);
        QTRY_VERIFY(menu->property("isOpen").toBool());
        saveScreen(w, QStringLiteral("enhance-menu.png"));
        // Row 0 is the header, row 1 the mode in force (off): neither asks for anything.
        w.click(overlayItem(w, QStringLiteral("player-enhance-menu-option-1")));
        // Hovered again so that the menu is open for the second pick.
        hover(w, menu);
        QTRY_VERIFY(menu->property("isOpen").toBool());
        w.click(overlayItem(w, QStringLiteral("player-enhance-menu-option-3")));
        // One signal after two picks: the mode already in force was not handed on, and only row 3
        // sent its mode.
        QTRY_COMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("quality"));
        QVERIFY(shortcuts->hasActiveFocus());
    }

    // A new speed reaches the comments' motion too.
    void speedReachesTheDanmakuRenderer()
    {
        PlayerWindow w(QStringLiteral("第1集"));
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        // The cast gives null if the item is missing or of another type, and the check below then
        // ends the test before the pointer is used.
        auto *renderer = qobject_cast<DanmakuRenderer *>(w.item(QStringLiteral("player-danmaku-renderer")));
        QVERIFY(renderer);
        // Taken before the speed changes. A comment that crosses the screen in fewer seconds moves
        // faster, so a higher playback speed must bring this value down.
        const double before = renderer->rendererState().options().scrollSeconds;
        QQuickItem *speed = w.item(QStringLiteral("player-speed-menu"));
        hover(w, speed);
        QTRY_VERIFY(speed->property("isOpen").toBool());
        w.click(overlayItem(w, QStringLiteral("player-speed-menu-option-5")));
        QTRY_COMPARE(w.session()->notifiers()->uiState().playbackSpeed, 2.0);
        // Has a wait of its own, as the renderer's options may follow the session's speed a little
        // later.
        QTRY_VERIFY(renderer->rendererState().options().scrollSeconds < before);
        QVERIFY(w.item(QStringLiteral("player-shortcuts"))->hasActiveFocus());
    }
};

// These tests show windows and send them mouse and key events, so they need the full application
// and not the guiless one.
QTEST_MAIN(TestSettingsPanel)
#include "tst_settings_panel.moc"
