/*
 * Builds a player with its video output and prepares it for opening a source. Creation starts its
 * property writes without waiting for them; applyDirectSourceOptions() later waits for the player,
 * the attachment and the texture before writing the options one after another. The remaining
 * coroutines read or observe single mpv properties. Failures of the awaited property calls end
 * here as a log line or an empty result, so callers need no handler of their own for them.
 */
#include "VideoPipeline.h"

#include "MpvNames.h"

#include "MediaCache.h"
#include "MediaLog.h"
#include "MediaPlayerFactory.h"
#include "PipelineOptions.h"
#include "error/AppError.h"

namespace tavik::media {

namespace {
QString flag(bool b) { return b ? QString::fromUtf8("true") : QString::fromUtf8("false"); }

QString errorText(const std::exception &e)
{
    // An AppError gives its own text; other exceptions offer only what(), read in the local 8-bit
    // encoding.
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->toString();
    return QString::fromLocal8Bit(e.what());
}

// A property set that is not awaited; its failure is only logged.
QCoro::Task<void> setDetached(std::shared_ptr<MediaPlayer> player, QString name, QString value)
{
    // The parameters are by value, since they must live in the coroutine frame after the caller
    // has returned; a reference could dangle while the write is pending.
    try {
        auto setPropertyTask = player->setProperty(name, value);
        co_await setPropertyTask;
    } catch (const std::exception &e) {
        qCWarning(lcMedia) << "set" << name << "failed:" << e.what();
    }
}
} // namespace

VideoPipeline createVideoPipeline(MediaPlayerFactory &factory, bool hardware, const QString &hwdec,
                                  const PlayerLogFn &log)
{
    const qint64 budget = mediaCacheBudget();
    VideoPipeline p;
    p.hardware = hardware;
    p.hwdec = hwdec;
    p.player = factory.create(playerCreationOptions(budget));
    // A hardware pipeline starts with a 2 by 2 rectangle, a software one with none until the video
    // reports its size.
    p.videoController = std::make_shared<VideoController>(
        p.player, hardware, hardware ? std::optional<QSizeF>(QSizeF(2, 2)) : std::nullopt);
    // The attachment is awaited by the options of the first open.
    p.videoController->attach(hwdec);
    setDetached(p.player, mpv::loopFile, QStringLiteral("no"));
    setDetached(p.player, mpv::loopPlaylist, QStringLiteral("no"));
    if (log) {
        log(QStringLiteral("VIDEO_PIPELINE_CREATE hardware=%1 hwdec=%2 cacheBytes=%3")
                .arg(flag(hardware), hwdec, QString::number(budget)));
    }
    return p;
}

QCoro::Task<void> applyDirectSourceOptions(std::shared_ptr<MediaPlayer> player,
                                           std::shared_ptr<VideoController> controller,
                                           DirectSourceContext ctx, PlayerLogFn log)
{
    auto write = [&](const QString &line) {
        if (log)
            log(line);
    };
    // A missing or non-native player counts as nothing to do, not as an error.
    if (!player || !player->isNative()) {
        write(QString::fromUtf8("DIRECT_SOURCE_OPTIONS skip non-native-player"));
        co_return;
    }
    // Kept up to date before each await that follows, so that the catch block can name the point
    // of failure.
    QString step = QString::fromUtf8("wait-initialized");
    try {
        auto waitInitializedTask = player->waitInitialized();
        co_await waitInitializedTask;
        if (controller) {
            step = QString::fromUtf8("wait-video-output-attached");
            // Both waits have their own limit of 10 seconds, so together they can hold up an open
            // for nearly 20.
            auto waitAttachedTask = controller->waitAttached(kVideoOutputWait);
            co_await waitAttachedTask;
            step = QString::fromUtf8("wait-video-output-created");
            auto waitTextureRegisteredTask = controller->waitTextureRegistered(kVideoOutputWait);
            co_await waitTextureRegisteredTask;
        }
        DirectSourceSettings settings;
        settings.cacheDir = ctx.cacheDir;
        settings.cacheBudgetBytes = ctx.cacheBudgetBytes;
        settings.hwdec = ctx.hwdec;
        settings.compatibility = ctx.compatibility;
        const QList<QPair<QString, QString>> values = directSourceOptionValues(settings);
        // An index loop: structured bindings around co_await miscompile with GCC 12.
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QString name = values[i].first;
            const QString value = values[i].second;
            step = QString::fromUtf8("set ") + name;
            // Each write finishes before the next begins, which keeps the list's order. The first
            // failure skips the rest; values already written stay.
            auto setPropertyTask = player->setProperty(name, value);
            co_await setPropertyTask;
        }
        write(QString::fromUtf8("DIRECT_SOURCE_OPTIONS demuxer-cache-dir=%1 af=scaletempo2=max-speed=8 compatibility=%2 hardware=%3 hwdec=%4")
                  .arg(ctx.cacheDir, flag(ctx.compatibility), flag(ctx.hardware), ctx.hwdec));
    } catch (const std::exception &e) {
        write(QString::fromUtf8("DIRECT_SOURCE_OPTIONS_ERROR ") + errorText(e));
        write(QString::fromUtf8("DIRECT_SOURCE_OPTIONS_STACK at applyDirectSourceOptions step=") + step);
    }
}

QCoro::Task<void> observeHwdecCurrent(std::shared_ptr<MediaPlayer> player,
                                      std::shared_ptr<VideoController> controller, PlayerLogFn log)
{
    if (!player || !player->isNative())
        co_return;
    try {
        auto waitInitializedTask = player->waitInitialized();
        co_await waitInitializedTask;
        if (controller) {
            // Needs only the attachment; unlike the source options, it does not wait for a
            // texture.
            auto waitAttachedTask = controller->waitAttached(kVideoOutputWait);
            co_await waitAttachedTask;
        }
        player->observeProperty(mpv::hwdecCurrent, PropertyFormat::String);
    } catch (const std::exception &e) {
        if (log)
            log(QString::fromUtf8("HWDEC_OBSERVE_ERROR ") + errorText(e));
    }
}

QCoro::Task<std::optional<double>> readDemuxerCacheDuration(std::shared_ptr<MediaPlayer> player)
{
    if (!player || !player->isNative())
        co_return std::nullopt;
    try {
        auto getPropertyTask = player->getProperty(mpv::demuxerCacheDuration);
        const QString text = co_await getPropertyTask;
        bool ok = false;
        // Text such as "4.25" becomes 4.25; empty or non-numeric text clears ok and yields no
        // value.
        const double v = text.trimmed().toDouble(&ok);
        if (!ok)
            co_return std::nullopt;
        co_return v;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> sampleStallBaseline(std::shared_ptr<MediaPlayer> player, std::function<bool()> stillWanted,
                                      std::function<void(double)> store)
{
    auto readDemuxerCacheDurationTask = readDemuxerCacheDuration(std::move(player));
    const std::optional<double> value = co_await readDemuxerCacheDurationTask;
    // Asked only now because the session may have moved on during the read. An empty stillWanted
    // stores nothing.
    if (stillWanted && stillWanted() && store)
        store(value.value_or(-1.0));
}

} // namespace tavik::media
