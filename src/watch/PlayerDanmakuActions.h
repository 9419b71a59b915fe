#pragma once

#include "DanmakuInputController.h"
#include "PlayerSession.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tavik {

class DanmakuPipeline;
class PlayerViewState;

// What the danmaku bar's callbacks do to the player view's session: the
// look and the on/off switch, sending the typed comment, and the outside
// comments' dialog, switch-off and reload. It owns the danmaku input, whose
// focus it reports to the session (the controls stay while it is typed in).
// Each call does nothing before the session is set up.
class PlayerDanmakuActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavik::PlayerSession *session READ session WRITE setSession NOTIFY sessionChanged FINAL)
    Q_PROPERTY(tavik::DanmakuInputController *input READ input CONSTANT FINAL)
public:
    explicit PlayerDanmakuActions(QObject *parent = nullptr);

    PlayerSession *session() const { return m_session; }
    void setSession(PlayerSession *session);
    DanmakuInputController *input() { return &m_input; }

    Q_INVOKABLE void toggleDanmaku();
    Q_INVOKABLE void setDanmakuColor(int color);
    Q_INVOKABLE void setDanmakuArea(int percent);
    Q_INVOKABLE void setDanmakuFontSize(double size);
    Q_INVOKABLE void setDanmakuSpeed(int speed);
    Q_INVOKABLE void setDanmakuOpacity(int percent);
    Q_INVOKABLE void setDanmakuFpsLimit(int fps);
    // Sends the input's text and empties the input; blank text stays and
    // sends nothing.
    Q_INVOKABLE void sendLocalDanmaku();
    Q_INVOKABLE void openExternalDanmakuDialog();
    Q_INVOKABLE void disableExternalDanmaku();
    Q_INVOKABLE void reloadExternalDanmaku();

signals:
    void sessionChanged();

private:
    PlayerViewState *player() const;
    // The action on the session's player (or its danmaku pipeline) when there is one.
    void withPlayer(const std::function<void(PlayerViewState &)> &action) const;
    void withPipeline(const std::function<void(DanmakuPipeline &)> &action) const;
    void reportFocus();

    QPointer<PlayerSession> m_session;
    DanmakuInputController m_input;
};

} // namespace tavik
