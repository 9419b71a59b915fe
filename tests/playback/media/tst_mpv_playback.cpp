// The real libmpv playing a generated clip from a loopback server.
#include "AwaitTask.h"
#include "MediaFixture.h"
#include "MediaPlayerFactory.h"
#include "MpvCore.h"
#include "PipelineOptions.h"
#include "PlayerStreams.h"
#include "TempDataDir.h"
#include "error/AppError.h"

#include <QtTest>
#include <clocale>

using namespace tavik;
using namespace tavik::media;
using tavik::test::MediaFixture;

namespace {
// A player together with what its streams have reported so far. The handlers keep a raw pointer to
// it, so it has to stay at one address while it is subscribed.
struct Watched {
    std::shared_ptr<MediaPlayer> player;
    QStringList errors;
    QStringList logs;
    bool playing = false;
    std::vector<StreamSubscription> subs;
};

// Makes a real player and subscribes its error, log and playing streams before any file is opened,
// so a case misses nothing from its first open.
std::unique_ptr<Watched> makePlayer(QObject *context)
{
    auto w = std::make_unique<Watched>();
    MpvPlayerFactory factory;
    w->player = factory.create(playerCreationOptions(32 << 20));
    // Sends the sound nowhere, so no case depends on an audio device. Awaited, so that it holds
    // before the first open.
    test::awaitTask(w->player->setProperty("ao", "null"));
    PlayerStreamHandlers h;
    // Stays valid after the return: moving the unique_ptr to the caller does not move the object.
    auto *raw = w.get();
    h.error = [raw](const QString &t) { raw->errors << t; };
    h.log = [raw](const LogMessage &m) { raw->logs << QString("[%1/%2] %3").arg(m.prefix, m.level, m.text); };
    h.playing = [raw](bool p) { raw->playing = p; };
    w->subs = w->player->streams().subscribe(context, h);
    return w;
}

// Copies the matching requests in the order the fixture holds them. The list is empty until the
// server has been asked for the path, which the cases poll for.
QList<MediaFixture::Request> requestsFor(const QString &path)
{
    QList<MediaFixture::Request> out;
    for (const auto &r : MediaFixture::instance().requests()) {
        if (r.path == path)
            out << r;
    }
    return out;
}
} // namespace

class TestMpvPlayback : public QObject {
    Q_OBJECT
    tavik::test::TempDataDir m_data;

private slots:
    void initTestCase()
    {
        // libmpv refuses to create a core unless LC_NUMERIC is "C", and the Qt application built
        // before this may have taken the locale from the environment.
        std::setlocale(LC_NUMERIC, "C");
        QVERIFY2(MediaFixture::instance().errorText().isEmpty(), qPrintable(MediaFixture::instance().errorText()));
    }
    void cleanupTestCase() { QVERIFY(MpvCore::waitForPendingDestroys(std::chrono::seconds(10))); }
    void init()
    {
        // The fixture is shared by all cases, so without this requestsFor() could return a request
        // of an earlier one.
        MediaFixture::instance().clearRequests();
        // FFmpeg's own messages go to one libmpv core per process, the oldest
        // living one: let the cores of earlier cases go first.
        QVERIFY(MpvCore::waitForPendingDestroys(std::chrono::seconds(10)));
    }

    void headersReachTheServerAndDoNotLeakIntoTheNextOpen()
    {
        auto w = makePlayer(this);
        auto &fx = MediaFixture::instance();
        const QString referer = QString::fromLatin1(MediaFixture::requiredReferer());
        // libmpv's header option is a comma-separated list, so this value would break in two if it
        // were passed on unescaped.
        test::awaitTask(w->player->open(fx.url("/clip.mp4"), {{"Referer", referer}, {"X-Trace", "first, with comma"}}, true));
        // The request is made on libmpv's own threads and may come after the open is answered,
        // hence the polling.
        QTRY_VERIFY_WITH_TIMEOUT(!requestsFor("/clip.mp4").isEmpty(), 10000);
        const auto first = requestsFor("/clip.mp4").first();
        QCOMPARE(first.status, 200);
        QCOMPARE(first.headers.value("referer"), referer);
        // A comma inside a value stays inside that one header.
        QCOMPARE(first.headers.value("x-trace"), QStringLiteral("first, with comma"));
        QTRY_VERIFY_WITH_TIMEOUT(w->playing, 10000);
        QVERIFY2(w->errors.isEmpty(), qPrintable(w->errors.join('\n')));

        fx.clearRequests();
        test::awaitTask(w->player->open(fx.url("/forbidden.mp4"), {}, true));
        QTRY_VERIFY_WITH_TIMEOUT(!requestsFor("/forbidden.mp4").isEmpty(), 10000);
        // Checks each request for the path, since a player may ask for one file more than once.
        for (const auto &r : requestsFor("/forbidden.mp4")) {
            QVERIFY(!r.headers.contains("x-trace"));
            QVERIFY(!r.headers.contains("referer"));
        }
        w->player->dispose();
    }

    // Opens at 2.5 s. The first reported position must be at least 2.0 s, which leaves half a
    // second of slack for where the seek lands, and passing 2.6 s shows that the clip runs on from
    // there.
    void startPositionIsHonoured()
    {
        auto w = makePlayer(this);
        std::optional<qint64> firstPosition;
        qint64 lastPosition = 0;
        PlayerStreamHandlers h;
        h.position = [&](std::chrono::microseconds p) {
            if (!firstPosition)
                firstPosition = p.count();
            lastPosition = p.count();
        };
        auto subs = w->player->streams().subscribe(this, h);
        auto &fx = MediaFixture::instance();
        test::awaitTask(w->player->open(fx.url("/clip.mp4"), {{"Referer", QString::fromLatin1(MediaFixture::requiredReferer())}}, true, 2.5));
        QTRY_VERIFY_WITH_TIMEOUT(lastPosition > 2'600'000, 10000);
        // firstPosition is surely set by now: lastPosition can pass 2.6 s through the same handler
        // alone.
        QVERIFY2(*firstPosition >= 2'000'000, qPrintable(QString::number(*firstPosition)));
        w->player->dispose();
    }

    void pausedOpenStaysPaused()
    {
        auto w = makePlayer(this);
        bool loaded = false;
        // PlaybackRestart also comes for a paused file, where the playing flag would not tell that
        // loading is over.
        connect(w->player.get(), &MediaPlayer::playerEvent, this, [&](const PlayerEvent &e) {
            if (e.kind == PlayerEventKind::PlaybackRestart)
                loaded = true;
        });
        // Starts as true, so the check below passes only if the stream really reported false.
        bool buffering = true;
        PlayerStreamHandlers h;
        h.buffering = [&](bool b) { buffering = b; };
        auto subs = w->player->streams().subscribe(this, h);
        auto &fx = MediaFixture::instance();
        test::awaitTask(w->player->open(fx.url("/clip.mp4"), {{"Referer", QString::fromLatin1(MediaFixture::requiredReferer())}}, false));
        QTRY_VERIFY_WITH_TIMEOUT(loaded, 10000);
        QCOMPARE(test::awaitTask(w->player->getProperty("pause")), QStringLiteral("yes"));
        QVERIFY(!w->playing);
        QVERIFY(!buffering); // paused and loaded: not waiting for anything
        test::awaitTask(w->player->play());
        QTRY_VERIFY_WITH_TIMEOUT(w->playing, 10000);
        w->player->dispose();
    }

    void forbiddenReachesTheErrorStream()
    {
        auto w = makePlayer(this);
        auto &fx = MediaFixture::instance();
        // No Referer: the server refuses the clip.
        test::awaitTask(w->player->open(fx.url("/clip.mp4"), {{"X-Other", "1"}}, true));
        QTRY_VERIFY_WITH_TIMEOUT(!w->errors.isEmpty(), 10000);
        // value(0) gives a default Request when the list is empty, so a missing request fails the
        // comparison instead of reading out of bounds.
        QCOMPARE(requestsFor("/clip.mp4").value(0).status, 403);
        const QString all = w->errors.join('\n');
        // Either wording will do. On a failure the collected log is printed as well, to show what
        // libmpv did say.
        QVERIFY2(all.contains("Failed to open") || all.contains("403"), qPrintable(all + "\n--\n" + w->logs.join('\n')));
        qInfo().noquote() << "403 errors:" << all;
        w->player->dispose();
    }

    void refusedPortReachesTheErrorStream()
    {
        auto w = makePlayer(this);
        const int port = MediaFixture::refusedPort();
        test::awaitTask(w->player->open(QString("http://127.0.0.1:%1/clip.mp4").arg(port), {}, true));
        // Two errors are awaited because two sources report the refusal: FFmpeg's "tcp:" line,
        // which must come first, and the player's "Failed to open".
        QTRY_VERIFY2_WITH_TIMEOUT(w->errors.size() >= 2, qPrintable(w->logs.join('\n')), 10000);
        QVERIFY2(w->errors.first().startsWith("tcp:"), qPrintable(w->errors.join('\n')));
        // A connection that fails must not bring up any message about the hooks.
        QVERIFY2(!w->logs.join('\n').contains("hook"), qPrintable(w->logs.join('\n')));
        QVERIFY2(w->errors.join('\n').contains("Failed to open"), qPrintable(w->errors.join('\n')));
        qInfo().noquote() << "refused errors:" << w->errors.join(" | ");
        w->player->dispose();
    }

    void propertiesReadBackAsText()
    {
        auto w = makePlayer(this);
        QCOMPARE(test::awaitTask(w->player->getProperty("ytdl")), QStringLiteral("no"));
        QCOMPARE(test::awaitTask(w->player->getProperty("keep-open")), QStringLiteral("yes"));
        // The newer name must work whichever of the two names the installed libmpv knows, as the
        // player translates it.
        test::awaitTask(w->player->setProperty("display-fps-override", "0"));
        // A refusal by libmpv comes back through the awaited task as an AppError, for properties
        // and for commands alike.
        QVERIFY_THROWS_EXCEPTION(AppError, test::awaitTask(w->player->setProperty("no-such-property", "1")));
        QVERIFY_THROWS_EXCEPTION(AppError, test::awaitTask(w->player->command({"no-such-command"})));
        w->player->dispose();
    }
};

// Builds the full application, not the guiless one, before initTestCase() runs.
QTEST_MAIN(TestMpvPlayback)
#include "tst_mpv_playback.moc"
