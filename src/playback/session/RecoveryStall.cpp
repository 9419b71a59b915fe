// The buffering-stall watchdog and the abnormal-end check of the recovery.
#include "playback/session/PlaybackRecovery.h"

#include "playback/log/LogValues.h"
#include "playback/media/Gate.h"
#include "playback/media/VideoPipeline.h"
#include "playback/session/PlaybackFlagsControl.h"
#include "playback/session/PlaybackProgress.h"
#include "playback/session/PlayerEvents.h"
#include "playback/session/ProbeState.h"
#include "playback/session/SessionContext.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "time/Clock.h"

#include <cmath>

namespace tavik {

using namespace std::chrono_literals;

namespace {
constexpr double kNoBaseline = -1.0;
constexpr double kFailedRead = -2.0;
constexpr std::chrono::microseconds kSameEnd = 5s;
// A watch that starts again within this distance of the place where the
// silence began watches the same silence.
constexpr std::chrono::microseconds kSamePlace = 2s;

// A core busy with its reconnects may answer late: the watch does not wait
// for it longer than this, and a late answer counts as a failed read.
constexpr std::chrono::milliseconds kCacheReadLimit = 2s;

QCoro::Task<std::optional<double>> readCacheWithin(std::shared_ptr<media::MediaPlayer> player)
{
    const auto result = std::make_shared<std::optional<double>>();
    const auto answered = std::make_shared<media::Gate>();
    startIgnoringFailure([](std::shared_ptr<media::MediaPlayer> reader, std::shared_ptr<std::optional<double>> into,
                            std::shared_ptr<media::Gate> done) -> QCoro::Task<void> {
        auto reading = media::readDemuxerCacheDuration(reader);
        *into = co_await reading;
        done->open();
    }(std::move(player), result, answered));
    auto waiting = answered->wait(kCacheReadLimit);
    const bool inTime = co_await waiting;
    co_return inTime ? *result : std::nullopt;
}

std::chrono::milliseconds untilDue(std::chrono::microseconds due)
{
    const auto left = due - Clock::instance().monotonic();
    return std::max(1ms, std::chrono::ceil<std::chrono::milliseconds>(left));
}
} // namespace

void PlaybackRecovery::onBufferingChanged(bool buffering)
{
    const auto context = m_context.lock();
    if (!context)
        return;
    if (!buffering) {
        m_stallTimer.cancel();
        return;
    }
    // Before the first position the open timeout is in charge.
    if (!context->request() || !context->progress->positionSeen() || !context->openKey)
        return;
    startStallWatch(*context->openKey);
}

void PlaybackRecovery::onPositionSeen()
{
    const auto context = m_context.lock();
    // A file that shows its first position while it buffers (a retry opened
    // at its old place on an address that stalls too) is watched from here;
    // no change of the buffering flag is coming to start the watch.
    if (!context || !context->request() || !context->openKey || !context->flags->buffering()
        || m_stallTimer.isActive())
        return;
    startStallWatch(*context->openKey);
}

void PlaybackRecovery::startStallWatch(const QString &key)
{
    const auto context = m_context.lock();
    if (!context)
        return;
    const Micros now = Clock::instance().monotonic();
    const QString url = context->probe->activeSource().url().value_or(QString());
    const Micros at = context->ui->playbackTimes().position;
    if (m_silence && m_silence->url == url && std::chrono::abs(at - m_silence->position) <= kSamePlace
        && now < m_silence->due) {
        // The same silence: a reopen of the same address at the same place,
        // or buffering that paused for a moment, keeps its watch's time and
        // its baseline, so that reconnects never put the retry off.
        m_stallTimer.start(untilDue(m_silence->due), [this, key] { startIgnoringFailure(checkBufferingStall(key)); });
        return;
    }
    m_silence = Silence{url, at, now + kStallTimeout};
    m_stallBaseline = kNoBaseline;
    const std::weak_ptr<SessionContext> weak = m_context;
    // A failed read here counts as one: two in a row are a stall at the
    // first check, 20 s on, not 40; so is a read that does not answer in time.
    startIgnoringFailure([](std::weak_ptr<SessionContext> weak, QString openKey,
                            std::shared_ptr<media::MediaPlayer> player, PlaybackRecovery *self) -> QCoro::Task<void> {
        const SessionHold keep(weak);
        auto reading = readCacheWithin(std::move(player));
        const std::optional<double> value = co_await reading;
        const auto current = weak.lock();
        if (current && current->isPlayerActive() && current->openKey == openKey && current->flags->buffering())
            self->m_stallBaseline = value && *value >= 0 ? *value : kFailedRead;
    }(weak, key, context->pipeline.player, this));
    armStallWatchdog(key);
}

void PlaybackRecovery::armStallWatchdog(const QString &openKey)
{
    if (m_silence)
        m_silence->due = Clock::instance().monotonic() + kStallTimeout;
    m_stallTimer.start(kStallTimeout, [this, openKey] { startIgnoringFailure(checkBufferingStall(openKey)); });
}

void PlaybackRecovery::restartStallWatchIfArmed()
{
    const auto context = m_context.lock();
    if (!context || !m_stallTimer.isActive() || !context->openKey)
        return;
    // The baseline is read afresh at the new place, so that a stall there
    // is known at the first check.
    startStallWatch(*context->openKey);
}

QCoro::Task<void> PlaybackRecovery::checkBufferingStall(QString openKey)
{
    const SessionHold keep(m_context);
    const std::weak_ptr<SessionContext> weak = m_context;
    // A pause or the end is no stall: the watch only runs while playback is
    // meant to go on.
    const auto watching = [weak, openKey]() -> std::shared_ptr<SessionContext> {
        auto context = weak.lock();
        if (!context || !context->isPlayerActive() || context->openKey != openKey || !context->flags->buffering()
            || !context->flags->playing() || context->flags->completed())
            return nullptr;
        return context;
    };
    auto context = watching();
    if (!context)
        co_return;
    const auto player = context->pipeline.player;
    context.reset();
    auto reading = readCacheWithin(player);
    const std::optional<double> cache = co_await reading;
    context = watching();
    if (!context)
        co_return;
    if (!cache && m_stallBaseline == kNoBaseline) {
        m_stallBaseline = kFailedRead;
        armStallWatchdog(openKey);
        co_return;
    }
    if (cache && m_stallBaseline < 0) {
        m_stallBaseline = *cache;
        armStallWatchdog(openKey);
        co_return;
    }
    if (cache && *cache > m_stallBaseline + kStallGrowthSeconds) {
        m_stallBaseline = *cache;
        armStallWatchdog(openKey);
        co_return;
    }
    context->appendPlayerLog(QStringLiteral("BUFFERING_STALL cache=%1 baseline=%2 position=%3ms")
                                 .arg(logReal(cache.value_or(-1.0)), logReal(m_stallBaseline))
                                 .arg(wholeMs(context->ui->playbackTimes().position)));
    m_silence.reset();
    if (!retryOpenOnFailure(QStringLiteral("缓冲停滞"), false, context->flags->playing()))
        showFailure(QStringLiteral("缓冲停滞"), QStringLiteral("播放失败：网络缓冲停滞（请尝试切换清晰度或线路）"));
}

PlaybackRecovery::Micros PlaybackRecovery::abnormalEndTolerance(Micros duration)
{
    const qint64 fourPercentMs = std::llround(double(wholeMs(duration)) * 0.04);
    return std::max<Micros>(60s, std::chrono::milliseconds(fourPercentMs));
}

bool PlaybackRecovery::checkAbnormalEof()
{
    const auto context = m_context.lock();
    if (!context || !context->request())
        return false;
    const PlaybackPosition &times = context->ui->playbackTimes();
    const Micros position = times.position > 0us ? times.position : context->progress->lastNonZeroPosition();
    const Micros duration = times.duration;
    // libmpv takes a connection that broke for the end of the file: an end
    // that comes with a network fault is never the real end, however near
    // to the known duration it is.
    const bool networkFailed = context->events && context->events->networkFailedOnCurrentFile();
    if (!networkFailed && (duration <= 0us || position <= 0us))
        return false;
    const Micros reached = duration > 0us ? std::min(duration, position) : position;
    if (!networkFailed && duration - reached <= abnormalEndTolerance(duration))
        return false;
    if (!networkFailed && m_abnormalEndPosition && context->openKey
        && context->openKey->contains(QStringLiteral("|open-retry"))
        && std::chrono::abs(reached - *m_abnormalEndPosition) <= kSameEnd) {
        context->appendPlayerLog(QStringLiteral("ABNORMAL_EOF_CONFIRMED_REAL_END position=%1ms").arg(wholeMs(reached)));
        m_abnormalEndPosition.reset();
        return false;
    }
    m_abnormalEndPosition = reached;
    context->appendPlayerLog(QStringLiteral("ABNORMAL_EOF position=%1ms duration=%2ms%3")
                                 .arg(wholeMs(reached))
                                 .arg(wholeMs(duration))
                                 .arg(networkFailed ? QStringLiteral(" network-error=true") : QString()));
    if (!retryOpenOnFailure(QStringLiteral("视频流中断"), true))
        showFailure(QStringLiteral("视频流中断"), QStringLiteral("播放失败：视频流中断（请尝试切换清晰度或线路）"));
    return true;
}

} // namespace tavik
