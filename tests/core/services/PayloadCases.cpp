// The rows of the payload table: kept apart from the test class, whose file
// goes through moc (which cannot read raw string literals).
#include "PayloadCases.h"

#include <limits>

#include <QtTest>

using namespace tavik;
using namespace tavik::test;

namespace {

// Facade calls return tasks of different result types. discardResult awaits the call's task and
// drops its value, so every row fits the one Operation column. The callable is copied into the
// operation, but the Facades are passed by reference and must live until the task has finished.
template <typename Call>
Operation op(Call call)
{
    return [call](Facades &f) { return discardResult(call(f)); };
}

// Stands in the command and payload columns when nothing may be sent, and in the error column when
// the call must end without an error. Rows with it in all three describe a call that quietly does
// nothing.
const QString kNothing;

} // namespace

// Each row streams its values in the order of the columns: operation, reply, command, payload,
// error. Qt Test matches them by position and type, so a new column means a new value in every
// row. Plain string literals are accepted for the QString columns because QTestData converts them.
void addPayloadRows()
{
    // The columns have to exist before the first newRow.
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("reply");   // compact JSON the service answers
    QTest::addColumn<QString>("command"); // empty: nothing may be sent
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("error"); // the argument check's message

    // Used where the row is about the request and an empty object is enough of an answer.
    const QString ok = QStringLiteral("{}");
    // The resolvePlay rows answer with a real address. An error in their refused cases can then
    // come only from the argument check, not from a reply that has nothing to play.
    const QString playable = QStringLiteral(R"({"url":"http://127.0.0.1/a.m3u8","quality":"1080P"})");

    // Application.
    QTest::newRow("fetchAnnouncements") << op([](Facades &f) { return f.app.fetchAnnouncements(); }) << ok
                                        << "app.get_affiche" << "{}" << kNothing;
    QTest::newRow("fetchUpdateConfig") << op([](Facades &f) { return f.app.fetchUpdateConfig(); }) << ok
                                       << "app.get_update" << "{}" << kNothing;
    QTest::newRow("fetchHostConfig") << op([](Facades &f) { return f.app.fetchHostConfig(); }) << ok
                                     << "app.get_host_config" << "{}" << kNothing;
    // The address loses its outer blanks, and the third member of ProxyConfig, here x, is not
    // sent. The rest goes out nested under network_proxy.
    QTest::newRow("saveProxyConfig") << op([](Facades &f) {
        return f.app.saveProxyConfig(ProxyConfig{true, QStringLiteral(" http://10.0.0.1:7890 "), QStringLiteral("x")});
    }) << ok << "app.update_host_config" << R"({"network_proxy":{"enabled":true,"url":"http://10.0.0.1:7890"}})"
                                     << kNothing;

    // Account.
    QTest::newRow("refreshUserInfo") << op([](Facades &f) { return f.auth.refreshUserInfo(); }) << ok
                                     << "auth.get_user_info" << "{}" << kNothing;
    // Both the address and the code are trimmed, so pasted blanks do no harm.
    QTest::newRow("submitCodeLogin") << op([](Facades &f) {
        return f.auth.submitCodeLogin(QStringLiteral(" viewer@example.com "), QStringLiteral(" 482913 "));
    }) << ok << "auth.login_code" << R"({"email":"viewer@example.com","code":"482913"})" << kNothing;
    // The account is trimmed but the password is sent exactly as typed, since blanks may belong to
    // it.
    QTest::newRow("submitPasswordLogin") << op([](Facades &f) {
        return f.auth.submitPasswordLogin(QStringLiteral(" alice "), QStringLiteral(" s3cret "), true);
    }) << ok << "auth.login_password" << R"({"account":"alice","password":" s3cret ","remember":true})" << kNothing;
    QTest::newRow("submitPasswordLogin not remembered") << op([](Facades &f) {
        return f.auth.submitPasswordLogin(QStringLiteral("bob"), QStringLiteral("pw"), false);
    }) << ok << "auth.login_password" << R"({"account":"bob","password":"pw","remember":false})" << kNothing;
    // All four arguments are trimmed. They are passed by position as type, email, uuid and dots,
    // and dots stays text: " 17 " becomes "17", not a number.
    QTest::newRow("requestVerificationCode") << op([](Facades &f) {
        return f.auth.requestVerificationCode(QStringLiteral(" register "), QStringLiteral(" a@b.cn "),
                                              QStringLiteral(" u-1 "), QStringLiteral(" 17 "));
    }) << ok << "auth.smscode" << R"({"type":"register","email":"a@b.cn","uuid":"u-1","dots":"17"})" << kNothing;
    QTest::newRow("fetchCaptcha") << op([](Facades &f) { return f.auth.fetchCaptcha(QStringLiteral(" register ")); })
                                  << ok << "auth.captcha" << R"({"type":"register"})" << kNothing;
    // As with the password login, only the password keeps its outer blanks.
    QTest::newRow("submitRegistration") << op([](Facades &f) {
        return f.auth.submitRegistration(QStringLiteral(" 小明 "), QStringLiteral(" a@b.cn "), QStringLiteral(" 9 "),
                                         QStringLiteral(" pw "));
    }) << ok << "auth.register" << R"({"user_name":"小明","email":"a@b.cn","smscode":"9","password":" pw "})"
                                        << kNothing;
    QTest::newRow("endSession") << op([](Facades &f) { return f.auth.endSession(); }) << ok << "auth.logout" << "{}"
                                << kNothing;
    QTest::newRow("createQrLogin") << op([](Facades &f) { return f.auth.createQrLogin(); }) << ok
                                   << "auth.get_qr_code" << "{}" << kNothing;
    QTest::newRow("checkQrLogin") << op([](Facades &f) { return f.auth.checkQrLogin(QStringLiteral(" qr-7 ")); })
                                  << ok << "auth.start_qr_login" << R"({"session_id":"qr-7"})" << kNothing;
    QTest::newRow("cancelQrLogin") << op([](Facades &f) { return f.auth.cancelQrLogin(QStringLiteral(" qr-7 ")); })
                                   << ok << "auth.cancel_qr_login" << R"({"session_id":"qr-7"})" << kNothing;
    // A blank session id ends the call without a command and without an error, so a caller may
    // cancel when no login was started.
    QTest::newRow("cancelQrLogin blank") << op([](Facades &f) { return f.auth.cancelQrLogin(QStringLiteral("  ")); })
                                         << ok << kNothing << kNothing << kNothing;

    // Catalogue.
    QTest::newRow("fetchChannels") << op([](Facades &f) { return f.catalog.fetchChannels(); }) << ok
                                   << "catalog.get_channels" << "{}" << kNothing;
    QTest::newRow("fetchBanners home") << op([](Facades &f) { return f.catalog.fetchBanners(QStringLiteral("0")); })
                                       << ok << "catalog.get_banners" << R"({"channel":"0"})" << kNothing;
    // The channel is passed on untouched, blanks included, unlike the trimmed arguments of the
    // account calls.
    QTest::newRow("fetchBanners as given") << op([](Facades &f) { return f.catalog.fetchBanners(QStringLiteral(" 3 ")); })
                                           << ok << "catalog.get_banners" << R"({"channel":" 3 "})" << kNothing;
    // The word default means no filter: sort and charge are left out of the payload. Channel 0 and
    // page 1 are not set here, so they come from VideoListQuery itself.
    QTest::newRow("fetchVideoList defaults") << op([](Facades &f) {
        VideoListQuery q;
        q.limit = 24;
        q.sort = QStringLiteral("default");
        q.charge = QStringLiteral("default");
        return f.catalog.fetchVideoList(q);
    }) << ok << "catalog.get_video_list" << R"({"channel":0,"page":1,"limit":24})" << kNothing;
    // Sort and area are trimmed, and a type of blanks is dropped. Charge follows another rule: an
    // empty one is still sent, as "", and only the word default removes it.
    QTest::newRow("fetchVideoList filters") << op([](Facades &f) {
        VideoListQuery q;
        q.limit = 20;
        q.sort = QStringLiteral(" hits ");
        q.channel = 2;
        q.page = 3;
        q.type = QStringLiteral("  ");
        q.area = QStringLiteral(" 日本 ");
        q.year = QStringLiteral("2024");
        q.charge = QString();
        return f.catalog.fetchVideoList(q);
    }) << ok << "catalog.get_video_list"
       << R"({"channel":2,"page":3,"limit":20,"sort":"hits","area":"日本","year":"2024","charge":""})" << kNothing;
    // Charge is not trimmed either, so " 1 " arrives with its blanks, while the type default is
    // dropped like the sort in the first row.
    QTest::newRow("fetchVideoList charge as given") << op([](Facades &f) {
        VideoListQuery q;
        q.limit = 10;
        q.type = QStringLiteral("default");
        q.charge = QStringLiteral(" 1 ");
        return f.catalog.fetchVideoList(q);
    }) << ok << "catalog.get_video_list" << R"({"channel":0,"page":1,"limit":10,"charge":" 1 "})" << kNothing;
    // The numeric id is sent as text: 5 becomes "5".
    QTest::newRow("fetchChannelOptions") << op([](Facades &f) { return f.catalog.fetchChannelOptions(5); }) << ok
                                         << "catalog.get_channel_detail" << R"({"id":"5"})" << kNothing;
    // The key is trimmed. Page and limit are texts here, while fetchVideoList sends the same
    // fields as numbers.
    QTest::newRow("searchVideos") << op([](Facades &f) { return f.catalog.searchVideos(QStringLiteral(" 海贼王 ")); })
                                  << ok << "catalog.search_video" << R"({"key":"海贼王","page":"1","limit":"22"})"
                                  << kNothing;
    // Tabs count as blanks too, and a search for nothing is skipped without an error.
    QTest::newRow("searchVideos blank") << op([](Facades &f) { return f.catalog.searchVideos(QStringLiteral(" \t ")); })
                                        << ok << kNothing << kNothing << kNothing;
    // The id goes out untrimmed and as text, although the calls that write, such as
    // reportWatchProgress and setFavorite, turn the same " 42 " into the number 42.
    QTest::newRow("fetchVideoDetail") << op([](Facades &f) { return f.catalog.fetchVideoDetail(QStringLiteral(" 42 ")); })
                                      << ok << "catalog.get_video_detail" << R"({"id":" 42 "})" << kNothing;
    // The limit is the first argument and the page the second: (20, 2) asks for page 2 with 20
    // entries. Both are sent as text.
    QTest::newRow("fetchRemoteHistory") << op([](Facades &f) { return f.catalog.fetchRemoteHistory(20, 2); }) << ok
                                        << "catalog.get_remote_history" << R"({"page":"2","limit":"20"})" << kNothing;
    // Ten seconds is the shortest progress that is reported, and it is sent in milliseconds: 10
    // becomes 10000. An id made of digits is trimmed and sent as a number.
    QTest::newRow("reportWatchProgress 10 s") << op([](Facades &f) {
        return f.catalog.reportWatchProgress(QStringLiteral(" 42 "), QStringLiteral("line1"), QStringLiteral("第1集"), 10);
    }) << ok << "catalog.put_remote_history" << R"({"vid":42,"play":"line1","part":"第1集","time_point":10000})"
       << kNothing;
    // An id that is no number stays text after trimming, while the line keeps its blanks. 125
    // seconds become 125000.
    QTest::newRow("reportWatchProgress text id") << op([](Facades &f) {
        return f.catalog.reportWatchProgress(QStringLiteral("ab12 "), QStringLiteral(" l "), QStringLiteral("p"), 125);
    }) << ok << "catalog.put_remote_history" << R"({"vid":"ab12","play":" l ","part":"p","time_point":125000})"
       << kNothing;
    // Multiplying the largest qint64 by 1000 would overflow. The seconds are capped first, at
    // 9223372036854775807 / 1000 = 9223372036854775, so the product ends in 000 and still fits.
    QTest::newRow("reportWatchProgress huge second") << op([](Facades &f) {
        return f.catalog.reportWatchProgress(QStringLiteral("42"), QStringLiteral("line1"), QStringLiteral("第1集"),
                                             std::numeric_limits<qint64>::max());
    }) << ok << "catalog.put_remote_history"
       << R"({"vid":42,"play":"line1","part":"第1集","time_point":9223372036854775000})" << kNothing;
    // One second under the limit of the first row: the report is dropped without an error.
    QTest::newRow("reportWatchProgress 9 s") << op([](Facades &f) {
        return f.catalog.reportWatchProgress(QStringLiteral("42"), QStringLiteral("line1"), QStringLiteral("第1集"), 9);
    }) << ok << kNothing << kNothing << kNothing;
    // This row and the next two use 60 seconds, well over the limit, so the missing id, line or
    // part is the only reason for sending nothing. A blank value counts as missing.
    QTest::newRow("reportWatchProgress no id") << op([](Facades &f) {
        return f.catalog.reportWatchProgress(QStringLiteral(" "), QStringLiteral("line1"), QStringLiteral("第1集"), 60);
    }) << ok << kNothing << kNothing << kNothing;
    QTest::newRow("reportWatchProgress no line") << op([](Facades &f) {
        return f.catalog.reportWatchProgress(QStringLiteral("42"), QString(), QStringLiteral("第1集"), 60);
    }) << ok << kNothing << kNothing << kNothing;
    QTest::newRow("reportWatchProgress no part") << op([](Facades &f) {
        return f.catalog.reportWatchProgress(QStringLiteral("42"), QStringLiteral("line1"), QStringLiteral(" "), 60);
    }) << ok << kNothing << kNothing << kNothing;

    // Video.
    QTest::newRow("resolvePlay") << op([](Facades &f) {
        // The arguments run id, part, line, while the payload names the line play. Swapping the
        // last two would compile, as they are all strings. Time, quality and resolve are filled in
        // by the call.
        return f.catalog.resolvePlay(QStringLiteral("42"), QStringLiteral("第1集"), QStringLiteral("line1"));
    }) << playable << "video.play"
       << R"({"id":"42","play":"line1","part":"第1集","time":0,"quality":"","resolve":true})" << kNothing;
    // Here a missing value is an error, unlike in reportWatchProgress. It is raised before
    // anything is sent, and the same message covers id, line and part.
    QTest::newRow("resolvePlay no part") << op([](Facades &f) {
        return f.catalog.resolvePlay(QStringLiteral("42"), QStringLiteral(" "), QStringLiteral("line1"));
    }) << playable << kNothing << kNothing << "播放接口缺少 id/play/part";
    QTest::newRow("resolvePlay no id") << op([](Facades &f) {
        return f.catalog.resolvePlay(QString(), QStringLiteral("第1集"), QStringLiteral("line1"));
    }) << playable << kNothing << kNothing << "播放接口缺少 id/play/part";
    QTest::newRow("fetchInternalDanmaku") << op([](Facades &f) {
        // The line comes before the part here, the reverse of resolvePlay. The start and end times
        // pass through unchanged.
        return f.catalog.fetchInternalDanmaku(QStringLiteral("42"), QStringLiteral("line1"), QStringLiteral("第1集"),
                                              60000, 120000);
    }) << "[]" << "video.danmaku"
       << R"({"type":"get","id":"42","play":"line1","part":"第1集","start_time":60000,"end_time":120000})" << kNothing;
    // Without a line there is nothing to ask for, so the call ends quietly instead of raising the
    // error that resolvePlay does.
    QTest::newRow("fetchInternalDanmaku no line") << op([](Facades &f) {
        return f.catalog.fetchInternalDanmaku(QStringLiteral("42"), QStringLiteral(" "), QStringLiteral("第1集"), 0, 60000);
    }) << "[]" << kNothing << kNothing << kNothing;
    // Page and limit are numbers for this command, not texts as in fetchRemoteHistory.
    QTest::newRow("fetchFavorites") << op([](Facades &f) { return f.catalog.fetchFavorites(2); }) << ok
                                    << "video.collect" << R"({"type":"get","page":2,"limit":18})" << kNothing;
    // The flag picks the type, true for put and false for del. The id is trimmed and becomes a
    // number when it can, so " 42 " gives 42 and x9 below stays text.
    QTest::newRow("setFavorite collect") << op([](Facades &f) { return f.catalog.setFavorite(true, QStringLiteral(" 42 ")); })
                                         << ok << "video.collect" << R"({"type":"put","vid":42})" << kNothing;
    QTest::newRow("setFavorite remove") << op([](Facades &f) { return f.catalog.setFavorite(false, QStringLiteral("x9")); })
                                        << ok << "video.collect" << R"({"type":"del","vid":"x9"})" << kNothing;
    // A change that cannot be made is reported to the caller; it is not skipped like a blank
    // search.
    QTest::newRow("setFavorite no id") << op([](Facades &f) { return f.catalog.setFavorite(true, QStringLiteral("  ")); })
                                       << ok << kNothing << kNothing << "收藏接口缺少 vid";
    // Reading sends the id as given, as text with its blanks, whereas postComment below sends 42
    // as a number.
    QTest::newRow("fetchComments") << op([](Facades &f) { return f.catalog.fetchComments(QStringLiteral(" 42 ")); })
                                   << ok << "video.comment" << R"({"type":"get","vid":" 42 ","page":1,"limit":20})"
                                   << kNothing;
    QTest::newRow("fetchComments no id") << op([](Facades &f) { return f.catalog.fetchComments(QStringLiteral(" ")); })
                                         << ok << kNothing << kNothing << kNothing;
    // The text is trimmed, and a blank id of the comment being answered becomes last_id 0. The
    // empty dots and uuid are sent all the same.
    QTest::newRow("postComment") << op([](Facades &f) {
        return f.catalog.postComment(QStringLiteral(" 好看 "), QStringLiteral("42"), QStringLiteral(" "));
    }) << ok << "video.comment"
       << R"({"type":"put","vid":42,"comments":"好看","last_id":0,"dots":"","uuid":""})" << kNothing;
    // The answered comment's id is trimmed and converted, " 77 " to 77, while the video id v-42
    // stays text.
    QTest::newRow("postComment reply") << op([](Facades &f) {
        return f.catalog.postComment(QStringLiteral("同意"), QStringLiteral("v-42"), QStringLiteral(" 77 "));
    }) << ok << "video.comment"
       << R"({"type":"put","vid":"v-42","comments":"同意","last_id":77,"dots":"","uuid":""})" << kNothing;
    // With both missing, the message about the id wins, so that check has to run before the one
    // for the text.
    QTest::newRow("postComment no id and no text") << op([](Facades &f) {
        return f.catalog.postComment(QString(), QString(), QString());
    }) << ok << kNothing << kNothing << "评论接口缺少 vid";
    QTest::newRow("postComment no text") << op([](Facades &f) {
        return f.catalog.postComment(QStringLiteral("  "), QStringLiteral("42"), QString());
    }) << ok << kNothing << kNothing << "请输入评论";
    // The arguments run text, id, part, line, user. The remark is not trimmed: its blanks stay,
    // and the error section is appended after them.
    QTest::newRow("reportVideoProblem") << op([](Facades &f) {
        return f.catalog.reportVideoProblem(QStringLiteral(" 卡顿 "), QStringLiteral("42"), QStringLiteral("第1集"),
                                            QStringLiteral("line1"), QStringLiteral("1024"));
    }) << ok << "video.report"
       << R"({"uid":"1024","vid":"42","play":"line1","part":"第1集","remark":" 卡顿 ------------- 报错信息： @device -------------"})"
       << kNothing;
    // The order of checks shows here as in postComment: the missing id is named before the missing
    // text.
    QTest::newRow("reportVideoProblem no id and no text") << op([](Facades &f) {
        return f.catalog.reportVideoProblem(QString(), QString(), QStringLiteral("p"), QStringLiteral("l"), QString());
    }) << ok << kNothing << kNothing << "反馈接口缺少 vid/play/part";
    // Id, part and line are given, so only the blank text can be refused. The empty user id is not
    // what stops the report.
    QTest::newRow("reportVideoProblem no text") << op([](Facades &f) {
        return f.catalog.reportVideoProblem(QStringLiteral(" "), QStringLiteral("42"), QStringLiteral("p"),
                                            QStringLiteral("l"), QString());
    }) << ok << kNothing << kNothing << "请填写反馈内容";

    // Membership.
    QTest::newRow("fetchVipPlans") << op([](Facades &f) { return f.catalog.fetchVipPlans(); }) << ok << "user.vip"
                                   << R"({"action":"list"})" << kNothing;
    QTest::newRow("fetchVipRecords") << op([](Facades &f) { return f.catalog.fetchVipRecords(); }) << ok << "user.vip"
                                     << R"({"action":"record","page":1,"limit":10})" << kNothing;
    // The plan number sits inside extend as vip_id; the video fields next to it are sent empty or
    // 0.
    QTest::newRow("createVipOrder") << op([](Facades &f) { return f.catalog.createVipOrder(3); }) << ok
                                    << "user.order_create"
                                    << R"({"action":"create","type":1,"extend":{"vip_id":3,"v_id":0,"player":"","part":""}})"
                                    << kNothing;
    // Plan 0 counts as no plan and is refused before an order is created.
    QTest::newRow("createVipOrder no plan") << op([](Facades &f) { return f.catalog.createVipOrder(0); }) << ok
                                            << kNothing << kNothing << "会员套餐为空";
    // Asking for the state uses the same command as creating the order; only action tells them
    // apart, so it must never be left as create. The number is trimmed.
    QTest::newRow("queryOrderStatus") << op([](Facades &f) { return f.catalog.queryOrderStatus(QStringLiteral(" N-1 ")); })
                                      << ok << "user.order_create" << R"({"action":"search","order_no":"N-1","api":"vip"})"
                                      << kNothing;
    QTest::newRow("queryOrderStatus no number") << op([](Facades &f) {
        return f.catalog.queryOrderStatus(QStringLiteral(" "));
    }) << ok << kNothing << kNothing << "订单状态查询缺少订单号";

    // Outside danmaku service.
    QTest::newRow("searchExternalAnime") << op([](Facades &f) {
        // The keyword is trimmed, and a blank one in the next row sends nothing.
        return f.catalog.searchExternalAnime(QStringLiteral(" 进击的巨人 "));
    }) << ok << "danmaku.search_external" << R"({"keyword":"进击的巨人"})" << kNothing;
    QTest::newRow("searchExternalAnime blank") << op([](Facades &f) {
        return f.catalog.searchExternalAnime(QStringLiteral(" "));
    }) << ok << kNothing << kNothing << kNothing;
    // Only the id and the title are sent, the title with its blanks. The last two members of
    // ExternalAnime do not reach the payload.
    QTest::newRow("fetchExternalEpisodes") << op([](Facades &f) {
        return f.catalog.fetchExternalEpisodes(ExternalAnime{12, QStringLiteral(" 标题 "), {}, 0});
    }) << ok << "danmaku.get_external_episodes" << R"({"anime_id":12,"anime_title":" 标题 "})" << kNothing;
    // Id 0 means no match was chosen: nothing is sent, even though a title is present.
    QTest::newRow("fetchExternalEpisodes no id") << op([](Facades &f) {
        return f.catalog.fetchExternalEpisodes(ExternalAnime{0, QStringLiteral("标题"), {}, 0});
    }) << ok << kNothing << kNothing << kNothing;
    // The episode id alone is enough, as the two empty members show. Id 0 in the last row sends
    // nothing and raises no error.
    QTest::newRow("fetchExternalComments") << op([](Facades &f) {
        return f.catalog.fetchExternalComments(ExternalEpisode{34, {}, {}});
    }) << "[]" << "danmaku.get_external_comments" << R"({"episode_id":34})" << kNothing;
    QTest::newRow("fetchExternalComments no id") << op([](Facades &f) {
        return f.catalog.fetchExternalComments(ExternalEpisode{0, {}, {}});
    }) << "[]" << kNothing << kNothing << kNothing;
}

