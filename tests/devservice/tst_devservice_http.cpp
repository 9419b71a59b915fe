// The stand-in's loopback picture and media server: headers, ranges, real
// 403/404/416 and the journal's HTTP lines.
#include "DevServiceLibrary.h"

#include <httplib.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using Json = DevServiceLibrary::Json;

// Asks one service for a play reply and then fetches the addresses in it over loopback HTTP, with
// and without the headers the reply names. initTestCase fills service, client and qualities, and
// the later slots only read them. Qt Test runs slots in the order they are declared, and the
// journal slot depends on that: it counts the 403, 404 and 200/206 answers the earlier slots
// caused, so it must stay last.
class TestDevServiceHttp : public QObject {
    Q_OBJECT

    DevServiceLibrary lib;
    QTemporaryDir dir;
    void *service = nullptr;
    std::unique_ptr<httplib::Client> client;
    // The play reply's list of sources. Entry 0 has to be the HLS playlist and entry 1 the MP4,
    // because the slots pick them by index.
    Json qualities;

    static std::string pathOf(const std::string &url)
    {
        const auto start = url.find('/', std::string("http://").size());
        return url.substr(start);
    }
    // Brings the three header forms of a play reply to one: an object is taken as it is, JSON text
    // is parsed first, and lua_header is read only when headers is missing or empty. A header
    // value that is not a string throws.
    static httplib::Headers headersOf(const Json &quality)
    {
        Json h = quality.value("headers", Json::object());
        if (h.is_string())
            h = Json::parse(h.get<std::string>());
        if (h.empty())
            h = quality.value("lua_header", Json::object());
        httplib::Headers out;
        for (const auto &[name, value] : h.items())
            out.emplace(name, value.get<std::string>());
        return out;
    }
    // The first key present wins, in the order listed. With none of them the result is empty, and
    // pathOf then throws on it.
    static std::string urlOf(const Json &q)
    {
        for (const char *key : {"url", "play_url", "playUrl"}) {
            if (q.contains(key))
                return q[key].get<std::string>();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        // QSKIP or a failed check in initTestCase keeps the other slots from running, so they can
        // use service and qualities unchecked.
        QVERIFY2(lib.loaded(), lib.error().c_str());
        {
            // The inner block limits env to the newService call.
            ScopedEnv env("TAVIK_DEVSERVICE_JOURNAL", dir.filePath("journal.jsonl").toStdString());
            service = lib.newService();
        }
        QVERIFY(service);
        const std::string base = lib.httpBase(service);
        client = std::make_unique<httplib::Client>(base);
        client->set_read_timeout(10, 0);
        const Json reply = lib.call(service, "video.play",
            Json{{"id", "1001"}, {"play", "tavik"}, {"part", "第1集"}, {"time", 0}, {"quality", ""}, {"resolve", true}});
        QCOMPARE(reply.value("ok", false), true);
        qualities = reply["data"]["list"];
        QVERIFY(qualities.size() >= 4);
        const auto health = client->Get("/health");
        QVERIFY(health && health->status == 200);
        // The media folder is looked up next to the library file, not in the working directory.
        const QString media = QFileInfo(QString::fromStdString(DevServiceLibrary::path())).absolutePath()
            + "/devservice-media/media/xinghai-01.mp4";
        if (!QFile::exists(media))
            QSKIP("the demo media were not generated (ffmpeg missing)");
    }

    void mediaNeedsTheHeadersOfThePlayReply()
    {
        // Every quality form (header object, header JSON text, lua_header) opens the stream.
        for (const auto &q : qualities) {
            const auto res = client->Get(pathOf(urlOf(q)), headersOf(q));
            QVERIFY(res);
            QCOMPARE(res->status, 200);
            // rfind with position 0 is a starts-with test. Other types only have to be larger than
            // 100000 bytes, which rules out a short error page.
            if (q.value("type", "") == "hls")
                QVERIFY(res->body.rfind("#EXTM3U", 0) == 0);
            else
                QVERIFY(res->body.size() > 100000);
        }
        const std::string mp4 = pathOf(urlOf(qualities[1]));
        auto res = client->Get(mp4);
        QVERIFY(res);
        QCOMPARE(res->status, 403);
        // headersOf returns a fresh map, so spoiling one header here leaves the next case intact.
        // The four refusals in this slot (no headers, wrong token, no Referer, bare segment) are
        // the four the journal slot expects.
        auto wrong = headersOf(qualities[1]);
        wrong.find("X-Tavik-Token")->second = "0123";
        res = client->Get(mp4, wrong);
        QCOMPARE(res->status, 403);
        auto noReferer = headersOf(qualities[1]);
        noReferer.erase("Referer");
        res = client->Get(mp4, noReferer);
        QCOMPARE(res->status, 403);
        // HLS: playlist and segments are guarded the same way.
        const std::string playlist = pathOf(urlOf(qualities[0]));
        res = client->Get(playlist, headersOf(qualities[0]));
        QCOMPARE(res->status, 200);
        QVERIFY(res->body.find("seg-000.ts") != std::string::npos);
        // Cutting at the file name also drops any query: "/x/index.m3u8?k=1" becomes
        // "/x/seg-000.ts". The segment is thus judged by its headers alone.
        const std::string segment = playlist.substr(0, playlist.find("index.m3u8")) + "seg-000.ts";
        QCOMPARE(client->Get(segment)->status, 403);
        QCOMPARE(client->Get(segment, headersOf(qualities[0]))->status, 200);
    }

    // contentRange is only a prefix, since the file size differs with the generated media. The
    // first row fixes both ends, the open end fixes the start, and for the suffix even the start
    // depends on the size.
    void rangesAreServed_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("contentRange");
        QTest::newRow("middle") << "bytes=100-199" << 206 << "bytes 100-199/";
        QTest::newRow("open end") << "bytes=1000-" << 206 << "bytes 1000-";
        QTest::newRow("suffix") << "bytes=-500" << 206 << "bytes ";
        QTest::newRow("past the end") << "bytes=999999999-" << 416 << "bytes */";
    }
    void rangesAreServed()
    {
        QFETCH(QString, range);
        QFETCH(int, status);
        QFETCH(QString, contentRange);
        auto headers = headersOf(qualities[1]);
        // The whole file must be fetched before Range joins the headers, or the body to compare
        // with would be partial too.
        const auto whole = client->Get(pathOf(urlOf(qualities[1])), headers);
        headers.emplace("Range", range.toStdString());
        const auto res = client->Get(pathOf(urlOf(qualities[1])), headers);
        QVERIFY(res);
        QCOMPARE(res->status, status);
        QVERIFY(QString::fromStdString(res->get_header_value("Content-Range")).startsWith(contentRange));
        // Both ends of a byte range are inclusive, so 100-199 is 100 bytes from offset 100.
        if (range == "bytes=100-199")
            QCOMPARE(res->body, whole->body.substr(100, 100));
        // A suffix range counts from the end: for a body of 120000 bytes it starts at 119500.
        if (range == "bytes=-500")
            QCOMPARE(res->body, whole->body.substr(whole->body.size() - 500));
    }

    void picturesArePublicAndMissingOnesAreReal404s()
    {
        const Json detail = lib.call(service, "catalog.get_video_detail", Json{{"id", "1001"}})["data"];
        // No headers are sent here, unlike for the media.
        auto res = client->Get(pathOf(detail.value("pic", "")));
        QVERIFY(res);
        QCOMPARE(res->status, 200);
        QCOMPARE(res->get_header_value("Content-Type"), "image/jpeg");
        QCOMPARE(res->body.substr(0, 2), std::string("\xFF\xD8"));
        // This video has a picture address in the catalogue, but the server has to answer 404 for
        // it.
        const Json missing = lib.call(service, "catalog.get_video_detail", Json{{"id", "3006"}})["data"];
        QCOMPARE(client->Get(pathOf(missing.value("pic", "")))->status, 404);
        QCOMPARE(client->Get("/img/poster/../../devservice-catalog/videos.json")->status, 404);
        QCOMPARE(client->Get("/img/nothing.png")->status, 404);
    }

    void addressesCanAskForFailuresAndCuts()
    {
        const auto headers = headersOf(qualities[1]);
        const std::string mp4 = pathOf(urlOf(qualities[1]));
        // The switches are appended with "&", which relies on the play address already having a
        // query. The valid headers show that the 503 comes from the switch and not from the guard.
        QCOMPARE(client->Get(mp4 + "&fail=503", headers)->status, 503);
        const auto cut = client->Get(mp4 + "&cut_after=4096", headers);
        // Depending on how the client sees the break, there is either no result or a short body.
        // Both count as a cut.
        QVERIFY(!cut || cut->body.size() <= 4096); // the connection drops mid-body
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(client->Get(mp4 + "&stall_ms=150", headers)->status, 200);
        // The stall is 150 ms. The bound is 10 ms lower to allow for timer rounding.
        QVERIFY(timer.elapsed() >= 140);
    }

    void journalHasTheHttpRequestsWithoutTheToken()
    {
        QFile file(dir.filePath("journal.jsonl"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        int forbidden = 0, served = 0, notFound = 0;
        const QByteArray all = file.readAll();
        for (const QByteArray &line : all.split('\n')) {
            // A newline at the end of the file gives an empty last piece when split.
            if (line.isEmpty())
                continue;
            const Json j = Json::parse(line.toStdString());
            // Entries without "http" do not describe HTTP requests and are left out of the counts.
            if (!j.contains("http"))
                continue;
            QVERIFY(j.contains("t_ms"));
            const std::string request = j["http"].get<std::string>();
            QVERIFY(request.rfind("GET /", 0) == 0);
            QVERIFY2(request.find('?') == std::string::npos, request.c_str()); // the path only, never the query
            const int status = j["status"].get<int>();
            // Each comparison adds 0 or 1. A 416 or 503 adds to none of the three counters.
            forbidden += status == 403;
            notFound += status == 404;
            served += status == 200 || status == 206;
            if (j["headers"].contains("X-Tavik-Token")) {
                const std::string token = j["headers"]["X-Tavik-Token"].get<std::string>();
                QVERIFY(token == "<valid>" || token == "<invalid>");
            }
        }
        QVERIFY(forbidden >= 4);
        QVERIFY(notFound >= 3);
        QVERIFY(served >= 6);
        const std::string token = headersOf(qualities[1]).find("X-Tavik-Token")->second;
        // This searches the raw bytes of the whole file, so the token may not turn up in the
        // skipped entries either.
        QVERIFY(all.indexOf(QByteArray::fromStdString(token)) < 0);
    }
};

QTEST_GUILESS_MAIN(TestDevServiceHttp)
#include "tst_devservice_http.moc"
