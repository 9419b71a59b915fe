#include "TempDataDir.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>
#include <map>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// A child saving in a loop is killed at random moments; after every kill the
// file must still be one valid JSON object holding every acknowledged save
// and the members it had before. The next start removes what the killed
// saves left beside it.
class TestSettingsCrash : public QObject {
    Q_OBJECT
private slots:
    void killedWriterNeverLosesAcknowledgedSaves()
    {
        tavik::test::TempDataDir data;
        // A large unknown member makes each write long enough for kills to
        // land inside it.
        const std::string padding(256 * 1024, 'p');
        Json seed = Json::object();
        seed["padding"] = padding;
        data.write(QStringLiteral("player_settings.json"), QByteArray::fromStdString(seed.dump(2)));

        constexpr int kKills = 50;
        std::map<int, long long> acked;
        QRandomGenerator random(20240501);
        for (int run = 1; run <= kKills; ++run) {
            QProcess child;
            child.setProgram(QStringLiteral(SETTINGS_CRASH_CHILD));
            child.setArguments({QString::number(run)});
            child.start();
            QVERIFY2(child.waitForStarted(5000), "child did not start");
            // Kill somewhere after the first acknowledged save.
            QVERIFY2(child.waitForReadyRead(5000), "child never acknowledged a save");
            QThread::usleep(random.bounded(1, 25000));
            child.kill();
            QVERIFY(child.waitForFinished(5000));

            long long last = 0;
            for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
                if (line.startsWith("ack "))
                    last = std::max(last, line.mid(4).toLongLong());
            }
            QVERIFY(last > 0);
            acked[run] = last;

            const QByteArray bytes = data.read(QStringLiteral("player_settings.json"));
            Json file;
            try {
                file = Json::parse(bytes.toStdString());
            } catch (const std::exception &e) {
                QFAIL(qPrintable(QStringLiteral("run %1: not valid JSON (%2 bytes): %3")
                                     .arg(run).arg(bytes.size()).arg(QString::fromUtf8(e.what()).left(200))));
            }
            QVERIFY(file.is_object());
            QVERIFY(file.value("padding", std::string()) == padding);
            for (const auto &[r, n] : acked) {
                const std::string key = "run" + std::to_string(r);
                QVERIFY2(file.contains(key) && file[key].get<long long>() >= n,
                         qPrintable(QStringLiteral("run %1 lost its save %2").arg(r).arg(n)));
            }
        }
        const QStringList leftovers = QDir(data.dataDir()).entryList(QDir::Files | QDir::Hidden);
        qInfo() << "files in the data folder after" << kKills << "kills:" << leftovers;

        // The next start: it reads the file once and leaves no temporary file.
        QProcess next;
        next.setProgram(QStringLiteral(SETTINGS_CRASH_CHILD));
        next.setArguments({QStringLiteral("--start")});
        next.start();
        QVERIFY(next.waitForFinished(10000));
        QCOMPARE(next.exitCode(), 0);
        const QStringList after = QDir(data.dataDir()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : after)
            QVERIFY2(!name.startsWith(QStringLiteral("player_settings.json.")), qPrintable(name));
        QVERIFY(after.contains(QStringLiteral("player_settings.json")));
    }
};

QTEST_GUILESS_MAIN(TestSettingsCrash)
#include "tst_settings_crash.moc"
