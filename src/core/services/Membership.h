#pragma once

#include "models/AccountModels.h"

#include <QDateTime>

#include <optional>

// The membership questions asked of a session. Pure functions of their
// arguments and of "now" (the process clock unless one is given).
namespace tavik {

// Expiry integers up to this value are seconds since the epoch; larger ones
// are milliseconds.
inline constexpr qint64 kVipExpirySecondsLimit = 100'000'000'000;

// Milliseconds since the epoch of an expiry text: a whole integer (seconds or
// milliseconds by magnitude), else an ISO-8601 date and time (local time
// without a zone), else the same with its blanks replaced by "T". None for
// an empty text or one that reads as none of these.
std::optional<qint64> parseVipExpiry(const QString &expiry);

// A grant without an expiry is active; otherwise while its expiry lies
// strictly after `now`.
bool isVipGrantActive(const VipEntitlement &grant, const QDateTime &now);
bool isVipGrantActive(const VipEntitlement &grant);

// Signed in and holding an active grant for every channel (-1) or `channel`.
bool hasActiveVipFor(const UserSession &session, qint64 channel, const QDateTime &now);
bool hasActiveVipFor(const UserSession &session, qint64 channel);

// Signed in and without an active grant for `channel`.
bool isSignedInWithoutVip(const UserSession &session, qint64 channel, const QDateTime &now);
bool isSignedInWithoutVip(const UserSession &session, qint64 channel);

// Every signed-in viewer may choose 4K; the VIP question is asked apart.
bool canChoose4K(const UserSession &session, qint64 channel);

// Signed in and holding at least one active grant, whatever its channel.
bool hasAnyActiveVip(const UserSession &session, const QDateTime &now);
bool hasAnyActiveVip(const UserSession &session);

// The name that stands for the viewer: the first non-empty of display name,
// account and user id (not trimmed), else "已登录" or "未登录".
QString sessionDisplayName(const UserSession &session);

// The avatar letter of a name: its first character as a reader sees it (a
// whole grapheme, its first code point upper-cased), or "我" for a name of
// blanks only.
QString avatarInitial(const QString &name);

} // namespace tavik
