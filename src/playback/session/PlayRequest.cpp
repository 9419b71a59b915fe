/*
 * Turns a request into the text keys by which opens, source lookups and series are told apart;
 * title, channel and start second enter none of them.
 */
#include "playback/session/PlayRequest.h"

namespace tavik {

QString playRequestKey(const PlayRequest &request)
{
    return request.videoId + QLatin1Char('|') + request.line + QLatin1Char('|') + request.part;
}

std::optional<QString> playRequestKey(const std::optional<PlayRequest> &request)
{
    if (!request)
        return std::nullopt;
    return playRequestKey(*request);
}

QString probeKeyOf(const std::optional<PlayRequest> &request)
{
    if (!request)
        return kProbeDefaultKey;
    // An id of " 7 " gives "video:7", while a blank one falls back to the untrimmed request key.
    const QString videoId = request->videoId.trimmed();
    if (!videoId.isEmpty())
        return QStringLiteral("video:") + videoId;
    return QStringLiteral("playback:") + playRequestKey(*request);
}

QString reopenPendingKey(const std::optional<PlayRequest> &request, int openSequenceNumber)
{
    // Open 3 without a request gives "probe-default|reopen-pending-3".
    return playRequestKey(request).value_or(kProbeDefaultKey) + QStringLiteral("|reopen-pending-")
           + QString::number(openSequenceNumber);
}

} // namespace tavik
