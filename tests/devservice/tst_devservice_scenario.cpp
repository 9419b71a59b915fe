// Scripted replies per command and the journal of requests.
#include "DevServiceLibrary.h"
#include "StandInJournal.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <stdexcept>

using Json = DevServiceLibrary::Json;

namespace {

// QVERIFY returns from this function only, so after a failure the calling test goes on. Truncate
// matters because broken.json is rewritten for each row, and leaving the function closes the file
// before a service reads it.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

// Writes scenario files, opens a fresh service on each and checks that its replies follow the
// script, then does the same with the journal. Each slot makes its own service because the script
// position and the journal path belong to it; only the library and the temporary directory are
// shared. The order of calls inside a slot is part of the test, since each scripted call uses up
// one step.
class TestDevServiceScenario : public QObject {
    Q_OBJECT

    DevServiceLibrary lib;
    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY2(lib.loaded(), lib.error().c_str()); }

    void stepsAreTakenInOrderThenTheCatalogueAnswers()
    {
        const QString scenario = dir.filePath("steps.json");
        // Eight steps for one command, taken one per call, so the calls below must stay in this
        // order and number. The ninth call finds the script used up.
        writeFile(scenario, R"({"commands": {"catalog.get_channels": [
            {"data": {"list": [{"id": 9, "name": "${HTTP_BASE}"}]}},
            {"error": {"message": "服务繁忙", "detail": "upstream 502"}},
            {"reply": {"ok": "true", "data": 1}},
            {"raw": "not json"},
            {"raw_hex": "7b226f6b223a747275652c2264617461223a22ff227d"},
            {"null_reply": true},
            {"throw": "worker call crashed"},
            {"delay_ms": 60}
        ]}})");
        void *service = nullptr;
        {
            ScopedEnv env("TAVIK_DEVSERVICE_SCENARIO", scenario.toStdString());
            service = lib.newService();
        }
        QVERIFY(service);
        const std::string request = lib.envelope("catalog.get_channels", Json::object());

        Json reply = Json::parse(lib.callRaw(service, request.c_str()).text);
        // The placeholder in the scripted data is replaced by the service's own address.
        QCOMPARE(reply["data"]["list"][0].value("name", ""), lib.httpBase(service));

        reply = Json::parse(lib.callRaw(service, request.c_str()).text);
        // The error step states no "ok"; the reply has to contain it as false. Parsing and dumping
        // both sides leaves layout out of the comparison.
        QCOMPARE(reply.dump(), Json::parse(R"({"ok":false,"error":{"message":"服务繁忙","detail":"upstream 502"}})").dump());

        // Compared as text, because the wrongly typed "true" has to come through unchanged.
        QCOMPARE(lib.callRaw(service, request.c_str()).text, std::string(R"({"ok":"true","data":1})"));
        QCOMPARE(lib.callRaw(service, request.c_str()).text, std::string("not json"));
        // A lone 0xFF is not valid UTF-8 and could not be written as text in the scenario file,
        // hence the hex form. The reply is not parsed, as parsing would throw.
        QCOMPARE(lib.callRaw(service, request.c_str()).text, std::string("{\"ok\":true,\"data\":\"\xff\"}"));
        const int64_t live = lib.liveStrings();
        QVERIFY(lib.callRaw(service, request.c_str()).null);
        // A null reply may not leave a counted string behind.
        QCOMPARE(lib.liveStrings(), live);

        bool thrown = false;
        try {
            // The exception has to travel out of the library call itself with its scripted text.
            // There is no string to free afterwards.
            lib.m_handle_command(service, request.c_str());
        } catch (const std::exception &e) {
            thrown = QString(e.what()) == "worker call crashed";
        }
        QVERIFY(thrown);

        QElapsedTimer timer;
        timer.start();
        reply = Json::parse(lib.callRaw(service, request.c_str()).text);
        // The step asks for 60 ms, and 5 ms are allowed for timer rounding. A step with only a
        // delay gives no reply of its own, so the catalogue answers after the wait.
        QVERIFY(timer.elapsed() >= 55);
        QCOMPARE(reply["data"]["data"].size(), 6u); // the catalogue's channels
        // Had the script started over, this would be the step with id 9 again.
        reply = Json::parse(lib.callRaw(service, request.c_str()).text);
        QCOMPARE(reply["data"]["data"].size(), 6u);
        // Other commands are not touched by the script.
        QCOMPARE(lib.call(service, "auth.get_user_info")["data"].value("logged_in", true), false);
    }

    void brokenScenarioFileMakesNoService_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{");
        QTest::newRow("no commands") << QByteArray(R"({"steps": []})");
        QTest::newRow("steps not a list") << QByteArray(R"({"commands": {"a.b": {}}})");
        // A step may name one kind of reply; this one asks for text and for null at once.
        QTest::newRow("two kinds") << QByteArray(R"({"commands": {"a.b": [{"raw": "x", "null_reply": true}]}})");
        // Three hex digits do not make whole bytes.
        QTest::newRow("odd hex") << QByteArray(R"({"commands": {"a.b": [{"raw_hex": "abc"}]}})");
    }
    void brokenScenarioFileMakesNoService()
    {
        QFETCH(QByteArray, content);
        const QString scenario = dir.filePath("broken.json");
        writeFile(scenario, content);
        // Here env has to live to the end of the slot, because newService is called in the last
        // line.
        ScopedEnv env("TAVIK_DEVSERVICE_SCENARIO", scenario.toStdString());
        QVERIFY(lib.newService() == nullptr);
    }

    void journalRecordsEveryEnvelopeWithItsThread()
    {
        const QString journal = dir.filePath("journal.jsonl");
        void *service = nullptr;
        {
            ScopedEnv env("TAVIK_DEVSERVICE_JOURNAL", journal.toStdString());
            service = lib.newService();
        }
        QVERIFY(service);
        const std::string first = lib.envelope("catalog.get_channels", Json::object());
        const std::string second = lib.envelope("video.play",
            Json{{"id", "1001"}, {"play", "tavik"}, {"part", "第1集"}, {"time", 0}, {"quality", ""}, {"resolve", true}});
        // Taken in milliseconds from the system clock, so that it can be compared with the
        // journal's t_ms.
        const int64_t before = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch()).count();
        lib.callRaw(service, first.c_str());
        QThread *worker = QThread::create([&] { lib.callRaw(service, second.c_str()); });
        // QThread passes its object name to the system when the thread starts, so the name must be
        // set before start().
        worker->setObjectName("tavik-rust-bridge-worker-1");
        worker->start();
        // Waiting here also fixes the order of the entries: the worker's call is written before
        // the next one is made.
        QVERIFY(worker->wait(10000));
        delete worker;
        lib.callRaw(service, "{bad");

        const auto lines = tavik::test::readStandInJournal<Json>(journal);
        QCOMPARE(lines.size(), 3u);
        QCOMPARE(lines[0].value("command", ""), "catalog.get_channels");
        QCOMPARE(lines[0].value("request", ""), first);
        QVERIFY(lines[0].value("t_ms", int64_t(0)) >= before);
        QCOMPARE(lines[1].value("command", ""), "video.play");
        QCOMPARE(lines[1].value("request", ""), second);
        QCOMPARE(lines[1].value("thread", ""), "tavik-rust-bridge-worker-1"); // the full name, not the kernel's 15 bytes
        QVERIFY(lines[1].value("tid", int64_t(0)) != lines[0].value("tid", int64_t(0)));
        // The default "x" tells a missing member from an empty one. An unparsable request is still
        // recorded, with an empty command and its text as received.
        QCOMPARE(lines[2].value("command", "x"), "");
        QCOMPARE(lines[2].value("request", ""), "{bad");
    }
};

QTEST_GUILESS_MAIN(TestDevServiceScenario)
#include "tst_devservice_scenario.moc"
