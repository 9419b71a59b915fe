#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class QQuickItem;

// Small display helpers shared by the screens: picture decode widths and the
// display form of the service's time stamps.
namespace tavik {

inline constexpr int kMaxDecodeWidth = 4096;

// Logical width times the device pixel ratio, rounded up to a multiple of 128
// and capped at 4096; none for a width that is not finite and positive.
std::optional<int> computeDecodeWidth(double devicePixelRatio, double logicalWidth);
// The same with the ratio of the item's window (1 when it has none yet).
std::optional<int> computeDecodeWidth(const QQuickItem *view, double logicalWidth);

// "-" for empty or "0"; a count of seconds (up to 100,000,000,000) or of
// milliseconds; an ISO-8601 date with optional time; anything else unchanged.
QString formatTimestampText(const QString &text);

// Local "yyyy-MM-dd HH:mm:ss".
QString formatLocalDateTime(const QDateTime &instant);

// An ISO-8601 date with optional time ("T" or a blank between them), optional
// fraction and optional "Z" or offset; local time without a zone.
std::optional<QDateTime> parseIsoDateTime(const QString &text);

// The text, or "未知" when it is blank.
QString textOrUnknown(const QString &text);

// An episode's short label: the name without "第", "集" and "画", trimmed;
// the whole name when nothing is left.
QString episodeChipLabel(const QString &episodeName);

// The first user-perceived character (grapheme cluster) of the text: an
// emoji with its modifiers or a letter with its combining marks stays whole.
// Empty for an empty text.
QString firstGrapheme(const QString &text);

} // namespace tavik
