// The outside comments' status texts and the purge of their comments from
// the buckets.
#include "danmaku/DanmakuBuckets.h"
#include "danmaku/external/ExternalDanmakuStatus.h"

#include <QtTest>

using namespace tavik;

// QTest stores table cells by meta type, so this declaration lets addColumn and QFETCH carry the
// status struct through the table below.
Q_DECLARE_METATYPE(tavik::ExternalDanmakuStatus)

namespace {

ExternalAnime series(const QString &title)
{
    ExternalAnime a;
    a.id = 7101;
    a.title = title;
    return a;
}

ExternalEpisode ep(const QString &title)
{
    ExternalEpisode e;
    e.id = 7101003;
    e.title = title;
    return e;
}

// The text is built from the id, so comments with different ids also differ in text. The source
// argument decides whether the purge takes the comment.
DanmakuComment comment(const QString &id, qint64 timeMs, const QString &source)
{
    return DanmakuComment(id, timeMs, QStringLiteral("text ") + id, 0xFFFFFF, 0, source);
}

} // namespace

class TestExternalDanmakuStatus : public QObject {
    Q_OBJECT

private slots:
    // The status functions run here, while the table is being built; statusTable then compares the
    // finished values.
    void statusTable_data()
    {
        QTest::addColumn<ExternalDanmakuStatus>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("busy");
        // While the first flag is false the second makes no difference: this row and the next
        // expect the same waiting text.
        QTest::newRow("source without request") << externalStatusForSource(false, true) << QStringLiteral(u"未接入")
                                                << QStringLiteral(u"正在等待播放信息") << false;
        QTest::newRow("source without request, off") << externalStatusForSource(false, false)
                                                     << QStringLiteral(u"未接入") << QStringLiteral(u"正在等待播放信息")
                                                     << false;
        // With the first flag true, the second one chooses between the closed text and the
        // matching text, and only matching is busy.
        QTest::newRow("source, off") << externalStatusForSource(true, false) << QStringLiteral(u"已关闭")
                                     << QStringLiteral(u"仅显示站内弹幕") << false;
        QTest::newRow("source, matching") << externalStatusForSource(true, true) << QStringLiteral(u"自动匹配中")
                                          << QStringLiteral(u"正在搜索外部弹幕") << true;
        QTest::newRow("reload") << externalStatusMatching() << QStringLiteral(u"自动匹配中")
                                << QStringLiteral(u"正在搜索外部弹幕") << true;
        QTest::newRow("manual attach running") << externalStatusAttaching() << QStringLiteral(u"处理中")
                                               << QStringLiteral(u"正在接入外部弹幕") << true;
        QTest::newRow("nothing found") << externalStatusNothingFound() << QStringLiteral(u"未匹配到外部弹幕")
                                       << QStringLiteral(u"站内弹幕仍会正常显示") << false;
        // The label is the same as for "nothing found"; the detail alone tells the viewer that a
        // match was dropped.
        QTest::newRow("weak match skipped") << externalStatusWeakMatchSkipped() << QStringLiteral(u"未匹配到外部弹幕")
                                            << QStringLiteral(u"已跳过剧场版/特别篇弱匹配") << false;
        QTest::newRow("no episode") << externalStatusNoEpisode(QStringLiteral(u"星海旅人"), QStringLiteral(u"第13集"))
                                    << QStringLiteral(u"星海旅人") << QStringLiteral(u"未匹配到 第13集 的外部弹幕") << false;
        QTest::newRow("attached") << externalStatusAttached(series(QStringLiteral(u"星海旅人")), ep(QStringLiteral(u"第3话")), 420)
                                  << QStringLiteral(u"星海旅人 / 第3话") << QStringLiteral(u"当前为双弹幕模式，外部弹幕数：420")
                                  << false;
        // A count of 0 still reads as attached, with the number 0 in the detail, and does not fall
        // back to the "nothing found" texts.
        QTest::newRow("attached, none") << externalStatusAttached(series(QStringLiteral("A")), ep(QStringLiteral("B")), 0)
                                        << QStringLiteral("A / B") << QStringLiteral(u"当前为双弹幕模式，外部弹幕数：0")
                                        << false;
        QTest::newRow("failure") << externalStatusFailed(QStringLiteral(u"请求超时")) << QStringLiteral(u"外部弹幕接入失败")
                                 << QStringLiteral(u"请求超时") << false;
        QTest::newRow("switched off") << externalStatusOff() << QStringLiteral(u"已关闭")
                                      << QStringLiteral(u"仅显示站内弹幕") << false;
    }
    void statusTable()
    {
        QFETCH(ExternalDanmakuStatus, status);
        QFETCH(QString, label);
        QFETCH(QString, detail);
        QFETCH(bool, busy);
        QCOMPARE(status.label, label);
        QCOMPARE(status.detail, detail);
        QCOMPARE(status.busy, busy);
    }

    // Outside comments leave the buckets (empty ones go), the total and the
    // key sets; the service's own and the viewer's stay.
    void purgeRemovesOutsideComments()
    {
        DanmakuFields fields;
        // The times spread the comments over three buckets, keyed by whole seconds: 1200 and 1500
        // go to bucket 1, 7000 and 7100 to bucket 7, and 9000 to bucket 9.
        const std::vector<DanmakuComment> mixed{
            comment(QStringLiteral("i1"), 1200, kDanmakuSourceInternal),
            comment(QStringLiteral("e1"), 1500, kDanmakuSourceExternal),
            comment(QStringLiteral("e2"), 7000, kDanmakuSourceExternal),
            comment(QStringLiteral("l1"), 7100, kDanmakuSourceLocal),
            comment(QStringLiteral("e3"), 9000, kDanmakuSourceExternal),
        };
        addDanmakuToBuckets(fields, mixed);
        QCOMPARE(fields.danmakuTotal, 5);
        // The return value is the number of comments removed, here e1, e2 and e3, which takes the
        // total from 5 to 2.
        QCOMPARE(purgeExternalDanmaku(fields), 3);
        QCOMPARE(fields.danmakuTotal, 2);
        // Bucket 9 held only e3 and must disappear, while buckets 1 and 7 survive with i1 and l1.
        QCOMPARE(fields.danmakuBuckets.size(), std::size_t(2));
        QVERIFY(!fields.danmakuBuckets.contains(9));
        QCOMPARE(fields.danmakuBuckets.at(1).size(), 1);
        QCOMPARE(fields.danmakuBuckets.at(7).front().source, kDanmakuSourceLocal);
        QVERIFY(fields.externalDanmakuKeys.isEmpty());
        QCOMPARE(fields.danmakuKeys.size(), 2);
        // Their keys were forgotten: the same comments go in again.
        addDanmakuToBuckets(fields, mixed);
        // The keys of i1 and l1 are still held, so those two are turned away as duplicates and
        // only the three outside comments enter: 2 + 3 = 5. Had the purge kept the outside keys,
        // the total would stay at 2.
        QCOMPARE(fields.danmakuTotal, 5);
        QCOMPARE(purgeExternalDanmaku(fields), 3);
        QCOMPARE(purgeExternalDanmaku(fields), 0);
        QCOMPARE(fields.danmakuTotal, 2);
    }

    void purgeNeverTakesTheTotalBelowZero()
    {
        DanmakuFields fields;
        // Appending straight to the bucket bypasses addDanmakuToBuckets, so neither the total nor
        // the key sets know of these two comments.
        fields.danmakuBuckets[3].append(comment(QStringLiteral("e1"), 3000, kDanmakuSourceExternal));
        fields.danmakuBuckets[3].append(comment(QStringLiteral("e2"), 3100, kDanmakuSourceExternal));
        // The total is set lower than the number of comments to be removed; a plain subtraction
        // would give 1 - 2 = -1.
        fields.danmakuTotal = 1;
        // The result counts what really left the buckets, 2, even though the total can only drop
        // by 1.
        QCOMPARE(purgeExternalDanmaku(fields), 2);
        QCOMPARE(fields.danmakuTotal, 0);
        QVERIFY(fields.danmakuBuckets.empty());
    }
};

QTEST_GUILESS_MAIN(TestExternalDanmakuStatus)
#include "tst_external_danmaku_status.moc"
