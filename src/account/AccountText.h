#pragma once

#include "models/AccountModels.h"
#include "models/CatalogModels.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The texts and conversions the account screens share: the history rows,
// the VIP grant lines, the profile fields and the identity of a session.
namespace tavik {

// Whether a history stamp falls on the local calendar day of `now`: an
// integer of 10000000000 or more is milliseconds since the epoch, a smaller
// one seconds; otherwise an ISO-8601 date-time (local time without a zone).
// Empty or unreadable texts are not today.
bool isHistoryStampToday(const QString &stamp, const QDateTime &now);
bool isHistoryStampToday(const QString &stamp);

// Whole seconds as hours:minutes:seconds, each at least two digits; negative
// values count as 0.
QString formatWatched(qint64 seconds);

// A history or favourite row as the title the watch page opens, at the row's
// watch point.
VideoInfo historyItemToVideo(const HistoryItem &item);

// Opens the row's title at its line and episode (when the row names them).
void openHistoryItem(const HistoryItem &item);

// "全频道VIP" or "频道<n> VIP", then " <expiry> 到期" when the grant has one.
QString vipGrantLine(const VipEntitlement &grant);
// The lines of the session's first three grants, active or not.
QStringList vipGrantLines(const UserSession &session);

// A registration stamp as local "yyyy-MM-dd HH:mm:ss": integers below
// 100000000001 are seconds, others milliseconds; an ISO-8601 date-time is
// read as such; "未设置" for empty or "0"; any other text as it stands.
QString formatRegistrationTime(const QString &text);
// "男" for 1, "女" for 2, "不展示" otherwise.
QString profileSexText(qint64 sex);

// What tells one signed-in viewer from another: user id, account, display
// name and token joined by "|". It holds the token: keep it in memory only,
// never log or show it.
QString sessionIdentityKey(const UserSession &session);

} // namespace tavik
