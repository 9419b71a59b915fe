// The watch page's side panel as a viewer uses it, with the shared posters,
// failed-load view and buttons in its slots: the tabs and their
// cross-fade, the episode grid of a paid title, lines, the introduction, the
// detail's waiting and failed states, the discussion (markup shown as typed,
// replies, a blank post) and the recommendations; and the feedback dialog.
#include "CommentsPanelState.h"
#include "QmlWarnings.h"
#include "HeldCall.h"
#include "QuickFind.h"
#include "RecommendationsController.h"
#include "RootWindow.h"
#include "WatchPageActions.h"
#include "WatchPageController.h"
#include "WatchPageOpener.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;

namespace {

// First argument of each saveScreen call below, so the pictures of these tests share one group and
// need different file names among themselves.
const QString kScreens = QStringLiteral("side-panel");

// Builds the title most tests open: charged, with two lines and numbered episodes. Its id "1001"
// is the one titles() reuses to plant the current title among the recommendations, and its episode
// names must keep the form of "第1集", the part PanelWindow starts with by default.
VideoInfo paidTitle(int episodes = 12)
{
    VideoInfo v;
    v.id = QStringLiteral("1001");
    v.name = QStringLiteral("星海彼岸");
    v.remark = QStringLiteral("更新至12集");
    v.year = QStringLiteral("2024");
    v.area = QStringLiteral("日本");
    v.type = QStringLiteral("科幻");
    v.score = 8.5;
    v.isCharge = true;
    QStringList parts;
    for (int i = 1; i <= episodes; ++i)
        parts << QStringLiteral("第%1集").arg(i);
    // Both lines list the same episode names, so a switch from "a" to "b" can find the playing
    // episode again. Different lists would break the line check in paidEpisodesCarryTheBadge.
    v.lines = {PlayLine{"a", "线路一", parts}, PlayLine{"b", "线路二", parts}};
    return v;
}

// Leaves the reply target and the like count at their defaults. A test that needs a reply or likes
// sets them on the returned value, as discussion() does.
Comment comment(QString id, QString user, QString text)
{
    Comment c;
    c.id = std::move(id);
    c.userName = std::move(user);
    c.text = std::move(text);
    c.createdAt = QStringLiteral("2024-05-01T12:00:00Z");
    return c;
}

QList<VideoInfo> titles(int count, bool withCurrent)
{
    QList<VideoInfo> list;
    for (int i = 1; i <= count; ++i) {
        VideoInfo v;
        // The number is padded to three digits, so i = 2 gives "2002" and ids stay distinct. With
        // withCurrent the first entry takes the id of paidTitle() instead, and "2001" is then
        // absent from the list.
        v.id = withCurrent && i == 1 ? QStringLiteral("1001") : QStringLiteral("2%1").arg(i, 3, 10, QLatin1Char('0'));
        v.name = QStringLiteral("推荐作品%1").arg(i);
        list.append(v);
    }
    return list;
}

// A signed-in session to put in Service::session before the window is built; without it the
// service answers with the empty session and the composer stays disabled.
SessionPtr viewer()
{
    UserSession s;
    s.loggedIn = true;
    s.userId = QStringLiteral("u-1");
    s.displayName = QStringLiteral("小红");
    return makeSession(s);
}

// Hosts the side panel alone in a window, with a real controller behind it. Members are destroyed
// in reverse order: the panel goes first, then the window that displays it, then the controller
// its QML reads. Reordering them would leave the panel with a dangling controller while it is torn
// down.
struct PanelWindow {
    std::unique_ptr<WatchPageController> controller;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> panel;

    // Passing std::nullopt for line and part stands for a title opened before its play data is
    // known, as detailStates() does. A Service must already exist when the panel needs it, because
    // the default calls are installed by its constructor.
    explicit PanelWindow(VideoInfo video, std::optional<QString> line = QStringLiteral("a"),
                         std::optional<QString> part = QStringLiteral("第1集"))
        : controller(std::make_unique<WatchPageController>(std::move(video), 1, line, part))
    {
        RootView::applyTheme();
        QQmlComponent component(&RootView::engine(), QUrl(QStringLiteral("qrc:/qt/qml/Tavik/Watch/WatchSidePanel.qml")));
        panel.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue(controller.get())}})));
        // Null when the QML fails to load or its root is not an item. The window is then never
        // shown, so the wait for exposure at the start of each test fails and ends it before any
        // item is looked up.
        if (!panel) {
            qWarning() << component.errorString();
            return;
        }
        window.resize(336, 700);
        // This sets only the visual parent, which makes the window draw the panel; the unique_ptr
        // still owns it.
        panel->setParentItem(window.contentItem());
        // Nothing anchors the panel to the window, so it gets its size by hand. The width matters
        // to the tests: 336 is what leaves the episode grid 276 wide with five columns.
        panel->setSize(QSizeF(336, 700));
        window.show();
    }
    // Gives null for an item that isn't shown, and the tests rely on that in both directions:
    // QVERIFY(item) for present, QVERIFY(!item) for gone.
    QQuickItem *item(const QString &name) const { return findVisibleItem(panel.get(), name); }
    QString text(const QString &name) const
    {
        // A missing item reads as an empty string, so a comparison with the expected text fails
        // with a readable message and doesn't crash.
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    void click(QQuickItem *target) { pointAndClickItem(window, target); }
    void click(const QString &name) { click(item(name)); }
    void tab(const QString &name)
    {
        click(QStringLiteral("watch-tab-") + name);
    }
};

// The comments and recommendations the tabs load, answered by the test.
struct Service {
    // One entry per fetch, in order of arrival. The size tells how often the panel loaded, last()
    // is the newest request, and older entries stay so that a test can answer them late.
    QList<std::shared_ptr<HeldCall<CommentPage>>> comments;
    QList<std::shared_ptr<HeldCall<QList<VideoInfo>>>> recommendations;
    QStringList postedReplyIds;
    // Posts answer when the test says, as the service does some time later.
    bool holdPosts = false;
    QList<std::shared_ptr<HeldVoidCall>> posts;
    // Read each time refreshSession is called. It starts signed out; tests that need a viewer set
    // it before they build the window.
    SessionPtr session = emptySession();
    int logins = 0;

    // Installs calls that capture this object, so it must stay in place while a panel can use
    // them. Tests declare it before PanelWindow, which makes it outlive the panel.
    Service()
    {
        CommentsCalls calls;
        calls.fetchComments = [this](QString) {
            comments.append(std::make_shared<HeldCall<CommentPage>>());
            return comments.last()->task();
        };
        calls.postComment = [this](QString, QString, QString replyTo) -> QCoro::Task<> {
            // Recorded before any wait, so a held post counts as soon as it is sent, while a post
            // the composer refuses leaves the list empty.
            postedReplyIds.append(replyTo);
            if (!holdPosts)
                co_return;
            // A held post stays pending until the test resolves posts.last(). That gap is what
            // makes the "发布中..." state observable.
            posts.append(std::make_shared<HeldVoidCall>());
            auto wait = posts.last()->task();
            co_await wait;
        };
        calls.refreshSession = [this]() -> QCoro::Task<SessionPtr> { co_return session; };
        calls.showLogin = [this](QObject *, SessionCallback) { ++logins; };
        CommentsPanelState::setDefaultCalls(std::move(calls));
        RecommendationsController::setDefaultFetcher([this] {
            recommendations.append(std::make_shared<HeldCall<QList<VideoInfo>>>());
            return recommendations.last()->task();
        });
    }
    ~Service()
    {
        // The defaults outlive this object, so they are emptied here; otherwise a later panel
        // would call through a dangling pointer.
        CommentsPanelState::setDefaultCalls({});
        RecommendationsController::setDefaultFetcher({});
    }
};

// Typed key by key, as a viewer types (ASCII only).
void typeText(QWindow *window, const QString &text)
{
    // toLatin1 gives 0 for a character outside Latin-1, so Chinese text can't be entered this way.
    // Keys go to the window and reach whichever item has the focus, so the right field must be
    // focused first.
    for (QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

int countItems(QQuickItem *root, const QString &prefix)
{
    int n = 0;
    if (!root || !root->isVisible())
        return 0;
    if (root->objectName().startsWith(prefix))
        ++n;
    for (QQuickItem *child : root->childItems())
        n += countItems(child, prefix);
    return n;
}

} // namespace

// Each panel test follows one path: create the Service and the window, wait for exposure, open a
// tab, answer the held request, then look items up by object name. QTRY_ macros poll where the QML
// reacts later; plain checks are for state that changes at once. A failed check returns from the
// test, so cleanup that must happen can't sit after it.
class TestSidePanel : public QObject {
    Q_OBJECT
private slots:
#include "QmlWarnings.h"
    void tabsCrossFadeAndKeepTheBadge()
    {
        Service service;
        PanelWindow w(paidTitle());
        QVERIFY(w.panel);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // No comments have been requested through the discussion tab yet, so the badge shows its
        // starting value.
        QCOMPARE(w.text(QStringLiteral("watch-tab-discuss-badge")), QStringLiteral("0"));
        QVERIFY(w.item(QStringLiteral("video-info-panel")));
        QCOMPARE(w.text(QStringLiteral("video-score-chip-text")), QStringLiteral("8.5分"));
        QCOMPARE(w.text(QStringLiteral("video-info-tags")), QStringLiteral("2024 · 日本 · 科幻"));
        saveScreen(w.window, kScreens, QStringLiteral("tab-episodes.png"));

        w.tab(QStringLiteral("discuss"));
        // The controller's state changes with the click itself, while the contents follow over
        // time, hence the retrying checks below.
        QCOMPARE(w.controller->panel().tab, QStringLiteral("讨论"));
        // Both contents fill the area while they cross.
        QTRY_VERIFY(w.item(QStringLiteral("video-info-panel")) && w.item(QStringLiteral("comments-panel")));
        // Must come after the check for both contents: once the old one has gone, the overlap can
        // no longer be seen.
        QTRY_VERIFY(!w.item(QStringLiteral("video-info-panel")));
        QVERIFY(w.item(QStringLiteral("comments-panel")));
        // Opening the tab loads the comments once, and the cross-fade doesn't trigger a second
        // fetch.
        QCOMPARE(service.comments.size(), 1);
    }

    void paidEpisodesCarryTheBadge()
    {
        Service service;
        PanelWindow w(paidTitle());
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QQuickItem *grid = w.item(QStringLiteral("episode-grid"));
        QCOMPARE(grid->width(), 276.0);
        QCOMPARE(grid->property("columns").toInt(), 5);
        // Collects the positions of the cells with a badge. The index is the place in the grid,
        // not the episode number, so the result changes with the sort order. The 12 matches the
        // default of paidTitle().
        const auto badged = [&] {
            QList<int> marked;
            for (int i = 0; i < 12; ++i)
                if (w.item(QStringLiteral("episode-cell-%1-vip").arg(i)))
                    marked << i;
            return marked;
        };
        // Of twelve episodes the last three carry the badge: positions 9, 10 and 11 are episodes
        // 10, 11 and 12.
        QCOMPARE(badged(), (QList<int>{9, 10, 11}));
        QCOMPARE(w.text(QStringLiteral("episode-cell-11-label")), QStringLiteral("12"));

        w.click(QStringLiteral("episode-sort-toggle"));
        QCOMPARE(w.item(QStringLiteral("episode-sort-toggle"))->property("label").toString(), QStringLiteral("正序"));
        QCOMPARE(w.text(QStringLiteral("episode-cell-0-label")), QStringLiteral("12"));
        // Reversed, the same three episodes stand first, so the badge follows the episode and not
        // the position.
        QCOMPARE(badged(), (QList<int>{0, 1, 2}));
        saveScreen(w.window, kScreens, QStringLiteral("episodes-reversed.png"));

        // A tap plays that episode.
        w.click(QStringLiteral("episode-cell-2"));
        // In reversed order position 2 holds episode 12 - 2 = 10, so the click has to be mapped
        // through the sort order. Taking the position as it stands would play episode 3.
        QCOMPARE(w.controller->target().part, QStringLiteral("第10集"));
        // A line chip switches the line, keeping the episode.
        w.click(QStringLiteral("play-line-chip-1"));
        QCOMPARE(w.controller->target().line, QStringLiteral("b"));
        QCOMPARE(w.controller->target().part, QStringLiteral("第10集"));
    }

    void introOpensAndCloses()
    {
        Service service;
        PanelWindow w(paidTitle());
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.click(QStringLiteral("video-intro-link"));
        QVERIFY(w.controller->panel().introOpen);
        QTRY_VERIFY(w.item(QStringLiteral("video-intro-overlay")));
        // paidTitle() sets no director, so the overlay falls back to "未知".
        QCOMPARE(w.text(QStringLiteral("video-intro-director")), QStringLiteral("导  演：未知"));
        saveScreen(w.window, kScreens, QStringLiteral("intro.png"));
        w.click(QStringLiteral("video-intro-close"));
        QVERIFY(!w.controller->panel().introOpen);
        // The introduction lies over the tabs and is not one of them, so closing it leaves the
        // playlist tab selected.
        QCOMPARE(w.controller->panel().tab, QStringLiteral("播放列表"));
    }

    void detailStates()
    {
        Service service;
        // Only an id and a name, with no lines, which makes the controller start in its loading
        // state.
        VideoInfo banner;
        banner.id = QStringLiteral("3003");
        banner.name = QStringLiteral("横幅作品");
        PanelWindow w(banner, std::nullopt, std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QVERIFY(w.controller->detail().loading);
        QVERIFY(w.item(QStringLiteral("line-area-loading")));
        QCOMPARE(w.text(QStringLiteral("episode-area-message")), QStringLiteral("正在获取选集"));
        w.controller->setDetailError(QStringLiteral("详情接口没有返回播放数据"));
        QVERIFY(w.item(QStringLiteral("line-area-error")));
        QCOMPARE(w.text(QStringLiteral("line-area-error-detail")), QStringLiteral("详情接口没有返回播放数据"));
        // The line area repeats the error it was given, while the episode area shows a fixed
        // sentence of its own.
        QCOMPARE(w.text(QStringLiteral("episode-area-message")), QStringLiteral("详情接口失败，暂时无法显示选集"));
        saveScreen(w.window, kScreens, QStringLiteral("detail-failed.png"));
        // The string form is needed because the signal belongs to the QML item and QQuickItem has
        // no such member. The spy has to exist before the click to count it.
        QSignalSpy retry(w.panel.get(), SIGNAL(retry()));
        w.click(QStringLiteral("line-area-error-retry"));
        QCOMPARE(retry.size(), 1);
    }

    void discussion()
    {
        Service service;
        service.session = viewer();
        PanelWindow w(paidTitle());
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.tab(QStringLiteral("discuss"));
        QTRY_VERIFY(w.item(QStringLiteral("comments-loading")));
        Comment reply = comment("78", "阿花", QStringLiteral("同意楼上"));
        reply.replyTo = QStringLiteral("小明");
        reply.likes = 3;
        service.comments.last()->resolve(
            CommentPage{{comment("77", "小明", QStringLiteral("<b>粗体</b> & <i>斜</i>")), reply}, 2});
        QTRY_VERIFY(w.item(QStringLiteral("comment-row-0")));
        QQuickItem *body = w.item(QStringLiteral("comment-row-0-text"));
        QCOMPARE(body->property("text").toString(), QStringLiteral("<b>粗体</b> & <i>斜</i>"));
        // The "回复@小明：" prefix is built from replyTo; the comment's own text doesn't contain it.
        QCOMPARE(w.text(QStringLiteral("comment-row-1-text")), QStringLiteral("回复@小明：同意楼上"));
        // A comment without likes shows the word "点赞"; one with three shows the number in its
        // place.
        QCOMPARE(w.text(QStringLiteral("comment-row-0-like-label")), QStringLiteral("点赞"));
        QCOMPARE(w.text(QStringLiteral("comment-row-1-like-label")), QStringLiteral("3"));
        QCOMPARE(w.text(QStringLiteral("comment-row-0-reply-label")), QStringLiteral("评论"));
        QCOMPARE(w.text(QStringLiteral("comment-input-hint")), QStringLiteral("分享我的看法..."));
        saveScreen(w.window, kScreens, QStringLiteral("tab-discuss.png"));

        w.click(QStringLiteral("comment-row-0-reply"));
        QCOMPARE(w.text(QStringLiteral("comment-input-hint")), QStringLiteral("回复@小明"));
        QTRY_VERIFY(w.item(QStringLiteral("comment-publish")));
        w.click(QStringLiteral("comment-publish"));
        // Publishing an empty box is refused by the panel itself: a message appears and no post
        // reaches the service.
        QCOMPARE(w.text(QStringLiteral("comment-message")), QStringLiteral("请输入评论"));
        QVERIFY(service.postedReplyIds.isEmpty());
        typeText(&w.window, QStringLiteral("abc"));
        // Typing clears the message. The keys land in the input although the test never clicked
        // it, because replying already opened the composer.
        QVERIFY(!w.item(QStringLiteral("comment-message")));
        saveScreen(w.window, kScreens, QStringLiteral("discuss-reply.png"));
        w.click(QStringLiteral("comment-publish"));
        // "77" is the id of the comment in row 0, whose reply button was clicked.
        QCOMPARE(service.postedReplyIds, QStringList{"77"});
        // The list loads again.
        QTRY_COMPARE(service.comments.size(), 2);
    }

    // A post that succeeds some time later: the box is empty, collapsed to
    // one line without "取消" and "发布", and has given the keyboard up.
    void postCollapsesTheComposer()
    {
        Service service;
        service.session = viewer();
        // Must be set before publishing; otherwise the post finishes at once and the waiting label
        // can't be checked.
        service.holdPosts = true;
        PanelWindow w(paidTitle());
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // An item has active focus only in an active window. Without this step the final focus
        // check would pass even if the input had kept the focus.
        w.window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.tab(QStringLiteral("discuss"));
        QTRY_VERIFY(w.item(QStringLiteral("comments-loading")));
        service.comments.last()->resolve(CommentPage{{comment("77", "小明", QStringLiteral("第一"))}, 1});
        QTRY_VERIFY(w.item(QStringLiteral("comment-row-0")));
        QQuickItem *box = w.item(QStringLiteral("comment-input-box"));
        // Measured before the first click, as the reference for both the expanded and the
        // collapsed height.
        const qreal collapsedHeight = box->height();

        w.click(QStringLiteral("comment-input-box"));
        QTRY_VERIFY(w.item(QStringLiteral("comment-publish")));
        QVERIFY(box->height() > collapsedHeight);
        typeText(&w.window, QStringLiteral("nice"));
        w.click(QStringLiteral("comment-publish"));
        QTRY_COMPARE(service.posts.size(), 1);
        QCOMPARE(w.item(QStringLiteral("comment-publish"))->property("label").toString(), QStringLiteral("发布中..."));
        service.posts.last()->resolve();

        QTRY_COMPARE(service.comments.size(), 2);
        QQuickItem *input = findItem(w.panel.get(), QStringLiteral("comment-input"));
        QTRY_VERIFY(input->isEnabled());
        // The checks below don't retry, so pending events are handled first to let the composer
        // finish its changes.
        QCoreApplication::processEvents();
        QVERIFY(!w.item(QStringLiteral("comment-publish")));
        QVERIFY(!w.item(QStringLiteral("comment-cancel")));
        QCOMPARE(box->height(), collapsedHeight);
        QCOMPARE(input->property("text").toString(), QString());
        QVERIFY(!input->hasActiveFocus());
        saveScreen(w.window, kScreens, QStringLiteral("discuss-posted.png"));
    }

    void signedOutComposer()
    {
        Service service;
        PanelWindow w(paidTitle());
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.tab(QStringLiteral("discuss"));
        QTRY_VERIFY(w.item(QStringLiteral("comments-panel")));
        // An empty page is a successful answer, so the panel shows its empty state.
        service.comments.last()->resolve(CommentPage{});
        QTRY_VERIFY(w.item(QStringLiteral("comments-empty")));
        QCOMPARE(w.text(QStringLiteral("comment-input-hint")), QStringLiteral("登录后可发布～"));
        QVERIFY(!w.item(QStringLiteral("comment-input"))->isEnabled());
        w.click(QStringLiteral("composer-avatar"));
        // Signed out, the avatar leads to the login call. It is only counted here, so the session
        // stays empty.
        QCOMPARE(service.logins, 1);
    }

    // The expected tiles are the answer minus the current title: 10 - 1 = 9, 10 - 0 = 10 and 1 - 1
    // = 0. The last row reaches the empty state through filtering, although the service did return
    // something.
    void recommendations_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("withCurrent");
        QTest::addColumn<int>("tiles");
        QTest::newRow("ten with the current one") << 10 << true << 9;
        QTest::newRow("ten others") << 10 << false << 10;
        QTest::newRow("only the current one") << 1 << true << 0;
    }
    void recommendations()
    {
        QFETCH(int, count);
        QFETCH(bool, withCurrent);
        QFETCH(int, tiles);
        Service service;
        PanelWindow w(paidTitle());
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.tab(QStringLiteral("recommends"));
        QTRY_COMPARE(service.recommendations.size(), 1);
        QTRY_VERIFY(w.item(QStringLiteral("recommendations-panel")));
        service.recommendations.last()->resolve(titles(count, withCurrent));
        QTRY_VERIFY(!w.item(QStringLiteral("recommendations-loading")));
        if (tiles == 0) {
            QTRY_VERIFY(w.item(QStringLiteral("recommendations-empty")));
            QCOMPARE(w.text(QStringLiteral("recommendations-empty")), QStringLiteral("暂无推荐"));
            return;
        }
        QTRY_VERIFY(w.item(QStringLiteral("recommendations-grid")));
        QCOMPARE(w.item(QStringLiteral("recommendations-grid"))->property("count").toInt(), tiles);
        QTRY_VERIFY(w.item(QStringLiteral("recommendation-tile-0")));
        // Only one data row takes the picture, so the others don't write to the same name.
        if (tiles == 10)
            saveScreen(w.window, kScreens, QStringLiteral("tab-recommends.png"));
        // A tile opens that title.
        std::optional<WatchPageRequest> opened;
        setWatchPageOpener([&](const WatchPageRequest &r) { opened = r; });
        w.click(QStringLiteral("recommendation-tile-0"));
        // The opener is global and captures a local by reference. It is cleared before the checks,
        // since a failing check returns at once and would leave it pointing at a dead variable.
        setWatchPageOpener({});
        QVERIFY(opened);
        // With the current title filtered out, the first tile is the second entry, "2002";
        // otherwise it is "2001".
        QCOMPARE(opened->video.id, withCurrent ? QStringLiteral("2002") : QStringLiteral("2001"));
        // A recommendation names only the title, leaving the line and the episode to the page that
        // opens.
        QVERIFY(!opened->line && !opened->episodeName);
    }

    // Away and back while the first load runs: its result is dropped.
    void staleRecommendationsAfterATabSwitch()
    {
        Service service;
        PanelWindow w(paidTitle());
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.tab(QStringLiteral("recommends"));
        QTRY_COMPARE(service.recommendations.size(), 1);
        w.tab(QStringLiteral("episodes"));
        w.tab(QStringLiteral("recommends"));
        // Returning to the tab starts a new request although the first is still unanswered.
        QTRY_COMPARE(service.recommendations.size(), 2);
        service.recommendations.first()->resolve(titles(10, false));
        // A fixed wait, because the expected outcome is that nothing changes and there is no
        // condition to poll for. A result wrongly accepted has this long to replace the loading
        // view.
        QTest::qWait(300);
        QVERIFY(w.item(QStringLiteral("recommendations-loading")));
        service.recommendations.last()->resolve(titles(3, false));
        QTRY_VERIFY(w.item(QStringLiteral("recommendations-grid")));
        // The two answers differ in length, ten against three, so the count shows which one was
        // used.
        QCOMPARE(w.item(QStringLiteral("recommendations-grid"))->property("count").toInt(), 3);
    }

    void feedbackDialog()
    {
        // The dialog opens in the application's root window, so this test needs that in place of
        // PanelWindow.
        RootWindow app;
        QVERIFY(app.root);
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        WatchPageController controller(paidTitle(), 1, QStringLiteral("a"), QStringLiteral("第1集"));
        auto failure = std::make_shared<HeldVoidCall>();
        WatchPageCalls calls;
        calls.refreshSession = []() -> QCoro::Task<SessionPtr> { co_return viewer(); };
        // The lambda holds its own share of the pending call, so the test can fail it later while
        // the report is still waiting.
        calls.reportProblem = [failure](QString, QString, QString, QString, QString) { return failure->task(); };
        // Takes a plain pointer to the controller, which is declared earlier and therefore
        // outlives it.
        WatchPageActions actions(&controller, calls);
        actions.openFeedbackDialog();
        QTRY_VERIFY(app.item(QStringLiteral("feedback-dialog")));
        QCOMPARE(app.item(QStringLiteral("feedback-dialog"))->width(), 520.0);
        QCOMPARE(app.text(QStringLiteral("feedback-heading")), QStringLiteral("星海彼岸 / 第1集"));
        QQuickItem *submit = app.item(QStringLiteral("feedback-submit"));
        QVERIFY(!submit->isEnabled());
        typeText(&app.window, QStringLiteral("   "));
        // Three spaces count as blank and leave the button disabled; it takes the "abc" after them
        // to enable it.
        QVERIFY(!submit->isEnabled());
        typeText(&app.window, QStringLiteral("abc"));
        QTRY_VERIFY(submit->isEnabled());
        app.click(QStringLiteral("feedback-submit"));
        QTRY_COMPARE(submit->property("label").toString(), QStringLiteral("提交中..."));
        failure->fail(AppError(QStringLiteral("反馈失败")));
        QTRY_COMPARE(app.text(QStringLiteral("feedback-message")), QStringLiteral("反馈失败"));
        // A failed report keeps the input exactly as typed, leading spaces included, so the viewer
        // can send it again.
        QCOMPARE(app.text(QStringLiteral("feedback-input")), QStringLiteral("   abc"));
        saveScreen(app.window, kScreens, QStringLiteral("feedback-failed.png"));
        app.click(QStringLiteral("dialog-close"));
        QTRY_VERIFY(!app.item(QStringLiteral("feedback-dialog")));
    }
};

// Supplies main() with the application object the windows need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSidePanel)
#include "tst_side_panel.moc"
