#pragma once

#include "playback/media/MediaTypes.h"
#include "playback/session/MpvMessageReader.h"
#include "playback/session/PlayerEventFields.h"
#include "settings/PlayerPreferences.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <memory>

namespace tavik {

struct SessionContext;
struct ViewerFields;

// The player's events besides its times and flags: every mpv message logged
// once with its repeats counted, errors sorted (audio recovery, open retry,
// shown to the viewer, video-pipeline alerts), the video parameters and the
// track line, rate and volume, and the automatic intro skip of each open.
class PlayerEvents {
public:
    using Micros = std::chrono::microseconds;
    static constexpr int kAudioRecoveryTries = 3;
    static constexpr std::chrono::milliseconds kAudioRetryDelay{2000};
    static constexpr int kRepeatLogEvery = 50;

    PlayerEvents(std::shared_ptr<SessionContext> context, ViewerFields &viewer);

    void onMpvLog(const media::LogMessage &message);
    void onPlayerError(const QString &text);
    void onVideoParams(const media::VideoParams &params);
    void onTracks(const media::TrackList &tracks);
    void onPlaybackRate(double rate);
    void onPlayerVolume(double volume);

    void scheduleAudioRecovery(const QString &error, const QString &reason);
    QCoro::Task<void> recoverAudioOutput(QString error, QString reason);

    // Called with the position at every tick, when the duration is known,
    // when buffering ends and when the series' setting changes.
    void checkIntroSkip(Micros position);
    static bool shouldAutoSkipIntro(qint64 durationSeconds, qint64 positionSeconds, qint64 resumeSeconds,
                                    const IntroSkipSetting &setting);
    // Also the watch page's manual skip (automatic false); false when the seek failed.
    QCoro::Task<bool> skipIntro(IntroSkipSetting setting, bool automatic);

    const PlayerEventFields &fields() const { return m_fields; }
    // libmpv reported a network fault for the file the player is on now.
    bool networkFailedOnCurrentFile() const;
    // The viewer skipped the intro of this open by hand; the automatic skip
    // leaves it alone.
    void markIntroHandled() { m_fields.introSkipDone = true; }
    // A new open: the intro and resume-wait state start afresh.
    void resetForOpen() { m_fields.resetForOpen(); }

private:
    QCoro::Task<void> runAutomaticSkip(IntroSkipSetting setting);
    MpvMessageMeaning readMessage(const SessionContext &context, const media::LogMessage &message);
    static void alertVideoFallback(SessionContext &context, const QString &reason);

    std::weak_ptr<SessionContext> m_context;
    ViewerFields &m_viewer;
    PlayerEventFields m_fields;
    MpvMessageReader m_reader;
};

} // namespace tavik
