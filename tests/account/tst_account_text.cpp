// The account screens' shared texts: history stamps and watch times, the VIP
// grant lines, the profile's fields and registration time under two time
// zones, and the identity of a session.
#include "AccountText.h"
#include "AccountViews.h"

#include <QtTest>

#include <ctime>

using namespace tavik;

namespace {
// Local time follows TZ, which the C library reads again on tzset().
void useTimeZone(const char *zone)
{
    // TZ has to be set before tzset() reads it; the zone then holds for the whole process until
    // the next call.
    qputenv("TZ", zone);
    tzset();
}

// Made in the zone in force at the call, so useTimeZone has to come first.
QDateTime localAt(int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min)); }
} // namespace

class TestAccountText : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this after each test function and data row, so the zone a registrationTime row
    // sets does not reach the next one.
    void cleanup() { useTimeZone("UTC0"); }

    void historyStampToday_data()
    {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<bool>("today");
        // "Now" is 2026-12-16 12:00 local (UTC here).
        QTest::newRow("10 digits are seconds") << QStringLiteral("1797418800") << true;
        // 1797422400 s is 2026-12-16 12:00 UTC, the very moment of "now"; the row above is an hour
        // earlier.
        QTest::newRow("13 digits are milliseconds") << QStringLiteral("1797422400000") << true;
        QTest::newRow("seconds of yesterday") << QStringLiteral("1797336000") << false;
        QTest::newRow("iso without zone") << QStringLiteral("2026-12-16 08:30:00") << true;
        // The blanks around the stamp are dropped, and the second after midnight already belongs
        // to today.
        QTest::newRow("iso with T") << QStringLiteral(" 2026-12-16T00:00:01 ") << true;
        // Just over 12 hours before "now" and still not today: the calendar day decides, not the
        // distance.
        QTest::newRow("iso of an earlier day") << QStringLiteral("2026-12-15T23:59:59") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks") << QStringLiteral("   ") << false;
        QTest::newRow("unreadable") << QStringLiteral("昨天") << false;
    }
    void historyStampToday()
    {
        QFETCH(QString, stamp);
        QFETCH(bool, today);
        useTimeZone("UTC0");
        const QDateTime now = localAt(2026, 12, 16, 12, 0);
        QCOMPARE(isHistoryStampToday(stamp, now), today);
    }

    void watchedTime_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // 3725 is 1 x 3600 + 2 x 60 + 5.
        QTest::newRow("hours minutes seconds") << qint64(3725) << QStringLiteral("01:02:05");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00:00");
        QTest::newRow("negative") << qint64(-5) << QStringLiteral("00:00:00");
        // 360000 / 3600 is 100: the hours run on past 99 and are not turned into days.
        QTest::newRow("a hundred hours") << qint64(360000) << QStringLiteral("100:00:00");
    }
    void watchedTime()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatWatched(seconds), text);
    }

    void historyRowBecomesTitle()
    {
        HistoryItem item;
        item.videoId = QStringLiteral("1001");
        item.name = QStringLiteral("星海旅人");
        item.poster = QStringLiteral("http://127.0.0.1/img/poster/1001.jpg");
        item.remark = QStringLiteral("更新至12集");
        item.play = QStringLiteral("backup");
        item.part = QStringLiteral("第2集");
        item.seconds = 125;
        const VideoInfo video = historyItemToVideo(item);
        QCOMPARE(video.id, item.videoId);
        QCOMPARE(video.name, item.name);
        QCOMPARE(video.poster, item.poster);
        QCOMPARE(video.remark, item.remark);
        // The row's line, episode and second move into the title's history, where
        // historyStartSeconds looks for the second to resume at.
        QCOMPARE(video.history, (WatchPoint{QStringLiteral("backup"), QStringLiteral("第2集"), 125}));
        // A history row names just one line and holds no list of them, so the title's own list
        // stays empty.
        QVERIFY(video.lines.isEmpty());
        QCOMPARE(video.channelId, 0);
        QVERIFY(!video.isCharge);
        QCOMPARE(video.placeholderColors.start, 0xFF41203Au);
        QCOMPARE(video.placeholderColors.end, 0xFFB3393Eu);
    }

    void grantLines()
    {
        UserSession session;
        session.loggedIn = true;
        // Channel -1 stands for all channels, and an empty date leaves the end out of the line.
        // Four grants give three lines, the first three in order. The last is dropped for its
        // place, not for its past date: the menu test in tst_account_views.cpp shows a grant that
        // ended in 2020 in first place.
        session.vips = {VipEntitlement{-1, QStringLiteral("2027-01-01")}, VipEntitlement{3, QString()},
                        VipEntitlement{-1, QString()}, VipEntitlement{5, QStringLiteral("2020-01-01")}};
        QCOMPARE(vipGrantLines(session), (QStringList{QStringLiteral("全频道VIP 2027-01-01 到期"), QStringLiteral("频道3 VIP"),
                                                      QStringLiteral("全频道VIP")}));
    }

    void registrationTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // In a TZ value the number counts hours west of Greenwich, so CST-8 is eight hours ahead
        // of UTC: 1700000000 is 22:13:20 on the 14th in UTC and 06:13:20 on the 15th there.
        for (const auto &[zone, seconds] : {std::pair{QByteArray("UTC0"), QStringLiteral("2023-11-14 22:13:20")},
                                            std::pair{QByteArray("CST-8"), QStringLiteral("2023-11-15 06:13:20")}}) {
            QTest::addRow("%s seconds", zone.constData()) << zone << QStringLiteral("1700000000") << seconds;
            QTest::addRow("%s milliseconds", zone.constData()) << zone << QStringLiteral("1700000000000") << seconds;
            // The same local time whatever the zone: no zone in the text.
            QTest::addRow("%s blank between", zone.constData())
                << zone << QStringLiteral("2024-03-05 07:08:09") << QStringLiteral("2024-03-05 07:08:09");
            QTest::addRow("%s T between", zone.constData())
                << zone << QStringLiteral("2024-03-05T07:08:09") << QStringLiteral("2024-03-05 07:08:09");
        }
        // The Z marks UTC, so this time does move with the zone: 07:08:09 plus 8 hours is
        // 15:08:09.
        QTest::newRow("utc zone shown in CST") << QByteArray("CST-8") << QStringLiteral("2024-03-05T07:08:09Z")
                                               << QStringLiteral("2024-03-05 15:08:09");
        // 100000000001 and up are milliseconds.
        QTest::newRow("largest seconds") << QByteArray("UTC0") << QStringLiteral("100000000000")
                                         << QStringLiteral("5138-11-16 09:46:40");
        // One more than the row above takes the date from the year 5138 to 1973: 100000000001 ms
        // is 100000000 s and 1 ms, and the millisecond is not shown.
        QTest::newRow("smallest milliseconds") << QByteArray("UTC0") << QStringLiteral("100000000001")
                                               << QStringLiteral("1973-03-03 09:46:40");
        QTest::newRow("empty") << QByteArray("UTC0") << QStringLiteral("  ") << QStringLiteral("未设置");
        // Zero counts as no time at all rather than as the start of 1970.
        QTest::newRow("zero") << QByteArray("UTC0") << QStringLiteral("0") << QStringLiteral("未设置");
        // Text that is no date is shown as it came, less the blanks around it.
        QTest::newRow("no date") << QByteArray("UTC0") << QStringLiteral(" 很久以前 ") << QStringLiteral("很久以前");
    }
    void registrationTime()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        useTimeZone(zone.constData());
        QCOMPARE(formatRegistrationTime(text), shown);
    }

    void profileRows()
    {
        UserSession session;
        session.loggedIn = true;
        session.displayName = QStringLiteral("小满");
        session.sex = 0;
        session.email = QStringLiteral(" demo@tavik.test ");
        session.createdAt = QStringLiteral("0");
        const QVariantList rows = AccountViews::create(nullptr, nullptr)->profileRows(session);
        QCOMPARE(rows.size(), 7);
        // A missing key reads as an empty string here, so the empty values and hints expected
        // below do not tell absent from empty.
        auto at = [&rows](int i, const char *key) { return rows.at(i).toMap().value(QLatin1String(key)).toString(); };
        const QStringList labels{QStringLiteral("头像"), QStringLiteral("昵称"), QStringLiteral("UID"), QStringLiteral("性别"),
                                 QStringLiteral("生日"), QStringLiteral("邮箱号"), QStringLiteral("注册时间")};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(at(i, "label"), labels.at(i));
            // Rows 0 to 4 carry the note that sends the user to the app; the email and the
            // registration time, at 5 and 6, carry none.
            QCOMPARE(at(i, "hint"), i < 5 ? QStringLiteral("暂不支持，请前往APP操作。") : QString());
        }
        QCOMPARE(at(1, "value"), QStringLiteral("小满"));
        QCOMPARE(at(2, "value"), QString()); // shown as "-"
        QCOMPARE(at(3, "value"), QStringLiteral("不展示"));
        QCOMPARE(at(4, "value"), QStringLiteral("未设置"));
        QCOMPARE(at(5, "value"), QStringLiteral("demo@tavik.test"));
        QCOMPARE(at(6, "value"), QStringLiteral("未设置"));
        QCOMPARE(profileSexText(1), QStringLiteral("男"));
        QCOMPARE(profileSexText(2), QStringLiteral("女"));
    }

    void identityKey()
    {
        UserSession a;
        a.userId = QStringLiteral("10086");
        a.account = QStringLiteral("demo@tavik.test");
        a.displayName = QStringLiteral("小满");
        a.accessToken = QStringLiteral("t1");
        UserSession b = a;
        // Just the token differs, so the last check shows that a new token for the same user makes
        // another identity.
        b.accessToken = QStringLiteral("t2");
        QCOMPARE(sessionIdentityKey(a), QStringLiteral("10086|demo@tavik.test|小满|t1"));
        QVERIFY(sessionIdentityKey(a) != sessionIdentityKey(b));
    }
};

QTEST_GUILESS_MAIN(TestAccountText)
#include "tst_account_text.moc"
