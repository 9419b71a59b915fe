/*
 * Passes the danmaku bar's calls on to the player of whichever session is set at that moment. Each
 * call wraps its work in a lambda and hands it to withPlayer or withPipeline, which look up the
 * target anew and drop the lambda when there is none. Input focus is reported to the session both
 * when it changes and when the session changes.
 */
#include "PlayerDanmakuActions.h"

#include "PlayerSession.h"
#include "danmaku/DanmakuLook.h"
#include "danmaku/DanmakuPipeline.h"
#include "playback/session/PlayerViewState.h"

namespace tavik {

PlayerDanmakuActions::PlayerDanmakuActions(QObject *parent) : QObject(parent)
{
    connect(&m_input, &DanmakuInputController::focusedChanged, this, &PlayerDanmakuActions::reportFocus);
}

// The focus is reported again after a switch because the new session has heard none of the input's
// earlier focus signals.
void PlayerDanmakuActions::setSession(PlayerSession *session)
{
    if (session == m_session)
        return;
    m_session = session;
    emit sessionChanged();
    reportFocus();
}

PlayerViewState *PlayerDanmakuActions::player() const { return m_session ? m_session->state() : nullptr; }

void PlayerDanmakuActions::reportFocus()
{
    if (m_session)
        m_session->setDanmakuInputFocused(m_input.focused());
}

// The tavik:: prefix picks the free function; without it the name would resolve to this member,
// here and in the setters below.
void PlayerDanmakuActions::toggleDanmaku() { withPlayer([](PlayerViewState &p) { tavik::toggleDanmaku(p); }); }

void PlayerDanmakuActions::setDanmakuColor(int color)
{
    withPlayer([color](PlayerViewState &p) { tavik::setDanmakuColor(p, color); });
}

void PlayerDanmakuActions::setDanmakuArea(int percent)
{
    withPlayer([percent](PlayerViewState &p) { tavik::setDanmakuArea(p, percent); });
}

void PlayerDanmakuActions::setDanmakuFontSize(double size)
{
    withPlayer([size](PlayerViewState &p) { tavik::setDanmakuFontSize(p, size); });
}

void PlayerDanmakuActions::setDanmakuSpeed(int speed)
{
    withPlayer([speed](PlayerViewState &p) { tavik::setDanmakuSpeed(p, speed); });
}

void PlayerDanmakuActions::setDanmakuOpacity(int percent)
{
    withPlayer([percent](PlayerViewState &p) { tavik::setDanmakuOpacity(p, percent); });
}

void PlayerDanmakuActions::setDanmakuFpsLimit(int fps)
{
    withPlayer([fps](PlayerViewState &p) { tavik::setDanmakuFpsLimit(p, fps); });
}

void PlayerDanmakuActions::sendLocalDanmaku()
{
    // The text is cleared only when the pipeline reports it as sent, so a refused comment stays in
    // the input.
    withPipeline([this](DanmakuPipeline &pipeline) {
        if (pipeline.sendLocalDanmaku(m_input.text()))
            m_input.clear();
    });
}

void PlayerDanmakuActions::openExternalDanmakuDialog()
{
    withPipeline([](DanmakuPipeline &pipeline) { pipeline.external().openExternalDanmakuDialog(); });
}

void PlayerDanmakuActions::disableExternalDanmaku()
{
    withPipeline([](DanmakuPipeline &pipeline) { pipeline.external().disableExternalDanmaku(); });
}

void PlayerDanmakuActions::reloadExternalDanmaku()
{
    withPipeline([](DanmakuPipeline &pipeline) { pipeline.external().reloadExternalDanmaku(); });
}

void PlayerDanmakuActions::withPlayer(const std::function<void(PlayerViewState &)> &action) const
{
    if (PlayerViewState *p = player())
        action(*p);
}

// The pipeline is found through the player state, so a session without a player ends here as well
// as a player without a pipeline.
void PlayerDanmakuActions::withPipeline(const std::function<void(DanmakuPipeline &)> &action) const
{
    PlayerViewState *p = player();
    if (DanmakuPipeline *pipeline = p ? DanmakuPipeline::of(*p) : nullptr)
        action(*pipeline);
}

} // namespace tavik
