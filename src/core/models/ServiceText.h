#pragma once

#include <QString>
#include <QStringList>

namespace tavik {

// How long a service text may be when it reaches a view. Text layout is
// linear in the length and a view lays out all of it, so one absurdly long
// text (megabytes of title) would hold the window for seconds; no title or
// summary a viewer could read comes near these lengths.
inline constexpr qsizetype kServiceNameLength = 300;
inline constexpr qsizetype kServiceBodyLength = 4000;

// `text` when it is at most `maxLength` UTF-16 units long; otherwise its
// beginning with "…" behind it, `maxLength` units in all, never splitting a
// surrogate pair.
QString clipServiceText(QString text, qsizetype maxLength);
// A name or title (of a title, a channel, a user, an episode, a plan).
inline QString clipServiceName(QString text) { return clipServiceText(std::move(text), kServiceNameLength); }
// A summary, a comment or an announcement body.
inline QString clipServiceBody(QString text) { return clipServiceText(std::move(text), kServiceBodyLength); }

// A service text as a view shows it: without the bidirectional embeddings,
// overrides and isolates (U+202A..U+202E, U+2066..U+2069), which would turn
// "甲乙丙 evil.exe" into "exe.live 丙乙甲", and without control characters,
// which show as boxes (line breaks and tabs stay). The record keeps the text
// as the service gave it; only what reaches a view is cleaned, here.
QString shownServiceText(const QString &text);
QStringList shownServiceTexts(const QStringList &texts);

} // namespace tavik
