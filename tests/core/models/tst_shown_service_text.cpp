// Service texts as the views read them: direction tricks and control
// characters are gone from what QML reads, the records keep the service's text.
#include "models/AccountModels.h"
#include "models/Announcement.h"
#include "models/CatalogModels.h"
#include "models/CommentModels.h"
#include "models/ServiceText.h"

#include <QGuiApplication>
#include <QGlyphRun>

#include <algorithm>
#include <QMetaProperty>
#include <QTextLayout>
#include <QtTest>

using namespace tavik;

namespace {

const QString kOverride = QStringLiteral("甲乙丙 \u202Eevil.exe");

// What QML reads of a gadget's property.
template <typename Gadget>
QString propertyOf(const Gadget &gadget, const char *name)
{
    const QMetaObject &meta = Gadget::staticMetaObject;
    return meta.property(meta.indexOfProperty(name)).readOnGadget(&gadget).toString();
}

} // namespace

class TestShownServiceText : public QObject {
    Q_OBJECT
private slots:
    void cleaned_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("进击的巨人 第2季") << QStringLiteral("进击的巨人 第2季");
        QTest::newRow("right-to-left override") << kOverride << QStringLiteral("甲乙丙 evil.exe");
        QTest::newRow("left-to-right override") << QStringLiteral("a\u202Db\u202C") << QStringLiteral("ab");
        QTest::newRow("embeddings") << QStringLiteral("\u202Aa\u202Bb\u202C") << QStringLiteral("ab");
        QTest::newRow("isolates") << QStringLiteral("\u2066a\u2067b\u2068c\u2069") << QStringLiteral("abc");
        QTest::newRow("C0 controls") << QStringLiteral("a\u0001b\u001Bc\u0000d") << QStringLiteral("abcd");
        QTest::newRow("DEL and C1") << QStringLiteral("a\u007Fb\u0085c\u009Fd") << QStringLiteral("abcd");
        QTest::newRow("carriage return of CRLF") << QStringLiteral("一\r\n二") << QStringLiteral("一\n二");
        QTest::newRow("line breaks and tabs stay") << QStringLiteral("一\n二\t三") << QStringLiteral("一\n二\t三");
        // Not a direction trick: right-to-left script shows as it is written.
        QTest::newRow("Hebrew kept") << QStringLiteral("שלום abc") << QStringLiteral("שלום abc");
        QTest::newRow("emoji with joiner kept") << QStringLiteral("👩\u200D💻") << QStringLiteral("👩\u200D💻");
        QTest::newRow("only tricks") << QStringLiteral("\u202E\u202E") << QString();
    }
    void cleaned()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(shownServiceText(text), shown);
    }

    void overriddenTitleLaysOutInLogicalOrder()
    {
        // Laid out as a view lays it out: no run goes right to left, so the
        // characters stand in the order they were written.
        QTextLayout layout(shownServiceText(kOverride), QGuiApplication::font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QVERIFY(!runs.isEmpty());
        for (const QGlyphRun &run : runs)
            QVERIFY(!run.isRightToLeft());
        // The same text with its override does go right to left: the check sees it.
        QTextLayout raw(kOverride, QGuiApplication::font());
        raw.beginLayout();
        raw.createLine();
        raw.endLayout();
        const QList<QGlyphRun> rawRuns = raw.glyphRuns();
        QVERIFY(std::any_of(rawRuns.cbegin(), rawRuns.cend(), [](const QGlyphRun &run) { return run.isRightToLeft(); }));
    }

    void viewsReadCleanedTextsAndRecordsKeepTheirs()
    {
        VideoInfo video;
        video.name = kOverride;
        video.summary = QStringLiteral("简介\u0007");
        QCOMPARE(propertyOf(video, "name"), QStringLiteral("甲乙丙 evil.exe"));
        QCOMPARE(propertyOf(video, "summary"), QStringLiteral("简介"));
        // Matching, searching and history go on with the service's text.
        QCOMPARE(video.name, kOverride);

        HistoryItem history;
        history.name = kOverride;
        QCOMPARE(propertyOf(history, "name"), QStringLiteral("甲乙丙 evil.exe"));

        Comment comment;
        comment.userName = QStringLiteral("\u202E用户");
        comment.text = QStringLiteral("好看\u2066！\u2069");
        QCOMPARE(propertyOf(comment, "userName"), QStringLiteral("用户"));
        QCOMPARE(propertyOf(comment, "text"), QStringLiteral("好看！"));

        Channel channel;
        channel.name = QStringLiteral("番剧\u202E");
        QCOMPARE(propertyOf(channel, "name"), QStringLiteral("番剧"));

        UserSession session;
        session.displayName = QStringLiteral("\u202Eabc");
        QCOMPARE(propertyOf(session, "displayName"), QStringLiteral("abc"));

        Announcement announcement;
        announcement.title = QStringLiteral("公告\u202E一");
        QCOMPARE(propertyOf(announcement, "title"), QStringLiteral("公告一"));
    }
};

QTEST_MAIN(TestShownServiceText)
#include "tst_shown_service_text.moc"
