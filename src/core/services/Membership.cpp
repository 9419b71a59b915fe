/*
 * Decides whether a session's VIP grants count at a given moment, and how the viewer is named.
 * parseVipExpiry turns an expiry text into epoch milliseconds, isVipGrantActive compares that with
 * `now`, and the session questions add the sign-in state and the channel. The overloads without
 * `now` read the clock once and pass it on, so the grants of one question are judged against the
 * same instant.
 */
#include "services/Membership.h"
#include "models/ServiceText.h"

#include "models/DisplayFormat.h"
#include "time/Clock.h"

#include <algorithm>
#include <limits>

namespace tavik {

namespace {

std::optional<qint64> readIsoInstant(const QString &text)
{
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    // An invalid QDateTime still converts to a number, so validity has to be tested before the
    // conversion.
    if (!at.isValid())
        return std::nullopt;
    return at.toMSecsSinceEpoch();
}

} // namespace

std::optional<qint64> parseVipExpiry(const QString &expiry)
{
    const QString text = trimText(expiry);
    if (text.isEmpty())
        return std::nullopt;
    // Integers are tried before dates, so "20250101" is read as seconds since the epoch, not as a
    // day.
    if (const auto whole = parseIntegerText(QStringView(text))) {
        const qint64 value = *whole;
        // 1700000000000 lies above the limit and is returned as it is; 1700000000 lies below and
        // becomes 1700000000000 further down.
        if (value > kVipExpirySecondsLimit)
            return value;
        // Far in the past either way; keeps the multiplication in range.
        constexpr qint64 lowest = std::numeric_limits<qint64>::min() / 1000;
        // The division rounds toward zero, so `lowest` times 1000 still fits; smaller values give
        // the minimum instead of overflowing.
        return value < lowest ? std::numeric_limits<qint64>::min() : value * 1000;
    }
    if (auto at = readIsoInstant(text))
        return at;
    QString withT = text;
    // "2025-01-31 08:00:00" becomes "2025-01-31T08:00:00" for the second attempt.
    withT.replace(QLatin1Char(' '), QLatin1Char('T'));
    return readIsoInstant(withT);
}

bool isVipGrantActive(const VipEntitlement &grant, const QDateTime &now)
{
    if (trimText(grant.expiresAt).isEmpty())
        return true;
    const auto expiry = parseVipExpiry(grant.expiresAt);
    // An expiry that cannot be read makes the grant inactive, unlike a blank one, which returned
    // true above. An expiry equal to `now` has already ended.
    return expiry && *expiry > now.toMSecsSinceEpoch();
}

bool isVipGrantActive(const VipEntitlement &grant)
{
    return isVipGrantActive(grant, Clock::instance().now());
}

bool hasActiveVipFor(const UserSession &session, qint64 channel, const QDateTime &now)
{
    if (!session.loggedIn)
        return false;
    for (const VipEntitlement &grant : session.vips) {
        // A grant that fails either test does not end the search, since a later one may still
        // serve the channel.
        if ((grant.channel == -1 || grant.channel == channel) && isVipGrantActive(grant, now))
            return true;
    }
    return false;
}

bool hasActiveVipFor(const UserSession &session, qint64 channel)
{
    return hasActiveVipFor(session, channel, Clock::instance().now());
}

bool isSignedInWithoutVip(const UserSession &session, qint64 channel, const QDateTime &now)
{
    // Not the plain opposite of hasActiveVipFor: for a signed-out viewer both are false.
    return session.loggedIn && !hasActiveVipFor(session, channel, now);
}

bool isSignedInWithoutVip(const UserSession &session, qint64 channel)
{
    return isSignedInWithoutVip(session, channel, Clock::instance().now());
}

bool canChoose4K(const UserSession &session, qint64 channel)
{
    // Not signed in: hasActiveVipFor, which is then always false.
    return session.loggedIn || hasActiveVipFor(session, channel);
}

bool hasAnyActiveVip(const UserSession &session, const QDateTime &now)
{
    if (!session.loggedIn)
        return false;
    return std::any_of(session.vips.cbegin(), session.vips.cend(),
                       [&now](const VipEntitlement &grant) { return isVipGrantActive(grant, now); });
}

bool hasAnyActiveVip(const UserSession &session)
{
    return hasAnyActiveVip(session, Clock::instance().now());
}

QString sessionDisplayName(const UserSession &session)
{
    for (const QString *name : {&session.displayName, &session.account, &session.userId}) {
        if (!name->isEmpty())
            return shownServiceText(*name);
    }
    return session.loggedIn ? QStringLiteral("已登录") : QStringLiteral("未登录");
}

QString avatarInitial(const QString &name)
{
    const QString text = trimText(name);
    if (text.isEmpty())
        return QStringLiteral("我");
    // The whole first character as a reader sees it: a surrogate pair, an
    // emoji sequence or a letter with its marks is never cut in half.
    const QString first = firstGrapheme(text);
    // One character in, one out ("ß" stays itself rather than becoming "SS").
    const char32_t lead = first.at(0).isHighSurrogate() && first.size() > 1 && first.at(1).isLowSurrogate()
        ? QChar::surrogateToUcs4(first.at(0), first.at(1))
        : char32_t(first.at(0).unicode());
    const char32_t upper = QChar::toUpper(lead);
    // Skips the code units the first code point took, two for a surrogate pair and one otherwise,
    // and keeps the rest: "e" with a combining accent becomes "E" with the same accent.
    return QString::fromUcs4(&upper, 1) + first.mid(QChar::requiresSurrogates(lead) ? 2 : 1);
}

} // namespace tavik
