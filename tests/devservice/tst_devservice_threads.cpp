// Three callers on one service object at once, as the bridge's three workers do.
#include "DevServiceLibrary.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <set>

using Json = DevServiceLibrary::Json;

class TestDevServiceThreads : public QObject {
    Q_OBJECT

    DevServiceLibrary lib;

private slots:
    void initTestCase() { QVERIFY2(lib.loaded(), lib.error().c_str()); }

    void threeWorkersAtOnce()
    {
        QTemporaryDir dir;
        const QString journal = dir.filePath("journal.jsonl");
        void *service = nullptr;
        {
            ScopedEnv env("TAVIK_DEVSERVICE_JOURNAL", journal.toStdString());
            service = lib.newService();
        }
        QVERIFY(service);
        QCOMPARE(lib.call(service, "auth.login_password",
                     Json{{"account", "demo@tavik.test"}, {"password", "tavik-demo-2024"}, {"remember", true}})
                     .value("ok", false),
            true);
        const int64_t liveBefore = lib.liveStrings();
        constexpr int kPerWorker = 300;
        std::atomic<int> failures{0};

        // Worker 0: catalogue and state-changing commands; 1: play sources; 2: outside danmaku.
        const std::vector<std::vector<std::pair<std::string, Json>>> work = {
            {{"catalog.get_video_list", Json{{"channel", 0}, {"page", 1}, {"limit", 10}, {"sort", "hits"}}},
                {"catalog.put_remote_history", Json{{"vid", 1001}, {"play", "tavik"}, {"part", "第2集"}, {"time_point", 30000}}},
                {"video.collect", Json{{"type", "put"}, {"vid", 1002}}},
                {"video.danmaku", Json{{"type", "get"}, {"id", "1001"}, {"play", "tavik"}, {"part", "第1集"}, {"start_time", 0}, {"end_time", 60000}}},
                {"auth.get_user_info", Json::object()}},
            {{"video.play", Json{{"id", "1001"}, {"play", "tavik"}, {"part", "第1集"}, {"time", 0}, {"quality", ""}, {"resolve", true}}},
                {"video.play", Json{{"id", "2005"}, {"play", "backup"}, {"part", "第12集"}, {"time", 0}, {"quality", ""}, {"resolve", true}}}},
            {{"danmaku.search_external", Json{{"keyword", "星海旅人"}}},
                {"danmaku.get_external_episodes", Json{{"anime_id", 7101}, {"anime_title", "星海旅人"}}},
                {"danmaku.get_external_comments", Json{{"episode_id", 7101002}}}},
        };
        std::vector<QThread *> threads;
        for (int w = 0; w < 3; ++w) {
            QThread *t = QThread::create([&, w] {
                for (int i = 0; i < kPerWorker; ++i) {
                    const auto &[command, payload] = work[w][i % work[w].size()];
                    const Json reply = lib.call(service, command, payload);
                    if (reply.value("ok", false) != true)
                        ++failures;
                }
            });
            t->setObjectName(QString("tavik-rust-bridge-worker-%1").arg(w));
            threads.push_back(t);
        }
        for (QThread *t : threads)
            t->start();
        for (QThread *t : threads) {
            QVERIFY(t->wait(60000));
            delete t;
        }
        QCOMPARE(failures.load(), 0);
        QCOMPARE(lib.liveStrings(), liveBefore);

        QFile file(journal);
        QVERIFY(file.open(QIODevice::ReadOnly));
        std::map<std::string, std::set<std::string>> commandsByThread;
        std::set<int64_t> tids;
        int lines = 0;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const Json j = Json::parse(line.toStdString()); // every line is whole, none interleaved
            if (!j.contains("command") || j["thread"] == "")
                continue;
            if (QString::fromStdString(j["thread"].get<std::string>()).startsWith("tavik-rust-bridge-worker-")) {
                ++lines;
                commandsByThread[j["thread"]].insert(j["command"]);
                tids.insert(j["tid"].get<int64_t>());
            }
        }
        QCOMPARE(lines, 3 * kPerWorker);
        QCOMPARE(tids.size(), 3u);
        QCOMPARE(commandsByThread["tavik-rust-bridge-worker-1"], std::set<std::string>{"video.play"});
        QCOMPARE(commandsByThread["tavik-rust-bridge-worker-2"].size(), 3u);
        QCOMPARE(commandsByThread["tavik-rust-bridge-worker-0"].size(), 5u);
    }
};

QTEST_GUILESS_MAIN(TestDevServiceThreads)
#include "tst_devservice_threads.moc"
