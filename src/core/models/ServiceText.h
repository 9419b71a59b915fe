#pragma once

#include <QString>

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

} // namespace tavik
