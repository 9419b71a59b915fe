#pragma once

#include "playback/session/DecodeFields.h"
#include "settings/PlayerPreferences.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace tavik {

struct SessionContext;

namespace media {
class MediaPlayer;
}

// How the session decodes: the policy applied before every open, switch and
// reload (a live "hwdec" change or a rebuilt pipeline), the viewer's choice of
// decoding mode (live when possible, else rebuilt and reopened at the same
// place), the decode guide card, and the watch over "hwdec-current" that
// repairs a fall-back to software decoding: the other copy-back decoder once
// per episode, then one quality down for 4K, else the performance guard's
// case. Owns the decoding fields and their timers. Main thread only; every
// step re-checks the session after each wait.
class DecodePolicy {
public:
    static constexpr std::chrono::milliseconds kHwdecCheckDelay{3000};
    static constexpr std::chrono::milliseconds kDecodeGuideHideDelay{5000};

    explicit DecodePolicy(std::shared_ptr<SessionContext> context);
    ~DecodePolicy();

    DecodeFields &fields() { return m_fields; }
    const DecodeFields &fields() const { return m_fields; }

    // True when the pipeline was rebuilt (a new player), false when only
    // "hwdec" changed live or nothing changed.
    QCoro::Task<bool> applyHwdecPolicy(QString label, QString reason, bool refreshGuide = false);
    // The viewer's choice in the settings panel: shown and saved at once,
    // applied by a reload in its turn of the pipeline queue (choices made
    // while it waits collapse into the newest).
    QCoro::Task<void> applyDecodeMode(VideoDecodeMode mode);
    // Within the caller's turn: the session decodes with `mode` from now on,
    // live when possible, else rebuilt and reopened at the same place.
    QCoro::Task<void> reloadForDecodeMode(VideoDecodeMode mode);
    // The mode the settings or the compatibility fallback put in force.
    void takeSessionMode(VideoDecodeMode mode) { m_fields.decodeMode = mode; }
    // The viewer's newest choice still waiting for its reload.
    const std::optional<VideoDecodeMode> &chosenMode() const { return m_fields.chosenMode; }

    // The decode guide card for the quality about to play.
    void updateDecodeGuide(const QString &label);
    void showDecodeGuideCard(const std::optional<QString> &key);

    // --- "hwdec-current" ---
    // Passes the player's reports of "hwdec-current" to onHwdecCurrent while
    // the session is active and still on this player; forgets the last value.
    void watchHwdecCurrent(const std::shared_ptr<media::MediaPlayer> &player);
    void onHwdecCurrent(const QString &value);
    void scheduleHwdecCheck();
    void cancelHwdecCheck();
    QCoro::Task<void> checkHwdecFallback();
    QCoro::Task<void> handleHwdecFallback();
    // A new episode: the alternate decoder may be tried again.
    void resetForEpisode() { m_fields.altHwdecTried = false; }

    void dispose();

private:
    std::shared_ptr<SessionContext> live() const;

    std::weak_ptr<SessionContext> m_context;
    DecodeFields m_fields;
    QMetaObject::Connection m_hwdecWatch;
};

} // namespace tavik
