// Quality switching on the fake player and virtual time: the membership
// gates with the viewer's sessions, the notice once per run, and the switch
// that reopens under its own key.
#include "SessionTestSupport.h"

#include "playback/session/QualitySwitch.h"
#include "playback/session/UhdNotice.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "services/LoginDialogHook.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// The URL is made from the label, so a test can tell from a load call or log line which option was
// opened: "4K" gives 4K.m3u8. The query is there to show where it gets redacted and where it is
// kept.
QualityOption option(const QString &label, bool vip)
{
    QualityOption o;
    o.label = label;
    o.vipOnly = vip;
    o.url = QStringLiteral("https://cdn.example.test/%1.m3u8?sign=S").arg(label);
    return o;
}

// Builds a session with at most one grant. The sign-in and the grant are independent, and no
// channel at all means an empty grant list, which differs from -1, the channel of a grant that
// holds everywhere.
SessionPtr viewerWith(bool signedIn, std::optional<qint64> vipChannel)
{
    UserSession session;
    session.loggedIn = signedIn;
    if (signedIn)
        session.userId = QStringLiteral("u1");
    if (vipChannel) {
        VipEntitlement grant;
        grant.channel = *vipChannel;
        session.vips.append(grant);
    }
    return makeSession(session);
}

} // namespace

// The order of the slots matters. Qt Test runs them as declared, and the notice's confirmation
// lasts for the whole process: gates() needs it unset and confirms it in its last row, and the
// slot after it needs it set.
class TestQualitySwitch : public QObject {
    Q_OBJECT
private slots:
    void gates_data()
    {
        QTest::addColumn<bool>("vip");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("vipChannel"); // -2: no grant
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("refreshed");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<bool>("login");
        QTest::addColumn<bool>("switched");
        // A free option passes no gate at all: no refresh, no notice, no login, straight to the
        // switch.
        QTest::newRow("free option") << false << false << -2 << false << "" << false << false << false << true;
        QTest::newRow("vip, signed out") << true << false << -2 << false << "切换4K需要先登录" << true << false << true
                                         << false;
        QTest::newRow("vip, no grant, declined") << true << true << -2 << false << "4K将在倒计时后开放" << true << true
                                                 << false << false;
        QTest::newRow("vip for every channel") << true << true << -1 << false << "" << true << false << false << true;
        // The request in gates() is for channel 3, so a grant for 3 passes without a notice, while
        // the grant for 4 in the next row counts as no grant.
        QTest::newRow("vip for the channel") << true << true << 3 << false << "" << true << false << false << true;
        QTest::newRow("vip for another channel") << true << true << 4 << false << "4K将在倒计时后开放" << true << true
                                                 << false << false;
        // Last: a confirmation holds for the rest of the run.
        QTest::newRow("vip, no grant, confirmed") << true << true << -2 << true << "4K将在倒计时后开放" << true << true
                                                  << false << true;
    }
    void gates()
    {
        QFETCH(bool, vip);
        QFETCH(bool, signedIn);
        QFETCH(int, vipChannel);
        QFETCH(bool, confirm);
        QFETCH(QString, toast);
        QFETCH(bool, refreshed);
        QFETCH(bool, notice);
        QFETCH(bool, login);
        QFETCH(bool, switched);
        // The notice is confirmed at most once per run: this table runs it last.
        QVERIFY(!uhdNoticeConfirmedThisRun());

        SessionFixture f;
        // This is the session the refresh will deliver. -2 is turned into an empty optional here,
        // since -1 is already a meaningful channel.
        f.refreshedViewer = viewerWith(signedIn, vipChannel == -2 ? std::nullopt : std::optional<qint64>(vipChannel));
        PlayRequest request = episode(QStringLiteral("第1集"));
        request.channelId = 3;
        PlayerViewState &state = f.start(request);
        int notices = 0;
        int logins = 0;
        // Answers at once with the row's choice in place of a dialog. The counter is captured by
        // reference, as is the one for logins below.
        setUhdNoticeOpener([&](QObject *, std::function<void(bool)> done) {
            ++notices;
            done(confirm);
        });
        // Closes the dialog without calling the session callback, so the viewer stays signed out
        // and the switch must not go on.
        setLoginDialogOpener([&](QObject *, SessionCallback, std::function<void()> closed) {
            ++logins;
            closed();
        });
        const int from = f.events->size();
        state.switchQuality(option(QStringLiteral("4K"), vip));
        if (switched) {
            // Turns the event loop until the switch has passed its gates and is asking for its
            // sources. Releasing earlier would find nothing waiting.
            QVERIFY(QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000));
            f.sources->release();
            QVERIFY(f.waitForLog("quality switch ok"));
            // The query is redacted in the log, and the position is 0 because this test never
            // sends a time-pos.
            QVERIFY(f.logLines().contains(
                "QUALITY_SWITCH 4K https://cdn.example.test/4K.m3u8?<redacted> position=0ms"));
            QCOMPARE(state.context().ui->copies().ui.qualityLabel, QStringLiteral("4K"));
        } else {
            QVERIFY(f.waitForLog("ui " + toast));
            // Gives the event loop one more turn, so a switch that wrongly went on after the toast
            // has a chance to show up before the log is checked.
            QTest::qWait(0);
            QVERIFY(f.logLinesStartingWith("QUALITY_SWITCH").isEmpty());
            QVERIFY(f.player().calls().contains("set pause=yes"));
        }
        // The user info is fetched again only for options that need membership, which is why the
        // free row alone expects no refresh.
        QCOMPARE(f.eventsFrom(from).contains("auth.get_user_info"), refreshed);
        QCOMPARE(notices > 0, notice);
        QCOMPARE(logins > 0, login);
        // The openers live outside this test and hold references to its local counters, so they
        // are emptied before those go out of scope.
        setUhdNoticeOpener({});
        setLoginDialogOpener({});
    }

    void confirmedNoticeHoldsForTheRun()
    {
        // After the confirmed row above.
        QVERIFY(uhdNoticeConfirmedThisRun());
        SessionFixture f;
        f.refreshedViewer = viewerWith(true, std::nullopt);
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        int notices = 0;
        // Would decline if it were asked, so a notice shown again would both raise the counter and
        // keep the switch from reaching its sources.
        setUhdNoticeOpener([&](QObject *, std::function<void(bool)> done) {
            ++notices;
            done(false);
        });
        state.switchQuality(option(QStringLiteral("4K"), true));
        QVERIFY(QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000));
        f.sources->release();
        QVERIFY(f.waitForLog("quality switch ok"));
        QCOMPARE(notices, 0);
        setUhdNoticeOpener({});
    }

    void sameLabelDoesNothing()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        const int from = f.events->size();
        // Marked as members only on purpose: with the label already playing, the switch must stop
        // before the gates, so neither a refresh nor a toast may appear.
        state.switchQuality(option(state.context().qualityLabel, true));
        QTest::qWait(0);
        QVERIFY(f.eventsFrom(from).isEmpty());
        QVERIFY(f.logLinesStartingWith("ui ").isEmpty());
    }

    void refreshFailureKeepsTheRememberedSession()
    {
        SessionFixture f;
        f.refreshFails = true;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        // This fixture was never signed in, so falling back to the remembered session leads to the
        // login toast, after the refresh error has been logged.
        setLoginDialogOpener([](QObject *, SessionCallback, std::function<void()> closed) { closed(); });
        state.switchQuality(option(QStringLiteral("4K"), true));
        QVERIFY(f.waitForLog("AUTH_REFRESH_ERROR 获取用户信息失败"));
        QVERIFY(f.waitForLog("ui 切换4K需要先登录"));
        setLoginDialogOpener({});
    }

    // The two positions lie on either side of the three second limit: 2.5 s is too short to be
    // worth resuming, 3.5 s is sent on as start=3.500.
    void positionKeptAboveThreeSeconds_data()
    {
        QTest::addColumn<double>("at");
        QTest::addColumn<QString>("start");
        QTest::newRow("2.5 s: from the beginning") << 2.5 << QString();
        QTest::newRow("3.5 s: at 3.5 s") << 3.5 << QStringLiteral("setNow start=3.500");
    }
    void positionKeptAboveThreeSeconds()
    {
        QFETCH(double, at);
        QFETCH(QString, start);
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        f.player().emitProperty("time-pos", at);
        state.switchQuality(option(QStringLiteral("720P"), false));
        QVERIFY(QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000));
        f.sources->release();
        QVERIFY(f.waitForLog("QUALITY_SWITCH 720P"));
        QVERIFY(QTest::qWaitFor([&] { return !f.player().callsStartingWith("command loadfile").isEmpty(); }, 10000));
        // The fake player does not run its load hook by itself, so the test raises it. The start
        // position is set from this hook, not with the loadfile command.
        Q_EMIT f.player().hookRun(QStringLiteral("on_load"), 7);
        // value(0) is an empty string when no start was set, which is what the 2.5 s row expects.
        QCOMPARE(f.player().callsStartingWith("setNow start=").value(0), start);
        // The log gives the true position in both rows, 2500ms and 3500ms, even where playback
        // begins again from the start.
        QVERIFY(f.logLinesStartingWith("QUALITY_SWITCH 720P")[0].endsWith(
            QStringLiteral("position=%1ms").arg(qint64(at * 1000))));
    }

    void preferenceSavedOnlyFromTheMenuAfterTheOpen_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<bool>("openFails");
        QTest::addColumn<bool>("saved");
        QTest::newRow("menu") << true << false << true;
        QTest::newRow("performance guard or decoding fallback") << false << false << false;
        QTest::newRow("menu, the open fails") << true << true << false;
    }
    void preferenceSavedOnlyFromTheMenuAfterTheOpen()
    {
        QFETCH(bool, fromMenu);
        QFETCH(bool, openFails);
        QFETCH(bool, saved);
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        // Set after the start, so only the load made by the switch fails.
        if (openFails)
            f.player().failOn(QStringLiteral("loadfile"));
        const QualityOption o = option(QStringLiteral("720P"), false);
        if (fromMenu) {
            state.switchQuality(o);
        } else {
            // Calls the overload used outside the menu, whose false keeps the choice from being
            // saved. The lambda captures nothing and takes its option by value, so the coroutine
            // owns a copy while it is suspended; it goes on running after the returned task is
            // dropped.
            auto guardSwitch = [](QualitySwitch *q, QualityOption chosen) -> QCoro::Task<void> {
                co_await q->switchQuality(chosen, false);
            };
            guardSwitch(&state.quality(), o);
        }
        QVERIFY(QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000));
        f.sources->release();
        if (openFails) {
            QVERIFY(f.waitForLog("QUALITY_SWITCH_ERROR "));
            QVERIFY(f.waitForLog("QUALITY_SWITCH_STACK "));
            QVERIFY(state.context().ui->copies().statusMessage.startsWith(QStringLiteral("切换清晰度失败：")));
        } else {
            QVERIFY(f.waitForLog("quality switch ok"));
        }
        // Looked at only once the switch has ended, well or badly, so a preference saved too early
        // would be caught in the failing row as well.
        QCOMPARE(f.events->contains(QStringLiteral("save quality 720P")), saved);
    }

    void aNewerSwitchStopsTheOneWaitingForItsSources()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        state.switchQuality(option(QStringLiteral("720P"), false));
        QVERIFY(QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000));
        state.switchQuality(option(QStringLiteral("480P"), false));
        // Both switches must have asked for sources before the release, otherwise the older one
        // would not be tested while waiting.
        QVERIFY(QTest::qWaitFor([&] { return f.sources->started >= 2; }, 10000));
        f.sources->release();
        QVERIFY(f.waitForLog("quality switch ok"));
        // The space at the end of the prefix leaves out QUALITY_SWITCH_ERROR and similar lines.
        // The replaced switch to 720P must not have logged a switch at all.
        QCOMPARE(f.logLinesStartingWith("QUALITY_SWITCH "),
                 QStringList{"QUALITY_SWITCH 480P https://cdn.example.test/480P.m3u8?<redacted> position=0ms"});
        const QStringList opens = f.player().callsStartingWith("command loadfile");
        QCOMPARE(opens.size(), 1);
        QVERIFY(opens[0].contains("480P.m3u8"));
        QCOMPARE(state.context().qualityLabel, QStringLiteral("480P"));
    }

    void keys()
    {
        // The keys differ only in "quality-pending" and "quality", so a waiting switch is never
        // taken for an opened one. They hold the full URL with its query, so the same label at
        // another address gives another key.
        const QualityOption o = option(QStringLiteral("1080P"), false);
        QCOMPARE(QualitySwitch::pendingKeyOf("v|l|p", o),
                 QStringLiteral("v|l|p|quality-pending|1080P|https://cdn.example.test/1080P.m3u8?sign=S"));
        QCOMPARE(QualitySwitch::switchKeyOf("v|l|p", o),
                 QStringLiteral("v|l|p|quality|1080P|https://cdn.example.test/1080P.m3u8?sign=S"));
    }
};

QTEST_MAIN(TestQualitySwitch)
#include "tst_quality_switch.moc"
