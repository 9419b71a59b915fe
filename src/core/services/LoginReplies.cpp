/*
 * Converts login data in both directions: a reply becomes a shared, immutable session, and the
 * code request's fields become a trimmed payload.
 */
#include "services/LoginReplies.h"

namespace tavik {

SessionPtr parseLoginReply(const Json &reply)
{
    if (!reply.is_object())
        return emptySession();
    const Json &inner = jsonMember(reply, "session");
    // A "session" member that is not an object falls back to the reply's own fields.
    return std::make_shared<const UserSession>(readUserSession(inner.is_object() ? inner : reply));
}

Json buildSendCodeRequest(const QString &type, const QString &email, const QString &uuid, const QString &dots)
{
    Json payload = Json::object();
    payload["type"] = trimText(type).toStdString();
    payload["email"] = trimText(email).toStdString();
    payload["uuid"] = trimText(uuid).toStdString();
    payload["dots"] = trimText(dots).toStdString();
    return payload;
}

} // namespace tavik
