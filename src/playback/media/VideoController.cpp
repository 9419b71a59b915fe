/*
 * Ties a player to the surface that draws its video. attach() runs as a coroutine that sets the
 * mpv output properties and then opens one gate, while registerTexture() opens a second; the two
 * wait methods turn those gates into time-outs. Size reports from the player flow through
 * onVideoParams() into the rectangle, and dispose() cuts that flow.
 */
#include "VideoController.h"

#include "MpvNames.h"

#include "MediaLog.h"
#include "MediaPlayer.h"
#include "error/AppError.h"

#include <QVariantMap>
#include <atomic>

namespace tavik::media {

namespace {
qint64 nextTextureId()
{
    // One counter serves all controllers in the process and is incremented before use, so the
    // first texture gets 1, not 0.
    static std::atomic<qint64> last{0};
    return ++last;
}
} // namespace

VideoController::VideoController(std::shared_ptr<MediaPlayer> player, bool hardware, std::optional<QSizeF> startSize)
    : m_player(std::move(player)), m_hardware(hardware)
{
    if (startSize)
        m_rect = QRectF(QPointF(0, 0), *startSize);
    connect(m_player.get(), &MediaPlayer::propertyChanged, this, &VideoController::onVideoParams);
}

VideoController::~VideoController() = default;

std::shared_ptr<MpvCore> VideoController::core() const
{
    return m_disposed || !m_player ? nullptr : m_player->nativeCore();
}

QCoro::Task<void> VideoController::attach(QString hwdec)
{
    // The local copy keeps the player alive across the suspensions below.
    auto player = m_player;
    // Values are built before each co_await: GCC 12 mishandles temporaries of
    // a conditional expression inside one.
    QString value = hwdec;
    if (value.isEmpty())
        value = QString::fromUtf8("auto");
    try {
        auto setPropertyTask = player->setProperty(mpv::vo, QString::fromUtf8("libmpv"));
        co_await setPropertyTask;
        auto setPropertyTask2 = player->setProperty(mpv::hwdec, value);
        co_await setPropertyTask2;
        // Selecting the track comes last, when the output and the decoder choice are already set.
        auto setPropertyTask3 = player->setProperty(mpv::vid, QString::fromUtf8("auto"));
        co_await setPropertyTask3;
    } catch (const std::exception &e) {
        // Whoever waits for the attachment gets its time-out.
        qCWarning(lcMedia) << "video output not attached:" << e.what();
        co_return;
    }
    m_attached.open();
}

QCoro::Task<void> VideoController::waitAttached(std::chrono::milliseconds limit)
{
    auto waitTask = m_attached.wait(limit);
    const bool attached = co_await waitTask;
    if (!attached)
        throw AppError(QString::fromUtf8("视频输出未就绪"), QString::fromUtf8("video output not attached in time"));
}

QCoro::Task<void> VideoController::waitTextureRegistered(std::chrono::milliseconds limit)
{
    auto waitTask = m_textureGate.wait(limit);
    const bool registered = co_await waitTask;
    if (!registered)
        throw AppError(QString::fromUtf8("视频输出未就绪"), QString::fromUtf8("no texture registered in time"));
}

qint64 VideoController::registerTexture()
{
    const qint64 id = nextTextureId();
    m_textureId = id;
    Q_EMIT textureIdChanged();
    // Opened after the id is stored, so a resumed waiter can read textureId().
    m_textureGate.open();
    return id;
}

void VideoController::unregisterTexture(qint64 id)
{
    // After ids 1 and 2 were registered, a late call with 1 leaves 2 in place.
    if (m_textureId != id)
        return;
    m_textureId.reset();
    Q_EMIT textureIdChanged();
}

void VideoController::reportFirstFrame()
{
    if (m_firstFrame || m_disposed)
        return;
    // Set before the signal so that slots already read firstFrameRendered() as true.
    m_firstFrame = true;
    Q_EMIT firstFrame();
}

void VideoController::setRect(std::optional<QRectF> rect)
{
    if (rect == m_rect)
        return;
    m_rect = rect;
    Q_EMIT rectChanged();
}

void VideoController::onVideoParams(const QString &name, const QVariant &value)
{
    if (name != mpv::videoParams)
        return;
    const QVariantMap m = value.toMap();
    // The "dw" and "dh" entries win over "w" and "h": w=1440 with dw=1920 gives 1920. Without a
    // positive width and height the previous rectangle stays.
    const int w = m.value(QStringLiteral("dw"), m.value(QStringLiteral("w"))).toInt();
    const int h = m.value(QStringLiteral("dh"), m.value(QStringLiteral("h"))).toInt();
    if (w > 0 && h > 0)
        setRect(QRectF(0, 0, w, h));
}

void VideoController::dispose()
{
    if (m_disposed)
        return;
    // The player itself is still held; core() returns null from here on.
    m_disposed = true;
    disconnect(m_player.get(), nullptr, this, nullptr);
    Q_EMIT disposedChanged();
}

} // namespace tavik::media
