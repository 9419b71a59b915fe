#include "error/AppError.h"
#include "playback/log/UrlRedaction.h"

#include <QtTest>
#include <stdexcept>

using namespace tavik;

class TestUrlRedaction : public QObject {
    Q_OBJECT
private slots:
    void redactUrlTable_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("user, password, port, query, fragment")
            << "https://user:secret@cdn.example.com:8443/v/a.m3u8?sign=abc&t=1#frag"
            << "https://cdn.example.com:8443/v/a.m3u8?<redacted>#<redacted>";
        QTest::newRow("user info only") << "http://bob@media.example.com/v.mp4"
                                        << "http://media.example.com/v.mp4";
        QTest::newRow("plain address unchanged") << "https://media.example.com/a/b.mp4"
                                                 << "https://media.example.com/a/b.mp4";
        QTest::newRow("trimmed") << "  https://h.example/p?x=1  " << "https://h.example/p?<redacted>";
        QTest::newRow("empty") << "   " << "";
        QTest::newRow("query without path") << "http://h.example?token=1" << "http://h.example?<redacted>";
        QTest::newRow("fragment holding a question mark")
            << "http://h.example/p#frag?x" << "http://h.example/p#<redacted>";
        QTest::newRow("capital scheme, standard form") << "HTTPS://Media.Example.com/P?k=1"
                                                       << "https://media.example.com/P?<redacted>";
        QTest::newRow("protocol-relative") << "//h.example/p?q#f" << "//h.example/p?<redacted>#<redacted>";
        QTest::newRow("ipv6 host") << "http://[::1]:8080/v?k" << "http://[::1]:8080/v?<redacted>";
        QTest::newRow("bare path with query and fragment") << "/videos/a.mp4?sig=1#t=5"
                                                           << "/videos/a.mp4?<redacted>#<redacted>";
        QTest::newRow("bare path whose fragment holds ?") << "/videos/a.mp4#t?sig=1"
                                                          << "/videos/a.mp4?<redacted>#<redacted>";
        QTest::newRow("bare path untouched") << "/videos/a.mp4" << "/videos/a.mp4";
        QTest::newRow("unparsable keeps text before query")
            << "http://h.example/a b.mp4?sig=1" << "http://h.example/a b.mp4?<redacted>";
        QTest::newRow("unparsable drops user info")
            << "http://u:pw@h.example:bad/p?sig=1" << "http://h.example:bad/p?<redacted>";
        QTest::newRow("unparsable without query keeps text but not user info")
            << "http://u:pw@h.example/a b" << "http://h.example/a b";
    }
    void redactUrlTable()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(redactUrl(input), expected);
        // Redacting twice changes nothing more.
        QCOMPARE(redactUrl(redactUrl(input)), expected);
    }

    void redactUrlsInTextTable_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two addresses")
            << "open http://a.example/x?k=1 then https://b.example/y#z done"
            << "open http://a.example/x?<redacted> then https://b.example/y#<redacted> done";
        QTest::newRow("quoted in JSON keeps the closing quote")
            << R"({"url":"https://a.example/v.m3u8?sign=s3cr3t","code":403})"
            << R"({"url":"https://a.example/v.m3u8?<redacted>","code":403})";
        QTest::newRow("single quote and angle brackets")
            << "'http://a.example/?k' <http://b.example/?k>"
            << "'http://a.example/?<redacted>' <http://b.example/?<redacted>>";
        QTest::newRow("capital scheme untouched") << "HTTP://a.example/x?k=1" << "HTTP://a.example/x?k=1";
        QTest::newRow("other scheme untouched") << "rtmp://a.example/x?k=1" << "rtmp://a.example/x?k=1";
        QTest::newRow("glued to a word") << "url=https://a.example/x?k=1" << "url=https://a.example/x?<redacted>";
        QTest::newRow("scheme alone") << "see http:// and more" << "see http:// and more";
        QTest::newRow("no address") << "播放失败" << "播放失败";
        QTest::newRow("already redacted stays")
            << "https://a.example/p?<redacted>#<redacted> and http://u:p@b.example/q#<redacted>"
            << "https://a.example/p?<redacted>#<redacted> and http://b.example/q#<redacted>";
        QTest::newRow("ends at a newline") << "mpv[ffmpeg] http://a.example/p?x\nnext"
                                           << "mpv[ffmpeg] http://a.example/p?<redacted>\nnext";
    }
    void redactUrlsInTextTable()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(redactUrlsInText(input), expected);
    }

    // A long signed address must not exhaust the stack or take long.
    void longAddress()
    {
        const QString address = "https://a.example/v.m3u8?sig=" + QString(2'000'000, QLatin1Char('a'));
        QCOMPARE(redactUrlsInText("x " + address + " y"), QStringLiteral("x https://a.example/v.m3u8?<redacted> y"));
    }

    void errorTexts()
    {
        const AppError error("播放失败", QStringLiteral("video.open: https://a.example/v?token=t"));
        QCOMPARE(redactedErrorText(error), QStringLiteral("播放失败: video.open: https://a.example/v?<redacted>"));
        const std::runtime_error plain("GET http://u:p@h.example/x#f failed");
        QCOMPARE(redactedErrorText(plain), QStringLiteral("GET http://h.example/x#<redacted> failed"));
        QCOMPARE(redactedErrorText(std::make_exception_ptr(error)), redactedErrorText(error));
        QCOMPARE(redactedErrorText(std::make_exception_ptr(42)), QStringLiteral("未知错误"));
    }
};

QTEST_GUILESS_MAIN(TestUrlRedaction)
#include "tst_url_redaction.moc"
