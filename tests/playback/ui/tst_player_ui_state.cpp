/*
 * Checks the publisher that holds the player's UI state and toast state, together with the slices
 * cut from that state and the text form of a playback time. Most tests build a fresh fixture, push
 * a partial change through the publisher, then compare three things: the state on the notifiers,
 * the count of change signals, and the session copies the publisher keeps beside them. A field
 * left out of a change keeps its value, and a change that alters nothing must stay silent. The
 * slice tests skip the publisher and apply changes to plain state values, to see which slices a
 * change reaches.
 */
#include "playback/ui/PlaybackTimeText.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "playback/ui/PlayerUiSlices.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace tavik;

namespace {

// Builds a new shared list on each call, so two calls with the same labels give equal contents
// behind different pointers. The identity tests depend on that. An empty label list gives an empty
// list, not a null one.
QualityOptionList options(QStringList labels)
{
    QList<QualityOption> list;
    for (const QString &label : labels)
        list.append(QualityOption{"https://cdn.example/" + label + ".m3u8", withDefaultHeaders({}), label, false});
    return makeQualityOptionList(list);
}

// Member order matters here. The publisher's predicate reads `active` through `this`, so the flag
// comes first, and the spies attach to the publisher's notifiers, so they come last. Tests flip
// `active` later and the publisher sees the new value, since the predicate is run again rather
// than its first answer being kept.
struct Fixture {
    bool active = true;
    PlayerUiPublisher publisher{[this] { return active; }, nullptr};
    QSignalSpy uiSpy{publisher.notifiers(), &PlayerUiNotifiers::uiStateChanged};
    QSignalSpy toastSpy{publisher.notifiers(), &PlayerUiNotifiers::toastChanged};
    const PlayerUiState &ui() const { return publisher.notifiers()->uiState(); }
    const ToastState &toast() const { return publisher.notifiers()->toast(); }
};

} // namespace

class TestPlayerUiState : public QObject {
    Q_OBJECT
private slots:
    void startValues()
    {
        Fixture f;
        const PlayerUiState &s = f.ui();
        QCOMPARE(s.volume, 75.0);
        QCOMPARE(s.playbackSpeed, 1.0);
        QCOMPARE(s.qualityLabel, QStringLiteral("HLS HEVC"));
        QVERIFY(s.qualityOptions && s.qualityOptions->isEmpty());
        QCOMPARE(s.videoTrackInfo, QStringLiteral("等待视频轨道"));
        QVERIFY(s.danmakuEnabled);
        QCOMPARE(s.danmakuColor, 0xFFFFFF);
        QCOMPARE(s.danmakuAreaPercent, 100);
        QCOMPARE(s.danmakuFontSize, 21.0);
        QCOMPARE(s.danmakuSpeed, 200);
        QCOMPARE(s.danmakuOpacityPercent, 100);
        QCOMPARE(s.danmakuFpsLimit, 0);
        QVERIFY(s.externalDanmakuEnabled);
        QVERIFY(!s.externalDanmakuBusy);
        QCOMPARE(s.externalDanmakuLabel, QStringLiteral("未接入"));
        QCOMPARE(s.externalDanmakuDetail, QStringLiteral("正在等待播放信息"));
        // The extra parentheses keep the macro from splitting its argument at the comma inside the
        // braces; the preprocessor does not treat braces as grouping. The same form is used
        // wherever a braced value with commas is compared.
        QCOMPARE(s.introSkip, (IntroSkipSetting{false, 90}));
        QCOMPARE(s.decodeMode, VideoDecodeMode::Auto);
        QVERIFY(!s.decodeGuideAvailable && !s.decodeGuideVisible && !s.decodeGuideDismissed);
        QCOMPARE(s.enhanceMode, EnhanceMode::Off);
        QCOMPARE(s.frameInterpolationMode, FrameInterpolationMode::Off);
        QVERIFY(!s.fullscreen);
        QVERIFY(!s.playbackError);
        // Comparing with a default-built state ties the publisher's start to the type's own
        // defaults, and also covers fields that have no line of their own above.
        QCOMPARE(s, PlayerUiState{});

        QCOMPARE(f.toast().message, QStringLiteral("正在获取播放源..."));
        QVERIFY(!f.toast().error && !f.toast().resumePromptVisible);
        QCOMPARE(f.toast().resumeSeconds, 0);
        const PlaybackFlags flags = f.publisher.notifiers()->flags();
        // Playback starts as buffering and not playing, which matches the toast about fetching the
        // source.
        QVERIFY(!flags.playing && flags.buffering && !flags.completed);
        QCOMPARE(f.publisher.notifiers()->position(), PlaybackPosition{});
        QVERIFY(f.publisher.notifiers()->controlsVisible());
    }

    void publishesOnlyRealDifferences()
    {
        Fixture f;
        // The return value says whether the publisher accepted the call, not whether something
        // changed: the repeat on the next line also returns true, yet the signal count stays at 1.
        QVERIFY(f.publisher.updatePlayerUiState({.volume = 40.0, .danmakuColor = 0xFF0000}));
        QVERIFY(f.publisher.updatePlayerUiState({.volume = 40.0, .danmakuColor = 0xFF0000}));
        QCOMPARE(f.uiSpy.count(), 1);
        QVERIFY(f.publisher.updatePlayerUiState({}));
        // This names a field but gives it the value it already has from the start, so it counts as
        // no difference, just like the empty change before it.
        QVERIFY(f.publisher.updatePlayerUiState({.qualityLabel = QStringLiteral("HLS HEVC")}));
        QCOMPARE(f.uiSpy.count(), 1);
        QCOMPARE(f.ui().volume, 40.0);
        // The session copy has to follow the shown state, so both are checked after the silent
        // updates.
        QCOMPARE(f.publisher.copies().ui.volume, 40.0);
        QCOMPARE(f.publisher.copies().ui.danmakuColor, 0xFF0000);
    }

    // The option list is compared by identity: the same list publishes nothing,
    // a newly built one always publishes, even with the same content.
    void optionListIdentity()
    {
        Fixture f;
        const QualityOptionList list = options({"1080P", "720P"});
        f.publisher.updatePlayerUiState({.qualityOptions = list});
        QCOMPARE(f.uiSpy.count(), 1);
        f.publisher.updatePlayerUiState({.qualityOptions = list});
        QCOMPARE(f.uiSpy.count(), 1);
        const QualityOptionList rebuilt = options({"1080P", "720P"});
        // Proves that the contents are equal, so the second signal below can come from nothing but
        // the new pointer.
        QCOMPARE(*rebuilt, *list);
        f.publisher.updatePlayerUiState({.qualityOptions = rebuilt});
        QCOMPARE(f.uiSpy.count(), 2);
        QCOMPARE(f.ui().qualityOptions.get(), rebuilt.get());
    }

    void nonFiniteRealsNeverReachState_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("inf") << std::numeric_limits<double>::infinity();
    }
    // NaN is unequal to itself, so one stored NaN would make the state differ from itself and let
    // each later update signal again. The bad values are dropped field by field while the call
    // still returns true, and the old values stay both in the shown state and in the session copy.
    void nonFiniteRealsNeverReachState()
    {
        QFETCH(double, value);
        Fixture f;
        QVERIFY(f.publisher.updatePlayerUiState(
            {.volume = value, .playbackSpeed = value, .danmakuFontSize = value}));
        QCOMPARE(f.uiSpy.count(), 0);
        QCOMPARE(f.ui().volume, 75.0);
        QCOMPARE(f.ui().playbackSpeed, 1.0);
        QCOMPARE(f.ui().danmakuFontSize, 21.0);
        QCOMPARE(f.publisher.copies().ui.playbackSpeed, 1.0);
        // The state still compares equal to itself, so the next equal update is quiet.
        QCOMPARE(f.ui(), f.ui());
        // 75.0 is the start value; it is quiet here because the rejected value never replaced it.
        f.publisher.updatePlayerUiState({.volume = 75.0});
        QCOMPARE(f.uiSpy.count(), 0);
    }

    void inactiveChangesNothing()
    {
        Fixture f;
        f.active = false;
        QVERIFY(!f.publisher.updatePlayerUiState({.volume = 10.0}));
        QVERIFY(!f.publisher.updateToastState({.message = QStringLiteral("x")}));
        QVERIFY(!f.publisher.showPlayerToast(QStringLiteral("x")));
        // Counts cannot be negative, so a sum of 0 means that neither spy saw a signal.
        QCOMPARE(f.uiSpy.count() + f.toastSpy.count(), 0);
        QCOMPARE(f.publisher.copies().ui.volume, 75.0);
        // Turning the flag back on separates the two guards: the update below is let through by
        // the predicate, and it is the disposed notifiers that keep it silent.
        f.active = true;
        f.publisher.disposePlayerUiNotifiers();
        f.publisher.updatePlayerUiState({.volume = 10.0});
        QCOMPARE(f.uiSpy.count(), 0);
    }

    void speedRememberedOnlyWhenAsked()
    {
        Fixture f;
        // With false as the second argument the speed is shown but not remembered: the screen has
        // 2.0 while the session copy stays at 1.0.
        f.publisher.updatePlayerUiState({.playbackSpeed = 2.0}, false);
        QCOMPARE(f.ui().playbackSpeed, 2.0);
        QCOMPARE(f.publisher.copies().ui.playbackSpeed, 1.0);
        // A later change that does not name the speed must not carry the shown 2.0 into the copy.
        // The copy takes a speed from a change that names it, as the 1.5 below does with the
        // default argument.
        f.publisher.updatePlayerUiState({.volume = 50.0});
        QCOMPARE(f.publisher.copies().ui.playbackSpeed, 1.0);
        f.publisher.updatePlayerUiState({.playbackSpeed = 1.5});
        QCOMPARE(f.publisher.copies().ui.playbackSpeed, 1.5);
    }

    void sessionCopies()
    {
        Fixture f;
        // Each field named here gets a value other than its start value, so a field missing from
        // the copying would make the whole-state comparison below fail. Designated initialisers
        // must follow the order in which the members are declared.
        f.publisher.updatePlayerUiState({.qualityLabel = QStringLiteral("1080P"),
                                         .danmakuEnabled = false,
                                         .danmakuAreaPercent = 50,
                                         .danmakuFontSize = 28.0,
                                         .danmakuSpeed = 300,
                                         .danmakuOpacityPercent = 75,
                                         .danmakuFpsLimit = 30,
                                         .externalDanmakuEnabled = false,
                                         .introSkip = IntroSkipSetting{true, 100},
                                         .decodeMode = VideoDecodeMode::Cpu,
                                         .decodeGuideAvailable = true,
                                         .decodeGuideVisible = true,
                                         .decodeGuideDismissed = true,
                                         .enhanceMode = EnhanceMode::Quality,
                                         .fullscreen = true});
        const PlayerUiState &c = f.publisher.copies().ui;
        QCOMPARE(c, f.ui());
        QCOMPARE(c.introSkip, (IntroSkipSetting{true, 100}));
    }

    // The error is kept unless cleared; both records share one session copy.
    void errorKeptUnlessCleared()
    {
        Fixture f;
        // The query is cut from the address before the text is stored: `v?sig=1` becomes
        // `v?<redacted>`, and the session's last error holds the same shortened text.
        f.publisher.updatePlayerUiState({.playbackError = ErrorChange::to("打开失败: https://cdn.example/v?sig=1")});
        QCOMPARE(f.ui().playbackError, std::optional<QString>("打开失败: https://cdn.example/v?<redacted>"));
        f.publisher.updatePlayerUiState({.volume = 20.0});
        QVERIFY(f.ui().playbackError.has_value());
        QCOMPARE(f.publisher.copies().lastError(), f.ui().playbackError);

        // The last error follows the latest write from either record. It now holds the toast's
        // text, while the UI state still has its own error about opening.
        f.publisher.updateToastState({.error = ErrorChange::to("音频失败")});
        QCOMPARE(f.publisher.copies().lastError(), std::optional<QString>("音频失败"));
        const int uiCount = f.uiSpy.count();
        // Clearing through the toast empties the shared copy and the toast's error, but leaves the
        // UI state's error in place and sends no UI signal. That one has to be cleared through its
        // own record.
        f.publisher.updateToastState({.error = ErrorChange::clear()});
        QVERIFY(!f.publisher.copies().lastError());
        QVERIFY(!f.toast().error);
        QVERIFY(f.ui().playbackError.has_value());
        QCOMPARE(f.uiSpy.count(), uiCount);

        f.publisher.updatePlayerUiState({.playbackError = ErrorChange::clear()});
        QVERIFY(!f.ui().playbackError);
    }

    void toastStateKeepsAbsentFields()
    {
        Fixture f;
        f.publisher.updateToastState({.message = QStringLiteral("a"), .error = ErrorChange::to("e"),
                                      .resumePromptVisible = true, .resumeSeconds = 30});
        // Names the message alone; the error, the prompt flag and the 30 seconds must survive from
        // the call before.
        f.publisher.updateToastState({.message = QStringLiteral("b")});
        QCOMPARE(f.toast(), (ToastState{"b", QStringLiteral("e"), true, 30}));
        const PlayerUiCopies &c = f.publisher.copies();
        QCOMPARE(c.statusMessage, QStringLiteral("b"));
        QVERIFY(c.resumePromptVisible);
        QCOMPARE(c.resumeSeconds, 30);
        f.publisher.updateToastState({.message = QStringLiteral("b")});
        // Three updates but two signals, because the last one repeats the message "b".
        QCOMPARE(f.toastSpy.count(), 2);
    }

    void slices()
    {
        PlayerUiState a;
        // `applyChange` returns a new state and leaves `a` as it was, so `a` can serve as the
        // baseline for the rest of the test.
        PlayerUiState b = applyChange(a, {.volume = 10.0, .videoTrackInfo = QStringLiteral("h264")});
        QCOMPARE(DanmakuLayerSlice::of(a), DanmakuLayerSlice::of(b));
        QCOMPARE(DanmakuBarSlice::of(a), DanmakuBarSlice::of(b));
        QVERIFY(!(VolumeSlice::of(a) == VolumeSlice::of(b)));
        QVERIFY(!(QualityMenuSlice::of(a) == QualityMenuSlice::of(b)));
        QCOMPARE(QualityMenuSlice::of(b).note, QStringLiteral("h264"));
        // The quality menu has one note line, and an error takes precedence over the track info:
        // "h264" gives way to "失败" although the track info is still set.
        b = applyChange(b, {.playbackError = ErrorChange::to("失败")});
        QCOMPARE(QualityMenuSlice::of(b).note, QStringLiteral("失败"));
        // Equal slices of states that differ elsewhere hash alike.
        const PlayerUiState louder = applyChange(b, {.volume = 50.0});
        QCOMPARE(QualityMenuSlice::of(louder), QualityMenuSlice::of(b));
        QCOMPARE(qHash(QualityMenuSlice::of(louder)), qHash(QualityMenuSlice::of(b)));

        // The frame limit belongs to the danmaku layer's slice and the speed to the speed menu's.
        // The settings menu's slice must be untouched by either, so that it compares equal.
        const PlayerUiState c = applyChange(a, {.playbackSpeed = 2.0, .danmakuFpsLimit = 60});
        QVERIFY(!(DanmakuLayerSlice::of(a) == DanmakuLayerSlice::of(c)));
        QCOMPARE(DanmakuLayerSlice::of(c).fpsLimit, 60);
        QCOMPARE(SpeedMenuSlice::of(c).playbackSpeed, 2.0);
        QCOMPARE(SettingsMenuSlice::of(a), SettingsMenuSlice::of(c));
        QCOMPARE(qHash(a), qHash(PlayerUiState{}));
        // Unequal states may share a hash in general; the test counts on these two not colliding.
        QVERIFY(qHash(a) != qHash(c));
        // The start list is empty too, so this differs from `a` by pointer alone. That is enough
        // to change the whole state and the quality menu's slice, while the other slices stay
        // equal.
        const PlayerUiState d = applyChange(a, {.qualityOptions = options({})});
        QVERIFY(!(a == d));
        QVERIFY(!(QualityMenuSlice::of(a) == QualityMenuSlice::of(d)));
        QCOMPARE(EnhanceMenuSlice::of(d), EnhanceMenuSlice::of(a));
        QCOMPARE(FullscreenSlice::of(d), FullscreenSlice::of(a));
        QCOMPARE(DecodeGuideSlice::of(d), DecodeGuideSlice::of(a));
    }

    // Hours appear from 3600 seconds on, so 3599 gives 59:59 and 3600 gives 01:00:00. Two digits
    // are a minimum, not a limit, as 100 hours shows, and negative input reads as zero. The casts
    // are needed because a cell must have exactly its column's type.
    void playbackTimeText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << qint64(-5) << "00:00";
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("five") << qint64(5) << "00:05";
        QTest::newRow("under an hour") << qint64(3599) << "59:59";
        QTest::newRow("one hour") << qint64(3600) << "01:00:00";
        QTest::newRow("mixed") << qint64(3 * 3600 + 4 * 60 + 5) << "03:04:05";
        QTest::newRow("hundred hours") << qint64(100 * 3600) << "100:00:00";
    }
    void playbackTimeText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatPlaybackTime(seconds), text);
    }
};

// Runs without a GUI application, as nothing here draws. The moc output is included below because
// the class with Q_OBJECT lives in this source file.
QTEST_GUILESS_MAIN(TestPlayerUiState)
#include "tst_player_ui_state.moc"
