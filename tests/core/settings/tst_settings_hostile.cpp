// Settings files the program did not write: each one must leave the program
// on its defaults (or on the good values it holds), fail saves instead of
// overwriting what it cannot read, and never write through a link.
#include "AwaitTask.h"
#include "SettingsFailure.h"
#include "TempDataDir.h"
#include "error/AppError.h"
#include "settings/SaveFailureNotice.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavik;

namespace {

const QString kFile = QStringLiteral("player_settings.json");

enum class Plant { Bytes, LinkToOutside, Folder, Pipe };

using test::failureOf;

QByteArray nested(int depth, const QByteArray &open, const QByteArray &inner, const QByteArray &close)
{
    return open.repeated(depth) + inner + close.repeated(depth);
}

PlayerSettings withVolume(double volume)
{
    PlayerSettings settings;
    settings.volume = volume;
    return settings;
}

const QByteArray kOutside = "{\"volume\": 30.0}";

} // namespace

Q_DECLARE_METATYPE(tavik::PlayerSettings)

class TestSettingsHostile : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> m_data;
    QTemporaryDir m_elsewhere;
    SettingsStore &store = SettingsStore::instance();

private slots:
    void init()
    {
        m_data = std::make_unique<test::TempDataDir>();
        store.resetForTest();
        SettingsFile::instance().setLegacyPathForTest(m_elsewhere.filePath(QStringLiteral("legacy.json")));
    }
    void cleanup()
    {
        store.resetForTest();
        m_data.reset();
    }

    void hostileFile_data()
    {
        QTest::addColumn<int>("plant");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<PlayerSettings>("loaded");
        // The start of the save's failure; empty when the save succeeds.
        QTest::addColumn<QString>("saveFailure");

        const PlayerSettings defaults;
        const QString malformed = QStringLiteral("设置文件格式错误，未作修改");
        const QString unreadable = QStringLiteral("设置文件无法读取");
        QTest::newRow("100,000-deep arrays")
            << int(Plant::Bytes) << nested(100000, "[", "", "]") << defaults << malformed;
        QTest::newRow("100,000-deep objects")
            << int(Plant::Bytes) << nested(100000, "{\"a\":", "1", "}") << defaults << malformed;
        QTest::newRow("deep inside a good object")
            << int(Plant::Bytes) << "{\"volume\": 30.0, \"x\": " + nested(600, "[", "", "]") + "}" << defaults
            << malformed;
        QTest::newRow("2 MB of valid JSON")
            << int(Plant::Bytes) << "{\"volume\": 30.0, \"pad\": \"" + QByteArray(2 * 1024 * 1024, 'x') + "\"}"
            << defaults << malformed;
        QTest::newRow("invalid UTF-8")
            << int(Plant::Bytes) << QByteArray("{\"volume\": 30.0, \"name\": \"\xff\xfe\"}") << defaults << malformed;
        QTest::newRow("BOM") << int(Plant::Bytes) << QByteArray("\xEF\xBB\xBF{\"volume\": 30.0}") << withVolume(30)
                             << QString();
        QTest::newRow("only a BOM") << int(Plant::Bytes) << QByteArray("\xEF\xBB\xBF \n") << defaults << QString();
        QTest::newRow("empty file") << int(Plant::Bytes) << QByteArray() << defaults << QString();
        const QByteArray head = "{\"volume\": 30.0, \"pad\": \"";
        const QByteArray tail = "\"}";
        QTest::newRow("1 MiB exactly")
            << int(Plant::Bytes) << head + QByteArray(1048576 - head.size() - tail.size(), 'x') + tail
            << withVolume(30) << QString();
        QTest::newRow("1 MiB and one byte")
            << int(Plant::Bytes) << head + QByteArray(1048577 - head.size() - tail.size(), 'x') + tail << defaults
            << malformed;
        QTest::newRow("link") << int(Plant::LinkToOutside) << QByteArray() << defaults << unreadable;
        QTest::newRow("folder in its place") << int(Plant::Folder) << QByteArray() << defaults << unreadable;
        QTest::newRow("pipe in its place") << int(Plant::Pipe) << QByteArray() << defaults << unreadable;
    }

    void hostileFile()
    {
        QFETCH(int, plant);
        QFETCH(QByteArray, content);
        QFETCH(PlayerSettings, loaded);
        QFETCH(QString, saveFailure);

        const QString path = m_data->file(kFile);
        const QString outside = m_elsewhere.filePath(QStringLiteral("outside.json"));
        QVERIFY(QDir().mkpath(m_data->dataDir()));
        switch (Plant(plant)) {
        case Plant::Bytes:
            m_data->write(kFile, content);
            break;
        case Plant::LinkToOutside: {
            QFile target(outside);
            QVERIFY(target.open(QIODevice::WriteOnly));
            target.write(kOutside);
            target.close();
            QVERIFY(QFile::link(outside, path));
            break;
        }
        case Plant::Folder:
            QVERIFY(QDir().mkpath(path));
            break;
        case Plant::Pipe:
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        }

        QCOMPARE(test::awaitTask(store.loadPlayerSettings()), loaded);
        QCOMPARE(test::awaitTask(store.loadHeaderOpacity()), 0.0);
        const QString failure = failureOf(store.saveHeaderOpacity(0.5));
        if (saveFailure.isEmpty())
            QCOMPARE(failure, QString());
        else
            QVERIFY2(failure.startsWith(saveFailure), qPrintable(failure));
        // The cache holds the saved value whether or not it reached the file.
        QCOMPARE(test::awaitTask(store.loadHeaderOpacity()), 0.5);

        const QFileInfo after(path);
        switch (Plant(plant)) {
        case Plant::Bytes:
            if (saveFailure.isEmpty()) {
                const QByteArray saved = m_data->read(kFile);
                QVERIFY(saved.contains("\"headerOpacity\": 0.5"));
                QCOMPARE(saved.contains("\"volume\": 30.0"), loaded.volume == 30.0);
            } else {
                QVERIFY(m_data->read(kFile) == content);
            }
            break;
        case Plant::LinkToOutside: {
            QVERIFY(after.isSymLink());
            QFile target(outside);
            QVERIFY(target.open(QIODevice::ReadOnly));
            QCOMPARE(target.readAll(), kOutside);
            break;
        }
        case Plant::Folder:
            QVERIFY(after.isDir());
            break;
        case Plant::Pipe:
            QVERIFY(!after.isFile() && after.exists());
            break;
        }
        // No temporary file is left beside it.
        const QStringList left = QDir(m_data->dataDir()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : left)
            QVERIFY2(!name.startsWith(kFile + QLatin1Char('.')), qPrintable(name));
    }

    // A link planted after the file was read is replaced by the save, and
    // what it pointed to stays untouched.
    void saveReplacesALinkInsteadOfFollowingIt()
    {
        const QString path = m_data->file(kFile);
        const QString outside = m_elsewhere.filePath(QStringLiteral("outside.json"));
        {
            QFile target(outside);
            QVERIFY(target.open(QIODevice::WriteOnly));
            target.write(kOutside);
        }
        QVERIFY(QDir().mkpath(m_data->dataDir()));
        QVERIFY(QFile::link(outside, path));
        SettingsFile::instance().write(SettingsObject{{"volume", 10.0}});
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(m_data->read(kFile), QByteArray("{\n  \"volume\": 10.0\n}"));
        QFile target(outside);
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), kOutside);
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    }

    // What saves killed before their rename left beside the file goes at the
    // start of the next run: only plain files of the program's own names, never
    // what a link points to, never a file a running save still writes.
    void leftoversOfKilledSavesGoAtStart()
    {
        QVERIFY(QDir().mkpath(m_data->dataDir()));
        m_data->write(kFile, "{\"volume\": 30.0}");
        const QStringList leftovers{kFile + QStringLiteral(".Ab12Cd"), kFile + QStringLiteral(".zzzzzz")};
        for (const QString &name : leftovers)
            m_data->write(name, "{\"volume\": 3");
        const QStringList kept{kFile + QStringLiteral(".abc"), kFile + QStringLiteral(".bak"),
                               kFile + QStringLiteral(".a-b_cd"), kFile + QStringLiteral(".Ab12Cd7"),
                               QStringLiteral("other.json.Ab12Cd"), QStringLiteral("app.log.Ab12Cd")};
        for (const QString &name : kept)
            m_data->write(name, "keep");
        // A link of the program's name, and the file it points to.
        const QString outside = m_elsewhere.filePath(QStringLiteral("precious.txt"));
        {
            QFile target(outside);
            QVERIFY(target.open(QIODevice::WriteOnly));
            target.write("precious");
        }
        const QString link = m_data->file(kFile + QStringLiteral(".Lnk123"));
        QVERIFY(QFile::link(outside, link));
        const QString folder = m_data->file(kFile + QStringLiteral(".Dir123"));
        QVERIFY(QDir().mkpath(folder));
        // Another instance of the program in the middle of a save.
        const QString writing = m_data->file(kFile + QStringLiteral(".Wrt123"));
        m_data->write(kFile + QStringLiteral(".Wrt123"), "{");
        const int held = ::open(QFile::encodeName(writing).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

        // The first load of the run.
        QCOMPARE(test::awaitTask(store.loadPlayerSettings()).volume, 30.0);
        ::close(held);

        for (const QString &name : leftovers)
            QVERIFY2(!QFileInfo::exists(m_data->file(name)), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(m_data->read(name) == "keep", qPrintable(name));
        QVERIFY(QFileInfo(link).isSymLink());
        QFile target(outside);
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("precious"));
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QFileInfo::exists(writing));
        QCOMPARE(m_data->read(kFile), QByteArray("{\"volume\": 30.0}"));
        QCOMPARE(m_data->lines(QStringLiteral("app.log")).filter(QStringLiteral("SETTINGS tempFiles.removed count=2")).size(), 1);
    }

    // A data folder reached through a link is not cleaned.
    void leftoversBehindALinkedFolderStay()
    {
        QTemporaryDir real;
        QVERIFY(QFile::link(real.path(), m_data->dataDir()));
        const QString leftover = real.filePath(kFile + QStringLiteral(".Ab12Cd"));
        {
            QFile file(leftover);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        test::awaitTask(store.loadPlayerSettings());
        QVERIFY(QFileInfo::exists(leftover));
    }

    // A disk that takes no more bytes: the writes fail in the kernel (an
    // unprivileged stand-in for a full file system). Every save fails to its
    // caller, the file stays whole, the viewer is told once and the log has
    // the reason.
    void failedSavesAreToldOnceAndCorruptNothing()
    {
        QVERIFY(QDir().mkpath(m_data->dataDir()));
        // Larger than the limit below: a rewrite cannot fit, a log line can.
        SettingsObject seed = SettingsObject::object();
        seed["volume"] = 30.0;
        seed["padding"] = std::string(200 * 1024, 'p');
        const QByteArray before = SettingsFile::serialize(seed);
        m_data->write(kFile, before);
        test::awaitTask(store.loadPlayerSettings());

        QSignalSpy told(&SaveFailureNotice::instance(), &SaveFailureNotice::firstFailure);
        rlimit previous{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = 100 * 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        const QString first = failureOf(store.saveVolume(50));
        const QString second = failureOf(store.saveVolume(60));
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &previous), 0);
        std::signal(SIGXFSZ, previousSignal);

        QVERIFY2(first.startsWith(QStringLiteral("设置保存失败")), qPrintable(first));
        QVERIFY2(second.startsWith(QStringLiteral("设置保存失败")), qPrintable(second));
        QCOMPARE(told.size(), 1);
        QVERIFY(SaveFailureNotice::instance().told());
        QVERIFY(m_data->read(kFile) == before);
        const QStringList left = QDir(m_data->dataDir()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : left)
            QVERIFY2(!name.startsWith(kFile + QLatin1Char('.')), qPrintable(name));
        const QStringList logged = m_data->lines(QStringLiteral("app.log")).filter(QStringLiteral("SETTINGS save.failed error=设置保存失败"));
        QCOMPARE(logged.size(), 1);

        // Room again: the next save goes through, and nobody is told again.
        QCOMPARE(failureOf(store.saveVolume(70)), QString());
        QVERIFY(m_data->read(kFile).contains("\"volume\": 70.0"));
        QCOMPARE(told.size(), 1);
    }

    // A dangling link where the settings file belongs is not replaced by the
    // legacy copy either.
    void legacyCopyLeavesALinkAlone()
    {
        const QString legacy = m_elsewhere.filePath(QStringLiteral("legacy.json"));
        {
            QFile file(legacy);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kOutside);
        }
        const QString path = m_data->file(kFile);
        QVERIFY(QDir().mkpath(m_data->dataDir()));
        QVERIFY(QFile::link(m_elsewhere.filePath(QStringLiteral("nowhere.json")), path));
        QCOMPARE(test::awaitTask(store.loadPlayerSettings()), PlayerSettings{});
        QVERIFY(QFileInfo(path).isSymLink());
        QVERIFY(!QFileInfo::exists(m_elsewhere.filePath(QStringLiteral("nowhere.json"))));
    }
};

QTEST_GUILESS_MAIN(TestSettingsHostile)
#include "tst_settings_hostile.moc"
