// The membership tests on a session, the login-reply reader and the login
// dialog entry point.
#include "FakeClock.h"
#include "Facades.h"
#include "services/LoginDialogHook.h"
#include "services/LoginReplies.h"
#include "services/Membership.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;

namespace {

// A fixed local "now".
const QDateTime kNow(QDate(2025, 6, 1), QTime(12, 0, 0));

// Only the sign-in state and the grants vary; the user id is fixed because the membership tests do
// not depend on it.
UserSession sessionWith(bool loggedIn, QList<VipEntitlement> vips)
{
    UserSession s;
    s.loggedIn = loggedIn;
    s.userId = QStringLiteral("1");
    s.vips = std::move(vips);
    return s;
}

// The offset is in seconds here and in milliseconds in the next helper, so seconds(60) is a minute
// after kNow but millis(1) only a thousandth of a second.
QString seconds(qint64 offset) { return QString::number(kNow.toSecsSinceEpoch() + offset); }
QString millis(qint64 offset) { return QString::number(kNow.toMSecsSinceEpoch() + offset); }
// Writes a local time without a zone, as kNow is local. Expiry texts made this way must be read as
// local time too, or the rows one second from now would flip.
QString local(qint64 offsetSeconds, const char *format)
{
    return kNow.addSecs(offsetSeconds).toString(QString::fromLatin1(format));
}

} // namespace

// Most tests pass kNow explicitly, so their result does not depend on the day they run;
// defaultNowIsTheProcessClock covers the calls that leave it out. The two dialog tests work on a
// process-wide opener and each sets it before use.
class TestMembership : public QObject {
    Q_OBJECT

private slots:
    void activeVip_data();
    void activeVip();
    void channels_data();
    void channels();
    void signedOutHasNoVip();
    void anyActiveVip();
    void displayNames_data();
    void displayNames();
    void avatarInitials_data();
    void avatarInitials();
    void defaultNowIsTheProcessClock();
    void loginReplies();
    void loginDialogWithoutARegisteredDialog();
    void loginDialogOneAtATime();
};

void TestMembership::activeVip_data()
{
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<bool>("active");

    // An empty or blank expiry means that the grant never runs out, unlike unreadable text further
    // down, which counts as expired.
    QTest::newRow("no expiry") << "" << true;
    QTest::newRow("blank expiry") << "  " << true;
    QTest::newRow("seconds ahead") << seconds(60) << true;
    QTest::newRow("seconds behind") << seconds(-60) << false;
    // The expiry must lie strictly after now; a grant that ends at this very second is over.
    QTest::newRow("seconds exactly now") << seconds(0) << false;
    QTest::newRow("seconds with blanks") << " " + seconds(5) + " " << true;
    QTest::newRow("milliseconds ahead") << millis(1) << true;
    QTest::newRow("milliseconds behind") << millis(-1) << false;
    // 100000000000 is still seconds (year 5138); one more is milliseconds (1973).
    QTest::newRow("threshold as seconds") << "100000000000" << true;
    QTest::newRow("above threshold as milliseconds") << "100000000001" << false;
    // Turning this value into milliseconds would overflow 64 bits. The result must still be a time
    // in the past and not wrap round to a future one.
    QTest::newRow("negative seconds") << "-9223372036854775807" << false;
    QTest::newRow("iso ahead") << local(1, "yyyy-MM-ddTHH:mm:ss") << true;
    QTest::newRow("iso behind") << local(-1, "yyyy-MM-ddTHH:mm:ss") << false;
    QTest::newRow("iso with a blank ahead") << local(30, "yyyy-MM-dd HH:mm:ss") << true;
    QTest::newRow("iso with a blank behind") << local(-30, "yyyy-MM-dd HH:mm:ss") << false;
    QTest::newRow("iso with fraction") << local(1, "yyyy-MM-dd HH:mm:ss.zzz") << true;
    // A date alone stands for the start of that day: midnight on 2025-06-01 is twelve hours before
    // kNow, and midnight on 2025-06-02 is twelve hours after it.
    QTest::newRow("iso date only behind") << "2025-06-01" << false;
    QTest::newRow("iso date only ahead") << "2025-06-02" << true;
    // The text is in UTC and ends in "Z". Reading it as local time would move it by the zone
    // offset, far more than the ten seconds tested.
    QTest::newRow("iso with zone") << kNow.toUTC().addSecs(10).toString(Qt::ISODate) << true;
    // Text that cannot be read as a time makes the grant inactive, so a malformed expiry never
    // gives membership.
    QTest::newRow("garbage") << "下个月" << false;
    QTest::newRow("impossible date") << "2025-13-45 10:00:00" << false;
    QTest::newRow("real number") << "1.5e12" << false;
}

void TestMembership::activeVip()
{
    QFETCH(QString, expiry);
    QFETCH(bool, active);
    // Channel -1 covers every channel, so the answer for channel 3 below depends on the expiry
    // alone.
    const VipEntitlement grant{-1, expiry};
    QCOMPARE(isVipGrantActive(grant, kNow), active);
    const UserSession session = sessionWith(true, {grant});
    QCOMPARE(hasActiveVipFor(session, 3, kNow), active);
    // For a signed-in session this is the exact opposite of hasActiveVipFor; signedOutHasNoVip
    // shows that the two are both false once the session is signed out.
    QCOMPARE(isSignedInWithoutVip(session, 3, kNow), !active);
    // The 4K choice needs only a signed-in session, so it holds in the rows with an expired grant
    // too.
    QVERIFY(canChoose4K(session, 3));
}

void TestMembership::channels_data()
{
    QTest::addColumn<qint64>("grantChannel");
    QTest::addColumn<qint64>("asked");
    QTest::addColumn<bool>("active");

    QTest::newRow("every channel, asked 0") << qint64(-1) << qint64(0) << true;
    QTest::newRow("every channel, asked 7") << qint64(-1) << qint64(7) << true;
    QTest::newRow("same channel") << qint64(3) << qint64(3) << true;
    QTest::newRow("other channel") << qint64(3) << qint64(4) << false;
    // Channel 0 is an ordinary number and not a second wildcard: a grant for 0 does not cover
    // channel 5.
    QTest::newRow("channel 0 grant, asked 5") << qint64(0) << qint64(5) << false;
}

void TestMembership::channels()
{
    QFETCH(qint64, grantChannel);
    QFETCH(qint64, asked);
    QFETCH(bool, active);
    // An expired grant for every channel never helps.
    const UserSession session =
        sessionWith(true, {VipEntitlement{-1, seconds(-1)}, VipEntitlement{grantChannel, seconds(3600)}});
    // The expired grant comes first and matches every channel. A search that stopped at the first
    // matching grant would answer false for channel 3, although the second grant is valid for
    // another hour.
    QCOMPARE(hasActiveVipFor(session, asked, kNow), active);
    QCOMPARE(isSignedInWithoutVip(session, asked, kNow), !active);
}

void TestMembership::signedOutHasNoVip()
{
    // This grant covers every channel and has no expiry, so only the sign-in state can make the
    // checks below fail.
    const UserSession out = sessionWith(false, {VipEntitlement{-1, QString()}});
    QVERIFY(!hasActiveVipFor(out, 0, kNow));
    QVERIFY(!isSignedInWithoutVip(out, 0, kNow));
    QVERIFY(!canChoose4K(out, 0));
    QVERIFY(!canChoose4K(emptyUserSession(), 0));

    const UserSession noGrants = sessionWith(true, {});
    QVERIFY(!hasActiveVipFor(noGrants, 0, kNow));
    // Without any grants a signed-in viewer counts as one without membership, yet may still choose
    // 4K.
    QVERIFY(isSignedInWithoutVip(noGrants, 0, kNow));
    QVERIFY(canChoose4K(noGrants, 0));
}

void TestMembership::anyActiveVip()
{
    const VipEntitlement over{3, seconds(-1)};
    const VipEntitlement live{4, seconds(60)};
    // The channel plays no part here: the live grant for channel 4 is enough, even behind an
    // expired one for channel 3.
    QVERIFY(hasAnyActiveVip(sessionWith(true, {over, live}), kNow));
    QVERIFY(!hasAnyActiveVip(sessionWith(true, {over}), kNow));
    QVERIFY(!hasAnyActiveVip(sessionWith(true, {}), kNow));
    // Grants of a signed-out session never count.
    QVERIFY(!hasAnyActiveVip(sessionWith(false, {live, VipEntitlement{-1, QString()}}), kNow));
}

void TestMembership::displayNames_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("shown");

    // This row and the next differ only in the sign-in state, which picks the text shown when
    // there is no name at all.
    QTest::newRow("empty session") << false << "" << "" << "" << "未登录";
    QTest::newRow("signed in without names") << true << "" << "" << "" << "已登录";
    QTest::newRow("display name first") << true << "小明" << "a@b.c" << "7" << "小明";
    QTest::newRow("then the account") << true << "" << "a@b.c" << "7" << "a@b.c";
    QTest::newRow("then the user id") << true << "" << "" << "7" << "7";
    // Only an empty field is passed over. Names are not trimmed, so two blanks win over the
    // account.
    QTest::newRow("blanks count as a name") << true << "  " << "a@b.c" << "7" << "  ";
}

void TestMembership::displayNames()
{
    QFETCH(bool, loggedIn);
    QFETCH(QString, displayName);
    QFETCH(QString, account);
    QFETCH(QString, userId);
    QFETCH(QString, shown);
    UserSession s;
    s.loggedIn = loggedIn;
    s.displayName = displayName;
    s.account = account;
    s.userId = userId;
    QCOMPARE(sessionDisplayName(s), shown);
}

void TestMembership::avatarInitials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initial");

    // Unlike the display name, the initial skips leading blanks, then takes the first character in
    // upper case.
    QTest::newRow("leading blanks, lower case") << "  alice" << "A";
    QTest::newRow("empty") << "" << "我";
    QTest::newRow("blanks only") << " \t " << "我";
    QTest::newRow("chinese") << "演示用户" << "演";
    // Outside the basic plane: the whole character, never half of it.
    QTest::newRow("surrogate pair") << QString::fromUtf8("\xF0\x9F\x98\x80smile") << QString::fromUtf8("\xF0\x9F\x98\x80");
    // The case change has to work on the whole character; neither half of a surrogate pair has an
    // upper case of its own.
    QTest::newRow("deseret lower case") << QString::fromUtf8("\xF0\x90\x90\xA8x") << QString::fromUtf8("\xF0\x90\x90\x80");
    // The full upper-case form of this character is two letters long, so it is kept as it is and
    // the initial remains a single character.
    QTest::newRow("one character stays one") << QString::fromUtf8("\xC3\x9F") << QString::fromUtf8("\xC3\x9F");
}

void TestMembership::avatarInitials()
{
    QFETCH(QString, name);
    QFETCH(QString, initial);
    QCOMPARE(avatarInitial(name), initial);
}

void TestMembership::defaultNowIsTheProcessClock()
{
    // The two expiries below lie one second on either side of this clock.
    VirtualTime time; // wall clock at 1700000000 s
    const UserSession later = sessionWith(true, {VipEntitlement{-1, QStringLiteral("1700000001")}});
    const UserSession earlier = sessionWith(true, {VipEntitlement{-1, QStringLiteral("1699999999")}});
    QVERIFY(hasActiveVipFor(later, 1));
    QVERIFY(!hasActiveVipFor(earlier, 1));
    QVERIFY(isSignedInWithoutVip(earlier, 1));
    // The clock now stands at 1700000002, past the expiry 1700000001. The same unchanged session
    // loses its membership, so the answer is worked out at each call and not stored in the
    // session.
    time.clock().advance(std::chrono::seconds(2));
    QVERIFY(!hasActiveVipFor(later, 1));
}

void TestMembership::loginReplies()
{
    // A reply that is not an object gives the shared empty session itself, which lets a publish of
    // it be recognised as no change.
    QCOMPARE(parseLoginReply(Json::array()), emptySession());
    QCOMPARE(parseLoginReply(Json("ok")), emptySession());

    // The nested "session" object wins over the fields around it: the id is "5", not "outer".
    const SessionPtr nested = parseLoginReply(
        j("{'user_id': 'outer', 'session': {'logged_in': true, 'user_id': 5, 'vips': [{'vip_channel': -1}]}}"));
    QVERIFY(nested != emptySession());
    QVERIFY(nested->loggedIn);
    QCOMPARE(nested->userId, QStringLiteral("5"));
    QCOMPARE(nested->vips.size(), 1);

    // Here "session" is only text, so the outer object is read instead. The text 'true' counts as
    // signed in and the number 9 becomes an id.
    const SessionPtr flat = parseLoginReply(j("{'logged_in': 'true', 'uid': 9, 'session': 'x'}"));
    QCOMPARE(flat->userId, QStringLiteral("9"));
    QVERIFY(flat->loggedIn);

    // Each field is trimmed. Comparing the dumped text also fixes the order of the keys, which is
    // the order of the arguments and not alphabetical.
    QCOMPARE(buildSendCodeRequest(QStringLiteral(" a "), QStringLiteral(" b "), QStringLiteral(" c "),
                                  QStringLiteral(" d "))
                 .dump(),
             std::string("{\"type\":\"a\",\"email\":\"b\",\"uuid\":\"c\",\"dots\":\"d\"}"));
}

void TestMembership::loginDialogWithoutARegisteredDialog()
{
    // The opener is process-wide, so it is cleared here rather than assumed to be unset.
    setLoginDialogOpener({});
    bool called = false;
    // Must come before the call. It hides the warning from the output and also fails the test if
    // the warning is never written.
    QTest::ignoreMessage(QtWarningMsg, "login dialog requested, but no login dialog is registered");
    showLoginDialog(nullptr, [&](SessionPtr) { called = true; });
    QVERIFY(!called);
    // A request that found no opener must not leave the showing flag set, or every later request
    // would be ignored as a second dialog.
    QVERIFY(!isLoginDialogShowing());
}

void TestMembership::loginDialogOneAtATime()
{
    int opened = 0;
    QObject *seenContext = nullptr;
    SessionCallback pendingSession;
    std::function<void()> closeDialog;
    // This opener shows nothing. It keeps both callbacks so that the test can play the dialog's
    // part and decide when a session arrives and when the dialog closes.
    setLoginDialogOpener([&](QObject *context, SessionCallback onSession, std::function<void()> onClosed) {
        ++opened;
        seenContext = context;
        pendingSession = std::move(onSession);
        closeDialog = std::move(onClosed);
    });

    QObject page;
    SessionPtr received;
    int secondCalls = 0;
    showLoginDialog(&page, [&](SessionPtr s) { received = std::move(s); });
    QCOMPARE(opened, 1);
    QCOMPARE(seenContext, &page);
    QVERIFY(isLoginDialogShowing());

    // The second caller's callback is dropped, not queued: secondCalls is still 0 at the end,
    // after the first dialog has closed and another has opened.
    showLoginDialog(&page, [&](SessionPtr) { ++secondCalls; });
    QCOMPARE(opened, 1); // still showing: nothing happens

    const auto session = std::make_shared<const UserSession>(sessionWith(true, {}));
    pendingSession(session);
    QCOMPARE(received, session);
    closeDialog();
    QVERIFY(!isLoginDialogShowing());
    closeDialog(); // a second close of the same dialog changes nothing

    // Closing made room for a new dialog, and a null context is accepted. The opener runs again
    // and replaces closeDialog, so the call below closes this second dialog.
    showLoginDialog(nullptr, [](SessionPtr) {});
    QCOMPARE(opened, 2);
    QVERIFY(isLoginDialogShowing());
    closeDialog();
    QCOMPARE(secondCalls, 0);
    // The opener refers to local variables of this function and must be gone before they are.
    setLoginDialogOpener({});
}

QTEST_GUILESS_MAIN(TestMembership)
#include "tst_membership.moc"
