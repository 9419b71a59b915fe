#pragma once

#include "models/JsonReaders.h"
#include "services/SessionValue.h"

#include <QString>

namespace tavik {

// The session of a login reply: the shared empty session when the reply is
// not an object; else the reply's "session" object, or the reply itself,
// read as a session (always a new one). Never fails.
SessionPtr parseLoginReply(const Json &reply);

// The payload of "auth.smscode": "type", "email", "uuid", "dots", each trimmed.
Json buildSendCodeRequest(const QString &type, const QString &email, const QString &uuid, const QString &dots);

} // namespace tavik
