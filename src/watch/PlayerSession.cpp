/*
 * Ties a watch page to one player: it builds the player state from the controller's target and the
 * default dependencies, forwards the page's input to it, and turns the player's hook calls into
 * signals. The player exists only from componentComplete on. Playback commands before that do
 * nothing, while the controller and the covered flag are kept and applied then. A new target
 * updates the configuration of the existing player state instead of replacing it. Key events pass
 * from the event filter through the repeat filter to the player.
 */
#include "PlayerSession.h"

#include "UhdNoticeState.h"
#include "WatchPageController.h"
#include "WatchTargets.h"
#include "danmaku/DanmakuPipeline.h"
#include "danmaku/ExternalDanmakuDialogState.h"
#include "playback/session/PlayerViewState.h"
#include "platform/NativeFullscreenChannel.h"
#include "platform/WindowHost.h"
#include "playback/session/BarSeek.h"
#include "playback/session/FullscreenControl.h"
#include "playback/session/KeyRepeatFilter.h"
#include "playback/session/PlayerKeyMap.h"
#include "playback/session/SessionHooks.h"
#include "playback/session/SettingsPanelActions.h"
#include "playback/ui/PlaybackTimeText.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <utility>
#include <vector>

namespace tavik {

namespace {

// One instance for the whole program, built on first use. setDefaultDependencies writes it and
// each session copies it in componentComplete, so a later change affects only sessions completed
// after it.
SessionDependencies &defaultDependencies()
{
    static SessionDependencies dependencies;
    return dependencies;
}

// The session's calls into the view: they reach the QML-facing object while
// it exists and do nothing after.
class PlayerSessionHooks final : public SessionHooks {
public:
    // The session is held by QPointer because the player state receives these hooks by shared
    // pointer and may keep them longer than the session lives.
    explicit PlayerSessionHooks(PlayerSession *session) : m_session(session) {}
    ~PlayerSessionHooks() override { disconnectWindow(); }

    // The window's events reach the player from set-up to tear-down; a page
    // covered by another leaves them to the player on top.
    void addWindowListener(PlayerViewState &state) override
    {
        // Old connections go first, so a repeated call cannot deliver each window event twice, and
        // a call that finds no window leaves none behind.
        disconnectWindow();
        platform::WindowHost *window = m_session && m_session->controller() ? m_session->controller()->windowHost()
                                                                             : nullptr;
        if (!window)
            return;
        const QPointer<PlayerSession> session = m_session;
        // Coverage is checked when an event arrives, not when connecting, so covering or
        // uncovering the page needs no reconnection.
        const auto onTop = [session] { return session && !session->covered(); };
        // The state is also the context object of both connections: Qt drops them when it is
        // destroyed, which keeps the captured reference from being used afterwards.
        m_connections = {
            QObject::connect(window, &platform::WindowHost::fullScreenChanged, &state,
                             [&state, onTop](bool fullScreen) {
                                 if (!onTop())
                                     return;
                                 if (fullScreen)
                                     state.onWindowEnterFullScreen();
                                 else
                                     state.onWindowLeaveFullScreen();
                             }),
            QObject::connect(window, &platform::WindowHost::focusChanged, &state, [&state, onTop](bool focused) {
                if (!onTop())
                    return;
                if (focused)
                    state.onWindowFocus();
                else
                    state.onWindowBlur();
            }),
        };
    }
    void removeWindowListener(PlayerViewState &) override { disconnectWindow(); }
    void setPanelFullscreen(bool fullscreen) override
    {
        if (m_session && m_session->controller())
            m_session->controller()->setPanelFullscreen(fullscreen);
    }
    void focusPlayerShortcutsAfterNextFrame() override
    {
        if (m_session)
            m_session->requestShortcutFocusAfterFrame();
    }
    // Every open ends a hold of the arrow keys first.
    QCoro::Task<void> cancelKeyboardHold() override
    {
        // The controls are looked up at each call, and without them the task finishes with nothing
        // to wait for.
        ViewerControls *controls = m_session && m_session->state() ? m_session->state()->controls() : nullptr;
        if (controls) {
            auto cancelKeyboardHoldTask = controls->cancelKeyboardHold();
            co_await cancelKeyboardHoldTask;
        }
    }
    void videoOutputChanged() override
    {
        if (m_session)
            m_session->onVideoOutputChanged();
    }

private:
    void disconnectWindow()
    {
        // The exchange empties the member before the loop, so a second call, such as the
        // destructor's after removeWindowListener, has nothing left to disconnect.
        for (const QMetaObject::Connection &connection : std::exchange(m_connections, {}))
            QObject::disconnect(connection);
    }

    QPointer<PlayerSession> m_session;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace

// The placeholder gives notifiers() an object to return before the player exists. The key filter
// is built just as early, so its callback tests m_state at each key and reports the key as not
// handled while there is no player.
PlayerSession::PlayerSession(QObject *parent)
    : QObject(parent), m_placeholder(std::make_unique<PlayerUiNotifiers>()),
      m_keys(std::make_unique<KeyRepeatFilter>(
          [this](const PlayerKeyEvent &event) { return m_state && m_state->handlePlayerKey(event); }))
{
}

PlayerSession::~PlayerSession()
{
    // The tear-down reports the position and releases the player.
    if (!m_state)
        return;
    // Disposal comes while this object is still whole: QPointers to it clear only in QObject's
    // destructor, after this body, so hooks called during the tear-down still reach the session.
    m_state->disposePlayer();
    // The page goes with its player: a viewer who closes it in fullscreen
    // is back in the windowed program. A covered page's window is the top one's.
    if (FullscreenControl *fullscreen = m_state->fullscreen(); fullscreen && !m_covered)
        fullscreen->leaveFullscreenOnClose();
}

void PlayerSession::setDefaultDependencies(SessionDependencies dependencies)
{
    defaultDependencies() = std::move(dependencies);
}

// The old controller's connection is cut before the switch, so its later target changes cannot
// update this player. onTargetChanged is then called directly, since the new controller may have
// had its target before the connection was made. A null controller takes the same path and yields
// a default configuration.
void PlayerSession::setController(WatchPageController *controller)
{
    if (controller == m_controller)
        return;
    if (m_targetConnection)
        disconnect(m_targetConnection);
    m_controller = controller;
    if (controller) {
        m_targetConnection = connect(controller, &WatchPageController::targetChanged, this,
                                     &PlayerSession::onTargetChanged);
    }
    emit controllerChanged();
    onTargetChanged();
}

// Before the player exists only the flag is stored, and componentComplete passes it on to the
// controls.
void PlayerSession::setCovered(bool covered)
{
    if (covered == m_covered)
        return;
    m_covered = covered;
    if (ViewerControls *c = controls())
        c->setCovered(covered);
    emit coveredChanged();
}

// The returned object changes once the player state exists, so QML bindings depend on the
// notifiersChanged signal from componentComplete to move from the placeholder to the real one.
PlayerUiNotifiers *PlayerSession::notifiers() const
{
    if (m_state && m_state->notifiers())
        return m_state->notifiers();
    return m_placeholder.get();
}

QObject *PlayerSession::videoController() const { return m_videoController; }

bool PlayerSession::active() const { return m_state && m_state->isPlayerActive(); }

ViewerControls *PlayerSession::controls() const { return m_state ? m_state->controls() : nullptr; }

// Collects what the player needs to know of the current target. The callbacks hold the controller
// by QPointer and do nothing once it is gone, so the player may keep them for any time.
PlayerViewConfig PlayerSession::buildConfig() const
{
    PlayerViewConfig config;
    if (!m_controller)
        return config;
    config.request = m_controller->playRequest();
    const QPointer<WatchPageController> controller = m_controller;
    // The callback is set only when a next part exists; otherwise it keeps the configuration's
    // default. onTargetChanged builds a new configuration, which brings this up to date.
    if (m_controller->hasNextPart()) {
        config.nextPart = [controller] {
            if (controller)
                controller->playNextPart();
        };
    }
    // Reports carry the key of the target this configuration was built for.
    const QString key = playTargetKey(m_controller->target());
    // The key is captured by value, so a report that arrives late, after the target has moved from
    // one part to the next, is still recorded under the earlier part.
    config.positionChanged = [controller, key](qint64 seconds) {
        if (controller)
            controller->recordPlayerPosition(key, int(seconds));
    };
    config.videoSizeChanged = [controller](QSizeF size) {
        if (controller)
            controller->setVideoSize(size);
    };
    return config;
}

// The next-part signal is sent only when the answer changes, but the configuration is passed on at
// every call, since the target can differ while both the old and the new one have a next part.
void PlayerSession::onTargetChanged()
{
    const bool next = m_controller && m_controller->hasNextPart();
    if (next != m_hasNext) {
        m_hasNext = next;
        emit hasNextChanged();
    }
    if (m_state)
        m_state->updateConfiguration(buildConfig());
}

QObject *PlayerSession::playerState() const { return m_state.get(); }

// Creates the player once QML has set the initial properties. The defaults are copied and only
// their gaps filled, except for the hooks, which are always replaced because they belong to this
// one session. The window is settled before the fullscreen channel, which is made from its quick
// window.
void PlayerSession::componentComplete()
{
    m_completed = true;
    SessionDependencies dependencies = defaultDependencies();
    dependencies.hooks = std::make_shared<PlayerSessionHooks>(this);
    if (!dependencies.window && m_controller)
        dependencies.window = m_controller->windowHost();
    // On this platform the window manager is the host of the native channel.
    if (!dependencies.fullscreenChannel && dependencies.window && dependencies.window->quickWindow())
        dependencies.fullscreenChannel = platform::makeWindowFullscreenChannel(dependencies.window->quickWindow());
    if (!dependencies.danmaku)
        dependencies.danmaku = DanmakuPipeline::factory();
    // The quality switch's 4K notice and the danmaku bar's outside-comment settings.
    installUhdNoticeDialog();
    installExternalDanmakuDialog();
    // m_state is assigned before initPlayer runs, because hooks called during set-up reach the
    // controls and the video output through it.
    m_state = std::make_unique<PlayerViewState>(buildConfig(), std::move(dependencies));
    m_state->initPlayer();
    // The page may have been covered before the controls existed, when setCovered could only store
    // the flag.
    if (m_covered && controls())
        controls()->setCovered(true);
    emit notifiersChanged();
    emit activeChanged();
    // Picks up a video controller that set-up has already created; if the hook has reported it by
    // now, the comparison inside makes this call do nothing.
    onVideoOutputChanged();
}

// Compares the pipeline's present video controller with the last one announced, so the hook may be
// called at any time and the signal goes out only when the object differs.
void PlayerSession::onVideoOutputChanged()
{
    QObject *current = m_state ? m_state->context().pipeline.videoController.get() : nullptr;
    if (current == m_videoController)
        return;
    m_videoController = current;
    emit videoControllerChanged();
}

void PlayerSession::requestShortcutFocusAfterFrame()
{
    // Without a window yet, the view asks for focus when it is first shown.
    emit shortcutFocusRequested();
}

void PlayerSession::togglePlayPause()
{
    if (ViewerControls *c = controls())
        startIgnoringFailure(c->togglePlayPause());
}

QQuickItem *PlayerSession::shortcuts() const { return m_shortcuts; }

// The filter is taken off the old item before the new one gets it, so one item at most feeds keys
// to this session. Null just detaches.
void PlayerSession::setShortcuts(QQuickItem *shortcuts)
{
    if (shortcuts == m_shortcuts)
        return;
    if (m_shortcuts)
        m_shortcuts->removeEventFilter(this);
    m_shortcuts = shortcuts;
    if (shortcuts)
        shortcuts->installEventFilter(this);
    emit shortcutsChanged();
}

// Returning true keeps the event from the item, so its own key handlers see only keys the player
// did not take. Events other than key presses and releases go to the base class.
bool PlayerSession::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_shortcuts || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (!handlePlayerKey(*key))
        return false;
    // An accepted key is not offered to the item's parents.
    key->accept();
    return true;
}

bool PlayerSession::handlePlayerKey(const QKeyEvent &event)
{
    const bool pressed = event.type() == QEvent::KeyPress;
    const int key = event.key();
    // Without a player, only the release of Left or Right counts as handled: pressing Right
    // returns false and goes on to the item, while letting it go returns true and stops here.
    if (!m_state)
        return !pressed && (key == Qt::Key_Left || key == Qt::Key_Right);
    // Anything but a press is treated as a release, which holds because eventFilter lets only
    // those two types through.
    const PlayerKeyEvent::Kind kind = pressed ? PlayerKeyEvent::Kind::Down : PlayerKeyEvent::Kind::Up;
    // Auto-repeat and the timestamp go to the repeat filter beside the key itself, and the text
    // focus is read anew for each key, so it reflects where the viewer is typing now.
    return m_keys->handle({key, kind, int(event.modifiers()), isTextInputFocused(m_shortcuts)}, event.isAutoRepeat(),
                          event.timestamp());
}

void PlayerSession::toggleFullscreen()
{
    if (FullscreenControl *fullscreen = m_state ? m_state->fullscreen() : nullptr)
        startIgnoringFailure(fullscreen->toggleFullscreen());
}

void PlayerSession::queueSeekFromBar(double ms)
{
    if (m_state && m_state->barSeek())
        m_state->barSeek()->queueSeekFromBar(ms);
}

void PlayerSession::finishSeekFromBar(double ms)
{
    if (m_state && m_state->barSeek())
        m_state->barSeek()->finishSeekFromBar(ms);
}

void PlayerSession::showControls()
{
    if (ViewerControls *c = controls())
        c->showControls();
}

void PlayerSession::handlePointerActivity(qreal x, qreal y)
{
    if (ViewerControls *c = controls())
        c->handlePointerActivity(QPointF(x, y));
}

void PlayerSession::setPointerInside(bool inside)
{
    if (ViewerControls *c = controls())
        c->setPointerInside(inside);
}

void PlayerSession::setPointerOnControls(bool on)
{
    if (ViewerControls *c = controls())
        c->setPointerOnControls(on);
}

void PlayerSession::setControlsPopoverOpen(bool open)
{
    if (ViewerControls *c = controls())
        c->setControlsPopoverOpen(open);
}

void PlayerSession::setDanmakuInputFocused(bool focused)
{
    if (ViewerControls *c = controls())
        c->setDanmakuInputFocused(focused);
}

void PlayerSession::requestNextEpisode()
{
    if (ViewerControls *c = controls())
        c->requestNextEpisode();
}

void PlayerSession::resumeFromPrompt()
{
    if (ViewerControls *c = controls())
        startIgnoringFailure(c->resumeFromPrompt());
}

// Finds the option by its key in the list the player currently shows. A key that is no longer
// there, for example from a menu opened before the list changed, does nothing.
void PlayerSession::switchQuality(const QString &optionKey)
{
    if (!m_state || !m_state->notifiers())
        return;
    const QualityOptionList options = m_state->notifiers()->uiState().qualityOptions;
    for (const QualityOption &option : *options) {
        if (option.key() == optionKey) {
            m_state->switchQuality(option);
            return;
        }
    }
}

// QML passes the mode by name, so it is compared with the name of each known mode. An unknown name
// leaves the current mode as it is; there is no fallback.
void PlayerSession::applyDecodeMode(const QString &mode)
{
    if (!m_state)
        return;
    for (const VideoDecodeMode candidate : kAllVideoDecodeModes) {
        if (videoDecodeModeName(candidate) == mode) {
            m_state->applyDecodeMode(candidate);
            return;
        }
    }
}

void PlayerSession::applyEnhanceMode(const QString &mode)
{
    if (!m_state)
        return;
    for (const EnhanceMode candidate : kAllEnhanceModes) {
        if (enhanceModeName(candidate) == mode) {
            m_state->applyEnhanceMode(candidate);
            return;
        }
    }
}

void PlayerSession::setPlaybackSpeed(double speed)
{
    if (ViewerAdjustments *a = m_state ? m_state->adjustments() : nullptr)
        startIgnoringFailure(a->setPlaybackSpeed(speed));
}

void PlayerSession::setVolume(double volume, bool immediate)
{
    // The arguments change places here: bool and double convert to each other silently, so passing
    // them in this method's own order could compile and set a wrong volume.
    if (ViewerAdjustments *a = m_state ? m_state->adjustments() : nullptr)
        a->setVolume(immediate, volume);
}

void PlayerSession::toggleMute()
{
    if (ViewerAdjustments *a = m_state ? m_state->adjustments() : nullptr)
        a->toggleMute();
}

void PlayerSession::changeIntroSkip(const IntroSkipSetting &setting)
{
    // The setting is rebuilt through introSkipSetting from its two fields instead of being passed
    // on as it came from the caller.
    if (SettingsPanelActions *panel = m_state ? m_state->settingsPanel() : nullptr)
        panel->changeIntroSkip(introSkipSetting(setting.enabled, setting.seconds));
}

void PlayerSession::skipIntro()
{
    if (m_state)
        m_state->skipIntro();
}

void PlayerSession::setDecodeReminderEnabled(bool enabled)
{
    if (SettingsPanelActions *panel = m_state ? m_state->settingsPanel() : nullptr)
        panel->setDecodeReminderEnabled(enabled);
}

void PlayerSession::closeDecodeGuide()
{
    if (ViewerControls *c = controls())
        c->closeDecodeGuide();
}

void PlayerSession::onFirstFrameTimeout()
{
    if (m_state)
        m_state->onFirstFrameTimeout();
}

// Two sources count as typing: the danmaku input's focus as reported to the controls, and the item
// with active focus in the window. The given item serves only to find that window; if it is null
// or not in a window, the first source alone decides.
bool PlayerSession::isTextInputFocused(QQuickItem *anyItem) const
{
    if (ViewerControls *c = controls(); c && c->danmakuInputFocused())
        return true;
    QQuickWindow *window = anyItem ? anyItem->window() : nullptr;
    const QQuickItem *focused = window ? window->activeFocusItem() : nullptr;
    // The classes are matched by name through the meta-object, which also covers types derived
    // from them, such as the Qt Quick Controls TextField and TextArea.
    return focused && (focused->inherits("QQuickTextInput") || focused->inherits("QQuickTextEdit"));
}

// Focus is left alone while the player is inactive or the viewer is typing, so the shortcuts never
// take the cursor out of a text field.
void PlayerSession::restoreShortcutFocus(QQuickItem *shortcuts)
{
    if (!shortcuts || !active() || isTextInputFocused(shortcuts) || shortcuts->hasActiveFocus())
        return;
    shortcuts->forceActiveFocus();
}

} // namespace tavik

namespace tavik {

QString PlayerSession::formatPlaybackTime(double seconds) const
{
    // The cast drops the fraction instead of rounding, so 59.9 is formatted as 59 seconds. The
    // tavik:: prefix is needed to reach the free function rather than this method itself.
    return tavik::formatPlaybackTime(qint64(seconds));
}

} // namespace tavik
