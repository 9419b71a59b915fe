// The updater's pure rules: feed addresses, versions, the feed's fields,
// installer names, signer names and the progress text.
#include "FeedParser.h"
#include "FeedUrls.h"
#include "InstallerDownload.h"
#include "InstallerSignature.h"
#include "UpdateFormat.h"
#include "UpdateInfo.h"
#include "error/AppError.h"

#include <QtTest>

using namespace tavik;

// Checks the updater's text rules one function at a time, with no server and nothing written to
// disk. Most tests come in pairs: a slot ending in _data fills a table, and Qt runs the slot of
// the same name once per row, where QFETCH reads the columns by name. A renamed column must
// therefore change in both halves. Refusals arrive as thrown AppError objects, whose messages are
// compared word for word. No test leaves state for another, so rows can be added or reordered
// freely.
class TestUpdateLogic : public QObject {
    Q_OBJECT

private slots:
    void normalizeFeed_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("no path") << "https://u.test" << "https://u.test/latest.yml";
        // A last segment that is not a .yml or .yaml file is replaced by latest.yml and its query
        // dropped, so feed.json?x=1 turns into latest.yml. A real YAML name keeps both its
        // spelling and its query.
        QTest::newRow("folder with slash") << "https://u.test/updates/" << "https://u.test/updates/latest.yml";
        QTest::newRow("file and query") << "https://u.test/updates/feed.json?x=1" << "https://u.test/updates/latest.yml";
        QTest::newRow("LATEST.YML kept") << "https://u.test/a/LATEST.YML?v=2" << "https://u.test/a/LATEST.YML?v=2";
        QTest::newRow("yaml kept") << "https://u.test/b/stable.yaml" << "https://u.test/b/stable.yaml";
        // User and port survive, while doubled slashes collapse: //x// becomes /x/ before
        // latest.yml is added.
        QTest::newRow("port and user") << "https://me@u.test:8443//x//" << "https://me@u.test:8443/x/latest.yml";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("no scheme") << "u.test/latest.yml" << "";
        QTest::newRow("no host") << "file:///tmp/latest.yml" << "";
    }
    void normalizeFeed()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(normalizeFeedUrl(in), out);
    }

    void resolveFeed()
    {
        // The blank feed_url must not count as an address. The lookup goes on to latest_yml, and
        // that value is normalized too, which is how /pc/ gains its file name.
        const Json reply = Json::parse("{\"code\": 0, \"data\": {\"feed_url\": \" \", \"latest_yml\": \"https://u.test/pc/\"}}");
        QCOMPARE(resolveFeedUrl(QString(), reply), QStringLiteral("https://u.test/pc/latest.yml"));
        // A given address wins over whatever the service replied.
        QCOMPARE(resolveFeedUrl(QStringLiteral("https://b.test/x.yml"), reply), QStringLiteral("https://b.test/x.yml"));
        try {
            // QFAIL returns from the test, so it is reached only if the call did not throw.
            resolveFeedUrl(QString(), Json::object());
            QFAIL("no address must fail");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("更新源地址未配置"));
            QCOMPARE(*error.detail(), QStringLiteral("pc/update 未返回 update_feed_url/latest_yml/url"));
        }
        try {
            // A malformed address has its own message, which keeps it apart from a missing one.
            resolveFeedUrl(QStringLiteral("not a url"), Json::object());
            QFAIL("a bad built-in address must fail");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("更新源地址非法"));
        }
    }

    void newer_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("newer");
        // Pieces compare as numbers: as text, "10" would sort before "9" and the update would be
        // missed.
        QTest::newRow("10 > 9") << "1.2.10" << "1.2.9" << true;
        QTest::newRow("build 6 > 5") << "1.2.9+6" << "1.2.9+5" << true;
        // The build number after the plus sign breaks ties, and a version without one ranks below
        // the same version with build 5.
        QTest::newRow("no build < build 5") << "1.2.9" << "1.2.9+5" << false;
        QTest::newRow("1.3 > 1.2.9") << "1.3" << "1.2.9" << true;
        // Missing pieces count as zero, so 1.2 and 1.2.0 are equal and no update is offered.
        QTest::newRow("1.2 == 1.2.0") << "1.2" << "1.2.0" << false;
        // The piece "v2" is not a number and counts as 0, which makes this 0.0 against 1.0.
        QTest::newRow("v2.0 counts as 0") << "v2.0" << "1.0" << false;
        QTest::newRow("empty feed") << "  " << "0.0.0" << false;
        QTest::newRow("same") << "1.4.2+35" << "1.4.2+35" << false;
        // 0x10 is read as 16, which beats 15. Read as 0, the row would turn false.
        QTest::newRow("hex piece") << "1.0x10" << "1.15" << true;
        QTest::newRow("older") << "1.1" << "1.2" << false;
        // A piece too large for the integer type becomes 0, giving 1.0 against 1.1. Clamping it to
        // the largest value would wrongly offer an update.
        QTest::newRow("overflowing piece is 0") << "1.99999999999999999999" << "1.1" << false;
    }
    void newer()
    {
        QFETCH(QString, feed);
        QFETCH(QString, running);
        QFETCH(bool, newer);
        QCOMPARE(isUpdateNewer(feed, running), newer);
    }

    void feedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("version");
        // Read as a YAML number, 1.10 would become 1.1, an older version, so the scalar has to
        // stay text.
        QTest::newRow("yaml 1.10 stays text") << "version: 1.10\npath: a.exe\n" << "1.10";
        QTest::newRow("json") << "{\"version\": \"2.0.1\"}" << "2.0.1";
        QTest::newRow("json number") << "{\"version\": 3}" << "3";
        QTest::newRow("json array gives nothing") << "[1]" << "";
        // The brace is not closed, so this is neither valid JSON nor a valid YAML flow mapping.
        QTest::newRow("brace array gives nothing") << "{1: 2" << "";
        QTest::newRow("yaml list gives nothing") << "- a\n- b\n" << "";
        // The fields may sit inside a data object, and blanks kept by the quotes are trimmed from
        // the version.
        QTest::newRow("data object") << "data:\n  version: ' 1.5 '\n" << "1.5";
    }
    void feedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, version);
        QString got;
        try {
            got = parseUpdateInfo(QStringLiteral("https://u.test/latest.yml"), parseFeedText(text)).version;
        } catch (const AppError &) {
            // A refused feed and one without a version end up the same here, so the rows do not
            // tell which of the two happened.
            got.clear();
        }
        QCOMPARE(got, version);
    }

    void blankFeedText()
    {
        try {
            parseFeedText(QStringLiteral(" \n "));
            QFAIL("a blank feed must fail");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("更新源内容为空"));
        }
    }

    void updateInfo_data()
    {
        QTest::addColumn<QString>("yaml");
        QTest::addColumn<QString>("downloadUrl");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("sha512");
        QTest::addColumn<QString>("notes");
        // The first files entry wins over the root: the address and AAA= come from it, not x.exe
        // and BBB=. Its relative name is resolved beside the feed, under /pc/, with the spaces
        // encoded.
        QTest::newRow("electron style") << "version: 1.4.3\nfiles:\n  - url: Tavik Setup 1.4.3.exe\n    sha512: AAA=\n    size: 1234\npath: x.exe\nsha512: BBB=\nreleaseNotes: 修复\n"
            << "https://u.test/pc/Tavik%20Setup%201.4.3.exe" << qint64(1234) << "AAA=" << "修复";
        // Without a files list the root fields are used. A path with a leading slash starts at the
        // host, so /pc/ drops out, and 99.9 is cut to 99 rather than rounded.
        QTest::newRow("root fields") << "version: 1.5\npath: /dl/t.exe\nsize: 99.9\nsha512: CCC=\nnotes: n\n"
            << "https://u.test/dl/t.exe" << qint64(99) << "CCC=" << "n";
        // The percent sign before "zz" starts no valid escape and is itself encoded as %25. A
        // quoted size is still read as a number.
        QTest::newRow("absolute with lone percent") << "version: 1\nurl: https://cdn.test/a%zz b.exe\nsize: '12'\n"
            << "https://cdn.test/a%25zz%20b.exe" << qint64(12) << "" << "";
        // An unreadable size is treated as absent and does not fail the whole feed; the test turns
        // absent into -1.
        QTest::newRow("no size") << "version: 1\nsize: many\n" << "" << qint64(-1) << "" << "";
    }
    void updateInfo()
    {
        QFETCH(QString, yaml);
        QFETCH(QString, downloadUrl);
        QFETCH(qint64, size);
        QFETCH(QString, sha512);
        QFETCH(QString, notes);
        const UpdateInfo info = parseUpdateInfo(QStringLiteral("https://u.test/pc/latest.yml"), parseFeedText(yaml));
        QCOMPARE(info.downloadUrl, downloadUrl);
        QCOMPARE(info.size.value_or(-1), size);
        QCOMPARE(info.sha512, sha512);
        QCOMPARE(info.releaseNotes, notes);
        // Parsing does not fill in the running version.
        QCOMPARE(info.currentVersion, QStringLiteral("0.0.0"));
    }

    void releaseNotesOverride()
    {
        UpdateInfo info;
        info.releaseNotes = QStringLiteral("feed");
        // Blank notes from the service must not wipe out those of the feed.
        QCOMPARE(info.withReleaseNotes(QStringLiteral("  ")).releaseNotes, QStringLiteral("feed"));
        QCOMPARE(info.withReleaseNotes(QStringLiteral(" svc ")).releaseNotes, QStringLiteral("svc"));
    }

    // The last segment of the address is decoded and must end up as one plain file name. Names
    // that cannot be repaired give way to tavik-update-, the version and .exe.
    void fileName_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("name");
        QTest::newRow("last segment") << "https://d.test/a/Tavik-1.2.exe" << "1.2" << "Tavik-1.2.exe";
        QTest::newRow("trailing slash") << "https://d.test/a/" << "1.2" << "tavik-update-1.2.exe";
        QTest::newRow("no path") << "https://d.test" << "1.2" << "tavik-update-1.2.exe";
        // The version comes from the feed as well, so it is cleaned the same way: 1:2/3 becomes
        // 1_2_3.
        QTest::newRow("version with colon and slash") << "https://d.test/" << "1:2/3" << "tavik-update-1_2_3.exe";
        QTest::newRow("percent decoded") << "https://d.test/Tavik%20Setup.exe" << "1" << "Tavik Setup.exe";
        // The segment is split off before decoding. The decoded slash then becomes an underscore
        // instead of starting a new folder level.
        QTest::newRow("escaped slash") << "https://d.test/a%2Fb.exe" << "1" << "a_b.exe";
        QTest::newRow("escaped backslash up") << "https://d.test/..%5C..%5Cx.exe" << "1" << ".._.._x.exe";
        QTest::newRow("dot dot") << "https://d.test/a/%2E%2E" << "1" << "tavik-update-1.exe";
        QTest::newRow("control character") << "https://d.test/a%0Ab.exe" << "1" << "tavik-update-1.exe";
        QTest::newRow("trailing dot") << "https://d.test/setup.exe." << "1" << "tavik-update-1.exe";
        // Trimming comes before the control character test; otherwise the tab would force the
        // fallback name, as the line feed does above.
        QTest::newRow("blanks trimmed") << "https://d.test/setup.exe%20%09" << "1" << "setup.exe";
        // After trimming, "setup ." still ends in a dot, which Windows would drop from the name.
        QTest::newRow("dot after blank") << "https://d.test/setup%20.%20" << "1" << "tavik-update-1.exe";
        // CON and LPT1 are device names on Windows, in either case and even with an extension.
        QTest::newRow("reserved name") << "https://d.test/CON.exe" << "1" << "tavik-update-1.exe";
        QTest::newRow("reserved lower") << "https://d.test/lpt1" << "1" << "tavik-update-1.exe";
        QTest::newRow("forbidden characters") << "https://d.test/a%3Ab%2Ac%3F%22%3C%3E%7C.exe" << "1" << "a_b_c_____.exe";
        QTest::newRow("no address") << "" << "2.0" << "tavik-update-2.0.exe";
    }
    void fileName()
    {
        QFETCH(QString, url);
        QFETCH(QString, version);
        QFETCH(QString, name);
        UpdateInfo info;
        info.downloadUrl = url;
        info.version = version;
        QCOMPARE(installerFileName(info), name);
    }

    void commonName_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("cn");
        QTest::newRow("plain") << "CN=Tavik Software, O=Tavik, C=CN" << "Tavik Software";
        QTest::newRow("quoted comma") << "CN=\"Tavik, Inc.\", O=X" << "Tavik, Inc.";
        // The key matches in any case, blanks around it are ignored, and a semicolon separates
        // fields just as a comma does.
        QTest::newRow("lower key") << "O=X, cn = Tavik ;C=CN" << "Tavik";
        // A backslash keeps the comma inside the value, as quotes do.
        QTest::newRow("escaped comma") << "CN=A\\, B, O=X" << "A, B";
        QTest::newRow("first wins") << "CN=One, CN=Two" << "One";
        QTest::newRow("at the end") << "O=X, CN=Last" << "Last";
        QTest::newRow("none") << "O=X, C=CN" << "";
        QTest::newRow("blank") << "  " << "";
        QTest::newRow("semicolon in quotes") << "CN=\"a;b\"" << "a;b";
    }
    void commonName()
    {
        QFETCH(QString, subject);
        QFETCH(QString, cn);
        QCOMPARE(signerCommonName(subject), cn);
    }

    void signatureOutput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("subject");
        QTest::newRow("both, CRLF") << "STATUS=Valid\r\nSUBJECT=CN=Tavik, O=T\r\n" << "Valid" << "CN=Tavik, O=T";
        // A lone carriage return ends a line too, and a later STATUS replaces an earlier one.
        QTest::newRow("later wins, CR") << "STATUS=NotSigned\rSTATUS= HashMismatch \r" << "HashMismatch" << "";
        QTest::newRow("indented lines") << "  STATUS=Valid  \n  SUBJECT= CN=A \n" << "Valid" << "CN=A";
        QTest::newRow("prefix is case-sensitive") << "status=Valid\nSubject=CN=A" << "" << "";
        QTest::newRow("nothing") << "" << "" << "";
    }
    void signatureOutput()
    {
        QFETCH(QString, text);
        QFETCH(QString, status);
        QFETCH(QString, subject);
        const SignatureCheckResult result = parseSignatureOutput(text);
        QCOMPARE(result.status, status);
        QCOMPARE(result.subject, subject);
    }

    void progress_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total"); // -1: none
        QTest::addColumn<QString>("text");
        const qint64 mib = 1048576;
        QTest::newRow("0 of 10") << qint64(0) << 10 * mib << "已下载 0.00 MB / 10.0 MB (0%)";
        // Sizes show three significant digits: 5.50, 10.0, 150.
        QTest::newRow("5.5 of 10") << qint64(5.5 * mib) << 10 * mib << "已下载 5.50 MB / 10.0 MB (55%)";
        QTest::newRow("150 MiB") << 150 * mib << qint64(-1) << "已下载 150 MB";
        QTest::newRow("1 MiB") << mib << qint64(-1) << "已下载 1.00 MB";
        // When more arrives than announced, the total is raised to match, so the percentage stops
        // at 100.
        QTest::newRow("over the total") << 12 * mib << 10 * mib << "已下载 12.0 MB / 12.0 MB (100%)";
        QTest::newRow("negative") << qint64(-5) << qint64(0) << "已下载 0.00 MB";
        // The size rounds to 1.00 but the percentage is cut: 99.9 gives 99, so 100% does not show
        // before the last byte.
        QTest::newRow("rounds down") << qint64(mib * 0.999) << mib << "已下载 1.00 MB / 1.00 MB (99%)";
    }
    void progress()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        // Only negative totals become "none"; the 0 in the "negative" row reaches the formatter as
        // a real value.
        QCOMPARE(formatDownloadProgress(received, total < 0 ? std::nullopt : std::optional<qint64>(total)), text);
    }
};

QTEST_GUILESS_MAIN(TestUpdateLogic)
#include "tst_update_logic.moc"
