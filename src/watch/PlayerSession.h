#pragma once

#include "WatchPageController.h"
#include "playback/session/SessionDependencies.h"
#include "playback/ui/PlayerUiNotifiers.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QKeyEvent;
class QQuickItem;

namespace tavik {

class KeyRepeatFilter;
class PlayerViewState;
class ViewerControls;

// The player view's session as QML sees it. It owns the PlayerViewState of
// one player view: made and set up when the view is complete, torn down when
// the view goes. The request, the next-episode action and the position and
// size reports come from the watch page's controller; every change of its
// target hands the session a new configuration.
//
// `notifiers` is never null: until the session is set up it holds a set with
// the initial values, so the views' first bindings read real records. The
// video controller changes with the pipeline (a rebuild replaces it) and
// says so.
class PlayerSession : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(tavik::WatchPageController *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY coveredChanged FINAL)
    // The "player-shortcuts" node: its keys reach the session (see eventFilter).
    Q_PROPERTY(QQuickItem *shortcuts READ shortcuts WRITE setShortcuts NOTIFY shortcutsChanged FINAL)
    Q_PROPERTY(tavik::PlayerUiNotifiers *notifiers READ notifiers NOTIFY notifiersChanged FINAL)
    Q_PROPERTY(QObject *videoController READ videoController NOTIFY videoControllerChanged FINAL)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY hasNextChanged FINAL)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged FINAL)
    // The session itself, for the danmaku layer that attaches to it.
    Q_PROPERTY(QObject *playerState READ playerState NOTIFY notifiersChanged FINAL)
public:
    explicit PlayerSession(QObject *parent = nullptr);
    ~PlayerSession() override;

    // What every session made from QML takes (tests: fakes); empty: the program's own.
    static void setDefaultDependencies(SessionDependencies dependencies);

    WatchPageController *controller() const { return m_controller; }
    void setController(WatchPageController *controller);
    bool covered() const { return m_covered; }
    void setCovered(bool covered);
    QQuickItem *shortcuts() const;
    void setShortcuts(QQuickItem *shortcuts);
    PlayerUiNotifiers *notifiers() const;
    QObject *videoController() const;
    bool hasNext() const { return m_hasNext; }
    bool active() const;
    PlayerViewState *state() const { return m_state.get(); }
    QObject *playerState() const;

    void classBegin() override {}
    void componentComplete() override;

    // The "player-shortcuts" key handler: the node's key presses and
    // releases, with the platform's time stamps, which tell a held arrow
    // key's repeats from new taps (KeyRepeatFilter). A key the player does
    // not handle goes on to the items around the node.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // --- what the views forward ---
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void showControls();
    Q_INVOKABLE void handlePointerActivity(qreal x, qreal y);
    Q_INVOKABLE void setPointerInside(bool inside);
    Q_INVOKABLE void setPointerOnControls(bool on);
    Q_INVOKABLE void setControlsPopoverOpen(bool open);
    Q_INVOKABLE void setDanmakuInputFocused(bool focused);
    Q_INVOKABLE void requestNextEpisode();
    // F11, f and the control bar's fullscreen buttons.
    Q_INVOKABLE void toggleFullscreen();
    // The seek bar's onSeekUpdate and onSeekEnd.
    Q_INVOKABLE void queueSeekFromBar(double ms);
    Q_INVOKABLE void finishSeekFromBar(double ms);
    Q_INVOKABLE void resumeFromPrompt();
    Q_INVOKABLE void closeDecodeGuide();
    // The quality menu's choice: the published option with this key.
    Q_INVOKABLE void switchQuality(const QString &optionKey);
    // The settings panel's decoding grid and the enhancement menu, by the
    // mode's value name ("auto", "cpu", ... / "off", "efficiency", ...);
    // an unknown name changes nothing.
    Q_INVOKABLE void applyDecodeMode(const QString &mode);
    Q_INVOKABLE void applyEnhanceMode(const QString &mode);
    // The speed menu's choice.
    Q_INVOKABLE void setPlaybackSpeed(double speed);
    // The volume slider (not immediate) and the mute button.
    Q_INVOKABLE void setVolume(double volume, bool immediate);
    Q_INVOKABLE void toggleMute();
    // The settings panel: the title's intro skip, "立即跳过" and the decode
    // reminder switch.
    Q_INVOKABLE void changeIntroSkip(const tavik::IntroSkipSetting &setting);
    Q_INVOKABLE void skipIntro();
    Q_INVOKABLE void setDecodeReminderEnabled(bool enabled);
    Q_INVOKABLE void onFirstFrameTimeout();
    // Gives `shortcuts` the keyboard unless a text input has it.
    Q_INVOKABLE void restoreShortcutFocus(QQuickItem *shortcuts);
    Q_INVOKABLE bool isTextInputFocused(QQuickItem *anyItem) const;
    // Whole seconds as mm:ss, from one hour on hh:mm:ss.
    Q_INVOKABLE QString formatPlaybackTime(double seconds) const;

    // Called by the session's hooks.
    void onVideoOutputChanged();
    void requestShortcutFocusAfterFrame();

signals:
    void controllerChanged();
    void coveredChanged();
    void shortcutsChanged();
    void notifiersChanged();
    void videoControllerChanged();
    void hasNextChanged();
    void activeChanged();
    // The view should hand the keyboard to its shortcuts (after a frame).
    void shortcutFocusRequested();

private:
    PlayerViewConfig buildConfig() const;
    void onTargetChanged();
    ViewerControls *controls() const;
    bool handlePlayerKey(const QKeyEvent &event);

    QPointer<WatchPageController> m_controller;
    bool m_covered = false;
    QPointer<QQuickItem> m_shortcuts;
    bool m_completed = false;
    bool m_hasNext = false;
    std::unique_ptr<PlayerUiNotifiers> m_placeholder;
    std::unique_ptr<PlayerViewState> m_state;
    std::unique_ptr<KeyRepeatFilter> m_keys;
    QPointer<QObject> m_videoController;
    QMetaObject::Connection m_targetConnection;
};

} // namespace tavik
