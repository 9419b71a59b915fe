// The real program on the stand-in service, driven like a viewer: the
// settings pop-up's "检查更新" opens the update dialog, which finds the
// stand-in's newer version over HTTPS; "立即更新" downloads the installer,
// checks its size and SHA-512, and then refuses it, since this system cannot
// check its signature: the file is deleted and nothing is started.
#include "AppProcess.h"
#include "ProgramWindow.h"
#include "StandInJournal.h"

#include <QDir>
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
        if (const QString missing = missingProgramDriver(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        const QString ca = testBinDir() + QStringLiteral("/devservice-tls/ca.pem");
        if (!QFile::exists(ca))
            QSKIP("the stand-in's update certificate was not made (no openssl at build time)");
        QTemporaryDir scratch;
        const QString journal = scratch.filePath(QStringLiteral("journal.jsonl"));
        const QString temp = scratch.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        const QString updates = temp + QStringLiteral("/tavik-updates");
        QProcessEnvironment env;
        env.insert(QStringLiteral("TAVIK_DEVSERVICE_JOURNAL"), journal);
        env.insert(QStringLiteral("TAVIK_UPDATE_CA_FILE"), ca);
        env.insert(QStringLiteral("TMPDIR"), temp);
        AppProcess app(env);
        QVERIFY(app.start());
        QRect window = waitForProgramWindow(app);
        QVERIFY(!window.isEmpty());

        // The start-up announcement comes over the home page: close it first.
        QVERIFY(closeStartupAnnouncement(app, window));
        // The header's quiet check reads the feed 3 s after start.
        const std::string feed = "GET /pc/update/latest.yml";
        QVERIFY2(waitForProgram([&] { return httpHits(journal, feed, 200) == 1; }, 20000), "no quiet update check");
        QTest::qWait(300);
        saveProgramScreen(grabProgramWindow(window), QStringLiteral("e2e-update-dot.png"));

        // The pop-up opens under a resting pointer; on a busy machine that can
        // take a moment, so the viewer tries again as a viewer would.
        bool checked = false;
        for (int attempt = 0; attempt < 3 && !checked; ++attempt) {
            movePointerTo(window, kSettings);
            QTest::qWait(800);
            saveProgramScreen(grabProgramWindow(window), QStringLiteral("e2e-update-menu.png"));
            movePointerTo(window, kMenuUpdate);
            QTest::qWait(200);
            clickAt(window, kMenuUpdate);
            checked = waitForProgram([&] { return httpHits(journal, feed, 200) >= 2; }, 8000);
        }
        QVERIFY2(checked, "the dialog did not check");
        QTest::qWait(800);
        saveProgramScreen(grabProgramWindow(window), QStringLiteral("e2e-update-new.png"));

        // "立即更新": the installer comes in pieces into its ".download" file.
        // A press while the download runs does nothing, so pressing again is safe.
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            clickAt(window, kUpdateButton);
            started = waitForProgram([&] { return !filesIn(updates).filter(QStringLiteral(".download")).isEmpty(); }, 5000);
        }
        QVERIFY2(started, "the download did not start");
        QTest::qWait(600);
        saveProgramScreen(grabProgramWindow(window), QStringLiteral("e2e-update-downloading.png"));

        // Downloaded whole, checked, and refused for its signature: nothing is left.
        const std::string installer = "GET /pc/update/Tavik-Setup-2.0.0.exe";
        QVERIFY2(waitForProgram([&] { return httpHits(journal, installer, 200) == 1; }, 20000), "the download did not end");
        QVERIFY2(waitForProgram([&] { return filesIn(updates).isEmpty(); }, 10000), qPrintable(filesIn(updates).join(',')));
        QTest::qWait(500);
        saveProgramScreen(grabProgramWindow(window), QStringLiteral("e2e-update-refused.png"));
        QVERIFY(QFileInfo(updates).isDir());
        QCOMPARE(QFileInfo(updates).permissions() & (QFile::ReadOther | QFile::ReadGroup | QFile::WriteOther), QFile::Permissions());
        QCOMPARE(app.process().state(), QProcess::Running);
    }
};

QTEST_MAIN(TestUpdateEndToEnd)
#include "tst_update_e2e.moc"
