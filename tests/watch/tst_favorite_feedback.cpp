// The watch page's "收藏" and "反馈": the favourite toggle ignores a second
// tap while the first is under way and shows a failure for 2 s; the feedback
// dialog sends only a text that is not blank, keeps the text on a failure,
// asks a signed-out viewer to sign in first and reports the episode playing
// when it is sent.
#include "FakeClock.h"
#include "HeldCall.h"
#include "WatchPageActions.h"
#include "WatchPageController.h"
#include "models/ErrorText.h"
#include "services/SessionValue.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// One line, "a", holds three episodes in playing order, so a controller started on 第1集 has a next
// part to go to. An empty id gives a title that cannot be marked as a favourite.
VideoInfo title(QString id = QStringLiteral("1001"))
{
    VideoInfo v;
    v.id = std::move(id);
    v.name = QStringLiteral("星海");
    v.lines = {PlayLine{"a", "线路一", {"第1集", "第2集", "第3集"}}};
    return v;
}

SessionPtr signedIn()
{
    UserSession s;
    s.loggedIn = true;
    s.userId = QStringLiteral("u-7");
    return makeSession(s);
}

// One recorded `reportProblem` call. The fields are filled by position, so their order must follow
// the argument order used in the fixture's fake.
struct Report {
    QString text, videoId, part, line, userId;
};

// Builds the page's actions over fake service calls that record their arguments and answer when
// the test says so. The fakes capture `this`, so they read the members at call time and a test may
// change `session` or `reportFailure` after construction. `actions` is declared last and therefore
// destroyed first, while the controller and the replies it uses still exist.
struct Fixture {
    VirtualTime time;
    WatchPageController controller{title(), 1, QStringLiteral("a"), QStringLiteral("第1集")};
    QList<bool> favoriteCalls;
    // Answers one call; a test that taps again after resolving it puts a new one here first.
    std::shared_ptr<HeldVoidCall> favoriteReply = std::make_shared<HeldVoidCall>();
    SessionPtr session = signedIn();
    // When set, the session refresh waits for the test.
    std::shared_ptr<HeldCall<SessionPtr>> heldSession;
    QList<Report> reports;
    std::optional<AppError> reportFailure;
    // Null until `openFeedbackDialog()` runs the opener; the fixture owns the dialog from then on.
    FeedbackDialogState *dialog = nullptr;
    std::unique_ptr<WatchPageActions> actions;

    // `other` replaces the fixture's own controller and must outlive the fixture, so a test
    // declares it first.
    explicit Fixture(WatchPageController *other = nullptr)
    {
        WatchPageCalls calls;
        calls.setFavorite = [this](bool add, QString) {
            favoriteCalls.append(add);
            return favoriteReply->task();
        };
        calls.refreshSession = [this]() -> QCoro::Task<SessionPtr> {
            if (heldSession)
                co_return co_await heldSession->task();
            co_return session;
        };
        calls.reportProblem = [this](QString text, QString id, QString part, QString line,
                                     QString uid) -> QCoro::Task<> {
            // Recorded before the throw, so a failed attempt counts in `reports` too.
            reports.append({text, id, part, line, uid});
            if (reportFailure)
                throw *reportFailure;
            co_return;
        };
        actions = std::make_unique<WatchPageActions>(other ? other : &controller, std::move(calls));
        setFeedbackDialogOpener([this](FeedbackDialogState *state) { dialog = state; });
    }
    ~Fixture()
    {
        // The opener captures this fixture and is set outside it, so it must be cleared before the
        // fixture goes.
        setFeedbackDialogOpener({});
        delete dialog;
    }
};

} // namespace

class TestFavoriteFeedback : public QObject {
    Q_OBJECT
private slots:
    void favoriteDoubleTapIsIgnored()
    {
        Fixture f;
        f.actions->toggleFavorite();
        // Busy is set within the tap itself, before any reply; the second tap relies on that to be
        // turned away.
        QVERIFY(f.controller.favorite().busy);
        f.actions->toggleFavorite();
        QCOMPARE(f.favoriteCalls, QList<bool>{true});
        f.favoriteReply->resolve();
        QTRY_VERIFY(!f.controller.favorite().busy);
        QVERIFY(f.controller.favorite().favorited);
        QVERIFY(f.actions->favoriteMessage().isEmpty());

        // The next tap removes it again.
        f.favoriteReply = std::make_shared<HeldVoidCall>();
        f.actions->toggleFavorite();
        // The title is now a favourite, so the same call asks for removal: `add` is false.
        QCOMPARE(f.favoriteCalls, (QList<bool>{true, false}));
        f.favoriteReply->resolve();
        QTRY_VERIFY(!f.controller.favorite().favorited);
    }

    void favoriteFailureIsShownForTwoSeconds()
    {
        Fixture f;
        QSignalSpy message(f.actions.get(), &WatchPageActions::favoriteMessageChanged);
        f.actions->toggleFavorite();
        f.favoriteReply->fail(AppError(QStringLiteral("取消收藏失败")));
        QTRY_VERIFY(!f.controller.favorite().busy);
        QVERIFY(!f.controller.favorite().favorited);
        // The shown message is a prefix joined to the error's own text.
        QCOMPARE(f.actions->favoriteMessage(), QStringLiteral("收藏失败: 取消收藏失败"));
        // 1999 ms still shows the message and one more makes 2000 ms, which pins the limit to the
        // millisecond without real waiting.
        f.time.advance(1999ms);
        QVERIFY(!f.actions->favoriteMessage().isEmpty());
        f.time.advance(1ms);
        QVERIFY(f.actions->favoriteMessage().isEmpty());
        // One change when the message appears, one when it is cleared.
        QCOMPARE(message.size(), 2);
    }

    void favoriteWithoutIdDoesNothing()
    {
        WatchPageController noId(title(QString()), 1, QStringLiteral("a"), QStringLiteral("第1集"));
        Fixture f(&noId);
        f.actions->toggleFavorite();
        QVERIFY(f.favoriteCalls.isEmpty());
        QVERIFY(!noId.favorite().busy);
    }

    void favoriteResultAfterThePageClosedIsDropped()
    {
        Fixture f;
        f.actions->toggleFavorite();
        f.actions->dispose();
        f.favoriteReply->fail(AppError(QStringLiteral("收藏失败")));
        // Lets the event loop run, so a late result would have had its chance to set the message
        // before the check.
        QTest::qWait(20);
        QVERIFY(f.actions->favoriteMessage().isEmpty());
    }

    void blankFeedbackCannotBeSent()
    {
        Fixture f;
        f.actions->openFeedbackDialog();
        QVERIFY(f.dialog);
        QCOMPARE(f.dialog->heading(), QStringLiteral("星海 / 第1集"));
        QVERIFY(!f.dialog->canSubmit());
        f.dialog->setText(QStringLiteral("   \n "));
        QVERIFY(!f.dialog->canSubmit());
        // Called although `canSubmit()` is false: the method has to refuse blank text itself, not
        // rely on a disabled button.
        f.dialog->submitFeedback();
        QVERIFY(!f.dialog->submitting());
        QVERIFY(f.reports.isEmpty());
        f.dialog->setText(QStringLiteral(" 卡顿 "));
        QVERIFY(f.dialog->canSubmit());
    }

    void failureKeepsTheText()
    {
        Fixture f;
        const AppError failure(QStringLiteral("反馈失败"), QStringLiteral("busy"));
        f.reportFailure = failure;
        // Holding the session refresh keeps the send under way long enough to observe
        // `submitting()`.
        f.heldSession = std::make_shared<HeldCall<SessionPtr>>();
        f.actions->openFeedbackDialog();
        QSignalSpy closed(f.dialog, &FeedbackDialogState::closeRequested);
        f.dialog->setText(QStringLiteral(" 画面卡住 "));
        f.dialog->submitFeedback();
        QVERIFY(f.dialog->submitting());
        QVERIFY(!f.dialog->canSubmit());
        f.heldSession->resolve(signedIn());
        QTRY_VERIFY(!f.dialog->submitting());
        QCOMPARE(f.dialog->message(), describeError(failure));
        QVERIFY(!f.dialog->message().isEmpty());
        // The surrounding spaces survive as well: the field keeps exactly what was typed.
        QCOMPARE(f.dialog->text(), QStringLiteral(" 画面卡住 "));
        QVERIFY(f.dialog->canSubmit());
        QCOMPARE(closed.size(), 0);
        // Typing keeps the message until the next send, which clears it.
        f.dialog->setText(QStringLiteral("画面卡住了"));
        QCOMPARE(f.dialog->message(), describeError(failure));
        f.reportFailure.reset();
        f.heldSession.reset();
        f.dialog->submitFeedback();
        // Checked without waiting, so the old message has to be cleared inside `submitFeedback()`.
        QVERIFY(f.dialog->message().isEmpty());
        QTRY_COMPARE(closed.size(), 1);
        // The failed attempt and the successful one.
        QCOMPARE(f.reports.size(), 2);
        QCOMPARE(f.reports.last().text, QStringLiteral("画面卡住了"));
    }

    void signedOutViewerIsAskedToSignIn()
    {
        Fixture f;
        f.session = emptySession();
        f.actions->openFeedbackDialog();
        f.dialog->setText(QStringLiteral("没有声音"));
        f.dialog->submitFeedback();
        QTRY_COMPARE(f.dialog->message(), QStringLiteral("请先登录"));
        QVERIFY(f.reports.isEmpty());
    }

    // The dialog keeps the episode it opened on; the report names the one playing.
    void reportNamesTheEpisodePlayingAtSubmit()
    {
        Fixture f;
        f.actions->openFeedbackDialog();
        f.controller.playNextPart();
        QCOMPARE(f.dialog->heading(), QStringLiteral("星海 / 第1集"));
        f.dialog->setText(QStringLiteral("字幕不同步"));
        f.dialog->submitFeedback();
        QTRY_COMPARE(f.reports.size(), 1);
        const Report r = f.reports.first();
        QCOMPARE(r.part, QStringLiteral("第2集"));
        // The report carries the line's id, not its display name 线路一.
        QCOMPARE(r.line, QStringLiteral("a"));
        QCOMPARE(r.videoId, QStringLiteral("1001"));
        QCOMPARE(r.userId, QStringLiteral("u-7"));
        QCOMPARE(r.text, QStringLiteral("字幕不同步"));
    }

    void textIsCutAt500Characters()
    {
        Fixture f;
        f.actions->openFeedbackDialog();
        // QString counts UTF-16 units and the emoji takes two, so this is 499 + 2 = 501. A plain
        // cut at 500 would leave half a surrogate pair.
        f.dialog->setText(QString(499, QLatin1Char('a')) + QStringLiteral("😀"));
        // The emoji would be cut in half: it goes whole.
        QCOMPARE(f.dialog->text().size(), 499);
        f.dialog->setText(QString(600, QLatin1Char('b')));
        QCOMPARE(f.dialog->text().size(), 500);
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFavoriteFeedback)
#include "tst_favorite_feedback.moc"
