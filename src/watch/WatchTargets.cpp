/*
 * Works out what to play from a title, a line key and an episode name, keeping no state of its
 * own. The episode rules find their line through findPlayLine, so an unknown key falls back to the
 * first line in them alike. buildPlayRequest turns a PlayTarget into a request, or holds it back
 * while it is incomplete, and takes the start second from the target or from the title's history.
 */
#include "WatchTargets.h"

namespace tavik {

PlayTarget copyPlayTarget(const PlayTarget &target, const PlayTargetChange &change)
{
    PlayTarget next = target;
    if (change.video)
        next.video = *change.video;
    if (change.line)
        next.line = *change.line;
    if (change.part)
        next.part = *change.part;
    if (change.autoStartPending)
        next.autoStartPending = *change.autoStartPending;
    // Unlike the other fields this one is not carried over: changing just the line of a target at
    // 300 s gives 0, unless the change holds 300 too.
    next.startSeconds = change.startSeconds.value_or(0);
    return next;
}

QString resolveLineKey(const VideoInfo &video, const std::optional<QString> &key)
{
    if (video.lines.isEmpty())
        return key.value_or(QString());
    if (key) {
        for (const PlayLine &line : video.lines) {
            if (line.play == *key)
                return *key;
        }
    }
    return video.lines.first().play;
}

const PlayLine *findPlayLine(const VideoInfo &video, const QString &key)
{
    if (video.lines.isEmpty())
        return nullptr;
    for (const PlayLine &line : video.lines) {
        if (line.play == key)
            return &line;
    }
    // The pointer leads into video.lines, so it is good only while that title lives and its lines
    // stay unchanged.
    return &video.lines.first();
}

QString pickEpisode(const VideoInfo &video, const QString &lineKey, const std::optional<QString> &part,
                    int episodeNumber)
{
    const PlayLine *line = findPlayLine(video, lineKey);
    if (!line)
        return part.value_or(QString());
    if (line->parts.isEmpty())
        return QString();
    if (part && line->parts.contains(*part))
        return *part;
    // Episode 3 gives index 2, while 0 or a negative number falls below 0 and ends at the first
    // episode.
    const qsizetype index = qsizetype(episodeNumber) - 1;
    if (index >= 0 && index < line->parts.size())
        return line->parts.at(index);
    return line->parts.first();
}

std::optional<QString> nextPartOf(const VideoInfo &video, const QString &part, const QString &lineKey)
{
    const PlayLine *line = findPlayLine(video, lineKey);
    if (!line || line->parts.isEmpty())
        return std::nullopt;
    const qsizetype at = line->parts.indexOf(part);
    if (at < 0)
        return line->parts.first();
    if (at + 1 >= line->parts.size())
        return std::nullopt;
    return line->parts.at(at + 1);
}

std::optional<qint64> firstNumberOf(const QString &text)
{
    // For "第12集" start becomes 1 and end 3, so the two characters from 1 give 12; a run that
    // reaches the end of the text keeps end at text.size().
    qsizetype start = -1;
    qsizetype end = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool digit = text.at(i) >= u'0' && text.at(i) <= u'9';
        if (digit && start < 0)
            start = i;
        if (!digit && start >= 0) {
            end = i;
            break;
        }
    }
    if (start < 0)
        return std::nullopt;
    bool ok = false;
    // A run too long for a number is no episode number.
    const qint64 value = text.mid(start, end - start).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

qint64 historyStartSeconds(const VideoInfo &video, const QString &line, const QString &part)
{
    const WatchPoint &h = video.history;
    if (h.seconds < 5)
        return 0;
    if (!h.play.isEmpty() && h.play != line)
        return 0;
    if (!h.part.isEmpty() && h.part != part)
        return 0;
    return h.seconds;
}

std::optional<PlayRequest> buildPlayRequest(const PlayTarget &target)
{
    if (target.autoStartPending || target.video.id.isEmpty() || target.line.isEmpty() || target.part.isEmpty())
        return std::nullopt;
    PlayRequest request;
    request.videoId = target.video.id;
    request.channelId = target.video.channelId;
    request.line = target.line;
    request.part = target.part;
    request.title = target.video.name;
    // A position under 5 s counts as none, so the history may fill it in: a target at 0 with 754 s
    // stored for the same line and episode starts at 754.
    request.startSeconds = target.startSeconds >= 5
        ? target.startSeconds
        : historyStartSeconds(target.video, target.line, target.part);
    return request;
}

QString playTargetKey(const PlayTarget &target)
{
    return playRequestKey(PlayRequest{.videoId = target.video.id, .line = target.line, .part = target.part});
}

} // namespace tavik
