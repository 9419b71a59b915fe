/*
 * Merges partial flag reports into one set of playback flags and carries the result on to the
 * interface, the display sleep guard and the mouse cursor. The private copies of the flags are
 * what the sleep and cursor rules read, so they are updated first. Pointer moves enter separately
 * and touch the cursor alone.
 */
#include "playback/session/PlaybackFlagsControl.h"

#include "playback/session/SessionContext.h"
#include "playback/ui/NativeCursor.h"
#include "playback/ui/PlayerUiPublisher.h"

namespace tavik {

PlaybackFlagsControl::PlaybackFlagsControl(SessionContext &context,
                                           std::unique_ptr<platform::DisplayWakeLock> wakeLock,
                                           NativeCursor &cursor)
    : m_context(context), m_sleepGuard(std::move(wakeLock)), m_cursor(cursor)
{
}

bool PlaybackFlagsControl::updatePlaybackFlags(std::optional<bool> playing, std::optional<bool> buffering,
                                               std::optional<bool> completed)
{
    if (!m_context.isPlayerActive() || !m_context.ui)
        return false;
    PlayerUiNotifiers &notifiers = *m_context.ui->notifiers();
    const PlaybackFlags next = notifiers.flags().with(playing, buffering, completed);
    if (next != notifiers.flags())
        notifiers.setFlags(next);
    // Copied even when nothing was published, so the rules below run on the merged values in each
    // case.
    m_playing = next.playing;
    m_buffering = next.buffering;
    m_completed = next.completed;
    updateDisplaySleepGuard();
    updateCursorHiding();
    return true;
}

void PlaybackFlagsControl::updateDisplaySleepGuard()
{
    const bool wanted = m_playing && !m_completed;
    // A buffering change in the middle of playback leaves the wanted value true and ends here,
    // without a second request or log line.
    if (wanted == m_sleepGuard.wanted())
        return;
    // The system answers later; the guard (and so this control) outlives
    // every answer it passes on.
    m_sleepGuard.set(wanted, [this, wanted](bool ok) {
        if (!m_context.isPlayerActive())
            return;
        m_context.appendPlayerLog(QStringLiteral("DISPLAY_SLEEP_GUARD ")
                                  + (wanted ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                                  + QStringLiteral(" ok=") + (ok ? QStringLiteral("true") : QStringLiteral("false")));
    });
}

void PlaybackFlagsControl::updateCursorHiding()
{
    // Without an interface the controls count as visible, which keeps the cursor shown.
    const bool controlsVisible = m_context.ui ? m_context.ui->copies().controlsVisible : true;
    const bool hidden = m_pointerInPlayer && m_playing && !m_buffering && !m_completed && !controlsVisible;
    m_cursor.applyHidden(hidden);
}

void PlaybackFlagsControl::setPointerInPlayer(bool inside)
{
    m_pointerInPlayer = inside;
    updateCursorHiding();
}

} // namespace tavik
