// Every facade operation: the exact payload it sends, or that it sends
// nothing (with the message it raises, if any).
#include "PayloadCases.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;

class TestServicePayloads : public QObject {
    Q_OBJECT

private slots:
    void payloads_data();
    void payloads();
};

void TestServicePayloads::payloads_data()
{
    addPayloadRows();
}

void TestServicePayloads::payloads()
{
    QFETCH(Operation, operation);
    QFETCH(QString, reply);
    QFETCH(QString, command);
    QFETCH(QString, payload);
    QFETCH(QString, error);

    Facades f;
    f.recorder.setDefaultReply(Json::parse(reply.toStdString()));
    const std::optional<AppError> failure = failureOf(operation(f));

    if (command.isEmpty()) {
        QCOMPARE(f.recorder.sent().size(), std::size_t(0));
    } else {
        QCOMPARE(f.recorder.sent().size(), std::size_t(1));
        QCOMPARE(f.recorder.sent().front().command, command);
        QCOMPARE(f.recorder.sent().front().payload, payload);
    }
    if (error.isEmpty()) {
        QVERIFY2(!failure, failure ? qPrintable(failure->toString()) : "");
    } else {
        QVERIFY(failure);
        QCOMPARE(failure->message(), error);
        QVERIFY(!failure->detail()); // an argument check carries only its message
    }
}

QTEST_GUILESS_MAIN(TestServicePayloads)
#include "tst_service_payloads.moc"
