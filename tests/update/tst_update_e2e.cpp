// The real program on the stand-in service, driven like a viewer: the
// settings pop-up's "检查更新" opens the update dialog, which finds the
// stand-in's newer version over HTTPS; "立即更新" downloads the installer,
// checks its size and SHA-512, and then refuses it, since this system cannot
// check its signature: the file is deleted and nothing is started.
#include "AppProcess.h"
#include "ProgramWindow.h"
#include "StandInJournal.h"

#include <QDir>
#include <memory>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;

namespace {

// At 1280 × 760: the header's settings button, its pop-up's "检查更新" and
// the update dialog's "立即更新" (the dialog centred).
const QPoint kSettings(1108, 32);
const QPoint kMenuUpdate(1088, 126);
const QPoint kUpdateButton(640, 552);
const std::string kFeed = "GET /pc/update/latest.yml";

int httpHits(const QString &journal, const std::string &request, int status)
{
    int hits = 0;
    for (const auto &line : readStandInJournal(journal))
        if (line.is_object() && line.value("http", std::string()) == request && line.value("status", 0) == status)
            ++hits;
    return hits;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TestUpdateEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { parkPointer(); }

    void settingsMenuReachesTheUpdateDialog()
    {
        Run run;
        if (!prepare(run))
            return;
        QVERIFY(startDownload(run));

        // Downloaded whole, checked, and refused for its signature: nothing is left.
        const std::string installer = "GET /pc/update/Tavik-Setup-2.0.0.exe";
        QVERIFY2(waitForProgram([&] { return httpHits(run.journal, installer, 200) == 1; }, 20000), "the download did not end");
        QVERIFY2(waitForProgram([&] { return filesIn(run.updates).isEmpty(); }, 10000), qPrintable(filesIn(run.updates).join(',')));
        QTest::qWait(500);
        saveProgramScreen(grabProgramWindow(run.window), QStringLiteral("e2e-update-refused.png"));
        QVERIFY(QFileInfo(run.updates).isDir());
        QCOMPARE(QFileInfo(run.updates).permissions() & (QFile::ReadOther | QFile::ReadGroup | QFile::WriteOther), QFile::Permissions());
        QCOMPARE(run.app->process().state(), QProcess::Running);
    }

    // The system ends the program while the installer comes in: the partial
    // file goes with it. One left by an earlier run that was killed is
    // deleted by the first check.
    void endingTheProgramDuringADownloadLeavesNoPartialFile()
    {
        Run run;
        run.leftover = QStringLiteral("Tavik-Setup-1.9.0.exe.download");
        if (!prepare(run))
            return;
        QVERIFY(!filesIn(run.updates).contains(run.leftover));
        QVERIFY(startDownload(run, false));
        // Still coming in: the stand-in writes its journal line once the body is sent.
        QCOMPARE(httpHits(run.journal, "GET /pc/update/Tavik-Setup-2.0.0.exe", 200), 0);
        QVERIFY(filesIn(run.updates).contains(QStringLiteral("Tavik-Setup-2.0.0.exe.download")));
        QProcess &process = run.app->process();
        process.terminate();
        QVERIFY2(process.waitForFinished(10000), "the program did not end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(filesIn(run.updates), QStringList());
    }

private:
    struct Run {
        QTemporaryDir scratch;
        QString journal;
        QString updates;
        QString leftover;
        std::unique_ptr<AppProcess> app;
        QRect window;
    };

    // The program on the stand-in, its start-up announcement closed and its
    // quiet update check done; false (with the test skipped or failed) when
    // it cannot get there.
    bool prepare(Run &run)
    {
        if (const QString missing = missingProgramDriver(); !missing.isEmpty()) {
            QTest::qSkip(qPrintable(missing), __FILE__, __LINE__);
            return false;
        }
        const QString ca = testBinDir() + QStringLiteral("/devservice-tls/ca.pem");
        if (!QFile::exists(ca)) {
            QTest::qSkip("the stand-in's update certificate was not made (no openssl at build time)", __FILE__, __LINE__);
            return false;
        }
        run.journal = run.scratch.filePath(QStringLiteral("journal.jsonl"));
        const QString temp = run.scratch.filePath(QStringLiteral("tmp"));
        run.updates = temp + QStringLiteral("/tavik-updates");
        if (!run.leftover.isEmpty()) {
            QDir().mkpath(run.updates);
            QFile::setPermissions(run.updates, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile partial(run.updates + QLatin1Char('/') + run.leftover);
            if (!partial.open(QIODevice::WriteOnly) || partial.write("MZ partial") != 10) {
                QTest::qFail("cannot plant the leftover", __FILE__, __LINE__);
                return false;
            }
        }
        if (!QDir().mkpath(temp)) {
            QTest::qFail("no scratch folder", __FILE__, __LINE__);
            return false;
        }
        QProcessEnvironment env;
        env.insert(QStringLiteral("TAVIK_DEVSERVICE_JOURNAL"), run.journal);
        env.insert(QStringLiteral("TAVIK_UPDATE_CA_FILE"), ca);
        env.insert(QStringLiteral("TMPDIR"), temp);
        run.app = std::make_unique<AppProcess>(env);
        if (!run.app->start()) {
            QTest::qFail("the program did not start", __FILE__, __LINE__);
            return false;
        }
        run.window = waitForProgramWindow(*run.app);
        if (run.window.isEmpty() || !closeStartupAnnouncement(*run.app, run.window)) {
            QTest::qFail("no program window", __FILE__, __LINE__);
            return false;
        }
        // The header's quiet check reads the feed 3 s after start.
        if (!waitForProgram([&] { return httpHits(run.journal, kFeed, 200) == 1; }, 20000)) {
            QTest::qFail("no quiet update check", __FILE__, __LINE__);
            return false;
        }
        return true;
    }

    // From the settings pop-up's "检查更新" to "立即更新" and the first bytes
    // of the installer in its ".download" file.
    bool startDownload(Run &run, bool watchProgress = true)
    {
        QTest::qWait(300);
        saveProgramScreen(grabProgramWindow(run.window), QStringLiteral("e2e-update-dot.png"));

        // The pop-up opens under a resting pointer; on a busy machine that can
        // take a moment, so the viewer tries again as a viewer would.
        bool checked = false;
        for (int attempt = 0; attempt < 3 && !checked; ++attempt) {
            movePointerTo(run.window, kSettings);
            QTest::qWait(800);
            saveProgramScreen(grabProgramWindow(run.window), QStringLiteral("e2e-update-menu.png"));
            movePointerTo(run.window, kMenuUpdate);
            QTest::qWait(200);
            clickAt(run.window, kMenuUpdate);
            checked = waitForProgram([&] { return httpHits(run.journal, kFeed, 200) >= 2; }, 8000);
        }
        if (!checked) {
            QTest::qFail("the dialog did not check", __FILE__, __LINE__);
            return false;
        }
        QTest::qWait(800);
        saveProgramScreen(grabProgramWindow(run.window), QStringLiteral("e2e-update-new.png"));

        // "立即更新": the installer comes in pieces into its ".download" file.
        // A press while the download runs does nothing, so pressing again is safe.
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            clickAt(run.window, kUpdateButton);
            started = waitForProgram([&] { return !filesIn(run.updates).filter(QStringLiteral(".download")).isEmpty(); }, 5000);
        }
        if (!started) {
            QTest::qFail("the download did not start", __FILE__, __LINE__);
            return false;
        }
        if (watchProgress) {
            QTest::qWait(600);
            saveProgramScreen(grabProgramWindow(run.window), QStringLiteral("e2e-update-downloading.png"));
        }
        return true;
    }
};

QTEST_MAIN(TestUpdateEndToEnd)
#include "tst_update_e2e.moc"
