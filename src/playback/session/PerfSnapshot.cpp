/*
 * Reads a fixed list of libmpv properties one after another and writes them, with the session's
 * picture settings, as a single log line. writePerfSnapshot waits for the player, collects one
 * text for each name, looks the session up again and then pairs names and texts by index. The
 * integer and frame-rate readers share readText, which turns a failed read into an empty optional,
 * while the snapshot's own reader turns a failure into text so that the list stays complete.
 */
#include "playback/session/PerfSnapshot.h"

#include "playback/log/LogValues.h"
#include "playback/log/UrlRedaction.h"
#include "playback/media/MediaPlayer.h"
#include "playback/media/MpvNames.h"
#include "playback/media/VideoController.h"
#include "playback/session/PlayerCalls.h"
#include "playback/session/ProbeState.h"
#include "playback/session/SessionContext.h"
#include "playback/session/VideoFallback.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <QRegularExpression>

namespace tavik {

namespace mpv = media::mpv;

namespace {

// Folds "session gone" and "player no longer active" into one null, so callers have a single test
// to make after a wait.
std::shared_ptr<SessionContext> activeOf(const std::weak_ptr<SessionContext> &weak)
{
    auto context = weak.lock();
    return context && context->isPlayerActive() ? context : nullptr;
}

} // namespace

const QStringList &perfSnapshotProperties()
{
    // Static, so the reference that writePerfSnapshot holds across its waits stays valid.
    static const QStringList names = {
        mpv::vo,
        mpv::videoSync,
        mpv::avsync,
        mpv::displaySyncActive,
        mpv::hwdec,
        mpv::hwdecCurrent,
        mpv::gpuApi,
        mpv::gpuContext,
        mpv::vdLavcDr,
        mpv::videoCodec,
        mpv::containerFps,
        mpv::estimatedVfFps,
        mpv::decoderFrameDropCount,
        mpv::frameDropCount,
        mpv::mistimedFrameCount,
        mpv::voDelayedFrameCount,
        mpv::cacheSpeed,
        mpv::cacheBufferingState,
        mpv::cacheDuration,
        mpv::demuxerCacheDuration,
        mpv::demuxerCacheState,
        mpv::pausedForCache,
        mpv::demuxerViaNetwork,
    };
    return names;
}

namespace {

// The property's trimmed text; none when the read fails.
QCoro::Task<std::optional<QString>> readText(std::shared_ptr<media::MediaPlayer> player, QString name)
{
    try {
        auto reading = player->getProperty(name);
        co_return (co_await reading).trimmed();
    } catch (...) {
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<qint64>> readIntProperty(std::shared_ptr<media::MediaPlayer> player, QString name)
{
    auto reading = readText(std::move(player), std::move(name));
    const std::optional<QString> text = co_await reading;
    bool ok = false;
    // The flag stays false when there is no text, so a failed read and an unreadable number end
    // alike. A fraction such as "12.5" does not parse as an integer and gives none.
    const qint64 value = text ? text->toLongLong(&ok) : 0;
    co_return ok ? std::optional<qint64>(value) : std::nullopt;
}

QCoro::Task<std::optional<double>> readContainerFps(std::shared_ptr<media::MediaPlayer> player)
{
    auto reading = readText(std::move(player), mpv::containerFps);
    const std::optional<QString> text = co_await reading;
    bool ok = false;
    const double value = text ? text->toDouble(&ok) : 0.0;
    co_return ok ? std::optional<double>(value) : std::nullopt;
}

QCoro::Task<QString> readSnapshotProperty(std::shared_ptr<media::MediaPlayer> player, QString name)
{
    // A property that cannot be read must not end the snapshot: its error becomes the value, and
    // the remaining names are still read.
    try {
        auto reading = player->getProperty(name);
        co_return co_await reading;
    } catch (const std::exception &e) {
        // Error texts may span several lines; the log entry has to stay on one.
        static const QRegularExpression spaces(QStringLiteral("\\s+"));
        co_return QStringLiteral("ERR:") + redactedErrorText(e).replace(spaces, QStringLiteral(" "));
    }
}

QCoro::Task<void> writePerfSnapshot(std::weak_ptr<SessionContext> weak, QString reason)
{
    const SessionHold keep(weak);
    std::shared_ptr<media::MediaPlayer> player;
    std::shared_ptr<media::VideoController> controller;
    // The strong session pointer lives just for this block and is not carried into the waits
    // below. Player and controller are taken as shared pointers, so both outlast the reads even if
    // the session replaces its pipeline meanwhile.
    if (const auto context = activeOf(weak)) {
        player = context->pipeline.player;
        controller = context->pipeline.videoController;
        if (!player || !player->isNative()) {
            context->appendPlayerLog(QStringLiteral("PERF_SNAPSHOT reason=%1 skip non-native-player").arg(reason));
            co_return;
        }
    } else {
        co_return;
    }
    try {
        auto ready = waitPlayerReady(player, controller);
        co_await ready;
        QStringList values;
        const QStringList &names = perfSnapshotProperties();
        for (qsizetype i = 0; i < names.size(); ++i) {
            // One read at a time, each adding exactly one entry, keeps values[i] the answer to
            // names[i] when the line is built.
            auto reading = readSnapshotProperty(player, names[i]);
            values << co_await reading;
        }
        // The session may have ended during the reads; then the collected values are dropped
        // without a log line.
        const auto context = activeOf(weak);
        if (!context)
            co_return;
        // Taken after the reads, so mode, label and texture describe the moment of writing, not
        // the moment the snapshot was asked for. No wait follows while the reference is in use.
        const PlayerUiState &ui = context->ui->copies().ui;
        const std::optional<qint64> texture = controller ? controller->textureId() : std::nullopt;
        QString line = QStringLiteral("PERF_SNAPSHOT reason=%1 enhance=%2 frame=%3 quality=%4 texture=%5 rect=%6 "
                                      "lastVideo=%7x%8")
                           .arg(reason, enhanceModeName(ui.enhanceMode),
                                frameInterpolationModeName(ui.frameInterpolationMode), context->qualityLabel,
                                texture ? QString::number(*texture) : QStringLiteral("null"),
                                rectText(controller ? controller->rect() : std::nullopt))
                           .arg(context->probe->videoWidth)
                           .arg(context->probe->videoHeight);
        for (qsizetype i = 0; i < names.size(); ++i)
            line += QLatin1Char(' ') + names[i] + QLatin1Char('=') + redactUrlsInText(values[i]);
        context->appendPlayerLog(line);
    } catch (const std::exception &e) {
        const QString stack = logStack();
        if (const auto context = activeOf(weak)) {
            context->appendPlayerLog(QStringLiteral("PERF_SNAPSHOT_ERROR reason=%1 ").arg(reason) + redactedErrorText(e));
            context->appendPlayerLog(QStringLiteral("PERF_SNAPSHOT_STACK ") + stack);
        }
    }
}

} // namespace tavik
