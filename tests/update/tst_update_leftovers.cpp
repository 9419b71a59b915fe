// Partial installers left in the updater's folder by a run that was killed:
// the next check deletes them, but never one that is still being written,
// nor anything a link in the folder points to.
#include "InstallerDownload.h"
#include "platform/FileLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavik;

class TestUpdateLeftovers : public QObject {
    Q_OBJECT

private slots:
    void sweep()
    {
        QTemporaryDir scratch;
        const QString folder = updateFolder(scratch.filePath(QStringLiteral("tavik-updates")));
        const auto path = [&](const char *name) { return QDir(folder).filePath(QLatin1String(name)); };
        const auto plant = [](const QString &file) {
            QFile out(file);
            return out.open(QIODevice::WriteOnly) && out.write("MZ") == 2;
        };
        QVERIFY(plant(path("old.exe.download")));
        QVERIFY(plant(path("Tavik-Setup-1.0.exe")));
        QVERIFY(plant(scratch.filePath(QStringLiteral("outside.exe.download"))));
        QVERIFY(QFile::link(scratch.filePath(QStringLiteral("outside.exe.download")), path("link.exe.download")));
        QVERIFY(QDir().mkpath(path("folder.download")));
        // Still being written, by this or another instance of the program.
        QFile writing(path("running.exe.download"));
        QVERIFY(writing.open(QIODevice::WriteOnly));
        QVERIFY(platform::tryLockExclusive(writing));

        removeUnfinishedDownloads(folder);

        QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        left.sort();
        QCOMPARE(left, (QStringList{QStringLiteral("Tavik-Setup-1.0.exe"), QStringLiteral("folder.download"),
                                    QStringLiteral("running.exe.download")}));
        QVERIFY(QFile::exists(scratch.filePath(QStringLiteral("outside.exe.download"))));

        // Once its writer is gone, the next sweep takes it too.
        writing.close();
        removeUnfinishedDownloads(folder);
        QVERIFY(!QFile::exists(path("running.exe.download")));
    }

    // A folder that is a link, or missing, is left as it is.
    void foldersNotOurs()
    {
        QTemporaryDir scratch;
        const QString real = scratch.filePath(QStringLiteral("real"));
        QVERIFY(QDir().mkpath(real));
        QFile planted(real + QStringLiteral("/x.download"));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.close();
        QVERIFY(QFile::link(real, scratch.filePath(QStringLiteral("tavik-updates"))));
        removeUnfinishedDownloads(scratch.filePath(QStringLiteral("tavik-updates")));
        QVERIFY(QFile::exists(real + QStringLiteral("/x.download")));
        removeUnfinishedDownloads(scratch.filePath(QStringLiteral("missing")));
        QVERIFY(!QFileInfo::exists(scratch.filePath(QStringLiteral("missing"))));
    }
};

QTEST_GUILESS_MAIN(TestUpdateLeftovers)
#include "tst_update_leftovers.moc"
