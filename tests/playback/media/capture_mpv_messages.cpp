// Records what the real libmpv of this machine says, as test data: every
// log message (at the level the program asks for) of a clip of the stand-in
// service played in each decoding mode, and of streams that stall, are cut
// short or never send a byte. The player is made and configured as the
// program makes it (creation options, per-open options, headers in the load
// hook). Run by hand after a libmpv or FFmpeg upgrade:
//   build/tests/capture_mpv_messages tests/playback/data/mpv-messages
// Each file holds one "prefix<TAB>level<TAB>text" line per message, in
// order; lines starting with "#" are notes (events, what was played).
#include "MediaPlayerFactory.h"
#include "MpvCore.h"
#include "MpvNames.h"
#include "PipelineOptions.h"
#include "PlayerStreams.h"
#include "TempDataDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLibrary>
#include <QRegularExpression>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

using namespace tavik;
using namespace tavik::media;

namespace {

using Json = nlohmann::ordered_json;

struct Source {
    QString url;
    HttpHeaders headers;
};

// One "video.play" of the stand-in: the first source of each type.
std::optional<Json> standInPlay(const QString &part)
{
    QLibrary lib(QStringLiteral(TAVIK_BUILD_BIN_DIR "/libostrel_bridge.so"));
    if (!lib.load())
        return std::nullopt;
    using New = void *(*)(const char *, const char *);
    using Handle = char *(*)(void *, const char *);
    using Free = void (*)(char *);
    auto make = reinterpret_cast<New>(lib.resolve("tavik_service_new"));
    auto handle = reinterpret_cast<Handle>(lib.resolve("tavik_service_handle_command_json"));
    auto release = reinterpret_cast<Free>(lib.resolve("tavik_string_free"));
    if (!make || !handle || !release)
        return std::nullopt;
    static void *service = make("capture", "1.0.0");
    const Json request = {{"request_id", "capture-catalog-1-1"},
                          {"command", "video.play"},
                          {"payload",
                           {{"id", "1001"}, {"play", "tavik"}, {"part", part.toStdString()}, {"time", 0},
                            {"quality", ""}, {"resolve", true}}},
                          {"protocol_version", 1}};
    char *reply = handle(service, request.dump().c_str());
    if (!reply)
        return std::nullopt;
    Json parsed = Json::parse(reply, nullptr, false);
    release(reply);
    lib.setLoadHints(QLibrary::PreventUnloadHint);
    return parsed.is_discarded() ? std::nullopt : std::optional<Json>(parsed["data"]);
}

Source sourceOf(const Json &entry)
{
    Source s;
    for (const char *key : {"url", "play_url", "playUrl"}) {
        if (entry.contains(key))
            s.url = QString::fromStdString(entry[key].get<std::string>());
    }
    Json headers = entry.value("headers", Json::object());
    if (headers.is_string())
        headers = Json::parse(headers.get<std::string>());
    for (const auto &[name, value] : headers.items())
        s.headers.append({QString::fromStdString(name), QString::fromStdString(value.get<std::string>())});
    return s;
}

struct Case {
    QString name;
    QString hwdec;
    bool hls = false;
    // Added to the address's query.
    QString knobs;
    std::optional<double> start;
    int seconds = 4;
};

// Runs the event loop for `ms`, or until `done` turns true.
void runFor(int ms, const bool &done)
{
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool capture(const Case &c, const Source &source, const QString &dir, const QString &cacheDir)
{
    QStringList lines;
    lines << QStringLiteral("# %1: hwdec=%2 %3%4").arg(c.name, c.hwdec, c.hls ? QStringLiteral("hls") : QStringLiteral("mp4"),
                                                        c.knobs.isEmpty() ? QString() : QStringLiteral(" ") + c.knobs);
    MpvPlayerFactory factory;
    std::shared_ptr<MediaPlayer> player = factory.create(playerCreationOptions(64 << 20));
    bool done = false;
    QObject::connect(player.get(), &MediaPlayer::logMessage, [&lines](const LogMessage &m) {
        QString text = m.text;
        // Addresses carry the stand-in's port and token-like query: keep the
        // shape, not the numbers.
        text.replace(QRegularExpression(QStringLiteral(R"(http://127\.0\.0\.1:\d+)")), QStringLiteral("http://127.0.0.1:8080"));
        lines << m.prefix + QLatin1Char('\t') + m.level + QLatin1Char('\t') + text;
    });
    QObject::connect(player.get(), &MediaPlayer::playerEvent, [&lines, &done](const PlayerEvent &e) {
        if (e.kind == PlayerEventKind::EndFile) {
            lines << QStringLiteral("# event end-file reason=%1%2")
                         .arg(e.endReason, e.errorText.isEmpty() ? QString() : QStringLiteral(" error=") + e.errorText);
            done = true;
        } else if (e.kind == PlayerEventKind::FileLoaded) {
            lines << QStringLiteral("# event file-loaded");
        } else if (e.kind == PlayerEventKind::PlaybackRestart) {
            lines << QStringLiteral("# event playback-restart");
        }
    });
    QObject::connect(player.get(), &MediaPlayer::propertyChanged, [&lines, &done](const QString &name, const QVariant &v) {
        if (name == mpv::eofReached && v.toBool()) {
            lines << QStringLiteral("# event eof-reached");
            done = true;
        } else if (name == mpv::pausedForCache) {
            lines << QStringLiteral("# event paused-for-cache=%1").arg(v.toBool() ? 1 : 0);
        }
    });
    auto run = [&]() -> QCoro::Task<void> {
        co_await player->waitInitialized();
        co_await player->setProperty(QStringLiteral("ao"), QStringLiteral("null"));
        // The program's pipeline turns the video track on when it attaches its
        // video output; here the picture goes nowhere, decoded all the same.
        co_await player->setProperty(mpv::vid, QStringLiteral("auto"));
        DirectSourceSettings settings;
        settings.cacheDir = cacheDir;
        settings.cacheBudgetBytes = 64 << 20;
        settings.hwdec = c.hwdec;
        settings.compatibility = c.hwdec == QLatin1String("auto-copy");
        for (const auto &[name, value] : directSourceOptionValues(settings))
            co_await player->setProperty(name, value);
        QString url = source.url;
        if (!c.knobs.isEmpty())
            url += (url.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) + c.knobs;
        co_await player->open(url, source.headers, true, c.start);
    };
    bool failed = false;
    auto task = [&]() -> QCoro::Task<void> {
        try {
            co_await run();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(c.name), e.what());
            failed = true;
        }
    }();
    runFor(c.seconds * 1000, done);
    player->dispose();
    player.reset();
    MpvCore::waitForPendingDestroys(std::chrono::seconds(20));
    if (failed)
        return false;
    QFile out(dir + QLatin1Char('/') + c.name + QStringLiteral(".txt"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    std::printf("%s: %lld lines\n", qPrintable(c.name), static_cast<long long>(lines.size()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 2) {
        std::fprintf(stderr, "usage: capture_mpv_messages <output folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    test::TempDataDir data;
    QDir().mkpath(data.base() + QStringLiteral("/cache"));
    const auto play = standInPlay(QStringLiteral("第1集"));
    if (!play) {
        std::fprintf(stderr, "the stand-in service did not answer\n");
        return 1;
    }
    std::optional<Source> mp4, hls;
    for (const Json &entry : (*play)["list"]) {
        if (entry.value("type", "") == "hls" && !hls)
            hls = sourceOf(entry);
        else if (entry.value("type", "") == "mp4" && !mp4)
            mp4 = sourceOf(entry);
    }
    if (!mp4 || !hls) {
        std::fprintf(stderr, "no mp4 and hls source\n");
        return 1;
    }
    // The clip is 90 s of 640x360 H.264; about 3.5 MB.
    const QList<Case> cases = {
        {QStringLiteral("decode-auto-safe"), QStringLiteral("auto-safe")},
        {QStringLiteral("decode-auto-copy"), QStringLiteral("auto-copy")},
        {QStringLiteral("decode-d3d11va-copy"), QStringLiteral("d3d11va-copy")},
        {QStringLiteral("decode-d3d11va-copy-hls"), QStringLiteral("d3d11va-copy"), true},
        {QStringLiteral("decode-d3d11va"), QStringLiteral("d3d11va")},
        {QStringLiteral("decode-dxva2-copy"), QStringLiteral("dxva2-copy")},
        {QStringLiteral("decode-dxva2"), QStringLiteral("dxva2")},
        {QStringLiteral("decode-software"), QStringLiteral("no")},
        // Silent for 40 s after the first 400 kB (about 10 s of the clip),
        // longer than libmpv's own 15 s network time-out.
        {QStringLiteral("stream-stalled"), QStringLiteral("auto-safe"), false,
         QStringLiteral("stall_after=400000&stall_ms=40000"), std::nullopt, 60},
        // Cut at 90 % of the bytes (about 81 s of 90), played from 75 s.
        {QStringLiteral("stream-truncated"), QStringLiteral("auto-safe"), false, QStringLiteral("cut_after=3167000"), 75.0,
         20},
        // Accepts and never answers.
        {QStringLiteral("stream-silent"), QStringLiteral("auto-safe"), false, QStringLiteral("stall_ms=60000"),
         std::nullopt, 45},
    };
    int failures = 0;
    for (const Case &c : cases) {
        const QString only = qEnvironmentVariable("CAPTURE_ONLY");
        if (!only.isEmpty() && !only.split(QLatin1Char(',')).contains(c.name))
            continue;
        if (!capture(c, c.hls ? *hls : *mp4, dir, data.base() + QStringLiteral("/cache")))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
