#pragma once

#include "bridge/BridgeClient.h"
#include "models/JsonReaders.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tavik {

// How a facade reaches the service: a command and its payload in, the reply's
// data out (or an AppError), and the token of a read its caller may give up
// on (RequestDropped then). The process's facades use `sendCommand`; tests
// hand in a recorder.
using CommandTransport = std::function<QCoro::Task<BridgeReply>(QString command, Json payload, RequestToken token)>;

CommandTransport defaultCommandTransport();

// The data of a reply as JSON; a ready comment list (which only the two
// comment commands produce) reads as null.
Json replyJson(BridgeReply &&reply);

// Sends through the transport and hands back the reply as JSON.
QCoro::Task<Json> sendForJson(const CommandTransport &transport, QString command, Json payload,
                              RequestToken token = {});

// A payload text: trimmed, or as given.
inline std::string trimmedUtf8(const QString &text) { return trimText(text).toStdString(); }
inline std::string utf8(const QString &text) { return text.toStdString(); }

// The object items of a reply's list, each read by `read`, kept when `keep`
// holds; reply order.
template <typename T, typename Read, typename Keep>
QList<T> readObjectItems(const Json &reply, Read read, Keep keep)
{
    QList<T> out;
    for (const Json &item : extractItemList(reply)) {
        if (!item.is_object())
            continue;
        T value = read(item);
        if (keep(value))
            out.append(std::move(value));
    }
    return out;
}

template <typename T, typename Read>
QList<T> readObjectItems(const Json &reply, Read read)
{
    return readObjectItems<T>(reply, read, [](const T &) { return true; });
}

// `read` of an object reply; none for any other reply.
template <typename Read>
auto readIfObject(const Json &reply, Read read) -> std::optional<decltype(read(reply))>
{
    if (!reply.is_object())
        return std::nullopt;
    return read(reply);
}

// `read` of an object reply; AppError(message) for any other reply.
template <typename Read>
auto readObjectOrFail(const Json &reply, Read read, const QString &message) -> decltype(read(reply))
{
    if (!reply.is_object())
        throw AppError(message);
    return read(reply);
}

// The success test of a reply to a command that changes state: throws
// AppError(message, the reply's text form) when the reply says it failed.
void requireReplySuccess(const Json &reply, const QString &message);

} // namespace tavik
