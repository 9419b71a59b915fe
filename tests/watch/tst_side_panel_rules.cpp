// The side panel's display rules: the episode grid's columns, labels and
// VIP marks, the score, the comment times, the shared "未知" and the avatar
// letter that never cuts a character in half.
#include "SidePanelRules.h"
#include "SidePanelViews.h"
#include "models/DisplayFormat.h"
#include "services/Membership.h"

#include <QtTest>

using namespace tavik;

namespace {

// Names count from 1 while list positions count from 0, so episodes(3) gives 第1集, 第2集, 第3集 at
// positions 0, 1 and 2. A count of zero or less gives an empty list.
QStringList episodes(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list.append(QStringLiteral("第%1集").arg(i));
    return list;
}

// The display positions (0-based) whose cell carries the VIP badge.
QList<int> vipCells(const QStringList &parts, bool descending, bool paid)
{
    SidePanelViews views;
    QList<int> marked;
    // The third argument names the playing episode, which has no part in the marks, so it stays
    // empty here.
    const QVariantList cells = views.episodeCells(parts, descending, QString(), paid);
    for (int i = 0; i < cells.size(); ++i) {
        // A cell without a "vip" entry reads as an invalid QVariant, and that converts to false. A
        // renamed key would therefore show up as missing marks in the paid rows, while the rows
        // that expect none would still pass.
        if (cells.at(i).toMap().value(QStringLiteral("vip")).toBool())
            marked.append(i);
    }
    return marked;
}

} // namespace

// Qt Test runs a slot once for every row that the function of the same name plus "_data" adds. The
// column names and types there must match the QFETCH calls and the QTEST column name, or the row
// fails at run time. The rules are called as free functions or through a fresh SidePanelViews, so
// no state passes from one slot to the next.
class TestSidePanelRules : public QObject {
    Q_OBJECT
private slots:
    void columns_data()
    {
        // The expected values agree with cells 46 wide and gaps of 10: two cells need 46 + 10 + 46
        // = 102, five need 270 and six would need 326, so 276 gives five. The result stays at one
        // for a width of zero or below, so a layout can divide by it.
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("336 px panel leaves 276") << 276.0 << 5;
        QTest::newRow("exactly two cells") << 102.0 << 2;
        QTest::newRow("just under two") << 101.9 << 1;
        QTest::newRow("one cell") << 46.0 << 1;
        QTest::newRow("nothing") << 0.0 << 1;
        QTest::newRow("negative") << -50.0 << 1;
    }
    void columns()
    {
        QFETCH(double, width);
        QTEST(episodeGridColumns(width), "columns");
    }

    void labels_data()
    {
        // The rows drop 第, 集 and 画 and trim what remains. A name made up of nothing else is kept
        // whole, because an empty label would leave a cell without text.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("number") << "第12集" << "12";
        QTest::newRow("nothing left") << "第集" << "第集";
        QTest::newRow("picture") << "SP画" << "SP";
        QTest::newRow("blanks trimmed") << " 第 3 集 " << "3";
        QTest::newRow("plain") << "OVA" << "OVA";
    }
    void labels()
    {
        QFETCH(QString, name);
        QTEST(episodeChipLabel(name), "label");
    }

    void vipMarks_data()
    {
        // In a paid title the marks start with the tenth entry, which is position 9. They belong
        // to the episode and not to the place on screen: reversed, twelve episodes show 12, 11 and
        // 10 first, so positions 0, 1 and 2 are marked. In the repeated row 第1集 stands at
        // positions 0 and 10, and since the last place counts, both of its cells are marked.
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QList<int>>("marked");
        QTest::newRow("paid, 12 episodes") << episodes(12) << false << true << QList<int>{9, 10, 11};
        QTest::newRow("paid, reversed") << episodes(12) << true << true << QList<int>{0, 1, 2};
        QTest::newRow("free title") << episodes(12) << false << false << QList<int>{};
        QTest::newRow("paid, 9 episodes") << episodes(9) << false << true << QList<int>{};
        QTest::newRow("paid, tenth only") << episodes(10) << false << true << QList<int>{9};
        // A name listed twice counts at its last place.
        QTest::newRow("repeated name") << (episodes(10) << QStringLiteral("第1集")) << false << true
                                       << QList<int>{0, 9, 10};
    }
    void vipMarks()
    {
        QFETCH(QStringList, parts);
        QFETCH(bool, descending);
        QFETCH(bool, paid);
        QTEST(vipCells(parts, descending, paid), "marked");
    }

    void cellsFollowTheOrderAndTheEpisode()
    {
        SidePanelViews views;
        // Three episodes in descending order show 3, 2, 1. The middle one is at position 1 in
        // either direction, so it is the name in cell 0 that proves the reversal.
        const QVariantList cells = views.episodeCells(episodes(3), true, QStringLiteral("第2集"), false);
        QCOMPARE(cells.size(), 3);
        QCOMPARE(cells.at(0).toMap().value("name").toString(), QStringLiteral("第3集"));
        QCOMPARE(cells.at(0).toMap().value("label").toString(), QStringLiteral("3"));
        // The playing episode is found by its name, and the cell beside it is checked too, so
        // marking every cell would fail.
        QVERIFY(cells.at(1).toMap().value("selected").toBool());
        QVERIFY(!cells.at(0).toMap().value("selected").toBool());
    }

    void score_data()
    {
        // Whole scores lose the point and the zero after it. 7.25 is exact in binary, so that row
        // is a true tie and pins rounding up; rounding half to even would give 7.2.
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("whole") << 8.0 << "8";
        QTest::newRow("half") << 8.5 << "8.5";
        QTest::newRow("one digit after the point") << 7.25 << "7.3";
        QTest::newRow("ten") << 10.0 << "10";
    }
    void score()
    {
        QFETCH(double, score);
        QTEST(scoreText(score), "text");
    }

    void tags()
    {
        // An area of blanks only is left out together with its separator, and the blanks around
        // the type are trimmed.
        VideoInfo v;
        v.year = QStringLiteral("2024");
        v.area = QStringLiteral("  ");
        v.type = QStringLiteral(" 热血 ");
        QCOMPARE(videoTagText(v), QStringLiteral("2024 · 热血"));
        // The introduction puts the remark first, then the year and the area, and leaves out the
        // type. The area is not trimmed here, so the expected text ends in three blanks: one from
        // the separator and two from the area.
        v.remark = QStringLiteral("更新至12集");
        // The introduction joins them even when some are empty.
        QCOMPARE(introMetaText(v), QStringLiteral("更新至12集 · 2024 ·   "));
        // QString compares null and empty as equal, so this accepts either.
        QCOMPARE(videoTagText(VideoInfo{}), QString());
    }

    void commentTime_data()
    {
        // The instant is fixed in UTC and the expected text is derived from it in local time, so
        // the rows hold in whatever time zone the test runs.
        const QDateTime instant(QDate(2024, 5, 1), QTime(8, 5), Qt::UTC);
        const QString local = instant.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("shown");
        QTest::newRow("seconds") << QString::number(instant.toSecsSinceEpoch()) << local;
        QTest::newRow("milliseconds") << QString::number(instant.toMSecsSinceEpoch()) << local;
        QTest::newRow("seconds with blanks") << " " + QString::number(instant.toSecsSinceEpoch()) + " " << local;
        QTest::newRow("ISO with Z") << "2024-05-01T08:05:00Z" << local;
        // A time without a zone is taken as local already: it is shown unshifted, with only the
        // seconds cut off.
        QTest::newRow("ISO local") << "2024-05-01 08:05:30" << "2024-05-01 08:05";
        QTest::newRow("word") << " 昨天 " << "昨天";
        QTest::newRow("blank") << "   " << "";
        // These two rows pin the border between the units. 9999999999 read as seconds falls in the
        // year 2286, while 10000000000, only one more, is read as milliseconds and falls in April
        // 1970.
        QTest::newRow("last second below milliseconds")
            << "9999999999" << QDateTime::fromSecsSinceEpoch(9999999999LL, Qt::UTC).toLocalTime().toString("yyyy-MM-dd HH:mm");
        QTest::newRow("first milliseconds")
            << "10000000000" << QDateTime::fromMSecsSinceEpoch(10000000000LL, Qt::UTC).toLocalTime().toString("yyyy-MM-dd HH:mm");
    }
    void commentTime()
    {
        QFETCH(QString, created);
        QTEST(commentTimeText(created), "shown");
    }

    void unknown()
    {
        // Blank and null text both count as unknown.
        QCOMPARE(textOrUnknown(QStringLiteral("  ")), QStringLiteral("未知"));
        QCOMPARE(textOrUnknown(QString()), QStringLiteral("未知"));
        QCOMPARE(textOrUnknown(QStringLiteral("新海诚")), QStringLiteral("新海诚"));
    }

    void initials_data()
    {
        // The letter is the first whole character as a reader sees it, not the first QChar. 𠀋
        // takes two UTF-16 units, the thumb with its skin tone four, and the family eight with its
        // two joiners, so cutting by units would leave a broken glyph. The accent stays with its
        // letter when that is made upper case, and a blank name gives 我.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("latin") << "mika" << "M";
        QTest::newRow("chinese") << "小明" << "小";
        QTest::newRow("blank") << "  " << "我";
        QTest::newRow("outside the basic plane") << "𠀋山" << "𠀋";
        QTest::newRow("emoji with skin tone") << "👍🏽好" << "👍🏽";
        QTest::newRow("flag") << "🇨🇳中国" << "🇨🇳";
        QTest::newRow("family sequence") << "👨‍👩‍👧家" << "👨‍👩‍👧";
        QTest::newRow("combining accent") << "e\u0301mile" << "E\u0301";
    }
    void initials()
    {
        QFETCH(QString, name);
        QTEST(avatarInitial(name), "initial");
    }

    void commentAvatarLetter()
    {
        // The comment list gets its letter through the view object, which has to keep to the same
        // rule: leading blanks skipped, the skin tone kept.
        SidePanelViews views;
        QCOMPARE(views.initial(QStringLiteral(" 👍🏽x")), QStringLiteral("👍🏽"));
        QCOMPARE(views.initial(QStringLiteral("匿名用户")), QStringLiteral("匿"));
    }
};

// No window is needed, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(TestSidePanelRules)
#include "tst_side_panel_rules.moc"
