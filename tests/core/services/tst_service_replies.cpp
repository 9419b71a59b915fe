// How the facades read the service's replies.
#include "Facades.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;

// Each test scripts what the service answers, calls the matching facade operation and checks the
// value or error it makes of the reply. Where a command has several scripted replies, they are
// used up in the order of the calls, so scripts and calls must be kept in step. The reply texts
// are JSON written with single quotes, which j() reads.
class TestServiceReplies : public QObject {
    Q_OBJECT

private slots:
    void bannersReadVidAndVname();
    void channelsAreFilteredAndSortedStably();
    void announcementsNeedTitleOrContent();
    void updateConfigIsAnObject();
    void hostConfigFallsBackToDefaults();
    void proxySaveReadsConfigMember();
    void vipPlansKeepStatusOne();
    void vipOrderIsUnwrapped();
    void orderStatusReadsAnyForm();
    void successTests_data();
    void successTests();
    void commentFailureDetailIsTheServiceMessage();
    void malformedReplies_data();
    void malformedReplies();
    void externalListsAreFiltered();
    void commentListsFromTheWorkersPassThrough();
    void detailAndOptionsNeedAnObject();
};

void TestServiceReplies::bannersReadVidAndVname()
{
    Facades f;
    // Of these six items three survive. "vid" and "vname" win over "id" and "name", a null counts
    // as missing and falls back to the other key, and items that are no objects or have no id are
    // dropped.
    f.recorder.reply("catalog.get_banners", j("{'data': ["
                                              "{'vid': '7', 'vname': '剧场版', 'id': 'x', 'name': 'n'},"
                                              "{'id': 8, 'name': '第二'},"
                                              "{'vid': null, 'vname': null, 'id': '9', 'name': '第三'},"
                                              "'text', 5,"
                                              "{'name': '没有编号'}]}"));
    const QList<VideoInfo> banners = awaitTask(f.catalog.fetchBanners(QStringLiteral("0")));
    QCOMPARE(banners.size(), 3);
    QCOMPARE(banners[0].id, QStringLiteral("7"));
    QCOMPARE(banners[0].name, QStringLiteral("剧场版"));
    QCOMPARE(banners[1].id, QStringLiteral("8"));
    QCOMPARE(banners[1].name, QStringLiteral("第二"));
    QCOMPARE(banners[2].id, QStringLiteral("9"));
    QCOMPARE(banners[2].name, QStringLiteral("第三"));
}

void TestServiceReplies::channelsAreFilteredAndSortedStably()
{
    // Enough channels that an unstable sort would reorder equal orders.
    Json list = Json::array();
    // (i * 7) % 3 equals i % 3, so the 60 channels fall into three groups of 20 with the orders 0,
    // 1 and 2.
    for (int i = 1; i <= 60; ++i)
        list.push_back(Json{{"id", i}, {"name", "频道" + std::to_string(i)}, {"oid", (i * 7) % 3}});
    // These two have no usable id. Their negative orders would put them at the very front if the
    // filter let them through, where the last check would notice them.
    list.push_back(j("{'id': 0, 'name': '无编号', 'oid': -5}"));
    list.push_back(j("{'name': '也无编号', 'oid': -4}"));
    list.push_back("不是对象");
    Facades f;
    f.recorder.reply("catalog.get_channels", Json{{"list", list}});

    const QList<Channel> channels = awaitTask(f.catalog.fetchChannels());
    QCOMPARE(channels.size(), 60);
    for (int k = 1; k < channels.size(); ++k) {
        const Channel &a = channels[k - 1];
        const Channel &b = channels[k];
        QVERIFY(a.order <= b.order);
        // Channels were added with rising ids, so within one order a stable sort must leave the
        // ids rising.
        if (a.order == b.order)
            QVERIFY2(a.id < b.id, qPrintable(QStringLiteral("%1 before %2").arg(a.id).arg(b.id)));
    }
    QCOMPARE(channels.front().id, 3); // the first of order 0
}

void TestServiceReplies::announcementsNeedTitleOrContent()
{
    Facades f;
    // The list is the whole reply here, without a wrapper. The second item uses "name" and "body"
    // in place of "title" and "content".
    f.recorder.reply("app.get_affiche", j("[{'title': ' 维护 ', 'content': ''},"
                                          "{'name': '', 'body': '<p>新番</p>'},"
                                          "{'title': '  ', 'content': ''}, 3]"));
    const QList<Announcement> list = awaitTask(f.app.fetchAnnouncements());
    // A blank title reads as "公告", so only items that are not objects drop out.
    QCOMPARE(list.size(), 3);
    // The blanks round the title are removed, while the empty name of the second item gives way to
    // the default title.
    QCOMPARE(list[0].title, QStringLiteral("维护"));
    QCOMPARE(list[1].title, QStringLiteral("公告"));
    QCOMPARE(list[1].content, QStringLiteral("<p>新番</p>"));
}

void TestServiceReplies::updateConfigIsAnObject()
{
    Facades f;
    f.recorder.reply("app.get_update", j("{'feed': 'https://example.com/latest.yml', 'n': 1}"));
    f.recorder.reply("app.get_update", j("['x']"));
    // The object comes back as it was sent, with its keys in the same order; nothing is picked out
    // or checked.
    QCOMPARE(awaitTask(f.app.fetchUpdateConfig()).dump(), "{\"feed\":\"https://example.com/latest.yml\",\"n\":1}");
    // A list in place of an object is no error and reads as an empty object.
    QCOMPARE(awaitTask(f.app.fetchUpdateConfig()), Json::object());
}

void TestServiceReplies::hostConfigFallsBackToDefaults()
{
    Facades f;
    // The object inside the list is not looked at: any reply that is not itself an object gives
    // the complete default configuration.
    f.recorder.reply("app.get_host_config", j("[{'api_host': 'h'}]"));
    f.recorder.reply("app.get_host_config", j("{'api_host': 'api.example.com', 'language': 'en', 'auto_update': null}"));
    const HostConfig fallback = awaitTask(f.app.fetchHostConfig());
    QCOMPARE(fallback, defaultHostConfig());
    QCOMPARE(fallback.language, QStringLiteral("zh-CN"));
    const HostConfig read = awaitTask(f.app.fetchHostConfig());
    QCOMPARE(read.apiHost, QStringLiteral("api.example.com"));
    QCOMPARE(read.language, QStringLiteral("en"));
    // A null switch reads as false and does not make the whole reply invalid.
    QCOMPARE(read.autoUpdate, false);
}

void TestServiceReplies::proxySaveReadsConfigMember()
{
    Facades f;
    // Three shapes of reply to the same command: the configuration under "config", the
    // configuration as the reply itself, and a plain text.
    f.recorder.reply("app.update_host_config",
                     j("{'ok': true, 'config': {'theme': 'dark', 'network_proxy': {'enabled': true, 'url': 'http://p:1',"
                       " 'effective_url': 'http://p:1'}}}"));
    f.recorder.reply("app.update_host_config", j("{'theme': 'light'}"));
    f.recorder.reply("app.update_host_config", j("'saved'"));
    const HostConfig fromConfig = awaitTask(f.app.saveProxyConfig(ProxyConfig{true, QStringLiteral("http://p:1"), {}}));
    QCOMPARE(fromConfig.theme, QStringLiteral("dark"));
    QCOMPARE(fromConfig.networkProxy.effectiveUrl, QStringLiteral("http://p:1"));
    QCOMPARE(awaitTask(f.app.saveProxyConfig(ProxyConfig{})).theme, QStringLiteral("light"));
    // After the text reply the caller gets the defaults and no error, so the returned
    // configuration need not be what was saved.
    QCOMPARE(awaitTask(f.app.saveProxyConfig(ProxyConfig{})), defaultHostConfig());
}

void TestServiceReplies::vipPlansKeepStatusOne()
{
    Facades f;
    // Two of five plans remain. The status must be 1, as a number or as text, and the id must not
    // be 0; the last plan gets its id from "vip_id".
    f.recorder.reply("user.vip", j("{'data': {'list': ["
                                   "{'id': 1, 'title': '月卡', 'status': 1},"
                                   "{'id': 2, 'title': '下架', 'status': 0},"
                                   "{'id': 3, 'title': '待定', 'status': 2},"
                                   "{'id': 0, 'title': '无编号', 'status': 1},"
                                   "{'vip_id': '4', 'title': '年卡', 'status': '1'}]}}"));
    const QList<VipPlan> plans = awaitTask(f.catalog.fetchVipPlans());
    QCOMPARE(plans.size(), 2);
    QCOMPARE(plans[0].title, QStringLiteral("月卡"));
    QCOMPARE(plans[1].id, 4);
}

void TestServiceReplies::vipOrderIsUnwrapped()
{
    Facades f;
    // The order sits two "data" levels deep. Its "pay_url" becomes the content of the QR code.
    f.recorder.reply("user.order_create",
                     j("{'code': 0, 'data': {'data': {'orderNo': 'N20240501', 'pay_url': 'weixin://pay/abc'}}}"));
    f.recorder.reply("user.order_create", j("{'code': 500, 'msg': '库存不足'}"));
    const PaymentOrder order = awaitTask(f.catalog.createVipOrder(3));
    QCOMPARE(order.orderNo, QStringLiteral("N20240501"));
    QCOMPARE(order.qrContent, QStringLiteral("weixin://pay/abc"));

    const std::optional<AppError> failure = failureOf(f.catalog.createVipOrder(3));
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("订单创建失败"));
    // The detail is the complete reply as compact JSON, with the Chinese text left readable and
    // not escaped.
    QCOMPARE(failure->detail(), QStringLiteral("{\"code\":500,\"msg\":\"库存不足\"}"));
}

void TestServiceReplies::orderStatusReadsAnyForm()
{
    Facades f;
    // Status queries go out under the same command as the creation of an order, so both take their
    // replies from one queue.
    f.recorder.reply("user.order_create", j("{'data': {'data': {'status': 'paid', 'msg': '已支付', 'poll_after_ms': 800}}}"));
    f.recorder.reply("user.order_create", j("false"));
    f.recorder.reply("user.order_create", j("{'code': 500}"));
    const OrderStatus paid = awaitTask(f.catalog.queryOrderStatus(QStringLiteral("N1")));
    QCOMPARE(paid.status, QStringLiteral("paid"));
    QCOMPARE(paid.message, QStringLiteral("已支付"));
    QCOMPARE(paid.pollAfterMs, 800);
    // Not a success test: any form is read, the default status "pending".
    QCOMPARE(awaitTask(f.catalog.queryOrderStatus(QStringLiteral("N1"))).status, QStringLiteral("pending"));
    // The same code 500 makes createVipOrder fail. Here it reads as "pending", so a status query
    // does not turn a refusal into an error.
    QCOMPARE(awaitTask(f.catalog.queryOrderStatus(QStringLiteral("N1"))).status, QStringLiteral("pending"));
}

using Change = std::function<QCoro::Task<>(Facades &)>;

// Each reply is JSON text that the test parses, so "null" is a JSON null and a text reply needs
// its own inner quotes. The command in a row must be the one its operation sends, otherwise the
// reply stays in the queue and the default is used.
void TestServiceReplies::successTests_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("message"); // empty: succeeds

    // operation: 0 collect, 1 remove, 2 comment, 3 report
    QTest::newRow("collect code 20000") << "video.collect" << "{\"code\":20000}" << 0 << "";
    QTest::newRow("collect code 500") << "video.collect" << "{\"code\":500,\"msg\":\"no\"}" << 0 << "收藏失败";
    // A null reply counts as success, whereas a bare false two rows further down is a refusal.
    QTest::newRow("collect empty reply") << "video.collect" << "null" << 0 << "";
    QTest::newRow("collect status collected") << "video.collect" << "{\"status\":\"Collected\"}" << 0 << "";
    QTest::newRow("remove false") << "video.collect" << "false" << 1 << "取消收藏失败";
    QTest::newRow("remove success false") << "video.collect" << "{\"success\":false}" << 1 << "取消收藏失败";
    // The code 0 alone is not enough: a failing status next to it still makes the operation fail.
    QTest::newRow("comment status fail") << "video.comment" << "{\"code\":0,\"status\":\"fail\"}" << 2 << "评论失败";
    QTest::newRow("comment ok") << "video.comment" << "{\"status\":\"ok\"}" << 2 << "";
    QTest::newRow("report refused") << "video.report" << "{\"code\":403}" << 3 << "反馈失败";
    QTest::newRow("report text") << "video.report" << "\"ok\"" << 3 << "";
}

void TestServiceReplies::successTests()
{
    QFETCH(QString, command);
    QFETCH(QString, reply);
    QFETCH(int, operation);
    QFETCH(QString, message);

    Facades f;
    const Json data = Json::parse(reply.toStdString());
    f.recorder.reply(command, data);
    const QString vid = QStringLiteral("42");
    std::optional<AppError> failure;
    // Cases 0 and 1 send the same command and differ only in the flag, which decides the error
    // message. The default branch is operation 3, the report.
    switch (operation) {
    case 0: failure = failureOf(f.catalog.setFavorite(true, vid)); break;
    case 1: failure = failureOf(f.catalog.setFavorite(false, vid)); break;
    case 2: failure = failureOf(f.catalog.postComment(QStringLiteral("text"), vid, {})); break;
    default:
        failure = failureOf(f.catalog.reportVideoProblem(QStringLiteral("text"), vid, QStringLiteral("p"),
                                                         QStringLiteral("l"), {}));
    }
    if (message.isEmpty()) {
        QVERIFY2(!failure, failure ? qPrintable(failure->toString()) : "");
        return;
    }
    QVERIFY(failure);
    QCOMPARE(failure->message(), message);
    // Comments are left out because their detail is the service's own message and not the whole
    // reply; commentFailureDetailIsTheServiceMessage checks it.
    if (operation != 2)
        QCOMPARE(failure->detail(), readText(data)); // the reply's text form
}

void TestServiceReplies::commentFailureDetailIsTheServiceMessage()
{
    Facades f;
    // A blank "message" is passed over and "msg" is used in its place.
    f.recorder.reply("video.comment", j("{'code': 500, 'message': '  ', 'msg': '评论太快了'}"));
    f.recorder.reply("video.comment", j("{'code': 500}"));
    f.recorder.reply("video.comment", j("false"));
    // Each call takes the next scripted reply, so the three checks must stay in this order. The
    // result is dereferenced directly, as every one of the replies is a failure.
    const auto post = [&f] { return failureOf(f.catalog.postComment(QStringLiteral("hi"), QStringLiteral("1"), {})); };
    QCOMPARE(post()->detail(), QStringLiteral("评论太快了"));
    // An object without any message gives an empty detail and not the JSON of the reply.
    QCOMPARE(post()->detail(), QString());
    // A reply that is no object has no message to look for, so its text form serves as the detail.
    QCOMPARE(post()->detail(), QStringLiteral("false"));
}

void TestServiceReplies::malformedReplies_data()
{
    // Operation 0 fetches a captcha, 1 creates a QR login and 2 asks for its status. Each has its
    // own message for a reply that is not an object.
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("message");

    QTest::newRow("captcha list") << 0 << "[]" << "图形验证码接口返回格式非法";
    QTest::newRow("captcha text") << 0 << "\"img\"" << "图形验证码接口返回格式非法";
    QTest::newRow("qr ticket null") << 1 << "null" << "二维码登录接口返回格式非法";
    QTest::newRow("qr status number") << 2 << "3" << "二维码登录轮询返回格式非法";
}

void TestServiceReplies::malformedReplies()
{
    QFETCH(int, operation);
    QFETCH(QString, reply);
    QFETCH(QString, message);

    Facades f;
    // Set as the default reply, so the rows need not name the command that each operation sends.
    f.recorder.setDefaultReply(Json::parse(reply.toStdString()));
    std::optional<AppError> failure;
    switch (operation) {
    case 0: failure = failureOf(f.auth.fetchCaptcha(QStringLiteral("register"))); break;
    case 1: failure = failureOf(f.auth.createQrLogin()); break;
    default: failure = failureOf(f.auth.checkQrLogin(QStringLiteral("s"))); break;
    }
    QVERIFY(failure);
    QCOMPARE(failure->message(), message);
    // Unlike a refused change, a reply of the wrong shape carries no detail, so the raw reply is
    // not passed on.
    QVERIFY(!failure->detail());
}

void TestServiceReplies::externalListsAreFiltered()
{
    Facades f;
    // Of the three entries in "animes" only the first has both an id above 0 and a title. "list"
    // is ignored when "animes" is there, so id 9 must not appear.
    f.recorder.reply("danmaku.search_external",
                     j("{'animes': [{'animeId': 5, 'animeTitle': '进击的巨人'}, {'animeId': 0, 'animeTitle': '零'},"
                       " {'animeId': 6, 'animeTitle': ''}], 'list': [{'animeId': 9, 'animeTitle': '不该读'}]}"));
    // A bare list is accepted as well as the wrapped form.
    f.recorder.reply("danmaku.search_external", j("[{'animeId': 7, 'animeTitle': '列表'}]"));
    f.recorder.reply("danmaku.get_external_episodes",
                     j("{'episodes': [{'episodeId': 11, 'episodeTitle': '第1话'}, {'episodeId': -1}]}"));
    const QList<ExternalAnime> found = awaitTask(f.catalog.searchExternalAnime(QStringLiteral("巨人")));
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].id, 5);
    const QList<ExternalAnime> fromList = awaitTask(f.catalog.searchExternalAnime(QStringLiteral("x")));
    QCOMPARE(fromList.size(), 1);
    QCOMPARE(fromList[0].title, QStringLiteral("列表"));
    const QList<ExternalEpisode> episodes = awaitTask(f.catalog.fetchExternalEpisodes(found[0]));
    // The episode with id -1 is dropped, which leaves episode 11.
    QCOMPARE(episodes.size(), 1);
    QCOMPARE(episodes[0].id, 11);
}

void TestServiceReplies::commentListsFromTheWorkersPassThrough()
{
    Facades f;
    // This comment is already in its final form and is scripted with replyComments, so the reply
    // carries a comment list and no JSON. The facade must hand it on without changing a field.
    const DanmakuComment ready(QStringLiteral("c1"), 1500, QStringLiteral("前方高能"), 0xFF0000, 1,
                               kDanmakuSourceInternal);
    f.recorder.replyComments("video.danmaku", {ready});
    // This reply is JSON and still has to be parsed. The first part of "p" is the time in seconds,
    // so 2.5 becomes 2500 ms below.
    f.recorder.reply("danmaku.get_external_comments", j("[{'cid': 9, 'p': '2.5,1,16777215', 'm': '好'}]"));
    const DanmakuCommentList internal = awaitTask(
        f.catalog.fetchInternalDanmaku(QStringLiteral("1"), QStringLiteral("l"), QStringLiteral("p"), 0, 60000));
    QCOMPARE(internal, DanmakuCommentList{ready});
    const DanmakuCommentList external = awaitTask(f.catalog.fetchExternalComments(ExternalEpisode{3, {}, {}}));
    QCOMPARE(external.size(), std::size_t(1));
    // Nothing in the JSON names a source; the comment is marked as external because of the
    // operation that read it.
    QCOMPARE(external[0].source, kDanmakuSourceExternal);
    QCOMPARE(external[0].timeMs, 2500);
}

void TestServiceReplies::detailAndOptionsNeedAnObject()
{
    Facades f;
    f.recorder.reply("catalog.get_video_detail", j("[]"));
    f.recorder.reply("catalog.get_video_detail", j("{'id': 42, 'name': '标题'}"));
    f.recorder.reply("catalog.get_channel_detail", j("'x'"));
    f.recorder.reply("catalog.get_channel_detail", j("{'id': 5, 'areas': ['日本']}"));
    // A reply that is not an object gives an empty result and no error, for details and channel
    // options alike, so a caller has to test the result before using it.
    QVERIFY(!awaitTask(f.catalog.fetchVideoDetail(QStringLiteral("42"))));
    QCOMPARE(awaitTask(f.catalog.fetchVideoDetail(QStringLiteral("42")))->name, QStringLiteral("标题"));
    QVERIFY(!awaitTask(f.catalog.fetchChannelOptions(5)));
    QCOMPARE(awaitTask(f.catalog.fetchChannelOptions(5))->areas, QStringList{QStringLiteral("日本")});
}

// Runs the tests with an event loop but without a GUI. The loop is needed because the recorder's
// replies arrive only after it has turned once.
QTEST_GUILESS_MAIN(TestServiceReplies)
#include "tst_service_replies.moc"
