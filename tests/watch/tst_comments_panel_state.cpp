// The discussion tab: the list's numbered loads, the composer's reply target
// (sent as the comment's id), a blank post that sends nothing, sign-in
// through the panel, and what a failed or successful post leaves behind.
#include "CommentsPanelState.h"
#include "HeldCall.h"
#include "models/ErrorText.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;

namespace {

// The text is the same for each comment, so tests tell comments apart by id and by the user name
// that the reply hint shows.
Comment comment(QString id, QString user)
{
    Comment c;
    c.id = std::move(id);
    c.userName = std::move(user);
    c.text = QStringLiteral("好看");
    return c;
}

// The total is the number of comments given. size() is unsigned, and brace initialisation rejects
// its implicit narrowing to a signed type, hence the cast.
CommentPage page(std::initializer_list<Comment> comments)
{
    return CommentPage{QList<Comment>(comments), qint64(comments.size())};
}

// The default name matters: the avatar check expects its first character, 小.
SessionPtr viewer(QString name = QStringLiteral("小红"))
{
    UserSession s;
    s.loggedIn = true;
    s.userId = QStringLiteral("u-1");
    s.displayName = std::move(name);
    return makeSession(s);
}

// One recorded call of postComment, filled by position. All three fields are strings, so a changed
// order would still compile and mix up text, title and reply id.
struct Post {
    QString text, videoId, replyToId;
};

// Runs a panel against calls that record their arguments and stay pending until the test settles
// them, which lets a test look at the state in between. The lambdas capture `this`, so a fixture
// has to stay where it was built. The panel is declared last and so is destroyed first, while the
// records its calls write to still exist.
struct Fixture {
    QList<QString> loads;
    // One pending reply per load, at the same index as its id in `loads`, so a test can answer
    // loads in any order.
    QList<std::shared_ptr<HeldCall<CommentPage>>> pages;
    QList<Post> posts;
    // Shared by all posts of a fixture, so a test settles it once.
    std::shared_ptr<HeldVoidCall> postReply = std::make_shared<HeldVoidCall>();
    std::shared_ptr<HeldCall<SessionPtr>> session = std::make_shared<HeldCall<SessionPtr>>();
    int logins = 0;
    // The callback of the latest showLogin call; a test invokes it to play a finished sign-in.
    SessionCallback onLogin;
    std::unique_ptr<CommentsPanelState> panel;

    Fixture()
    {
        CommentsCalls calls;
        calls.fetchComments = [this](QString id) {
            loads.append(id);
            pages.append(std::make_shared<HeldCall<CommentPage>>());
            return pages.last()->task();
        };
        calls.postComment = [this](QString text, QString id, QString replyTo) {
            posts.append({text, id, replyTo});
            return postReply->task();
        };
        calls.refreshSession = [this] { return session->task(); };
        calls.showLogin = [this](QObject *, SessionCallback done) {
            ++logins;
            onLogin = std::move(done);
        };
        panel = std::make_unique<CommentsPanelState>(QStringLiteral("1001"), std::move(calls));
        panel->setUp();
    }
    // The reply reaches the panel through the event loop, so this waits for the panel to change
    // before the test goes on.
    void signIn()
    {
        session->resolve(viewer());
        QTRY_VERIFY(panel->signedIn());
    }
    // Answers the newest load only. A test that needs an older one must take it from `pages`
    // before the next load is appended.
    void loaded(CommentPage p)
    {
        pages.last()->resolve(std::move(p));
        QTRY_VERIFY(!panel->loading());
    }
};

} // namespace

class TestCommentsPanelState : public QObject {
    Q_OBJECT
private slots:
    void loadsTheFirstPage()
    {
        Fixture f;
        QCOMPARE(f.loads, QList<QString>{"1001"});
        QVERIFY(f.panel->loading());
        f.loaded(page({comment("1", "小明"), comment("2", "阿花")}));
        QCOMPARE(f.panel->commentList().size(), 2);
        QVERIFY(!f.panel->loadFailed());
    }

    void failedLoadOffersARetry()
    {
        Fixture f;
        f.pages.last()->fail(AppError(QStringLiteral("Rust bridge 请求失败"), QStringLiteral("timeout")));
        QTRY_VERIFY(f.panel->loadFailed());
        QVERIFY(f.panel->loadErrorHelp().contains(QStringLiteral("请检查网络")));
        // The retry clears the failure as soon as it starts, before any reply. It also appends a
        // second pending page, which is the one loaded() then answers.
        f.panel->loadComments();
        QVERIFY(f.panel->loading());
        QVERIFY(!f.panel->loadFailed());
        f.loaded(page({}));
        QVERIFY(f.panel->commentList().isEmpty());
    }

    // A newer load wins, whatever order the replies come in.
    void staleLoadIsDropped()
    {
        Fixture f;
        // Kept here because setVideoId() appends another pending load, after which pages.last() is
        // the one for 2002.
        auto first = f.pages.last();
        f.panel->setVideoId(QStringLiteral("2002"));
        QCOMPARE(f.loads, (QList<QString>{"1001", "2002"}));
        f.pages.last()->resolve(page({comment("9", "新")}));
        QTRY_VERIFY(!f.panel->loading());
        first->resolve(page({comment("1", "旧"), comment("2", "旧")}));
        // A dropped reply changes nothing that could be waited for, so the event loop simply gets
        // time to deliver it. Had it been applied, the list would hold two comments instead of
        // one.
        QTest::qWait(20);
        QCOMPARE(f.panel->commentList().size(), 1);
        QCOMPARE(f.panel->record().comments.first().id, QStringLiteral("9"));
    }

    void signedOutViewerIsSentToSignIn()
    {
        Fixture f;
        f.session->resolve(emptySession());
        f.loaded(page({comment("5", "小明")}));
        QCOMPARE(f.panel->hint(), QStringLiteral("登录后可发布～"));
        f.panel->replyToComment(0);
        QCOMPARE(f.logins, 1);
        QVERIFY(!f.panel->record().replyTarget);
        f.panel->setText(QStringLiteral("你好"));
        f.panel->publishComment();
        QCOMPARE(f.logins, 2);
        QVERIFY(f.posts.isEmpty());
        // A sign-in through the panel is the panel's session from then on.
        f.onLogin(viewer());
        // Checked without waiting: the panel takes the session over within the callback itself.
        QVERIFY(f.panel->signedIn());
        QCOMPARE(f.panel->hint(), QStringLiteral("分享我的看法..."));
        QCOMPARE(f.panel->avatarLetter(), QStringLiteral("小"));
    }

    void replySendsTheCommentId()
    {
        Fixture f;
        f.signIn();
        f.loaded(page({comment("1", "阿花"), comment("77", "小明")}));
        QSignalSpy focus(f.panel.get(), &CommentsPanelState::focusRequested);
        // Index 1 holds id 77, so sending the list position in place of the comment's id would
        // show in the checks below.
        f.panel->replyToComment(1);
        QCOMPARE(f.panel->hint(), QStringLiteral("回复@小明"));
        QVERIFY(f.panel->expanded());
        QCOMPARE(focus.size(), 1);
        f.panel->setText(QStringLiteral(" 同意 "));
        f.panel->publishComment();
        // The reply is still held, so the panel stays in its posting state and the second publish
        // below meets it there.
        QVERIFY(f.panel->posting());
        QCOMPARE(f.posts.size(), 1);
        QCOMPARE(f.posts.first().text, QStringLiteral("同意"));
        QCOMPARE(f.posts.first().videoId, QStringLiteral("1001"));
        QCOMPARE(f.posts.first().replyToId, QStringLiteral("77"));
        // A second tap while posting sends nothing more.
        f.panel->publishComment();
        QCOMPARE(f.posts.size(), 1);

        f.postReply->resolve();
        QTRY_VERIFY(!f.panel->posting());
        QVERIFY(f.panel->text().isEmpty());
        QVERIFY(!f.panel->record().replyTarget);
        QVERIFY(!f.panel->expanded());
        // The list loads again.
        QCOMPARE(f.loads.size(), 2);
        QVERIFY(f.panel->loading());
    }

    void ownCommentSendsNoReplyId()
    {
        Fixture f;
        f.signIn();
        f.loaded(page({}));
        f.panel->setText(QStringLiteral("第一"));
        f.panel->publishComment();
        QCOMPARE(f.posts.size(), 1);
        // A comment that answers nobody still passes the argument, as an empty string.
        QVERIFY(f.posts.first().replyToId.isEmpty());
    }

    void blankPostSendsNothing()
    {
        Fixture f;
        f.signIn();
        f.loaded(page({}));
        f.panel->expand();
        // Spaces and a line break trim down to nothing, which counts as blank just like no text at
        // all.
        f.panel->setText(QStringLiteral("  \n "));
        f.panel->publishComment();
        QCOMPARE(f.panel->message(), QStringLiteral("请输入评论"));
        QVERIFY(f.posts.isEmpty());
        // Typing clears the message.
        f.panel->setText(QStringLiteral("a"));
        QVERIFY(f.panel->message().isEmpty());
    }

    void failedPostKeepsTextAndTarget()
    {
        Fixture f;
        f.signIn();
        f.loaded(page({comment("3", "小明")}));
        f.panel->replyToComment(0);
        f.panel->setText(QStringLiteral("同意"));
        f.panel->publishComment();
        const AppError refused(QStringLiteral("评论失败"), QStringLiteral("内容违规"));
        f.postReply->fail(refused);
        QTRY_VERIFY(!f.panel->posting());
        QCOMPARE(f.panel->message(), describeError(refused));
        QVERIFY(f.panel->message().startsWith(QStringLiteral("评论失败")));
        QCOMPARE(f.panel->text(), QStringLiteral("同意"));
        QCOMPARE(f.panel->record().replyTarget->id, QStringLiteral("3"));
        // Only the first load is there: a refused post does not fetch the list again, unlike a
        // successful one.
        QCOMPARE(f.loads.size(), 1);
    }

    void cancelClearsTheComposer()
    {
        Fixture f;
        f.signIn();
        f.loaded(page({comment("3", "小明")}));
        f.panel->replyToComment(0);
        f.panel->setText(QStringLiteral("草稿"));
        QSignalSpy blur(f.panel.get(), &CommentsPanelState::blurRequested);
        f.panel->cancelComposer();
        QVERIFY(f.panel->text().isEmpty());
        QVERIFY(!f.panel->expanded());
        QVERIFY(!f.panel->record().replyTarget);
        QCOMPARE(blur.size(), 1);
    }

    void newTitleClearsReplyAndText()
    {
        Fixture f;
        f.signIn();
        f.loaded(page({comment("3", "小明")}));
        f.panel->replyToComment(0);
        f.panel->setText(QStringLiteral("草稿"));
        f.panel->setVideoId(QStringLiteral("2002"));
        QVERIFY(f.panel->text().isEmpty());
        QVERIFY(!f.panel->record().replyTarget);
        QCOMPARE(f.loads.last(), QStringLiteral("2002"));
    }

    // A post of the title before leaves the new title's draft and list alone.
    void postForThePreviousTitle_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("sent") << false;
        QTest::newRow("refused") << true;
    }
    void postForThePreviousTitle()
    {
        QFETCH(bool, fails);
        Fixture f;
        f.signIn();
        f.loaded(page({comment("3", "小明")}));
        f.panel->setText(QStringLiteral("旧评论"));
        f.panel->publishComment();
        // The title changes while the post is in flight, so its reply arrives when the panel
        // already belongs to 2002.
        f.panel->setVideoId(QStringLiteral("2002"));
        f.panel->setText(QStringLiteral("新草稿"));
        if (fails)
            f.postReply->fail(AppError(QStringLiteral("评论失败")));
        else
            f.postReply->resolve();
        // The late reply still has to end the posting state, though it may touch nothing else;
        // publishing sends nothing while that state lasts.
        QTRY_VERIFY(!f.panel->posting());
        QCOMPARE(f.panel->text(), QStringLiteral("新草稿"));
        QVERIFY(f.panel->message().isEmpty());
        // Exactly two loads, one per title. In the "sent" row a third would mean the old post had
        // refreshed the new title's list.
        QCOMPARE(f.loads, (QList<QString>{QStringLiteral("1001"), QStringLiteral("2002")}));
    }

    // Nothing is compared here: the test passes if both late replies run without reaching the
    // destroyed panel. The local `pending` and the fixture's `session` keep the calls alive past
    // it.
    void panelGoneBeforeTheReply()
    {
        Fixture f;
        auto pending = f.pages.last();
        f.panel.reset();
        pending->resolve(page({comment("1", "x")}));
        f.session->resolve(viewer());
        QTest::qWait(20);
    }
};

// The tests need an event loop for their waits but no window, so a core application without a GUI
// is enough.
QTEST_GUILESS_MAIN(TestCommentsPanelState)
#include "tst_comments_panel_state.moc"
