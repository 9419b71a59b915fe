#include "PipelineOptions.h"

namespace tavik::media {

namespace {
const QString kReconnect = QStringLiteral(
    "reconnect_on_network_error=1,reconnect_on_http_error=5xx,reconnect_streamed=1,reconnect_delay_max=2");
}

QString demuxerLavfOptions()
{
    const QStringList protocols = {QStringLiteral("udp"),  QStringLiteral("rtp"),   QStringLiteral("tcp"),
                                   QStringLiteral("tls"),  QStringLiteral("data"),  QStringLiteral("file"),
                                   QStringLiteral("http"), QStringLiteral("httpproxy"), QStringLiteral("https"),
                                   QStringLiteral("crypto")};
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
    const QString bytes = QString::number(budget);
    MediaPlayerOptions o;
    // "ytdl" before initialisation: addresses are never handed to an outside
    // downloader, and its script (with its load hook, about 0.7 s on every
    // failed open) is then not even started.
    o.handleOptions = {{QStringLiteral("vid"), QStringLiteral("no")}, {QStringLiteral("ytdl"), QStringLiteral("no")}};
    o.properties = {
        {QStringLiteral("idle"), QStringLiteral("yes")},
        {QStringLiteral("pause"), QStringLiteral("yes")},
        {QStringLiteral("keep-open"), QStringLiteral("yes")},
        {QStringLiteral("audio-display"), QStringLiteral("no")},
        {QStringLiteral("network-timeout"), QStringLiteral("5")},
        {QStringLiteral("scale"), QStringLiteral("bilinear")},
        {QStringLiteral("dscale"), QStringLiteral("bilinear")},
        {QStringLiteral("dither"), QStringLiteral("no")},
        {QStringLiteral("cache"), QStringLiteral("yes")},
        {QStringLiteral("cache-on-disk"), QStringLiteral("yes")},
        {QStringLiteral("hr-seek"), QStringLiteral("yes")},
        {QStringLiteral("hr-seek-framedrop"), QStringLiteral("no")},
        {QStringLiteral("correct-downscaling"), QStringLiteral("no")},
        {QStringLiteral("linear-downscaling"), QStringLiteral("no")},
        {QStringLiteral("sigmoid-upscaling"), QStringLiteral("no")},
        {QStringLiteral("hdr-compute-peak"), QStringLiteral("no")},
        {QStringLiteral("subs-fallback"), QStringLiteral("yes")},
        {QStringLiteral("subs-with-matching-audio"), QStringLiteral("yes")},
        {QStringLiteral("osc"), QStringLiteral("no")},
        {QStringLiteral("osd-level"), QStringLiteral("0")},
        {QStringLiteral("title"), QStringLiteral("tavik-norrow")},
        {QStringLiteral("demuxer-max-bytes"), bytes},
        {QStringLiteral("demuxer-max-back-bytes"), bytes},
        {QStringLiteral("vo"), QStringLiteral("null")},
        {QStringLiteral("demuxer-lavf-o"), demuxerLavfOptions()},
        {QStringLiteral("sub-ass"), QStringLiteral("no")},
        {QStringLiteral("sub-visibility"), QStringLiteral("no")},
        {QStringLiteral("secondary-sub-visibility"), QStringLiteral("no")},
    };
    o.logLevel = QStringLiteral("warn");
    using F = PropertyFormat;
    o.observed = {
        {QStringLiteral("pause"), F::Flag},
        {QStringLiteral("time-pos"), F::Double},
        {QStringLiteral("duration"), F::Double},
        {QStringLiteral("playlist-playing-pos"), F::Int64},
        {QStringLiteral("volume"), F::Double},
        {QStringLiteral("speed"), F::Double},
        {QStringLiteral("core-idle"), F::Flag},
        {QStringLiteral("paused-for-cache"), F::Flag},
        {QStringLiteral("demuxer-cache-time"), F::Double},
        {QStringLiteral("cache-buffering-state"), F::Double},
        {QStringLiteral("audio-params"), F::Node},
        {QStringLiteral("audio-bitrate"), F::Double},
        {QStringLiteral("audio-device"), F::Node},
        {QStringLiteral("audio-device-list"), F::Node},
        {QStringLiteral("video-params"), F::Node},
        {QStringLiteral("track-list"), F::Node},
        {QStringLiteral("eof-reached"), F::Flag},
        {QStringLiteral("idle-active"), F::Flag},
        {QStringLiteral("sub-text"), F::Node},
        {QStringLiteral("secondary-sub-text"), F::Node},
    };
    o.hooks = {QStringLiteral("on_load"), QStringLiteral("on_unload")};
    return o;
}

QList<QPair<QString, QString>> directSourceOptionValues(const DirectSourceSettings &s)
{
    QList<QPair<QString, QString>> out = {
        {QStringLiteral("demuxer-cache-dir"), s.cacheDir},
        {QStringLiteral("cache-on-disk"), QStringLiteral("yes")},
        {QStringLiteral("demuxer-max-back-bytes"), QString::number(s.cacheBudgetBytes / 4)},
        {QStringLiteral("af"), QStringLiteral("scaletempo2=max-speed=8")},
        {QStringLiteral("hwdec"), s.hwdec},
        {QStringLiteral("network-timeout"), QStringLiteral("15")},
        {QStringLiteral("stream-lavf-o"), kReconnect},
        {QStringLiteral("cache-pause-wait"), QStringLiteral("3")},
        {QStringLiteral("hr-seek-framedrop"), QStringLiteral("yes")},
    };
    if (s.compatibility)
        out.append({QStringLiteral("vd-lavc-dr"), QStringLiteral("no")});
    return out;
}

} // namespace tavik::media
