#pragma once

#include "Gate.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <optional>

namespace tavik::media {

class MediaPlayer;
class MpvCore;

// The video output of one player: what the session watches (the registered
// texture and the video's rectangle, the first frame) and what the video
// surface renders from (the player's core).
//
// The surface registers a texture once its render context exists and
// reports the first frame it drew. Main thread only.
class VideoController : public QObject {
    Q_OBJECT
public:
    // `startSize` is the rectangle before the video reports its size.
    VideoController(std::shared_ptr<MediaPlayer> player, bool hardware, std::optional<QSizeF> startSize);
    ~VideoController() override;

    bool hardware() const { return m_hardware; }
    std::optional<qint64> textureId() const { return m_textureId; }
    std::optional<QRectF> rect() const { return m_rect; }
    bool firstFrameRendered() const { return m_firstFrame; }
    bool isDisposed() const { return m_disposed; }
    std::shared_ptr<MpvCore> core() const;
    MediaPlayer *player() const { return m_player.get(); }

    // Hands libmpv its video output: "vo" = "libmpv", "hwdec" (or "auto"),
    // "vid" = "auto".
    QCoro::Task<void> attach(QString hwdec);
    // Each waits at most `limit` and throws AppError when it passed.
    QCoro::Task<void> waitAttached(std::chrono::milliseconds limit);
    QCoro::Task<void> waitTextureRegistered(std::chrono::milliseconds limit);

    // Called by the surface.
    qint64 registerTexture();
    void unregisterTexture(qint64 id);
    void reportFirstFrame();

    void dispose();

Q_SIGNALS:
    void textureIdChanged();
    void rectChanged();
    void firstFrame();
    void disposedChanged();

private:
    void onVideoParams(const QString &name, const QVariant &value);
    void setRect(std::optional<QRectF> rect);

    std::shared_ptr<MediaPlayer> m_player;
    bool m_hardware;
    std::optional<qint64> m_textureId;
    std::optional<QRectF> m_rect;
    bool m_firstFrame = false;
    bool m_disposed = false;
    Gate m_attached;
    Gate m_textureGate;
};

} // namespace tavik::media
