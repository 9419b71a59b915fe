/*
 * Builds the option tables for a player as plain data; nothing here talks to libmpv. One table
 * holds what a player is created with, including what it observes and hooks, and the other holds
 * the values set again before each open. The second overrides part of the first, so a property
 * found in both ends up with the per-open value. The reconnect settings are shared text, used by
 * the demuxer options at creation and by the stream options at each open.
 */
#include "PipelineOptions.h"

#include "MpvNames.h"

namespace tavik::media {

namespace {
// Already a comma-separated run of four key=value pairs, so it can stand alone as an option value
// or be joined into a longer list unchanged.
const QString kReconnect = QStringLiteral(
    "reconnect_on_network_error=1,reconnect_on_http_error=5xx,reconnect_streamed=1,reconnect_delay_max=2");
}

QString demuxerLavfOptions()
{
    const QStringList protocols = {QStringLiteral("udp"),  QStringLiteral("rtp"),   QStringLiteral("tcp"),
                                   QStringLiteral("tls"),  QStringLiteral("data"),  QStringLiteral("file"),
                                   QStringLiteral("http"), QStringLiteral("httpproxy"), QStringLiteral("https"),
                                   QStringLiteral("crypto")};
    // The brackets quote the whitelist for libmpv's key=value list parser: without them the commas
    // between protocols would end the value after "udp" and the rest would be read as further
    // options.
    const QStringList items = {
        QStringLiteral("seg_max_retry=5"),
        QStringLiteral("strict=experimental"),
        QStringLiteral("allowed_extensions=ALL"),
        QStringLiteral("hls_ad_filter=0"),
        QStringLiteral("protocol_whitelist=[") + protocols.join(QLatin1Char(',')) + QLatin1Char(']'),
        kReconnect,
    };
    return items.join(QLatin1Char(','));
}

MediaPlayerOptions playerCreationOptions(qint64 budget)
{
    // The same figure goes to the forward and the backward limit, so a budget of 67108864 allows
    // that much on each side until an open lowers the backward one.
    const QString bytes = QString::number(budget);
    MediaPlayerOptions o;
    // "ytdl" before initialisation: addresses are never handed to an outside
    // downloader, and its script (with its load hook, about 0.7 s on every
    // failed open) is then not even started.
    o.handleOptions = {{mpv::vid, QStringLiteral("no")}, {mpv::ytdl, QStringLiteral("no")}};
    // libmpv's own overlay and console scripts are never shown here (no OSD,
    // no key reaches libmpv), yet each starts a Lua interpreter at
    // initialisation whose start-up calls keep the core busy for the first
    // tens of milliseconds: exactly when the first open's options and load
    // wait for it.
    o.optionalHandleOptions = {{mpv::loadStatsOverlay, QStringLiteral("no")},
                               {mpv::loadOsdConsole, QStringLiteral("no")}};
    o.properties = {
        {mpv::idle, QStringLiteral("yes")},
        {mpv::pause, QStringLiteral("yes")},
        {mpv::keepOpen, QStringLiteral("yes")},
        {mpv::audioDisplay, QStringLiteral("no")},
        {mpv::networkTimeout, QStringLiteral("5")},
        {mpv::scale, QStringLiteral("bilinear")},
        {mpv::dscale, QStringLiteral("bilinear")},
        {mpv::dither, QStringLiteral("no")},
        {mpv::cache, QStringLiteral("yes")},
        {mpv::cacheOnDisk, QStringLiteral("yes")},
        {mpv::hrSeek, QStringLiteral("yes")},
        {mpv::hrSeekFramedrop, QStringLiteral("no")},
        {mpv::correctDownscaling, QStringLiteral("no")},
        {mpv::linearDownscaling, QStringLiteral("no")},
        {mpv::sigmoidUpscaling, QStringLiteral("no")},
        {mpv::hdrComputePeak, QStringLiteral("no")},
        {mpv::subsFallback, QStringLiteral("yes")},
        {mpv::subsWithMatchingAudio, QStringLiteral("yes")},
        {mpv::osc, QStringLiteral("no")},
        {mpv::osdLevel, QStringLiteral("0")},
        {mpv::title, QStringLiteral("tavik-norrow")},
        {mpv::demuxerMaxBytes, bytes},
        {mpv::demuxerMaxBackBytes, bytes},
        {mpv::vo, QStringLiteral("null")},
        {mpv::demuxerLavfO, demuxerLavfOptions()},
        {mpv::subAss, QStringLiteral("no")},
        {mpv::subVisibility, QStringLiteral("no")},
        {mpv::secondarySubVisibility, QStringLiteral("no")},
    };
    // Levels are thresholds, so "warn" also lets errors through; PlayerStreams derives its error
    // stream from them.
    o.logLevel = QStringLiteral("warn");
    using F = PropertyFormat;
    // PlayerStreams picks these up by name, so removing "pause", "core-idle" or "eof-reached"
    // would leave its flags stale. The format decides what arrives: Node carries structured values
    // such as the track list.
    o.observed = {
        {mpv::pause, F::Flag},
        {mpv::timePos, F::Double},
        {mpv::duration, F::Double},
        {mpv::playlistPlayingPos, F::Int64},
        {mpv::volume, F::Double},
        {mpv::speed, F::Double},
        {mpv::coreIdle, F::Flag},
        {mpv::pausedForCache, F::Flag},
        {mpv::demuxerCacheTime, F::Double},
        {mpv::cacheBufferingState, F::Double},
        {mpv::audioParams, F::Node},
        {mpv::audioBitrate, F::Double},
        {mpv::audioDevice, F::Node},
        {mpv::audioDeviceList, F::Node},
        {mpv::videoParams, F::Node},
        {mpv::trackList, F::Node},
        {mpv::eofReached, F::Flag},
        {mpv::idleActive, F::Flag},
        {mpv::subText, F::Node},
        {mpv::secondarySubText, F::Node},
    };
    // libmpv holds the file at a hook until it is continued, so each one named here needs a
    // matching continueHook().
    o.hooks = {QStringLiteral("on_load"), QStringLiteral("on_unload")};
    return o;
}

QList<QPair<QString, QString>> directSourceOptionValues(const DirectSourceSettings &s)
{
    // The backward limit drops to a quarter of the budget by integer division: 67108864 gives
    // 16777216, and anything below 4 gives 0. The network timeout rises from 5 to 15 here, and
    // frame dropping during exact seeks is turned on.
    QList<QPair<QString, QString>> out = {
        {mpv::demuxerCacheDir, s.cacheDir},
        {mpv::cacheOnDisk, QStringLiteral("yes")},
        {mpv::demuxerMaxBackBytes, QString::number(s.cacheBudgetBytes / 4)},
        {mpv::af, QStringLiteral("scaletempo2=max-speed=8")},
        {mpv::hwdec, s.hwdec},
        {mpv::networkTimeout, QStringLiteral("15")},
        {mpv::streamLavfO, kReconnect},
        {mpv::cachePauseWait, QStringLiteral("3")},
        {mpv::hrSeekFramedrop, QStringLiteral("yes")},
    };
    // With compatibility off no entry is added, so the list leaves the player's current direct
    // rendering setting as it is.
    if (s.compatibility)
        out.append({mpv::vdLavcDr, QStringLiteral("no")});
    return out;
}

} // namespace tavik::media
