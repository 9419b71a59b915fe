// Announcements: the body rewrite, paging and the single close, and the
// start-up load with its log lines.
#include "AnnouncementDialogState.h"
#include "QmlWarnings.h"
#include "AnnouncementHtml.h"
#include "AnnouncementHtmlView.h"
#include "AnnouncementStartup.h"
#include "AwaitTask.h"
#include "FakeClock.h"
#include "MainShellState.h"
#include "StandInService.h"
#include "TempDataDir.h"
#include "error/AppError.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {
// Numbers start at 1, so the entry at index i is titled 公告 followed by i + 1; the paging test
// relies on this.
QList<Announcement> announcements(int count)
{
    QList<Announcement> list;
    for (int i = 1; i <= count; ++i)
        list.append(Announcement{QStringLiteral("公告%1").arg(i), QStringLiteral("<p>第%1条</p>").arg(i)});
    return list;
}

// Replaces the loading of the header opacity with a coroutine that finishes at once with 0.0, so
// that setting up the shell does not depend on a real source for it.
ShellServices quietShell()
{
    ShellServices s;
    s.loadHeaderOpacity = []() -> QCoro::Task<double> { co_return 0.0; };
    return s;
}
} // namespace

// Covers the path of an announcement from fetch to dialog. Tests that load put the temporary data
// folder first, so that it is in place before the shell starts and is still there when the log is
// read.
class TestAnnouncements : public QObject {
    Q_OBJECT

private slots:
    void init() { failOnOwnQmlWarnings(); }

    // The rule the rows pin down: an address that starts with // right after the opening quote of
    // an attribute gets https: in front. Case, quote style and spacing are left as written.
    // Unquoted values, rooted paths, addresses that already have a scheme, and plain text that
    // merely looks like an attribute stay untouched. Blank content becomes empty and outer spaces
    // are trimmed.
    void rewrite_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("shown");
        QTest::newRow("blank") << "   \n " << "";
        QTest::newRow("trimmed") << "  <p>x</p> " << "<p>x</p>";
        QTest::newRow("img src") << R"(<img src="//cdn.test/a.jpg">)" << R"(<img src="https://cdn.test/a.jpg">)";
        QTest::newRow("HREF single quotes") << "<a HREF='//www.test/s'>s</a>" << "<a HREF='https://www.test/s'>s</a>";
        QTest::newRow("spaces around equals") << R"(<img src = "//a.test/x">)" << R"(<img src = "https://a.test/x">)";
        QTest::newRow("data-src") << R"(<img data-src="//a.test/x">)" << R"(<img data-src="https://a.test/x">)";
        QTest::newRow("scheme kept") << R"(<img src="http://a.test/x">)" << R"(<img src="http://a.test/x">)";
        QTest::newRow("relative kept") << R"(<img src="/x.jpg">)" << R"(<img src="/x.jpg">)";
        QTest::newRow("unquoted kept") << "<img src=//a.test/x>" << "<img src=//a.test/x>";
        QTest::newRow("text mention kept") << "<p>src = //x</p>" << "<p>src = //x</p>";
        QTest::newRow("both") << R"(<a href="//a.test"><img SRC='//b.test/p.png'></a>)"
                              << R"(<a href="https://a.test"><img SRC='https://b.test/p.png'></a>)";
    }
    void rewrite()
    {
        QFETCH(QString, content);
        QFETCH(QString, shown);
        QCOMPARE(rewriteAnnouncementHtml(content), shown);
    }

    // An address is accepted when its scheme is http or https and it names a host. The last row
    // has the right scheme but no host, and the relative rows have neither.
    void pictureAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://cdn.test/a.jpg" << true;
        QTest::newRow("http") << "http://127.0.0.1:8080/a.jpg" << true;
        QTest::newRow("relative") << "a.jpg" << false;
        QTest::newRow("rooted") << "/etc/passwd" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("qrc") << "qrc:/qt/qml/Tavik/Shell/Theme.qml" << false;
        QTest::newRow("data") << "data:image/png;base64,AAAA" << false;
        QTest::newRow("no host") << "http:///x.jpg" << false;
    }
    void pictureAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(AnnouncementHtmlView::isAllowedPictureUrl(QUrl(url)), allowed);
    }

    void localPicturesAreNeverRead()
    {
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("p.png"));
        // A real picture is written, so that the local addresses below point to something that
        // could be read.
        QImage(4, 4, QImage::Format_RGB32).save(local);
        AnnouncementHtmlView view;
        view.setWidth(300);
        // The same file is named three ways: as a file address, by its bare name, and by its plain
        // path.
        view.setHtml(QStringLiteral("<p><img src=\"%1\"><img src=\"p.png\"><img src=\"%2\"></p>")
                         .arg(QUrl::fromLocalFile(local).toString(), local));
        for (const QUrl &url : view.requestedPictures())
            QVERIFY2(url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"),
                     qPrintable(url.toString()));
        // Only the text's own line: no picture was laid out.
        QVERIFY(view.implicitHeight() < 40);
    }

    // One mark is written as an HTML entity and two as literal characters, so dropping them has to
    // work on the decoded text too, not just on the raw body. The text around the marks is kept,
    // and the two paragraphs are separated by a line break.
    void directionTricksInTheBodyAreDropped()
    {
        AnnouncementHtmlView view;
        view.setWidth(300);
        view.setHtml(QStringLiteral("<p>甲乙丙 &#x202E;evil.exe</p><p>\u2066文字\u2069</p>"));
        QCOMPARE(view.shownText(), QStringLiteral("甲乙丙 evil.exe\n文字"));
    }

    void paging_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
    }
    void paging()
    {
        QFETCH(int, count);
        int closes = 0;
        AnnouncementDialogState state;
        state.setAnnouncements(announcements(count), [&] { ++closes; });
        for (int i = 0; i < count; ++i) {
            QCOMPARE(state.index(), i);
            QCOMPARE(state.title(), QStringLiteral("公告%1").arg(i + 1));
            QCOMPARE(state.html(), QStringLiteral("<p>第%1条</p>").arg(i + 1));
            // Called once more than there are pages to move to; on the last page it must stay put,
            // which the index check after the loop shows.
            state.next();
        }
        QCOMPARE(state.index(), count - 1);
        state.previous();
        // With three entries this goes from 2 back to 1. With one entry the index is already 0 and
        // must not become -1.
        QCOMPARE(state.index(), std::max(0, count - 2));
        QVERIFY(state.close());
        // The second close reports false and does not call the callback again, so the count stays
        // at 1.
        QVERIFY(!state.close());
        QCOMPARE(closes, 1);
    }

    // A title of nothing but spaces is replaced by the default, while an empty body stays empty.
    void blankTitleReadsAsDefault()
    {
        AnnouncementDialogState state;
        state.setAnnouncements({Announcement{QStringLiteral("  "), QString()}}, {});
        QCOMPARE(state.title(), QStringLiteral("公告"));
        QCOMPARE(state.html(), QString());
    }

    void startLoadRunsOnceAndSnoozes()
    {
        TempDataDir data;
        VirtualTime time;
        MainShellState shell(quietShell());
        shell.setUp();
        int fetches = 0;
        QList<Announcement> shown;
        std::function<void()> onClose;
        AnnouncementSources sources;
        // A coroutine lambda's captures live in the lambda and not in the coroutine's frame, so
        // `sources` has to outlive the task. Here it does, because each load is awaited before the
        // test ends.
        sources.fetch = [&]() -> QCoro::Task<QList<Announcement>> {
            ++fetches;
            co_return announcements(2);
        };
        // Stands in for the dialog: it keeps the close callback so that the test decides when the
        // user closes.
        sources.show = [&](QList<Announcement> list, std::function<void()> close) {
            shown = list;
            onClose = close;
        };
        awaitTask(loadAnnouncementsOnStart(shell, sources));
        QCOMPARE(fetches, 1);
        QCOMPARE(shown.size(), 2);
        QVERIFY(data.lines(QStringLiteral("app.log")).filter(QStringLiteral("HOME affiche.load.ok count=2")).size() == 1);
        onClose();
        // Closing snoozes for one hour. The virtual clock stands still between the callback and
        // this line, so the times can be compared exactly.
        QCOMPARE(shell.announcementsSnoozedUntil(), time.clock().now().addSecs(3600));
        awaitTask(loadAnnouncementsOnStart(shell, sources));
        // The second load must return without fetching, so the count is still 1.
        QCOMPARE(fetches, 1);
    }

    void failedOrEmptyLoadShowsNothing_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << false << "HOME affiche.load.empty";
        QTest::newRow("failure") << true << "HOME affiche.load.error 公告不可用";
    }
    void failedOrEmptyLoadShowsNothing()
    {
        QFETCH(bool, fail);
        QFETCH(QString, line);
        TempDataDir data;
        MainShellState shell(quietShell());
        shell.setUp();
        int shows = 0;
        AnnouncementSources sources;
        // Because of the co_return below this is a coroutine, so the exception does not leave the
        // call itself but reaches whoever awaits the task. The loader has to catch it there and
        // log its message.
        sources.fetch = [fail]() -> QCoro::Task<QList<Announcement>> {
            if (fail)
                throw AppError(QStringLiteral("公告不可用"));
            co_return QList<Announcement>{};
        };
        sources.show = [&](QList<Announcement>, std::function<void()>) { ++shows; };
        awaitTask(loadAnnouncementsOnStart(shell, sources));
        QCOMPARE(shows, 0);
        // Failing or finding nothing still counts as loaded, though no dialog is shown.
        QVERIFY(shell.announcementsLoaded());
        QVERIFY2(!data.lines(QStringLiteral("app.log")).filter(line).isEmpty(),
                 qPrintable(data.lines(QStringLiteral("app.log")).join('\n')));
    }

    void standInItemsThatAreNoObjectAreSkipped()
    {
        if (!StandInService::isBuilt())
            QSKIP("the stand-in service is not built");
        TempDataDir data;
        // The scripted reply mixes a number, a string, an object and null. Only the object can
        // become an announcement, and as it has no title the default one is filled in.
        StandInService service(QStringLiteral(R"({"app.get_affiche": [{"data": {"list":
            [1, "公告", {"content": "<p>只有正文</p>"}, null]}}]})"));
        MainShellState shell(quietShell());
        shell.setUp();
        QList<Announcement> shown;
        AnnouncementSources sources;
        // Not a coroutine itself: it passes on the task from the service, which is declared
        // earlier and so outlives the load.
        sources.fetch = [&] { return service.app().fetchAnnouncements(); };
        sources.show = [&](QList<Announcement> list, std::function<void()>) { shown = list; };
        awaitTask(loadAnnouncementsOnStart(shell, sources));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).title, QStringLiteral("公告"));
        // The logged count is taken after the unusable items are dropped, so it says 1 and not 4.
        QVERIFY(!data.lines(QStringLiteral("app.log")).filter(QStringLiteral("HOME affiche.load.ok count=1")).isEmpty());
    }
};

// Uses the GUI application because several tests lay out text in a view item.
QTEST_MAIN(TestAnnouncements)
#include "tst_announcements.moc"
