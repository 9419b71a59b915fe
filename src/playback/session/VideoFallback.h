#pragma once

#include "playback/media/MediaTypes.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QRectF>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tavik {

struct SessionContext;

namespace media {
class VideoController;
}

// What the two fallback decisions look at.
struct VideoOutputSnapshot {
    bool compatibility = false;
    bool fallbackDone = false;
    bool recentVideoOutputError = false;
    int fallbackAttempts = 0;
    bool playing = false;
    bool buffering = false;
    std::chrono::microseconds position{0};
    int videoWidth = 0;
    int videoHeight = 0;
    std::optional<qint64> textureId;
    std::optional<QRectF> rect;
};

// Whether the hardware video path shows no picture and the session must go
// to compatibility mode, and whether a probe that did not trigger should look
// again in 4 s.
bool shouldTriggerFallback(const VideoOutputSnapshot &s);
bool shouldRetryFallbackProbe(const VideoOutputSnapshot &s);
// "null" or "l=<left>,t=<top>,w=<width>,h=<height>", one decimal each.
QString rectText(const std::optional<QRectF> &rect);

// The video-output fallback of the session: a probe 6 s after every open (and
// 600 ms after a sign of trouble) that inspects the video output and, when the
// hardware path shows no picture, switches the session to compatibility mode
// (software-safe pipeline, the same source reopened at the same place); and
// the one serial chain through which every pipeline change goes.
class VideoFallback {
public:
    static constexpr std::chrono::milliseconds kProbeDelay{6000};
    static constexpr std::chrono::milliseconds kProbeSoonDelay{600};
    static constexpr std::chrono::milliseconds kProbeRetryDelay{4000};
    static constexpr int kMaxProbeRuns = 5;

    explicit VideoFallback(std::shared_ptr<SessionContext> context);
    ~VideoFallback();

    void scheduleFallbackProbe(const media::HttpHeaders &headers, const QString &openKey, const QString &label,
                               const QString &reason, const QString &url,
                               std::chrono::milliseconds delay = kProbeDelay);
    void scheduleFallbackProbeSoon(const QString &reason);
    QCoro::Task<void> runFallbackProbe(media::HttpHeaders headers, QString openKey, QString label, QString reason,
                                       QString url);
    // True when the switch was started.
    QCoro::Task<bool> checkVideoOutput(media::HttpHeaders headers, QString openKey, QString label, QString reason,
                                       QString url);
    QCoro::Task<void> enterCompatibilityMode();
    // Within the caller's turn of the pipeline queue: true when the player was
    // recreated.
    QCoro::Task<bool> switchVideoPipeline(bool hardware, QString hwdec, QString reason);
    // In a turn of its own: sets "hwdec" on the current libmpv player and
    // makes it the pipeline's hwdec, unless the pipeline changed from `from`
    // meanwhile (then false, nothing done). Throws when libmpv refuses (the
    // pipeline stays as it was).
    QCoro::Task<bool> switchHwdecLive(QString from, QString hwdec);

    // The video output's texture and rectangle listeners.
    void attachVideoOutputListeners(media::VideoController *controller);
    void detachVideoOutputListeners();
    void onVideoOutputChanged();
    // The video surface saw no first frame in time.
    void onFirstFrameTimeout();

    VideoOutputSnapshot snapshot() const;
    void dispose();

private:
    QCoro::Task<bool> applyVideoPipeline(bool hardware, QString hwdec, QString reason);

    std::weak_ptr<SessionContext> m_context;
    QList<QMetaObject::Connection> m_outputListeners;
};

} // namespace tavik
