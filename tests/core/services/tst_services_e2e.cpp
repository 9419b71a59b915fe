// The facades through the real bridge against the stand-in service: a
// viewer browses, signs in, plays, comments and signs out.
#include "AwaitTask.h"
#include "StandInJournal.h"
#include "TempDataDir.h"
#include "bridge/BridgeClient.h"
#include "bridge/ServiceLibrary.h"
#include "services/AppService.h"
#include "services/AuthService.h"
#include "services/CatalogService.h"
#include "services/Membership.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;

namespace {

// The expected login payload at the end of viewerSession spells out this account and password
// again, so a change here must be made there too.
const QString kDemoAccount = QStringLiteral("demo@tavik.test");
const QString kDemoPassword = QStringLiteral("tavik-demo-2024");

} // namespace

// The slots share one client, one data folder and one journal: initTestCase sets them up,
// viewerSession uses them and cleanupTestCase takes the client down.
class TestServicesEndToEnd : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_data;
    QTemporaryDir m_work;
    QString m_journal;
    std::unique_ptr<BridgeClient> m_client;

    // Builds the function through which a facade sends its commands. The lambda holds a plain
    // pointer to the client, so it must not be called once m_client is reset; viewerSession keeps
    // its facades as locals, which are gone before cleanupTestCase runs.
    CommandTransport transport()
    {
        BridgeClient *client = m_client.get();
        return [client](QString command, Json payload, RequestToken token) {
            return client->requestOverBridge(std::move(command), std::move(payload), std::move(token));
        };
    }

private slots:
    // A skip here skips the whole test case and leaves m_data and m_client null, which the reset
    // in cleanupTestCase tolerates.
    void initTestCase()
    {
        QFile library(testBinDir() + QLatin1Char('/') + bridge::kServiceLibraryFileName);
        if (!library.exists())
            QSKIP("the stand-in service library is not built");
        m_data = std::make_unique<TempDataDir>();
        m_journal = m_work.filePath(QStringLiteral("journal.jsonl"));
        // Both variables are settled before the client exists, so the service finds them however
        // early it is loaded. Clearing the scenario keeps a value inherited from the shell from
        // changing the replies.
        qunsetenv("TAVIK_DEVSERVICE_SCENARIO");
        qputenv("TAVIK_DEVSERVICE_JOURNAL", m_journal.toUtf8());
        BridgeOptions options;
        options.library.directory = testBinDir();
        m_client = std::make_unique<BridgeClient>(options);
    }

    void cleanupTestCase()
    {
        // The client goes first, so the journal variable stays set for as long as the client
        // lives.
        m_client.reset();
        qunsetenv("TAVIK_DEVSERVICE_JOURNAL");
    }

    void viewerSession()
    {
        AppService app(transport());
        AuthService auth(transport());
        CatalogService catalog(transport());
        QSignalSpy changed(&auth, &AuthService::sessionChanged);

        // Browsing.
        const QList<Channel> channels = awaitTask(catalog.fetchChannels());
        QVERIFY(!channels.isEmpty());
        // Neighbours may share the same order value; only a step downwards fails.
        for (int i = 0; i < channels.size(); ++i) {
            QVERIFY(channels[i].id != 0);
            if (i > 0)
                QVERIFY(channels[i - 1].order <= channels[i].order);
        }
        const QList<VideoInfo> banners = awaitTask(catalog.fetchBanners(QStringLiteral("0")));
        QVERIFY(!banners.isEmpty());
        for (const VideoInfo &banner : banners)
            QVERIFY(!banner.id.isEmpty());
        VideoListQuery query;
        query.limit = 6;
        query.channel = channels.front().id;
        query.sort = QStringLiteral("default");
        const QList<VideoInfo> titles = awaitTask(catalog.fetchVideoList(query));
        QVERIFY(!titles.isEmpty());
        QVERIFY(titles.size() <= 6);
        // A search for nothing but blanks must come back as an empty list, not as an error or a
        // list of titles.
        QVERIFY(awaitTask(catalog.searchVideos(QStringLiteral("  "))).isEmpty());
        // The three checks that follow guard the later steps, which dereference detail and take
        // the front of its lines and parts without asking again.
        const std::optional<VideoInfo> detail = awaitTask(catalog.fetchVideoDetail(titles.front().id));
        QVERIFY(detail);
        QVERIFY(!detail->lines.isEmpty());
        QVERIFY(!detail->lines.front().parts.isEmpty());
        const HostConfig host = awaitTask(app.fetchHostConfig());
        QVERIFY(!host.language.isEmpty());

        // Signing in.
        const SessionPtr session = awaitTask(auth.submitPasswordLogin(kDemoAccount, kDemoPassword, true));
        QVERIFY(session->loggedIn);
        QCOMPARE(session->userId, QStringLiteral("10086"));
        QCOMPARE(auth.session(), session);
        // The signal count is cumulative over the session: 1 after signing in, 2 after the refresh
        // and 3 after signing out. A step that signals twice, or not at all, breaks the next
        // comparison.
        QCOMPARE(changed.size(), 1);
        QVERIFY(!session->vips.isEmpty());
        // A fixed moment is passed in place of the current time, so the outcome does not change
        // once the memberships in the reply run out.
        const QDateTime before2026(QDate(2025, 6, 1), QTime(12, 0));
        QVERIFY(hasActiveVipFor(*session, 3, before2026));   // "2026-12-31 23:59:59"
        QVERIFY(!hasActiveVipFor(*session, 1, before2026));  // expired at the start of 2024
        // The question is asked for one kind of membership at a time: the active kind 3 does not
        // stand in for the expired kind 1.
        QVERIFY(isSignedInWithoutVip(*session, 1, before2026));
        const SessionPtr refreshed = awaitTask(auth.refreshUserInfo());
        QVERIFY(refreshed->loggedIn);
        QCOMPARE(changed.size(), 2);

        // Watching and commenting.
        const QString play = detail->lines.front().play;
        const QString part = detail->lines.front().parts.front();
        const PlayInfo info = awaitTask(catalog.resolvePlay(detail->id, part, play));
        QVERIFY(!info.qualities.isEmpty());
        QVERIFY(!info.url.isEmpty());
        // The window runs from 0 to 60000 ms with its end left out, as the check on timeMs below
        // requires.
        const DanmakuCommentList danmaku = awaitTask(catalog.fetchInternalDanmaku(detail->id, play, part, 0, 60000));
        // The stand-in makes up at least 24 comments a minute of the clip.
        QVERIFY2(danmaku.size() >= 10, qPrintable(QString::number(danmaku.size())));
        // A set drops equal keys, so it ends up as large as the list only if no two comments share
        // a key.
        QSet<QString> keys;
        for (const DanmakuComment &c : danmaku) {
            QCOMPARE(c.source, QStringLiteral("internal"));
            QVERIFY(!c.text.isEmpty());
            QVERIFY(c.timeMs >= 0 && c.timeMs < 60000);
            keys.insert(c.key());
        }
        // Repeated entries of the reply come once.
        QCOMPARE(keys.size(), qsizetype(danmaku.size()));
        // The position is given here in seconds; the journal check below expects it as 42000 in
        // time_point.
        awaitTask(catalog.reportWatchProgress(detail->id, play, part, 42));
        awaitTask(catalog.setFavorite(true, detail->id));
        // Posted before the page is fetched, with blanks on both sides, so the fetched page can
        // show both the new comment and its trimming.
        awaitTask(catalog.postComment(QStringLiteral(" 好看 "), detail->id, QString()));
        const CommentPage comments = awaitTask(catalog.fetchComments(detail->id));
        QVERIFY(!comments.comments.isEmpty());
        // The posted comment comes first, trimmed.
        QCOMPARE(comments.comments.front().text, QStringLiteral("好看"));
        // The total may exceed what one page holds, but never fall short of it.
        QVERIFY(comments.total >= comments.comments.size());

        // Signing out.
        awaitTask(auth.endSession());
        QCOMPARE(auth.session(), emptySession());
        QCOMPARE(changed.size(), 3);

        // What the service received is exactly what the facades built.
        bool sawLogin = false;
        bool sawProgress = false;
        for (const Json &line : readStandInJournal<Json>(m_journal)) {
            if (!line.contains("request"))
                continue;
            // A journal line carries the request as a JSON string, so it needs a second parse of
            // its own.
            const Json request = Json::parse(line["request"].get<std::string>());
            if (request["command"] == "auth.login_password") {
                sawLogin = true;
                // Comparing the dumped text also catches an additional member or a changed value
                // type, which checks on single members would let through.
                QCOMPARE(request["payload"].dump(),
                         std::string(R"({"account":"demo@tavik.test","password":"tavik-demo-2024","remember":true})"));
            }
            if (request["command"] == "catalog.put_remote_history") {
                sawProgress = true;
                QCOMPARE(request["payload"]["time_point"].get<qint64>(), 42000);
            }
        }
        QVERIFY(sawLogin);
        QVERIFY(sawProgress);

        // Nothing secret reached the program's logs.
        const QByteArray appLog = m_data->read(QStringLiteral("app.log"));
        QVERIFY(!appLog.contains(kDemoPassword.toUtf8()));
        // An empty token has to be left out, because contains() is true for an empty array and the
        // check would then fail for no reason.
        if (!session->accessToken.isEmpty())
            QVERIFY(!appLog.contains(session->accessToken.toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TestServicesEndToEnd)
#include "tst_services_e2e.moc"
