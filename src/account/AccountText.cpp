/*
 * Converts stamps, seconds, grants and history rows into display texts and watch-page arguments,
 * keeping no state between calls. Both stamp readers try the text as a whole integer first and as
 * an ISO date-time second, but they draw the line between seconds and milliseconds at different
 * values. History rows pass through historyItemToVideo before openHistoryItem hands them to the
 * watch page.
 */
#include "AccountText.h"

#include "models/DisplayFormat.h"
#include "models/JsonReaders.h"
#include "watch/WatchPageOpener.h"

namespace tavik {

namespace {
constexpr qint64 kHistoryMillisFrom = 10'000'000'000;
// Not interchangeable with the history limit: 50000000000 counts as seconds in a registration
// stamp but as milliseconds in a history stamp.
constexpr qint64 kRegistrationMillisFrom = 100'000'000'001;
const QString kNotSet = QStringLiteral("未设置");

// None unless the whole text is one number that fits 64 bits, so "2024-05-01" falls through to the
// date-time reading.
std::optional<qint64> wholeInteger(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString twoDigits(qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
} // namespace

bool isHistoryStampToday(const QString &stamp, const QDateTime &now)
{
    const QString text = stamp.trimmed();
    if (text.isEmpty())
        return false;
    QDateTime instant;
    if (const auto n = wholeInteger(text)) {
        const qint64 ms = *n >= kHistoryMillisFrom ? *n : *n * 1000;
        instant = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
    } else if (const auto parsed = parseIsoDateTime(text)) {
        instant = parsed->toLocalTime();
    }
    // Still invalid here when neither reading fitted the text.
    if (!instant.isValid())
        return false;
    // Both sides are in local time before the dates are compared, so the zone that `now` carries
    // cannot shift the day.
    return instant.date() == now.toLocalTime().date();
}

bool isHistoryStampToday(const QString &stamp) { return isHistoryStampToday(stamp, QDateTime::currentDateTime()); }

QString formatWatched(qint64 seconds)
{
    const qint64 s = std::max<qint64>(0, seconds);
    // Hours are not wrapped into days: 3725 gives 01:02:05 and 360000 gives 100:00:00.
    return twoDigits(s / 3600) + QLatin1Char(':') + twoDigits(s % 3600 / 60) + QLatin1Char(':') + twoDigits(s % 60);
}

VideoInfo historyItemToVideo(const HistoryItem &item)
{
    VideoInfo video;
    video.id = item.videoId;
    video.name = item.name;
    video.remark = item.remark;
    video.poster = item.poster;
    video.history = WatchPoint{item.play, item.part, item.seconds};
    // The first pair of the placeholder palette, whatever the title.
    video.placeholderColors = PlaceholderColors{0xFF41203A, 0xFFB3393E};
    return video;
}

void openHistoryItem(const HistoryItem &item)
{
    // An empty line or episode is passed as none, not as an empty name, while the video's watch
    // point keeps the row's values unchanged.
    openWatchPage(historyItemToVideo(item), item.play.isEmpty() ? std::nullopt : std::optional<QString>(item.play),
                  std::nullopt, item.part.isEmpty() ? std::nullopt : std::optional<QString>(item.part));
}

QString vipGrantLine(const VipEntitlement &grant)
{
    // Channel -1 covers all channels; any other number is written out, so 3 gives "频道3 VIP".
    QString line = grant.channel == -1 ? QStringLiteral("全频道VIP")
                                       : QStringLiteral("频道") + QString::number(grant.channel) + QStringLiteral(" VIP");
    if (!grant.expiresAt.isEmpty())
        line += QLatin1Char(' ') + grant.expiresAt + QStringLiteral(" 到期");
    return line;
}

QStringList vipGrantLines(const UserSession &session)
{
    QStringList lines;
    // mid stops at the end of the list, so a session with fewer than three grants simply gives
    // fewer lines.
    for (const VipEntitlement &grant : session.vips.mid(0, 3))
        lines.append(vipGrantLine(grant));
    return lines;
}

QString formatRegistrationTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QStringLiteral("0"))
        return kNotSet;
    if (const auto n = wholeInteger(trimmed)) {
        // For example 1700000000 is below the limit and becomes 1700000000000 milliseconds.
        const qint64 ms = *n < kRegistrationMillisFrom ? *n * 1000 : *n;
        return formatLocalDateTime(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime());
    }
    if (const auto parsed = parseIsoDateTime(trimmed))
        return formatLocalDateTime(parsed->toLocalTime());
    return trimmed;
}

QString profileSexText(qint64 sex)
{
    if (sex == 1)
        return QStringLiteral("男");
    if (sex == 2)
        return QStringLiteral("女");
    return QStringLiteral("不展示");
}

QString sessionIdentityKey(const UserSession &session)
{
    // The token is part of the key, so the same user with a new token gets a different key.
    return QStringList{session.userId, session.account, session.displayName, session.accessToken}.join(QLatin1Char('|'));
}

} // namespace tavik
