/*
 * Table-driven checks of the verdict on whether a system's version text needs compatibility
 * decoding, the decision taken from cached values when a player is set up, and the string keys
 * made from a play request. Each slot ending in _data fills a table, and Qt Test then runs the
 * slot of the same name once per row. The one exception to fixed input is linuxNeverAsks(), which
 * takes the text of the running system and therefore passes on Linux alone.
 */
#include "platform/OsVersion.h"
#include "playback/session/CompatibilityDecoding.h"
#include "playback/session/PlayRequest.h"

#include <QtTest>

using namespace tavik;

// Qt Test keeps column values by their meta type, so the optionals are declared here for
// addColumn() and QFETCH.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<tavik::VideoDecodeMode>)

class TestCompatibilityDecoding : public QObject {
    Q_OBJECT
private slots:
    // The rows pin the boundary: a major below 10 needs it, and so does 10.0 with a build from 1
    // to 17133. A text without three numbers in a row gives false.
    void versionTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("needed");
        QTest::newRow("windows 8.1") << "Microsoft Windows [Version 6.3.9600]" << true;
        QTest::newRow("windows 7") << "6.1.7601" << true;
        QTest::newRow("1709") << "Windows 10 Pro 10.0.16299" << true;
        QTest::newRow("last old build") << "10.0.17133" << true;
        QTest::newRow("first build") << "10.0.1" << true;
        QTest::newRow("1803") << "Windows 10 Pro 10.0.17134" << false;
        QTest::newRow("windows 11") << "Windows 11 Home 10.0.22631" << false;
        // Build 0 lies outside the old range although it is below 17134; the row above it with
        // build 1 is the lowest that counts.
        QTest::newRow("build 0") << "10.0.0" << false;
        QTest::newRow("minor above 0") << "10.1.100" << false;
        QTest::newRow("major 11") << "11.0.100" << false;
        QTest::newRow("no triple") << "Windows 10 Pro" << false;
        QTest::newRow("only a pair") << "10.0" << false;
        QTest::newRow("empty") << "" << false;
        // With several triples in a text the last decides: 6.3.9600 followed by 10.0.22631 is
        // judged as build 22631, and the reverse order as major 6.
        QTest::newRow("last triple counts, new") << "6.3.9600 then 10.0.22631" << false;
        QTest::newRow("last triple counts, old") << "10.0.22631 then 6.3.9600" << true;
        // An overlong run is no number: major 0, below 10.
        QTest::newRow("unparsable major") << "99999999999.0.1" << true;
        // The overlong build gives the same result as build 0, so an unreadable number errs
        // towards true in the major and towards false in the build.
        QTest::newRow("unparsable build") << "10.0.99999999999" << false;
    }
    void versionTable()
    {
        QFETCH(QString, text);
        QFETCH(bool, needed);
        QCOMPARE(needsCompatibilityDecoding(text), needed);
    }

    // The call without an argument has to agree with the one that is handed the system's text.
    void linuxNeverAsks()
    {
        const QString text = platform::osVersionText();
        QVERIFY(text.startsWith(QStringLiteral("Linux")));
        QVERIFY(!needsCompatibilityDecoding(text));
        QVERIFY(!needsCompatibilityDecoding());
    }

    // Any one of three things is enough for true: a cached flag that is set, the cached mode Cpu,
    // or an old system. A cached false does not outweigh the other two, and the mode Gpu does not
    // outweigh an old system.
    void setUpDecision_data()
    {
        QTest::addColumn<std::optional<bool>>("cachedFlag");
        QTest::addColumn<std::optional<VideoDecodeMode>>("cachedMode");
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("expected");
        const std::optional<bool> none;
        const std::optional<VideoDecodeMode> noMode;
        QTest::newRow("first player, new system") << none << noMode << false << false;
        QTest::newRow("first player, old system") << none << noMode << true << true;
        QTest::newRow("persisted flag") << std::optional<bool>(true) << std::optional(VideoDecodeMode::Auto) << false
                                        << true;
        QTest::newRow("cpu mode") << std::optional<bool>(false) << std::optional(VideoDecodeMode::Cpu) << false
                                  << true;
        QTest::newRow("cpu mode alone") << none << std::optional(VideoDecodeMode::Cpu) << false << true;
        QTest::newRow("gpu mode, new system") << std::optional<bool>(false) << std::optional(VideoDecodeMode::Gpu)
                                              << false << false;
        QTest::newRow("gpu mode, old system") << std::optional<bool>(false) << std::optional(VideoDecodeMode::Gpu)
                                              << true << true;
    }
    void setUpDecision()
    {
        QFETCH(std::optional<bool>, cachedFlag);
        QFETCH(std::optional<VideoDecodeMode>, cachedMode);
        QFETCH(bool, system);
        QFETCH(bool, expected);
        // The system's verdict goes in as a callable. Only the result is compared, not whether or
        // how often the callable runs.
        QCOMPARE(compatibilityAtSetUp(cachedFlag, cachedMode, [system] { return system; }), expected);
    }

    // The request key joins the three fields with "|" exactly as they are. The probe key is
    // "video:" with the trimmed id, or "playback:" with the whole request key when nothing is left
    // of the id after trimming.
    void requestKeys_data()
    {
        QTest::addColumn<QString>("videoId");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("requestKey");
        QTest::addColumn<QString>("probeKey");
        QTest::newRow("plain") << "v42" << "line1" << "第12集" << "v42|line1|第12集" << "video:v42";
        // The spaces stay in the request key, so " v42 " and "v42" are different requests but
        // share one probe key.
        QTest::newRow("untrimmed key, trimmed probe") << " v42 " << " a" << "b " << " v42 | a|b " << "video:v42";
        QTest::newRow("blank video id") << "  " << "line1" << "第1集" << "  |line1|第1集"
                                        << "playback:  |line1|第1集";
        QTest::newRow("empty") << "" << "" << "" << "||" << "playback:||";
    }
    void requestKeys()
    {
        QFETCH(QString, videoId);
        QFETCH(QString, line);
        QFETCH(QString, part);
        QFETCH(QString, requestKey);
        QFETCH(QString, probeKey);
        PlayRequest request;
        request.videoId = videoId;
        request.line = line;
        request.part = part;
        QCOMPARE(playRequestKey(request), requestKey);
        QCOMPARE(probeKeyOf(request), probeKey);
        // The number passed in ends up in the suffix, which keeps the keys of successive reopens
        // of one request apart.
        QCOMPARE(reopenPendingKey(request, 3), requestKey + QStringLiteral("|reopen-pending-3"));
    }

    // Without a request there is no request key, but the probe key still has a fixed value, and
    // the reopen key builds on that instead.
    void noRequestKeys()
    {
        QCOMPARE(playRequestKey(std::optional<PlayRequest>()), std::nullopt);
        QCOMPARE(probeKeyOf(std::nullopt), QStringLiteral("probe-default"));
        QCOMPARE(reopenPendingKey(std::nullopt, 1), QStringLiteral("probe-default|reopen-pending-1"));
    }
};

QTEST_GUILESS_MAIN(TestCompatibilityDecoding)
#include "tst_compatibility_decoding.moc"
