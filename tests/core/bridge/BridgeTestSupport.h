#pragma once

#include "bridge/BridgeClient.h"
#include "bridge/BridgeWorker.h"

#include <QTest>

#include <memory>
#include <optional>

namespace tavik::test {

// The outcome of one request, filled in when it completes.
struct RequestOutcome {
    bool done = false;
    std::optional<BridgeReply> reply;
    std::optional<AppError> error;
    bool dropped = false; // ended with RequestDropped

    nlohmann::ordered_json json() const
    {
        if (!reply || reply->index() != 0)
            return nlohmann::ordered_json();
        return std::get<0>(*reply);
    }
};

inline QCoro::Task<> runRequest(std::shared_ptr<RequestOutcome> outcome, BridgeClient *client,
                                QString command, nlohmann::ordered_json payload, RequestToken token = {})
{
    try {
        outcome->reply = co_await client->requestOverBridge(std::move(command), std::move(payload), std::move(token));
    } catch (const AppError &error) {
        outcome->error = error;
    } catch (const RequestDropped &) {
        outcome->dropped = true;
    }
    outcome->done = true;
}

// Starts a request without waiting for it.
inline std::shared_ptr<RequestOutcome> launch(BridgeClient &client, const QString &command,
                                              nlohmann::ordered_json payload = nlohmann::ordered_json::object(),
                                              RequestToken token = {})
{
    auto outcome = std::make_shared<RequestOutcome>();
    runRequest(outcome, &client, command, std::move(payload), std::move(token));
    return outcome;
}

// Runs the event loop until the request has completed (a few seconds at most).
inline bool settle(const std::shared_ptr<RequestOutcome> &outcome, int timeoutMs = 10000)
{
    return QTest::qWaitFor([&] { return outcome->done; }, timeoutMs);
}

// Checks a worker's reply against one row of a reply table: on success the
// data as compact JSON; on failure the message and the detail ("-" for
// none, "*" for any non-empty one).
inline void compareReply(const bridge::WorkerReplyMessage &reply, bool ok, const QString &dataOrMessage,
                         const QString &detail)
{
    QCOMPARE(reply.ok, ok);
    if (ok) {
        QVERIFY(std::holds_alternative<nlohmann::ordered_json>(reply.result));
        QCOMPARE(QString::fromStdString(std::get<nlohmann::ordered_json>(reply.result).dump()), dataOrMessage);
        return;
    }
    QCOMPARE(reply.failure.message, dataOrMessage);
    if (detail == u"-")
        QVERIFY(!reply.failure.detail);
    else if (detail == u"*")
        QVERIFY(reply.failure.detail && !reply.failure.detail->isEmpty());
    else
        QCOMPARE(reply.failure.detail, std::optional<QString>(detail));
}

inline bool noWorkerThreadsLeft(int timeoutMs = 10000)
{
    return QTest::qWaitFor([] { return bridge::BridgeWorker::liveCount() == 0; }, timeoutMs);
}

} // namespace tavik::test
