// The update dialog in the program's root view: the check's three results,
// one download for the whole program, its progress and its failure.
#include "RootNavigator.h"
#include "QmlWarnings.h"
#include "RootWindow.h"
#include "TempDataDir.h"
#include "UpdateDialogState.h"
#include "UpdateDownloadJob.h"
#include "error/AppError.h"

#include <QDir>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include "QuickFind.h"

#include <QtTest>
#include <memory>
#include <qcoro/qcorosignal.h>

using namespace tavik;
using namespace tavik::test;

namespace {
const QUrl kDialogUrl(QStringLiteral("qrc:/qt/qml/Tavik/Update/UpdateDialog.qml"));

// Lets the test decide when the check and the download finish.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

const QString kScreens = QStringLiteral("update-screens");

// The feed's answer for a newer version. The size is exactly 10 × 1048576 bytes, which gives the
// progress test round figures.
UpdateInfo newer()
{
    UpdateInfo info;
    info.version = QStringLiteral("1.5.0");
    info.currentVersion = QStringLiteral("1.4.2+35");
    info.releaseNotes = QStringLiteral("· 新增双弹幕模式\n· 修复播放页偶尔黑屏");
    info.downloadUrl = QStringLiteral("https://d.test/Tavik-1.5.0.exe");
    info.size = 10 * 1048576;
    info.sha512 = QStringLiteral("AAA=");
    return info;
}
} // namespace

// Runs the real dialog and download job with their outside steps replaced: the check, the download
// and the launch are coroutines or counters owned by this object. The replacements capture `this`
// and are installed in process-wide objects, so each test sets m_result before it opens the dialog
// and steers the rest through the gates and m_failDownload.
class TestUpdateDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_data;
    // A gate keeps no memory of being opened: the signal resumes only a coroutine that is already
    // waiting on it. Each opening therefore serves the check or download in progress, and a later
    // one needs a new emit.
    Gate m_checkGate;
    Gate m_downloadGate;
    // Called once the check gate opens. It may throw, and the exception then leaves the check as
    // its failure.
    std::function<UpdateInfo()> m_result;
    int m_downloads = 0;
    int m_launches = 0;
    bool m_failDownload = false;
    // The callback of the latest download, kept so that a test can report progress while the
    // download is suspended at its gate.
    DownloadProgress m_progress;

private slots:
    void initTestCase()
    {
        // Made before anything else so that settings written by the program under test land in a
        // private folder for the whole run.
        m_data = std::make_unique<TempDataDir>();
        UpdateDialogState::Sources::current().check = [this]() -> QCoro::Task<UpdateInfo> {
            co_await qCoro(&m_checkGate, &Gate::opened);
            co_return m_result();
        };
        UpdateDialogState::Sources::current().version = [] { return QStringLiteral("1.4.2+35"); };
    }

    void init()
    {
        failOnOwnQmlWarnings();
        m_downloads = 0;
        m_launches = 0;
        m_failDownload = false;
        // The job is a single instance that outlives each dialog and test, so its state is cleared
        // before the new steps go in.
        UpdateDownloadJob::instance().resetForTest();
        UpdateDownloadJob::instance().setSteps({
            [this](UpdateInfo, DownloadProgress progress) -> QCoro::Task<QString> {
                // Counted before the first suspension, so m_downloads tells how many downloads
                // have started, not how many have finished.
                ++m_downloads;
                m_progress = progress;
                progress(0, 10 * 1048576);
                co_await qCoro(&m_downloadGate, &Gate::opened);
                // Read after the gate, not at the start, so a test can still change the outcome
                // while the download waits.
                if (m_failDownload)
                    throw AppError(QStringLiteral("更新包 sha512 校验失败"));
                co_return QStringLiteral("/tmp/Tavik-1.5.0.exe");
            },
            [this](QString) -> QCoro::Task<> {
                // Counts the launch instead of starting the installer; the path handed over does
                // not have to exist.
                ++m_launches;
                co_return;
            }});
    }

    void newVersionDownloadsOnceAndCloses()
    {
        m_result = newer;
        RootWindow app;
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        RootNavigator::instance()->showDialog(kDialogUrl);
        // The check is still held at its gate here, which keeps the checking page up long enough
        // to be seen and saved.
        QTRY_VERIFY(app.item(QStringLiteral("update-checking")) && app.item(QStringLiteral("update-checking"))->isVisible());
        saveScreen(app.window, kScreens, QStringLiteral("update-checking.png"));
        emit m_checkGate.opened();
        QTRY_VERIFY(app.item(QStringLiteral("update-new"))->isVisible());
        QCOMPARE(app.text(QStringLiteral("update-new-version")), QStringLiteral("V1.5.0"));
        QCOMPARE(app.text(QStringLiteral("update-client-version")), QStringLiteral("当前Windows客户端 V1.4.2+35"));
        saveScreen(app.window, kScreens, QStringLiteral("update-new.png"));

        // Two clicks in a row must give one download; the count of 1 below proves that the second
        // started nothing.
        app.click(QStringLiteral("update-button"));
        app.click(QStringLiteral("update-button"));
        QTRY_VERIFY(app.item(QStringLiteral("update-progress"))->isVisible());
        QCOMPARE(m_downloads, 1);
        QCOMPARE(app.item(QStringLiteral("update-button"))->property("label").toString(), QStringLiteral("正在下载..."));
        // 5.5 × 1048576 is 5767168 of 10485760 bytes, or 55%. The text expected below shows that
        // the dialog's MB is 1048576 bytes.
        m_progress(qint64(5.5 * 1048576), 10 * 1048576);
        QTRY_COMPARE(app.text(QStringLiteral("update-progress-text")), QStringLiteral("已下载 5.50 MB / 10.0 MB (55%)"));
        saveScreen(app.window, kScreens, QStringLiteral("update-downloading.png"));

        // Closed and opened again, the dialog follows the running download.
        app.click(QStringLiteral("update-close"));
        // Wait until the old dialog is gone, or the lookups after reopening could find its items
        // instead of the new ones.
        QTRY_VERIFY(!app.item(QStringLiteral("update-dialog")));
        RootNavigator::instance()->showDialog(kDialogUrl);
        // The reopened dialog runs a check of its own, so the gate has to be opened a second time.
        // The download gate stays shut, and the progress shown next comes from the job, not from a
        // new download.
        emit m_checkGate.opened();
        QTRY_VERIFY(app.item(QStringLiteral("update-new")) && app.item(QStringLiteral("update-new"))->isVisible());
        QTRY_VERIFY(app.item(QStringLiteral("update-progress"))->isVisible());
        app.click(QStringLiteral("update-button"));
        QCOMPARE(m_downloads, 1);

        // Only now does the one download end. The launch follows, and the dialog then closes
        // without a click.
        emit m_downloadGate.opened();
        QTRY_COMPARE(m_launches, 1);
        QTRY_VERIFY(!app.item(QStringLiteral("update-dialog")));
    }

    void failedDownloadShowsTheErrorAndAllowsARetry()
    {
        m_result = newer;
        m_failDownload = true;
        RootWindow app;
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        RootNavigator::instance()->showDialog(kDialogUrl);
        emit m_checkGate.opened();
        QTRY_VERIFY(app.item(QStringLiteral("update-new")) && app.item(QStringLiteral("update-new"))->isVisible());
        app.click(QStringLiteral("update-button"));
        // The download has to be waiting at its gate before the gate opens; an earlier signal
        // would be lost and the test would hang until its timeout.
        QTRY_COMPARE(m_downloads, 1);
        emit m_downloadGate.opened();
        QTRY_VERIFY(app.item(QStringLiteral("update-error"))->isVisible());
        QVERIFY(app.text(QStringLiteral("update-error")).contains(QStringLiteral("更新包 sha512 校验失败")));
        // The label is back to its idle text instead of the downloading one, which shows that the
        // button is ready for the retry below.
        QCOMPARE(app.item(QStringLiteral("update-button"))->property("label").toString(), QStringLiteral("立即更新"));
        QCOMPARE(m_launches, 0);
        saveScreen(app.window, kScreens, QStringLiteral("update-download-failed.png"));
        app.click(QStringLiteral("update-button"));
        QTRY_COMPARE(m_downloads, 2);
        // The second download is already suspended at its gate, so clearing the flag now is enough
        // to make it succeed.
        m_failDownload = false;
        emit m_downloadGate.opened();
        QTRY_COMPARE(m_launches, 1);
    }

    // The notes take the width of their box: a long line, with or without
    // blanks, wraps inside it; a short one stays one line; the box scrolls.
    void notesWrapInsideTheirBox_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("oneLine");
        // 160 copies of one character with no blank between them: wrapping at word ends alone
        // could not break this line.
        QTest::newRow("long line without blanks") << QStringLiteral("· 修复") + QString(160, QChar(0x957F)) << false;
        QTest::newRow("long line of words") << QStringLiteral("fixed ").repeated(80) << false;
        QTest::newRow("many lines") << QStringLiteral("· 修复播放页偶尔黑屏\n").repeated(40) << false;
        QTest::newRow("short") << QStringLiteral("· 修复黑屏") << true;
    }
    void notesWrapInsideTheirBox()
    {
        QFETCH(QString, notes);
        QFETCH(bool, oneLine);
        m_result = [notes] {
            UpdateInfo info = newer();
            info.releaseNotes = notes;
            return info;
        };
        RootWindow app;
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        RootNavigator::instance()->showDialog(kDialogUrl);
        emit m_checkGate.opened();
        QTRY_VERIFY(app.item(QStringLiteral("update-new")) && app.item(QStringLiteral("update-new"))->isVisible());
        QQuickItem *text = app.item(QStringLiteral("update-notes"));
        QQuickItem *box = app.item(QStringLiteral("update-notes-view"));
        QVERIFY(text && box);
        QTRY_VERIFY(text->width() > 0 && box->width() > 0);
        // Box and text are both mapped to scene coordinates, since their own coordinates start at
        // different origins and could not be compared.
        const QRectF inBox = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
        // contentWidth is the width the laid-out lines really take, which can exceed the item's
        // width when a line does not wrap. The height of 1 is a filler, as only left and right are
        // compared.
        const QRectF drawn = text->mapRectToScene(QRectF(0, 0, text->property("contentWidth").toReal(), 1));
        QVERIFY2(drawn.left() >= inBox.left() && drawn.right() <= inBox.right(),
                 qPrintable(QStringLiteral("%1..%2 in %3..%4").arg(drawn.left()).arg(drawn.right()).arg(inBox.left()).arg(inBox.right())));
        // The lines are laid out for the box, not for themselves.
        QVERIFY2(text->width() >= inBox.width() - 16, qPrintable(QString::number(text->width())));
        // Checks both ways: the short note must have exactly one line, and the other rows must
        // not.
        QCOMPARE(text->property("lineCount").toInt() == 1, oneLine);
        // Whatever is taller than the box scrolls up and down, never sideways.
        QCOMPARE(box->property("contentWidth").toReal(), box->property("availableWidth").toReal());
        // The row's name goes into the file name with blanks turned to dashes, so "many lines" is
        // saved as update-notes-many-lines.png and rows do not overwrite each other.
        saveScreen(app.window, kScreens, QStringLiteral("update-notes-%1.png").arg(QTest::currentDataTag()).replace(u' ', u'-'));
        app.click(QStringLiteral("update-close"));
        QTRY_VERIFY(!app.item(QStringLiteral("update-dialog")));
    }

    void checkResults_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("title");
        QTest::newRow("failure") << true << "update-failed" << "检查更新失败";
        QTest::newRow("up to date") << false << "update-latest" << "当前客户端已是最新版本";
    }
    void checkResults()
    {
        QFETCH(bool, fail);
        QFETCH(QString, shown);
        QFETCH(QString, title);
        // The failure is thrown from inside the check coroutine, as a real check would fail. In
        // the other row both versions are equal, so there is nothing newer to offer.
        m_result = [fail]() -> UpdateInfo {
            if (fail)
                throw AppError(QStringLiteral("更新源必须使用 HTTPS"), QStringLiteral("http://u.test/latest.yml"));
            UpdateInfo same;
            same.version = QStringLiteral("1.4.2+35");
            same.currentVersion = QStringLiteral("1.4.2+35");
            return same;
        };
        RootWindow app;
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        RootNavigator::instance()->showDialog(kDialogUrl);
        emit m_checkGate.opened();
        QTRY_VERIFY(app.item(shown) && app.item(shown)->isVisible());
        QQuickItem *box = app.item(shown);
        // The title is looked up inside the page that is shown, so an item of the same name on
        // another page cannot satisfy the test.
        QCOMPARE(findItem(box, QStringLiteral("update-message-title"))->property("text").toString(), title);
        if (fail) {
            const QString detail = findItem(box, QStringLiteral("update-message-detail"))->property("text").toString();
            QVERIFY2(detail.contains(QStringLiteral("更新源必须使用 HTTPS")), qPrintable(detail));
        }
        saveScreen(app.window, kScreens, fail ? QStringLiteral("update-check-failed.png") : QStringLiteral("update-latest.png"));
        // A click beside the dialog does not close it.
        clickAt(&app.window, QPoint(10, 750));
        // That something does not happen cannot be polled for, so a short wait gives the click
        // time to take effect before the dialog is looked up.
        QTest::qWait(50);
        QVERIFY(app.item(QStringLiteral("update-dialog")));
        app.click(QStringLiteral("update-close"));
        QTRY_VERIFY(!app.item(QStringLiteral("update-dialog")));
    }
};

// The .moc include after this is needed because the Q_OBJECT classes, Gate among them, are
// declared in this source file.
QTEST_MAIN(TestUpdateDialog)
#include "tst_update_dialog.moc"
